#pragma once
// The lines of the commodity factsheet (cdbfacts.adm) by market number, and how this program's
// changes to them are applied to the file as another program may have left it.
//
// A load keeps the file's text, cleaned in place, and each entry is a view into it; a line this
// program stores is held beside it together with the line it replaced (and, for a field write, the
// field changes), so that a save knows which markets this program changed and writes only those.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/VectorForm.h"

namespace commodity_lines {

// Blanks every byte of a commodity text outside the printable range 0x20..0x7E, except 0xE9, 0xFC
// and the line feed that ends a line.
void CleanText(char* text, size_t size);

// The most bytes CleanPiece cleans at once: small enough for the piece to stay in the first-level
// cache between its cleaning and the cutting of its lines.
inline constexpr size_t kCleanPieceSize = 1 << 12;
// CleanText of at most kCleanPieceSize bytes that also writes the offset of every line feed, in
// order, to lineFeeds, which has room for size + 64 offsets (more than it may hold are written);
// returns how many line feeds there are.
size_t CleanPiece(char* text, size_t size, uint32_t* lineFeeds);

// The forms of CleanPiece, all giving the same bytes and line feeds: one byte at a time, which
// every processor runs, and sixteen bytes a block where the processor has SSE2 (every x86-64 one).
// CleanPiece takes the program's form (platform::kFastestVectorForm); CleanPieceBy runs a given
// form (the plain one where the other is not built), so that the tests compare every form with a
// byte-by-byte cleaning.
size_t CleanPieceBy(platform::VectorForm form, char* text, size_t size, uint32_t* lineFeeds);

// A line of a cleaned text without its trailing blanks (the blanks that stood for a carriage
// return, a NUL or Ctrl-Z included).
std::string_view WithoutTrailingBlanks(const char* begin, size_t length);

// One line of a cleaned text without its trailing blanks, and where the next line begins.
struct CutLine {
    std::string_view content; // empty for a line of blanks
    size_t next;              // the offset after its line feed (the text's size for the last line)
};
CutLine CutLineAt(std::string_view cleaned, size_t start);

// The market number a cleaned line begins with, read as strtoll reads it: blanks, a sign, digits;
// 0 when there are no digits. text is the part that was read (blanks and sign included), the
// whole number however many digits it has; beyond its 64 bits the value saturates.
struct LeadingNumber {
    int64_t value = 0;
    std::string_view text;
    bool negative = false;
};
LeadingNumber ReadLeadingNumber(std::string_view line);

// A line with field k (counted from 1) replaced by text, whose commas become blanks (a field holds
// none): the line is rebuilt field by field, joined by single commas, without the empty field
// after a final comma; a line of fewer fields gets empty fields up to k. A k below 1 changes no
// field, only the rebuild.
std::string ReplaceField(std::string_view line, int k, std::string_view text);

// The bytes behind a loaded text, all zeros: a line's number is read eight bytes at a time from
// the line's start, so the read of the last line may reach up to seven bytes past the text's end,
// into these (a zero is no digit, so the digits read are still the line's).
inline constexpr size_t kTextPadding = 8;

} // namespace commodity_lines

class CommodityLineList {
public:
    // Reads a file's text: every non-empty line lands at the entry of its leading number, a later
    // line replacing an earlier one, and the list has at least minCount entries (it grows to a
    // number x 114 / 100 + 10 entries for a number at or above its count). A line with a number
    // outside 0..maxNumber stops the load: false with the text of that number in badNumber. The
    // text is cleaned and cut in pieces of pieceSize bytes (at most kCleanPieceSize). A last line
    // without its line feed never replaces a line of its number that the text holds before it.
    bool Load(std::string_view text, size_t minCount, int64_t maxNumber, std::string& badNumber,
              size_t pieceSize = kPieceSize);
    // Load of the file at path (resolved), read whole; false with the system's error number in
    // error when the file cannot be read (0 for a bad number). A last line without its line feed
    // may be one that another program is still appending: besides never replacing a line of its
    // number, it is taken only when the file is at rest (platform::IsAtRest: no one has it open
    // for writing, and it did not change since it was opened); otherwise it is left for the next
    // load, which reads it whole.
    bool LoadFile(const std::string& path, size_t minCount, int64_t maxNumber, std::string& badNumber,
                  int& error, size_t pieceSize = kPieceSize);
    static constexpr size_t kPieceSize = commodity_lines::kCleanPieceSize;
    void Clear();

