#pragma once
// The answer of the workbook reader program (kova-xls-reader) to the program that started it:
// the worksheets and their cells, sent as frames over a pipe. The reader writes it with
// AppendFrame and the Append* helpers (or FrameSink); the workbook layer reads it back with
// AnswerDecoder (AnswerDecoder.cpp), as it comes.
//
// Every frame, one after the other, integers little-endian:
//
// | field   | offset | width  | form                                   |
// |---------|--------|--------|----------------------------------------|
// | kind    | 0      | 1      | one of the frame kinds below           |
// | length  | 1      | 4      | uint32: bytes in the payload           |
// | payload | 5      | length | as the kind says                       |
//
// Frame kinds and their payloads (offsets within the payload):
//
// | kind          | payload                                                              |
// |---------------|----------------------------------------------------------------------|
// | 'K' start     | the 8 bytes "KOVAXLS1"; the first frame, exactly once                 |
// | 'S' worksheet | the sheet's name, UTF-8; the cells that follow belong to it           |
// | 'N' number    | row uint32 at 0, column uint32 at 4 (1-based), IEEE double bits at 8  |
// |               | (8 bytes); length 16                                                  |
// | 'T' text      | row uint32 at 0, column uint32 at 4 (1-based), UTF-8 text from 8 on   |
// | 'X' error     | row uint32 at 0, column uint32 at 4 (1-based), the error code at 8    |
// |               | (1 byte, one of workbook/BiffCells.h's codes, or of the codes of a    |
// |               | formula without its result below); length 9                           |
// | 'D' shared    | UTF-8 text: the next shared text (the first is number 0, the next 1)  |
// | 'R' reference | row uint32 at 0, column uint32 at 4 (1-based), the number of a shared |
// |               | text given before at 8 (uint32); length 12: a text cell of that text  |
// | 'P' heap peak | the most bytes the reader's heap held at once (uint64); length 8      |
// | 'F' failure   | the FailureReason at 0 (1 byte), then its detail (below); nothing may |
// |               | follow                                                                |
// | 'E' end       | empty; the workbook was read whole; nothing may follow                |
//
// A failure frame's detail, by its reason (offsets within the payload):
//
// | reason        | field     | offset | width | form                                        |
// |---------------|-----------|--------|-------|---------------------------------------------|
// | OtherVersion  | version   | 1      | ...   | UTF-8: the version's name ("Excel 2.1"),    |
// |               |           |        |       | empty when the reader cannot name it        |
// | NoResults     | row       | 1      | 4     | uint32, 1-based, of a formula saved without |
// |               | column    | 5      | 4     | uint32, 1-based     its result              |
// |               | sheet     | 9      | ...   | UTF-8: the name of the formula's worksheet  |
// | (the others)  |           |        |       | none: the payload is the reason alone       |
//
// The error codes of a formula whose result the workbook does not hold and that the reader could
// not compute, each saying why (workbook/CellValue.h's NoResultWhy); the reader writes them and the
// workbook layer reads them through this one table (kNoResultCodes):
//
// | code | why                | the formula                                                      |
// |------|--------------------|------------------------------------------------------------------|
// | 0xFC | SavedWithout       | was saved without its result                                     |
// | 0xFD | WriterComputesNone | was written by a program that computes no formula                |
// | 0xFE | NotComputable      | holds a result of a kind it may not give (a number that may be a |
// |      |                    | text or a boolean, a boolean) in a workbook LibreOffice wrote,   |
// |      |                    | and is outside what the reader computes                          |
// | 0xFF | TextLost           | can give only a text and holds a number                          |
//
// An answer is complete only when it ends with 'E' or 'F' right after the last frame. Rows are
// 1..65536 and columns 1..256 (the grid of an Excel 97-2003 worksheet); a cell is given once.
// Anything else (a short frame, an unknown kind, a length beyond the bytes left, a cell outside
// the grid or before the first worksheet, an error code the format does not define, a reference
// to a shared text not given before, a second heap peak) makes the whole answer malformed. A
// formula cell is given as its result (stored, or computed where the stored one is not believed);
// a boolean as the text "TRUE" or "FALSE".
//
// A long text that many cells hold (a workbook's shared strings) is sent once and referred to
// after that (TextTable), so that the answer stays within a few times the file's size: a sound
// workbook of 20,000 cells that show one 8 KB text would otherwise take 160 MB. A shared string
// of the workbook is numbered by its index in the SST, once, so that its bytes are neither copied
// nor hashed again for every cell that shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BiffCells.h"
#include "CellTable.h"
#include "CellValue.h"
#include "ReaderSettings.h"

