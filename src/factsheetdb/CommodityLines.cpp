// The commodity factsheet's lines: cleaning and cutting the file's text, and the list of lines by
// number that a load fills and this program's changes go into (a save's text: CommodityLinesSave.cpp).
#include "CommodityLines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "Util/EightBytes.h"
#include "platform/Files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace commodity_lines {

namespace {

bool Keeps(unsigned char c) {
    return (c >= 0x20 && c <= 0x7E) || c == 0xE9 || c == 0xFC || c == '\n';
}

// The plain form: the bytes from i on one at a time, each line feed's offset added to lineFeeds
// after the count found so far; returns the new count.
size_t CleanBytes(char* text, size_t i, size_t size, uint32_t* lineFeeds, size_t count) {
    for (; i < size; ++i) {
        if (!Keeps(static_cast<unsigned char>(text[i]))) text[i] = ' ';
        if (text[i] == '\n') lineFeeds[count++] = static_cast<uint32_t>(i);
    }
    return count;
}

size_t CleanPiecePlain(char* text, size_t size, uint32_t* lineFeeds) {
    return CleanBytes(text, 0, size, lineFeeds, 0);
}

#if defined(__SSE2__)
// Writes the offsets of the line feeds of one sixty-four-byte step at offset i (found: one bit a
// byte, the lowest for the first byte); returns the new count. The first line feed is written
// whether or not there is one (the count moves only when there is), so the usual step, with one
// line feed or none, takes no branch that depends on the text; further line feeds in one step are
// rare.
inline size_t AddLineFeeds(uint64_t found, size_t i, uint32_t* lineFeeds, size_t count) {
    const auto at = static_cast<uint32_t>(i);
    lineFeeds[count] = at + static_cast<uint32_t>(std::countr_zero(found | 1ull << 63));
    count += found != 0;
    for (found &= found - 1; found; found &= found - 1)
        lineFeeds[count++] = at + static_cast<uint32_t>(std::countr_zero(found));
    return count;
}

// Cleans sixteen bytes at a time. Adding 0x60 moves the printable range 0x20..0x7E to 0x80..0xDE,
// the lowest signed bytes, so one signed comparison finds it.
class Blocks {
public:
    // Cleans the sixteen bytes at p; the mask of their line feeds (bit k for the byte at p + k).
    unsigned Clean(char* p) const {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i isLineFeed = _mm_cmpeq_epi8(v, lineFeed_);
        __m128i keep = _mm_cmplt_epi8(_mm_add_epi8(v, shift_), printableBelow_);
        keep = _mm_or_si128(keep, isLineFeed);
        keep = _mm_or_si128(keep, _mm_or_si128(_mm_cmpeq_epi8(v, eAcute_), _mm_cmpeq_epi8(v, uUmlaut_)));
        v = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, blank_));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return static_cast<unsigned>(_mm_movemask_epi8(isLineFeed));
    }
    // Cleans the sixty-four bytes at p; the mask of their line feeds (bit k for the byte at p + k).
    // The usual step holds no byte above 0x7E: its control bytes are raised to blanks (an unsigned
    // maximum), and its line feeds, raised with them, turned back (a blank and a line feed differ
    // by 0x2A). A step with any higher byte is cleaned block by block in full.
    uint64_t CleanStep(char* p) const {
        const __m128i a = Load(p), b = Load(p + 16), c = Load(p + 32), d = Load(p + 48);
        const __m128i highest = _mm_max_epu8(_mm_max_epu8(a, b), _mm_max_epu8(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(highest, tilde_), tilde_)) != 0xFFFF) [[unlikely]]
            return Clean(p) | uint64_t(Clean(p + 16)) << 16 | uint64_t(Clean(p + 32)) << 32 |
                   uint64_t(Clean(p + 48)) << 48;
        return CleanAscii(p, a) | uint64_t(CleanAscii(p + 16, b)) << 16 |
               uint64_t(CleanAscii(p + 32, c)) << 32 | uint64_t(CleanAscii(p + 48, d)) << 48;
    }