    // The entry count: one past the highest number a market may have without growing the list.
    size_t size() const { return count_; }
    // The line of a number; empty when there is none. Valid until the list changes.
    std::string_view operator[](size_t number) const {
        return number < dense_.size() ? dense_[number] : FarLine(number);
    }
    // Calls visit(number, line) for every line held, in number order: as many calls as lines,
    // however high their numbers.
    template <typename Visit> void ForEachLine(Visit&& visit) const {
        for (size_t n = 0; n < dense_.size(); ++n)
            if (!dense_[n].empty()) visit(n, dense_[n]);
        for (const FarEntry& e : far_)
            visit(e.number, e.line);
    }
    // Stores a line (empty removes the market), growing the list as a load does. A save writes
    // this line as it is.
    void Store(size_t number, std::string line);
    // Stores the market's line with field `field` replaced by text (ReplaceField). A save makes
    // the same change on the market's line as the file holds it then, so that what another
    // program changed in the line since the load stays; a line stored whole before takes the
    // change as it is.
    void StoreField(size_t number, int field, std::string_view text);

    // Whether a line differs from what the load read.
    bool HasChanges() const;
    // The text of the file as it is now (current, as read when the save runs) with this program's
    // changes made on it: a changed line replaces the file's line of its number (the last one, when
    // several share it) and keeps that line's ending; a new line goes in front of the first line
    // with a higher number, or at the end, with the file's line ending; a removed market loses
    // every line of its number. The bytes of every other line stay as they are.
    std::string ApplyChangesTo(std::string_view current) const;
    // Every line held, in number order, each ending in CRLF: the file for a save that finds none.
    std::string Text() const;

    // The count the list grows to for a number at or above its count.
    static size_t GrownCount(int64_t number) { return static_cast<size_t>(number * 114 / 100 + 10); }
    // The entries the tables of lines by number have room for: what the list costs beside its
    // text, which follows its lines, not its highest number.
    size_t TableCapacity() const { return dense_.capacity() + far_.capacity(); }
    // The lines the last load held aside while it read (numbers beyond the table of lines by
    // number as it had grown then) and sorted by number after the last line.
    size_t LinesSetAsideByLoad() const { return setAside_; }

private:
    struct Changed {
        std::string_view loaded; // the line the load read (a view into text_)
        std::string line;        // what this program stored
        // The field changes that made line from loaded, in order (field, text); none once the
        // line was stored whole.
        std::vector<std::pair<int, std::string>> fields;
        bool whole = false; // the line was stored whole: a save writes it as it is
    };
    Changed& ChangeOf(size_t number);
    void Put(size_t number, Changed& change, std::string line);
    // A line whose number lies beyond the dense table.
    struct FarEntry {
        size_t number;
        std::string_view line;
    };
    // The dense table reaches at most this many entries for each line read or stored (or the
    // least count of a load, when that is more): a market's line is found there by its number.
    // Higher numbers (a stray or damaged number makes the count millions) are held in far_.
    static constexpr size_t kDenseEntriesPerLine = 8;
    size_t DenseBound() const { return std::max(minCount_, kDenseEntriesPerLine * lines_); }
    // Makes the dense table reach past number (below DenseBound()), taking the far lines it then
    // covers into it.
    void WidenDenseTableTo(size_t number);
    // Makes the dense table size entries long when it is shorter (the new ones empty).
    void ResizeDenseTable(size_t size);
    std::string_view FarLine(size_t number) const;
    // After the cutting: the far lines, in file order, sorted by number (the last line of a
    // number kept), and those below the bound taken into the dense table.
    void SettleFarLines();
    static std::unique_ptr<char[]> NewText(size_t size);
    // Cleans and cuts text_ into the entries.
    bool Cut(size_t minCount, int64_t maxNumber, std::string& badNumber, size_t pieceSize);
    class Cutter;

    std::unique_ptr<char[]> text_; // the file as loaded, cleaned, with kTextPadding zeros behind it
    size_t textSize_ = 0;
    size_t count_ = 0;                    // the entry count (size())
    size_t minCount_ = 0;                 // the least count of the last load
    size_t lines_ = 0;                    // the lines the last load read and this program stored since
    size_t setAside_ = 0;                 // LinesSetAsideByLoad()
    std::vector<std::string_view> dense_; // the lines of the numbers below its size (up to count_)
    std::vector<FarEntry> far_;           // the lines of higher numbers, by ascending number
    std::unordered_map<size_t, Changed> changed_;
};