namespace workbook::answer {

constexpr char kStart = 'K';
constexpr char kSheet = 'S';
constexpr char kNumber = 'N';
constexpr char kText = 'T';
constexpr char kError = 'X';
constexpr char kSharedText = 'D';
constexpr char kTextReference = 'R';
constexpr char kHeapPeak = 'P';
constexpr char kFailure = 'F';
constexpr char kEnd = 'E';

constexpr std::string_view kMagic = "KOVAXLS1";
constexpr size_t kKindAt = 0, kLengthAt = 1, kHeaderBytes = 5; // a frame's kind and length
// A cell's payload: its row and column, then its value.
constexpr size_t kCellRowAt = 0, kCellColumnAt = 4, kCellBytes = 8;
// The error codes of formulas without their results (the table above).
struct NoResultCode {
    uint8_t code;
    NoResultWhy why;
};
constexpr NoResultCode kNoResultCodes[] = {
    {0xFC, NoResultWhy::SavedWithout},
    {0xFD, NoResultWhy::WriterComputesNone},
    {0xFE, NoResultWhy::NotComputable},
    {0xFF, NoResultWhy::TextLost},
};
// The code of a formula without its result, and the reason of a code (nothing for another code).
uint8_t NoResultCodeOf(NoResultWhy why);
std::optional<NoResultWhy> NoResultOfCode(uint8_t code);
constexpr size_t kNumberBytes = 8, kErrorBytes = 1, kReferenceBytes = 4, kHeapPeakBytes = 8;
// A failure's payload: its reason, then its detail.
constexpr size_t kFailureReasonAt = 0, kFailureVersionAt = 1;
constexpr size_t kFailureRowAt = 1, kFailureColumnAt = 5, kFailureSheetAt = 9;
constexpr uint32_t kMaxRow = 65536;
constexpr uint32_t kMaxColumn = 256;

// Why the reader could not read a workbook that it opened without harm.
enum class FailureReason : uint8_t {
    Unreadable = 1,        // the file is damaged or no Excel 97-2003 workbook
    PasswordProtected = 2, // the workbook is encrypted with a password
    UnreadableExcel95 = 3, // an Excel 5.0/95 workbook in a code page the reader does not know
    OtherVersion = 4,      // a workbook of another Excel version (Excel 2.1 to 4.0): its name follows
    NoResults = 5,         // formulas saved without their results (a sheet that says so only after its
                           // cells, whose formulas were handed out): one of them follows
};

// What a failure frame tells beyond its reason.
struct FailureDetail {
    std::string version;          // OtherVersion: "Excel 2.1", or empty
    std::string sheet;            // NoResults: the worksheet's name (Windows-1252 when decoded)
    uint32_t row = 0, column = 0; // NoResults: 1-based
};

// Frames for the reader's writer.
void AppendFrame(std::string& out, char kind, std::string_view payload);
void AppendStart(std::string& out);
void AppendSheet(std::string& out, std::string_view utf8Name);
void AppendNumber(std::string& out, uint32_t row, uint32_t column, double value);
void AppendText(std::string& out, uint32_t row, uint32_t column, std::string_view utf8Text);
void AppendError(std::string& out, uint32_t row, uint32_t column, uint8_t code);
// A cell of the record walk (a formula's result, a boolean, an error value) as its frame: a
// boolean as the text "TRUE" or "FALSE", as the sheet shows it, so that no boolean is taken as a
// number.
void AppendResultCell(std::string& out, uint32_t row, uint32_t column, const biff::ResultCell& cell);
// The shared texts the writer of an answer has sent so far: a shared string of the workbook by its
// index in the SST (numbered once, however many cells show it), any other text by its UTF-8 bytes.
class TextTable {
public:
    // A text of at most this many bytes goes inline: a reference would not be shorter.
    static constexpr size_t kInlineBytes = 16;