private:
    static __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // The sixteen bytes v, loaded from p, none above 0x7E: cleaned and stored at p.
    unsigned CleanAscii(char* p, __m128i v) const {
        const __m128i isLineFeed = _mm_cmpeq_epi8(v, lineFeed_);
        v = _mm_xor_si128(_mm_max_epu8(v, blank_), _mm_and_si128(isLineFeed, blankToLineFeed_));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return static_cast<unsigned>(_mm_movemask_epi8(isLineFeed));
    }

    const __m128i shift_ = _mm_set1_epi8(0x60);
    const __m128i printableBelow_ = _mm_set1_epi8(static_cast<char>(0xDF));
    const __m128i eAcute_ = _mm_set1_epi8(static_cast<char>(0xE9));
    const __m128i uUmlaut_ = _mm_set1_epi8(static_cast<char>(0xFC));
    const __m128i lineFeed_ = _mm_set1_epi8('\n');
    const __m128i blank_ = _mm_set1_epi8(' ');
    const __m128i tilde_ = _mm_set1_epi8('~');
    const __m128i blankToLineFeed_ = _mm_set1_epi8(' ' ^ '\n');
};

// Sixty-four bytes a step, then sixteen at a time, then the last bytes one at a time. Reads and
// writes nothing outside text[0, size).
size_t CleanPieceSse2(char* text, size_t size, uint32_t* lineFeeds) {
    const Blocks blocks;
    size_t count = 0, i = 0;
    for (; i + 64 <= size; i += 64)
        count = AddLineFeeds(blocks.CleanStep(text + i), i, lineFeeds, count);
    for (; i + 16 <= size; i += 16)
        for (unsigned found = blocks.Clean(text + i); found; found &= found - 1)
            lineFeeds[count++] = static_cast<uint32_t>(i) + static_cast<uint32_t>(std::countr_zero(found));
    return CleanBytes(text, i, size, lineFeeds, count);
}
#endif

} // namespace

size_t CleanPieceBy(platform::VectorForm form, char* text, size_t size, uint32_t* lineFeeds) {
#if defined(__SSE2__)
    if (platform::RunsSse2(form)) return CleanPieceSse2(text, size, lineFeeds);
#endif
    (void)form;
    return CleanPiecePlain(text, size, lineFeeds);
}

size_t CleanPiece(char* text, size_t size, uint32_t* lineFeeds) {
    return CleanPieceBy(platform::kFastestVectorForm, text, size, lineFeeds);
}

void CleanText(char* text, size_t size) {
    std::vector<uint32_t> lineFeeds(std::min(size, kCleanPieceSize) + 64);
    for (size_t from = 0; from < size; from += kCleanPieceSize)
        CleanPiece(text + from, std::min(kCleanPieceSize, size - from), lineFeeds.data());
}

namespace {

using eight_bytes::kEachByte;
using eight_bytes::LengthWithoutTrailingBlanks;

// The number of a cleaned line that begins with one to seven digits, from the eight bytes at its
// beginning (bytes after the line included): the count of its digits, 0 for any other line, and
// the value in value. After the digits of a line that holds nothing else comes its line feed, the
// blank of a carriage return, or the zeros behind the text, so the digits read are the line's.
inline size_t ReadShortNumber(const char* begin, uint64_t& value) {
    // begin is in a loaded text, so the read reaches at most seven bytes past its end.
    static_assert(kTextPadding >= sizeof(uint64_t) - 1, "the eight-byte read of a line's number needs "
                                                        "the padding behind the text");
    const uint64_t bytes = eight_bytes::At(begin); // little-endian: the line's first byte lowest
    const uint64_t notDigit = eight_bytes::NonDigits(bytes);
    if (notDigit == 0) return 0; // eight digits or more
    const auto digits = static_cast<size_t>(std::countr_zero(notDigit) / 8);
    if (digits == 0) return 0;
    // The digits' values, the first the most significant, moved to the top of the word so that
    // the bytes below them read as leading zeros; then pairs, fours and eights of digits combined.
    // A byte below '0' after the digits borrows from the byte above it, never from a digit.
    uint64_t v = (bytes - 0x30 * kEachByte) << (64 - 8 * digits);
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
        32;
    value = v;
    return digits;
}

} // namespace

std::string_view WithoutTrailingBlanks(const char* begin, size_t length) {
    return std::string_view(begin, LengthWithoutTrailingBlanks(begin, length));
}