    // The number of the text when it was sent before; else it is given the next number.
    std::pair<uint32_t, bool> Number(std::string_view utf8Text);
    // The same for the shared string at `index` in the workbook's SST.
    std::pair<uint32_t, bool> NumberShared(uint32_t index);

private:
    // Looked up by the text's bytes, without a copy (the hash and equality take string_view).
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> numbers_;
    std::vector<uint32_t> shared_; // by SST index: 1 + the string's number, 0 before it is sent
    uint32_t next_ = 0;            // the next text's number
};
// A text cell sent through the table: a long text as a reference, after its shared frame the
// first time.
void AppendText(std::string& out, TextTable& texts, uint32_t row, uint32_t column, std::string_view utf8Text);
void AppendResultCell(std::string& out, TextTable& texts, uint32_t row, uint32_t column,
                      const biff::ResultCell& cell);
// A text cell of the workbook's shared strings (biff::CellSink::SharedText), as FrameSink sends it:
// a long string as a reference to its number, after its shared frame the first time.
void AppendSharedText(std::string& out, TextTable& texts, uint32_t row, uint32_t column, uint32_t index,
                      std::string_view utf8Text);
// The reader's heap peak (platform/heap/CountedHeap.h), just before the end or failure frame.
void AppendHeapPeak(std::string& out, uint64_t bytes);
void AppendFailure(std::string& out, FailureReason reason, const FailureDetail& detail = {});
// The failure frame for a refusal of the walk (workbook/BiffCells.h): damaged, encrypted, of
// another version (named), in a code page the reader does not convert, or formulas without their
// results (one of them named).
void AppendRefusal(std::string& out, const biff::Refusal& refusal);
void AppendEnd(std::string& out);

// The walk's sheets and cells as frames, a long text through a TextTable: the reader program's
// sink, as it writes its answer. The frames are written in place into a buffer the sink owns, and
// handed to Drain a piece at a time: a piece is at most kPieceBytes, or a single frame larger than
// that. The bytes handed on, one piece after the other, are those the Append* helpers above give.
class FrameSink : public biff::CellSink {
public:
    static constexpr size_t kPieceBytes = 64u << 10;

    FrameSink();
    ~FrameSink() override;
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;

    void Sheet(std::string_view utf8Name) override;
    void Cell(const biff::ResultCell& cell) override;
    void SharedText(const biff::ResultCell& cell, uint32_t index, std::string_view utf8Text) override;
    // Frames made with the Append* helpers (the start, the heap peak, the end or failure), after
    // those written so far.
    void Append(std::string_view frames);
    // Hands on what the buffer holds. False once a piece could not be handed on: from then on the
    // frames are dropped (the answer is lost, not cut short without a word).
    bool Flush();
    bool Failed() const { return failed_; }

protected:
    // Takes the next piece of the answer; false when it cannot (the reader's pipe is closed).
    virtual bool Drain(std::string_view piece) = 0;

private:
    // Where `bytes` more bytes go: the buffer is drained (or grown, for a frame larger than a
    // piece) when they do not fit after what it holds.
    char* Room(size_t bytes) { return static_cast<size_t>(end_ - at_) >= bytes ? at_ : MakeRoom(bytes); }
    char* MakeRoom(size_t bytes);
    void NewBuffer(size_t bytes);
    // A cell that Cell does not write itself: a long text, a boolean, an error, or a cell that
    // drains the buffer first.
    [[gnu::noinline]] void OtherCell(const biff::ResultCell& cell);
    // A text cell; a long text by reference, numbered by its bytes or, given `sharedIndex`, by its
    // index in the workbook's SST.
    void Text(uint32_t row, uint32_t column, std::string_view utf8Text,
              std::optional<uint32_t> sharedIndex = std::nullopt);

    std::unique_ptr<char[]> buffer_;
    char* at_ = nullptr;  // the end of the frames written
    char* end_ = nullptr; // the end of the buffer
    bool failed_ = false;
    TextTable texts_;
};

// A FrameSink whose answer is collected whole in a string (tests, fuzzing, benchmarks): `frames`
// holds every frame after Flush.
class StringFrameSink : public FrameSink {
public:
    std::string frames;

protected:
    bool Drain(std::string_view piece) override {
        frames.append(piece);
        return true;
    }
};

// One worksheet as decoded: its name in Windows-1252 (Util/Windows1252.h; a character without a
// byte becomes '?') and its cells (CellTable.h: keyed row << 32 | column, in row order; the
// workbook's texts each held once, shared by its sheets).
struct DecodedSheet {
    std::string name;
    CellTable cells;
};

// The decoded answer: the worksheets, or the reader's failure reason; nothing when the answer is
// malformed or incomplete.
struct Decoded {
    std::optional<FailureReason> failure;
    FailureDetail failureDetail; // with OtherVersion and NoResults
    // A whole answer whose sheets, cells and texts would take more than the bound it was decoded
    // under (their tables and texts as CellTable::Builder counts them, and each sheet's own
    // memory): no sheets are kept.
    bool beyondHeldBytes = false;
    std::vector<DecodedSheet> sheets;
    std::optional<uint64_t> heapPeakBytes; // when the reader reported it
};

// What a sheet takes in this process beside its cells and its name, decoded: its place in the list
// of decoded sheets, which may hold twice as many places as sheets while it grows.
constexpr size_t kDecodedSheetBytes = 2 * sizeof(DecodedSheet);

// Decodes an answer as its bytes come, a piece at a time, split anywhere (the reader's pipe gives
// them so): each frame is decoded once it is whole, and no more of the answer is held than a frame
// that goes on in the next piece. At most maxHeldBytes are held for the sheets, cells and texts,
// each sheet counted as sheetBytes (at least kDecodedSheetBytes) and its name (StringBytes): past that the
// cells are let go and the frames after them only checked, so that a failure frame or a malformed
// answer is still told as such.
class AnswerDecoder {
public:
    explicit AnswerDecoder(size_t maxHeldBytes = kDefaultMaxHeldBytes,
                           size_t sheetBytes = kDecodedSheetBytes);
    ~AnswerDecoder();
    AnswerDecoder(const AnswerDecoder&) = delete;
    AnswerDecoder& operator=(const AnswerDecoder&) = delete;

    // The answer's next bytes.
    void Take(std::string_view bytes);
    // The answer decoded, once its last bytes were taken; nothing when it is malformed or cut
    // short. The decoder is spent after it.
    std::optional<Decoded> Finish();

private:
    // A number's or a text's cell frame, sound, of a sheet whose cells are held, added to its
    // table: false for any other frame, which Frame takes.
    bool HeldCell(char kind, std::string_view payload);
    // One whole frame, by its kind.
    void Frame(char kind, std::string_view payload);
    void Sheet(std::string_view payload);
    void SharedText(std::string_view payload);
    void HeapPeak(std::string_view payload);
    void CellFrame(char kind, std::string_view payload);
    // A cell's value as its slot; false when the answer holds none for it now (the bound was
    // passed, or its frame is malformed: Malformed() says which).
    bool NumberSlot(std::string_view value, CellTable::Slot& slot);
    bool ErrorSlot(std::string_view value, CellTable::Slot& slot);
    bool ReferenceSlot(std::string_view value, CellTable::Slot& slot);
    bool TextSlot(std::string_view value, CellTable::Slot& slot);
    void Failure(std::string_view payload);
    void End(std::string_view payload);
    // The sheet decoded so far gets its table; false when a cell was given twice (the answer is
    // then malformed).
    bool FinishSheet();
    // A text's number in the pool; nothing past the bound, after which nothing is held.
    std::optional<uint32_t> Text(std::string_view utf8);
    // Past the bound: what was built is let go, and the frames after it are only checked.
    void LetGo();
    void Malformed() { malformed_ = true; }
    // The same, for the steps that say whether they give a value.
    bool Refused() {
        malformed_ = true;
        return false;
    }

    size_t sheetBytes_;
    std::optional<CellTable::Builder> builder_; // while the cells are held
    Decoded result_;
    std::string pending_; // a frame that goes on in the next piece
    // inSheet_: a sheet began and the answer did not end, so cells may come.
    bool started_ = false, inSheet_ = false, ended_ = false, malformed_ = false;
    // The pool's number of each shared text, in the order they came.
    std::vector<uint32_t> sharedTexts_;
    size_t sharedCount_ = 0;
    // Error values: the pool's one string for each code.
    std::optional<uint32_t> errorTexts_[256];
    std::string scratch_;
};

// Decodes a whole answer (AnswerDecoder, given it in one piece).
std::optional<Decoded> DecodeAnswer(std::string_view bytes, size_t maxHeldBytes = kDefaultMaxHeldBytes,
                                    size_t sheetBytes = kDecodedSheetBytes);

} // namespace workbook::answer