CutLine CutLineAt(std::string_view cleaned, size_t start) {
    const char* begin = cleaned.data() + start;
    const size_t rest = cleaned.size() - start;
    const void* lf = std::memchr(begin, '\n', rest);
    const size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : rest;
    return {WithoutTrailingBlanks(begin, length), lf ? start + length + 1 : cleaned.size()};
}

LeadingNumber ReadLeadingNumber(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    const size_t digits = i;
    uint64_t value = 0;
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value > (kLimit - 9) / 10 ? kLimit : value * 10 + static_cast<uint64_t>(line[i] - '0');
    if (i == digits) return {}; // no number: nothing read
    LeadingNumber number;
    number.value = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    number.text = line.substr(0, i);
    number.negative = negative && value != 0;
    return number;
}

} // namespace commodity_lines

using namespace commodity_lines;

void CommodityLineList::Clear() {
    text_.reset();
    textSize_ = 0;
    count_ = minCount_ = lines_ = setAside_ = 0;
    dense_ = std::vector<std::string_view>();
    far_ = std::vector<FarEntry>();
    changed_.clear();
}

namespace {

// The first of the far lines (sorted by number) whose number is not below number.
template <typename FarLines> auto FirstFarFrom(FarLines& far, size_t number) {
    return std::lower_bound(far.begin(), far.end(), number,
                            [](const auto& e, size_t n) { return e.number < n; });
}

} // namespace

std::string_view CommodityLineList::FarLine(size_t number) const {
    const auto it = FirstFarFrom(far_, number);
    return it != far_.end() && it->number == number ? it->line : std::string_view();
}

void CommodityLineList::ResizeDenseTable(size_t size) {
    if (size <= dense_.size()) return;
    dense_.reserve(size); // exactly: the table's memory is what the bound allows, no more
    dense_.resize(size);
}

void CommodityLineList::WidenDenseTableTo(size_t number) {
    // As far as the count a load grows to for this number (so the next numbers above it stay
    // cheap), within the bound and the count.
    const size_t size = std::min({DenseBound(), count_, GrownCount(static_cast<int64_t>(number))});
    ResizeDenseTable(size);
    auto covered = far_.begin();
    for (; covered != far_.end() && covered->number < size; ++covered)
        dense_[covered->number] = covered->line;
    far_.erase(far_.begin(), covered);
}

void CommodityLineList::SettleFarLines() {
    if (far_.empty()) return;
    // In file order so far: sorted by number with equal numbers in file order, the last kept.
    std::stable_sort(far_.begin(), far_.end(),
                     [](const FarEntry& a, const FarEntry& b) { return a.number < b.number; });
    auto kept = far_.begin();
    for (auto it = far_.begin(); it != far_.end(); ++it)
        if (std::next(it) == far_.end() || std::next(it)->number != it->number) *kept++ = *it;
    far_.erase(kept, far_.end());
    const auto beyond = FirstFarFrom(far_, DenseBound());
    if (beyond != far_.begin()) WidenDenseTableTo(std::prev(beyond)->number);
    far_.shrink_to_fit();
}

// Takes the lines of the text piece by piece: each piece is cleaned, its line feeds found in the
// same pass, and the lines that end in it are cut while its bytes are still in the cache. The
// dense table starts at the least count, or for a short text at as many entries as it could need
// at one line in 128 bytes (a short text, such as a test's, then costs no least count's table).
// It grows with the numbers the text holds: a number past its end but below eight entries for
// each line read so far widens it (to the count the number would reach if the rest of the text
// went on as it went so far), so a file numbered in order is read into the table as it comes. A
// higher number's line goes to the far lines, which are settled after the last line, when the
// line count is known; a damaged number thus costs one far line, never a table of its size.
class CommodityLineList::Cutter {
    static constexpr size_t kTextBytesPerDenseEntry = 128 / kDenseEntriesPerLine;

public:
    Cutter(CommodityLineList& list, size_t minCount, int64_t maxNumber, std::string& badNumber)
        : list_(list), maxNumber_(maxNumber), badNumber_(badNumber), lineFeeds_(kCleanPieceSize + 64),
          denseSize_(std::min(minCount, list.textSize_ / kTextBytesPerDenseEntry + 64)) {
        list_.count_ = list_.minCount_ = minCount;
        list_.ResizeDenseTable(denseSize_);
        dense_ = list_.dense_.data();
    }
    ~Cutter() {
        list_.lines_ = lines_;
        list_.setAside_ = list_.far_.size();
        // A table that grew ahead of the numbers (on an estimate) keeps what the numbers read need:
        // the count a load grows to past the highest of them, within the count.
        const size_t needed =
            std::min(list_.count_, std::max(initialSize_, GrownCount(static_cast<int64_t>(highest_))));
        if (denseSize_ > initialSize_ && list_.dense_.capacity() > needed) {
            std::vector<std::string_view> exact;
            exact.reserve(needed);
            exact.assign(list_.dense_.begin(),
                         list_.dense_.begin() + static_cast<std::ptrdiff_t>(std::min(needed, denseSize_)));
            list_.dense_.swap(exact);
        }
    }
    // The piece text_[from, from + size), at most kCleanPieceSize bytes.
    bool Piece(size_t from, size_t size) {
        const size_t count = CleanPiece(list_.text_.get() + from, size, lineFeeds_.data());
        for (size_t k = 0; k < count; ++k)
            if (!LineEndsAt(from + lineFeeds_[k])) return false;
        return true;
    }
    // The last line, which has no line feed: the suite's writers end every line they write with
    // one, so this is a line whose writer may not have written all of it yet. It never replaces
    // the line of a number that an earlier line holds (its first bytes "17" would pass for a line
    // of market 17), and a line of a new number is taken only when atRest() tells that no one is
    // writing the file; otherwise the next load reads it.
    template <typename AtRest> bool End(AtRest&& atRest) {
        if (start_ >= list_.textSize_) return true;
        const char* begin = list_.text_.get() + start_;
        const std::string_view content(begin, LengthWithoutTrailingBlanks(begin, list_.textSize_ - start_));
        if (content.empty()) return true;
        size_t n = 0;
        if (!NumberOf(content, n)) return false;
        if (Holds(n) || !atRest()) return true;
        Place(n, content, list_.textSize_);
        return true;
    }

private:
    // The line from the end of the last one to end; the body of the loop over a piece's line
    // feeds, inlined there to spare a call (and its saved registers) per line.
    __attribute__((always_inline)) bool LineEndsAt(size_t end) {
        const char* begin = list_.text_.get() + start_;
        const std::string_view content(begin, LengthWithoutTrailingBlanks(begin, end - start_));
        start_ = end + 1;
        if (content.empty()) return true;
        size_t n = 0;
        if (!NumberOf(content, n)) return false;
        Place(n, content, end);
        return true;
    }

    // The number of a non-empty line; false, with the number's text in badNumber_, for a number
    // outside 0..maxNumber_.
    __attribute__((always_inline)) bool NumberOf(std::string_view content, size_t& n) {
        const char* begin = content.data();
        // The usual line begins with a short number; any other is read as strtoll reads it.
        uint64_t value = 0;
        if (const size_t digits = ReadShortNumber(begin, value)) {
            if (static_cast<int64_t>(value) > maxNumber_) {
                badNumber_ = std::string(begin, digits);
                return false;
            }
        } else {
            const LeadingNumber number = ReadLeadingNumber(content);
            if (number.negative || number.value > maxNumber_) {
                badNumber_ = std::string(number.text);
                return false;
            }
            value = static_cast<uint64_t>(number.value);
        }
        n = static_cast<size_t>(value);
        return true;
    }

    // Whether a line read so far holds number n.
    bool Holds(size_t n) const {
        if (n < denseSize_) return !dense_[n].empty();
        return std::any_of(list_.far_.begin(), list_.far_.end(),
                           [n](const FarEntry& e) { return e.number == n; });
    }

    // Puts the line of number n (ending at end) at its entry.
    __attribute__((always_inline)) void Place(size_t n, std::string_view content, size_t end) {
        if (n >= list_.count_) list_.count_ = GrownCount(static_cast<int64_t>(n));
        ++lines_;
        // A later line of the same number replaces an earlier one.
        if (n < denseSize_ || Widen(n, end)) [[likely]] {
            dense_[n] = content;
            highest_ = std::max(highest_, n);
        } else
            list_.far_.push_back({n, content});
    }

    // Widens the dense table past n when n lies below eight entries for each line read so far;
    // false when it does not. end is where the text read so far ends.
    bool Widen(size_t n, size_t end) {
        const size_t bound = kDenseEntriesPerLine * lines_;
        if (n >= bound) return false;
        // The number the text's last line would have if the numbers went on growing with the text
        // as they grew up to here; at least n itself.
        const double atEnd =
            static_cast<double>(n) * static_cast<double>(list_.textSize_) / static_cast<double>(end + 1);
        const size_t reach = std::max(n, static_cast<size_t>(std::min(atEnd, static_cast<double>(bound))));
        // Numbers expected to stay below the count leave it as it is: the table reaches the count.
        denseSize_ =
            std::min(bound, reach >= list_.count_ ? GrownCount(static_cast<int64_t>(reach)) : list_.count_);
        list_.ResizeDenseTable(denseSize_);
        dense_ = list_.dense_.data();
        // The far lines the table now covers come into it in file order, so that a later line of a
        // number still replaces an earlier one; every line after them goes to the table directly.
        std::vector<FarEntry>& far = list_.far_;
        const auto beyond = std::remove_if(far.begin(), far.end(), [&](const FarEntry& e) {
            if (e.number >= denseSize_) return false;
            dense_[e.number] = e.line;
            highest_ = std::max(highest_, e.number);
            return true;
        });
        far.erase(beyond, far.end());
        return true;
    }

    CommodityLineList& list_;
    const int64_t maxNumber_;
    std::string& badNumber_;
    std::vector<uint32_t> lineFeeds_;
    std::string_view* dense_;
    size_t denseSize_;
    const size_t initialSize_ = denseSize_;
    size_t highest_ = 0; // the highest number of a line in the dense table
    size_t start_ = 0, lines_ = 0;
};

std::unique_ptr<char[]> CommodityLineList::NewText(size_t size) {
    return std::make_unique_for_overwrite<char[]>(size + kTextPadding);
}

bool CommodityLineList::Cut(size_t minCount, int64_t maxNumber, std::string& badNumber, size_t pieceSize) {
    std::memset(text_.get() + textSize_, 0, kTextPadding);
    pieceSize = std::clamp<size_t>(pieceSize, 1, kCleanPieceSize);
    bool ok = true;
    {
        Cutter cutter(*this, minCount, maxNumber, badNumber);
        for (size_t from = 0; ok && from < textSize_; from += pieceSize)
            ok = cutter.Piece(from, std::min(pieceSize, textSize_ - from));
        // A text handed over whole has no writer.
        ok = ok && cutter.End([] { return true; });
    }
    if (!ok) {
        Clear();
        return false;
    }
    SettleFarLines();
    return true;
}

bool CommodityLineList::Load(std::string_view text, size_t minCount, int64_t maxNumber,
                             std::string& badNumber, size_t pieceSize) {
    Clear();
    text_ = NewText(text.size());
    textSize_ = text.size();
    std::memcpy(text_.get(), text.data(), text.size());
    return Cut(minCount, maxNumber, badNumber, pieceSize);
}

namespace {

// The bytes a load reads at a time: a few dozen pieces, well within a core's second-level cache
// with the chunk before it, and few enough reads that their calls cost nothing beside the copy.
constexpr size_t kReadChunk = size_t(1) << 18;

// The length of text up to and with its last line feed: 0 when it has none.
size_t WholeLinesLength(const char* text, size_t size) {
    while (size > 0 && text[size - 1] != '\n')
        --size;
    return size;
}

} // namespace

bool CommodityLineList::LoadFile(const std::string& path, size_t minCount, int64_t maxNumber,
                                 std::string& badNumber, int& error, size_t pieceSize) {
    Clear();
    error = 0;
    platform::File file;
    if (!file.Open(path, platform::Access::Read, platform::Disposition::OpenExisting)) {
        error = file.LastError();
        return false;
    }
    // The file is read straight into the text that is kept: its size when it was opened and a
    // byte more, so a read that brings fewer bytes than asked has met the end. It comes in chunks,
    // and the pieces of each are cleaned and cut just behind the read, while its bytes are still
    // in the cache; until the end the cutter's estimates take the size at open for the text's.
    size_t capacity = static_cast<size_t>(file.SizeAtOpen()) + 1;
    text_ = NewText(capacity);
    textSize_ = capacity - 1;
    pieceSize = std::clamp<size_t>(pieceSize, 1, kCleanPieceSize);
    size_t got = 0;
    bool ok = true, ended = false;
    {
        Cutter cutter(*this, minCount, maxNumber, badNumber);
        size_t cut = 0;
        while (!ended && got < capacity) {
            const size_t want = std::min(kReadChunk, capacity - got);
            const int64_t n = file.Read(text_.get() + got, want);
            if (n < 0) {
                error = file.LastError();
                break;
            }
            got += static_cast<size_t>(n);
            ended = static_cast<size_t>(n) < want;
            if (!ok) continue; // read on after a bad number: a read error still comes first
            if (ended) {
                textSize_ = got;
                std::memset(text_.get() + got, 0, kTextPadding);
            }
            // A line's number is read eight bytes at a time from its start, up to seven bytes past
            // the piece its line ends in: before the end, a piece is cut once those bytes are read.
            for (; ok && cut < got && (ended || cut + pieceSize + kTextPadding - 1 <= got); cut += pieceSize)
                ok = cutter.Piece(cut, std::min(pieceSize, got - cut));
            if (ok && ended) ok = cutter.End([&] { return platform::IsAtRest(file, file.IdentityAtOpen()); });
        }
    }
    if (error != 0) {
        Clear();
        return false;
    }
    if (ended) {
        file.Close();
        if (!ok) {
            Clear();
            return false;
        }
        SettleFarLines();
        return true;
    }
    // The file grew while it was read: the text moves to larger memory, so the lines cut so far
    // are let go and the whole text is cut again once it is read to its end (cleaning a cleaned
    // byte leaves it as it is).
    std::unique_ptr<char[]> text = std::move(text_);
    Clear();
    text_ = std::move(text);
    textSize_ = got;
    for (;;) {
        capacity = capacity * 2 + kCleanPieceSize;
        auto larger = NewText(capacity);
        std::memcpy(larger.get(), text_.get(), textSize_);
        text_ = std::move(larger);
        const int64_t n = file.Read(text_.get() + textSize_, capacity - textSize_);
        if (n < 0) {
            error = file.LastError();
            Clear();
            return false;
        }
        textSize_ += static_cast<size_t>(n);
        if (textSize_ < capacity) break;
    }
    file.Close();
    // Another program may be appending to the file in place, a write per line: a load that saw the
    // file grow may have ended within the line being written, whose first bytes ("48") would be
    // taken for a whole line and replace its market's real one. A last line without its line feed
    // is left out here; the next load reads it whole.
    textSize_ = WholeLinesLength(text_.get(), textSize_);
    return Cut(minCount, maxNumber, badNumber, pieceSize);
}

CommodityLineList::Changed& CommodityLineList::ChangeOf(size_t number) {
    auto [it, first] = changed_.try_emplace(number);
    if (first) it->second.loaded = (*this)[number];
    return it->second;
}

void CommodityLineList::Store(size_t number, std::string line) {
    Changed& change = ChangeOf(number);
    change.whole = true;
    change.fields.clear();
    Put(number, change, std::move(line));
}

void CommodityLineList::StoreField(size_t number, int field, std::string_view text) {
    std::string line = ReplaceField((*this)[number], field, text);
    Changed& change = ChangeOf(number);
    if (!change.whole) change.fields.emplace_back(field, std::string(text));
    Put(number, change, std::move(line));
}

void CommodityLineList::Put(size_t number, Changed& change, std::string line) {
    if (number >= count_) count_ = GrownCount(static_cast<int64_t>(number));
    if (!line.empty()) ++lines_;
    change.line = std::move(line);
    const std::string_view stored = change.line;
    if (number >= dense_.size() && number < DenseBound()) WidenDenseTableTo(number);
    if (number < dense_.size()) {
        dense_[number] = stored;
        return;
    }
    const auto at = FirstFarFrom(far_, number);
    if (at != far_.end() && at->number == number) {
        if (stored.empty())
            far_.erase(at);
        else
            at->line = stored;
    } else if (!stored.empty()) {
        far_.insert(at, {number, stored});
    }
}

bool CommodityLineList::HasChanges() const {
    for (const auto& [number, change] : changed_)
        if (change.line != change.loaded) return true;
    return false;
}
