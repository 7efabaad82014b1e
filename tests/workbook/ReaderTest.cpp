// The workbook reader's child process and its framed answer: damaged workbooks, runaway and
// misbehaving readers and malformed answers all end in the one error that names the file.
#include <gtest/gtest.h>

#include "BiffStreams.h"
#include "PatientReader.h"
#include "support/Raised.h"
#include "support/TempSuite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/Files.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderLimits.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

using workbook::CellKey;
using workbook::ReaderSettings;
using workbook::Workbook;
using workbooktests::PatientReader;
namespace answer = workbook::answer;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name;
}

// A small, good answer: two sheets, a number, a text with a non-ASCII letter, an error value, an
// empty sheet.
std::string GoodAnswer() {
    std::string out;
    answer::AppendStart(out);
    answer::AppendSheet(out, "Trades");
    answer::AppendNumber(out, 3, 2, -62.5);
    answer::AppendText(out, 65536, 256, "Caf\xC3\xA9");
    answer::AppendError(out, 4, 3, 0x07);
    answer::AppendSheet(out, "Empty");
    answer::AppendEnd(out);
    return out;
}

// The same answer with the frame at `at` (its kind byte) given another kind or payload length.
std::string WithKind(std::string bytes, size_t at, char kind) {
    bytes[at] = kind;
    return bytes;
}

std::string Frame(char kind, std::string_view payload) {
    std::string out;
    answer::AppendFrame(out, kind, payload);
    return out;
}

std::string Start() {
    std::string out;
    answer::AppendStart(out);
    return out;
}

std::string Cell(char kind, uint32_t row, uint32_t column, std::string_view rest) {
    std::string payload;
    for (uint32_t v : {row, column})
        for (int i = 0; i < 4; ++i)
            payload += static_cast<char>((v >> (8 * i)) & 0xFF);
    payload.append(rest);
    return Frame(kind, payload);
}

std::string NumberBits(double value) {
    std::string out;
    answer::AppendNumber(out, 1, 1, value);
    return out.substr(answer::kHeaderBytes + answer::kCellBytes);
}

const std::string kSheet = Frame('S', "Trades");
const std::string kEnd = Frame('E', "");

} // namespace

TEST(ReaderAnswer, GoodAnswerDecodes) {
    const auto decoded = answer::DecodeAnswer(GoodAnswer());
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->failure);
    ASSERT_EQ(decoded->sheets.size(), 2u);
    EXPECT_EQ(decoded->sheets[0].name, "Trades");
    const auto& cells = decoded->sheets[0].cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at(CellKey(3, 2)).NumberValue(), -62.5);
    EXPECT_EQ(cells.at(CellKey(65536, 256)).TextValue(), "Caf\xE9"); // UTF-8 became Windows-1252
    EXPECT_TRUE(cells.at(CellKey(4, 3)).IsError());
    EXPECT_EQ(cells.at(CellKey(4, 3)).TextValue(), "#DIV/0!");
    EXPECT_EQ(decoded->sheets[1].name, "Empty");
    EXPECT_TRUE(decoded->sheets[1].cells.empty());
}

TEST(ReaderAnswer, TextsComeInWindows1252) {
    struct Case {
        const char* utf8;
        const char* windows1252;
    } cases[] = {
        {"Caf\xC3\xA9 \xE2\x82\xAC 5", "Caf\xE9 \x80 5"},
        {"\xE2\x80\x9CQ\xE2\x80\x9D", "\x93Q\x94"},
        {"\xE6\x97\xA5", "?"}, // no Windows-1252 form
        {"a\xC3", "a?"},       // cut short
    };
    for (const auto& c : cases) {
        std::string out;
        answer::AppendStart(out);
        answer::AppendSheet(out, c.utf8);
        answer::AppendText(out, 1, 1, c.utf8);
        answer::AppendEnd(out);
        const auto decoded = answer::DecodeAnswer(out);
        ASSERT_TRUE(decoded) << c.utf8;
        EXPECT_EQ(decoded->sheets.at(0).name, c.windows1252);
        EXPECT_EQ(decoded->sheets.at(0).cells.at(CellKey(1, 1)).TextValue(), c.windows1252);
    }
}

TEST(ReaderAnswer, FailureFramesCarryTheirReasonAndDropCells) {
    answer::FailureDetail version;
    version.version = "Excel 2.1";
    answer::FailureDetail formula;
    formula.sheet = "Caf\xC3\xA9";
    formula.row = 65536;
    formula.column = 256;
    struct Case {
        answer::FailureReason reason;
        answer::FailureDetail detail;
        std::string sheet; // the detail's sheet as decoded, in Windows-1252
    } cases[] = {
        {answer::FailureReason::Unreadable, {}, ""},
        {answer::FailureReason::PasswordProtected, {}, ""},
        {answer::FailureReason::UnreadableExcel95, {}, ""},
        {answer::FailureReason::OtherVersion, version, ""},
        {answer::FailureReason::OtherVersion, {}, ""}, // a version the reader does not name
        {answer::FailureReason::NoResults, formula, "Caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        std::string out = GoodAnswer();
        out.resize(out.size() - answer::kHeaderBytes); // without the end frame
        answer::AppendFailure(out, c.reason, c.detail);
        const auto decoded = answer::DecodeAnswer(out);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->failure, c.reason);
        EXPECT_TRUE(decoded->sheets.empty());
        EXPECT_EQ(decoded->failureDetail.version, c.detail.version);
        EXPECT_EQ(decoded->failureDetail.sheet, c.sheet);
        EXPECT_EQ(decoded->failureDetail.row, c.detail.row);
        EXPECT_EQ(decoded->failureDetail.column, c.detail.column);
    }
    // The frames' bytes: the reason, then the row and column (little-endian) and the sheet's name.
    std::string frame;
    answer::AppendFailure(frame, answer::FailureReason::NoResults, formula);
    EXPECT_EQ(frame, std::string("F\x0E\0\0\0\x05\0\0\x01\0\0\x01\0\0Caf\xC3\xA9", 19));
    frame.clear();
    answer::AppendFailure(frame, answer::FailureReason::OtherVersion, version);
    EXPECT_EQ(frame, std::string("F\x0A\0\0\0\x04", 6) + "Excel 2.1");
}

TEST(ReaderAnswer, RefusalsOfTheWalkBecomeTheirFailureFrames) {
    using Reason = workbook::biff::Refusal::Reason;
    struct Case {
        Reason reason;
        answer::FailureReason failure;
    } cases[] = {
        {Reason::Damaged, answer::FailureReason::Unreadable},
        {Reason::PasswordProtected, answer::FailureReason::PasswordProtected},
        {Reason::CodePage, answer::FailureReason::UnreadableExcel95},
        {Reason::OtherVersion, answer::FailureReason::OtherVersion},
        {Reason::NoResults, answer::FailureReason::NoResults},
    };
    for (const Case& c : cases) {
        workbook::biff::Refusal refusal;
        refusal.reason = c.reason;
        refusal.version = "Excel 4.0";
        refusal.sheet = "Trades";
        refusal.row = 2; // 0-based: H3
        refusal.column = 7;
        std::string out = Start();
        answer::AppendRefusal(out, refusal);
        const auto decoded = answer::DecodeAnswer(out);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->failure, c.failure);
        const bool version = c.reason == Reason::OtherVersion, formula = c.reason == Reason::NoResults;
        EXPECT_EQ(decoded->failureDetail.version, version ? "Excel 4.0" : "");
        EXPECT_EQ(decoded->failureDetail.sheet, formula ? "Trades" : "");
        EXPECT_EQ(decoded->failureDetail.row, formula ? 3u : 0u);
        EXPECT_EQ(decoded->failureDetail.column, formula ? 8u : 0u);
    }
}

TEST(ReaderAnswer, AFormulaWithoutItsResultSaysWhyThroughItsCode) {
    // Each reason through the one table of codes, as the helpers and the reader's sink write it.
    using Why = workbook::NoResultWhy;
    for (const Why why : {Why::SavedWithout, Why::WriterComputesNone, Why::TextLost, Why::NotComputable}) {
        SCOPED_TRACE(static_cast<int>(why));
        workbook::biff::ResultCell cell;
        cell.row = 2;
        cell.column = 5;
        cell.kind = workbook::biff::ResultCell::Kind::NoResult;
        cell.noResult = why;
        answer::StringFrameSink sink;
        sink.Append(Start());
        sink.Sheet("Trades");
        sink.Cell(cell);
        std::string helpers = Start() + kSheet;
        answer::AppendResultCell(helpers, 3, 6, cell);
        sink.Flush();
        EXPECT_EQ(sink.frames, helpers);
        const auto decoded = answer::DecodeAnswer(sink.frames + kEnd);
        ASSERT_TRUE(decoded);
        const workbook::CellValue value = decoded->sheets.at(0).cells.at(CellKey(3, 6));
        EXPECT_TRUE(value.IsNoResult());
        EXPECT_EQ(value.NoResultReason(), why);
        EXPECT_EQ(answer::NoResultOfCode(answer::NoResultCodeOf(why)), why);
    }
    // The codes of the table are no codes of the format's error values.
    for (const answer::NoResultCode& entry : answer::kNoResultCodes)
        EXPECT_FALSE(workbook::biff::ErrorCodeText(entry.code)) << int(entry.code);
}

TEST(ReaderAnswer, ALongTextIsSentOnceAndTheHeapPeakComesWithTheAnswer) {
    const std::string note(1000, 'n');
    const std::string shortText(answer::TextTable::kInlineBytes, 's');
    workbook::biff::ResultCell formula; // a formula whose result is the note
    formula.kind = workbook::biff::ResultCell::Kind::Text;
    formula.text = note;
    std::string out;
    answer::TextTable texts;
    answer::AppendStart(out);
    answer::AppendSheet(out, "Trades");
    for (uint32_t r = 1; r <= 500; ++r) {
        answer::AppendText(out, texts, r, 1, note);
        answer::AppendText(out, texts, r, 2, shortText);
        answer::AppendResultCell(out, texts, r, 3, formula);
    }
    answer::AppendSheet(out, "Notes");
    answer::AppendText(out, texts, 7, 7, note);
    answer::AppendText(out, texts, 8, 8, note + "!");
    answer::AppendHeapPeak(out, uint64_t(5) << 32 | 263);
    answer::AppendEnd(out);
    // The note once, then a reference of 17 bytes a cell; short texts are sent as they are.
    EXPECT_LT(out.size(), 2 * note.size() + 500 * (17 + 13 + shortText.size() + 17) + 200);

    const auto decoded = answer::DecodeAnswer(out);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->heapPeakBytes, uint64_t(5) << 32 | 263);
    ASSERT_EQ(decoded->sheets.size(), 2u);
    for (int r = 1; r <= 500; ++r) {
        ASSERT_EQ(decoded->sheets[0].cells.at(CellKey(r, 1)).TextValue(), note) << r;
        ASSERT_EQ(decoded->sheets[0].cells.at(CellKey(r, 2)).TextValue(), shortText) << r;
        ASSERT_EQ(decoded->sheets[0].cells.at(CellKey(r, 3)).TextValue(), note) << r;
    }
    EXPECT_EQ(decoded->sheets[1].cells.at(CellKey(7, 7)).TextValue(), note);
    EXPECT_EQ(decoded->sheets[1].cells.at(CellKey(8, 8)).TextValue(), note + "!");
    // A reader that does not report its peak.
    EXPECT_FALSE(answer::DecodeAnswer(GoodAnswer())->heapPeakBytes);
}

// The reader's sink: the pieces it hands on, and whether the last of them failed.
class PieceSink : public answer::FrameSink {
public:
    std::vector<std::string> pieces;
    size_t failFrom = SIZE_MAX; // the pieces from this one on are not taken

protected:
    bool Drain(std::string_view piece) override {
        pieces.emplace_back(piece);
        return pieces.size() <= failFrom;
    }
};

TEST(ReaderAnswer, TheSinkHandsOnTheHelpersBytesInPiecesOfItsSize) {
    using workbook::biff::ResultCell;
    ResultCell number, shortText, longText, boolean, error, huge;
    number.number = -62.5;
    shortText.kind = ResultCell::Kind::Text;
    shortText.text = "2004-01-14 18:00";
    longText.kind = ResultCell::Kind::Text;
    longText.text = std::string(1000, 'n');
    boolean.kind = ResultCell::Kind::Boolean;
    boolean.boolean = true;
    error.kind = ResultCell::Kind::Error;
    error.error = 0x07;
    huge.kind = ResultCell::Kind::Text;
    huge.text = std::string(3 * answer::FrameSink::kPieceBytes, 'h'); // one frame beyond a piece
    const ResultCell* row[] = {&number, &shortText, &longText, &boolean, &error};

    std::string start, end, expected;
    answer::AppendStart(start);
    answer::AppendEnd(end);
    answer::TextTable texts;
    PieceSink sink;
    expected += start;
    sink.Append(start);
    for (const char* name : {"Trades", "Notes"}) {
        answer::AppendSheet(expected, name);
        sink.Sheet(name);
        for (uint32_t r = 0; r < 8000; ++r) {
            for (uint32_t c = 0; c < std::size(row); ++c) {
                ResultCell cell = *row[c];
                cell.row = r;
                cell.column = c;
                answer::AppendResultCell(expected, texts, r + 1, c + 1, cell);
                sink.Cell(cell);
            }
            // Inline texts of every length, their bytes all different.
            ResultCell varying = shortText;
            varying.row = r;
            varying.column = 7;
            varying.text = std::string("0123456789abcdefg").substr(0, r % 18);
            answer::AppendResultCell(expected, texts, r + 1, 8, varying);
            sink.Cell(varying);
            if (r == 4000) {
                huge.row = r;
                huge.column = 9;
                answer::AppendResultCell(expected, texts, r + 1, 10, huge);
                sink.Cell(huge);
            }
        }
    }
    expected += end;
    sink.Append(end);
    ASSERT_TRUE(sink.Flush());
    EXPECT_FALSE(sink.Failed());

    std::string whole;
    size_t large = 0, shortPieces = 0;
    for (const std::string& piece : sink.pieces) {
        whole += piece;
        if (piece.size() > answer::FrameSink::kPieceBytes) ++large;
        // A piece is handed on when the next frame (here at most the shared text's frame of
        // 1,005 bytes) does not fit beside it.
        if (piece.size() + 1005 < answer::FrameSink::kPieceBytes) ++shortPieces;
    }
    EXPECT_TRUE(whole == expected) << whole.size() << " bytes handed on for " << expected.size();
    // Only the huge text's frame (sent once, the second sheet refers to it) is a piece larger
    // than the sink's size; it comes alone, so the piece before it and the last may be short.
    EXPECT_EQ(large, 1u);
    EXPECT_LE(shortPieces, 2u);
    EXPECT_GT(sink.pieces.size(), 20u);
    ASSERT_TRUE(answer::DecodeAnswer(whole));
}

TEST(ReaderAnswer, TheSinkDropsTheAnswerOnceAPieceIsNotTaken) {
    PieceSink sink;
    sink.failFrom = 2;
    workbook::biff::ResultCell cell;
    sink.Sheet("Trades");
    for (uint32_t r = 0; r < 65536; ++r) {
        cell.row = r;
        sink.Cell(cell);
    }
    EXPECT_TRUE(sink.Failed());
    EXPECT_FALSE(sink.Flush());
    EXPECT_EQ(sink.pieces.size(), 3u); // nothing is handed on after the piece that failed
}

TEST(ReaderAnswer, EveryCutOfAGoodAnswerIsMalformed) {
    const std::string good = GoodAnswer();
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(answer::DecodeAnswer(std::string_view(good).substr(0, n))) << "cut at " << n;
}

TEST(ReaderAnswer, MalformedAnswersAreRefused) {
    const std::string good = GoodAnswer();
    std::string hugeLength = Start() + kSheet;
    hugeLength += "T\xFF\xFF\xFF\xFF"; // claims 4 GB of payload, holds none
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no start frame", kSheet + kEnd},
        {"wrong magic", Frame('K', "KOVAXLS2") + kEnd},
        {"start frame twice", Start() + Start() + kEnd},
        {"unknown kind", WithKind(good, Start().size(), 'Q')},
        {"length beyond the bytes left", hugeLength},
        {"cell before any sheet", Start() + Cell('N', 1, 1, NumberBits(1)) + kEnd},
        {"row 0", Start() + kSheet + Cell('N', 0, 1, NumberBits(1)) + kEnd},
        {"row beyond the grid", Start() + kSheet + Cell('T', 65537, 1, "x") + kEnd},
        {"column 0", Start() + kSheet + Cell('T', 1, 0, "x") + kEnd},
        {"column beyond the grid", Start() + kSheet + Cell('N', 1, 257, NumberBits(1)) + kEnd},
        {"short cell", Start() + kSheet + Frame('T', "1234567") + kEnd},
        {"number of the wrong width", Start() + kSheet + Cell('N', 1, 1, "1234567") + kEnd},
        {"not a number", Start() + kSheet + Cell('N', 1, 1, NumberBits(std::nan(""))) + kEnd},
        {"infinity", Start() + kSheet + Cell('N', 1, 1, NumberBits(-HUGE_VAL)) + kEnd},
        {"an error code the format does not define", Start() + kSheet + Cell('X', 1, 1, "\x08") + kEnd},
        {"an error without its code", Start() + kSheet + Cell('X', 1, 1, "") + kEnd},
        {"an error of two bytes", Start() + kSheet + Cell('X', 1, 1, "\x07\x07") + kEnd},
        {"a cell twice", Start() + kSheet + Cell('T', 2, 2, "a") + Cell('N', 2, 2, NumberBits(1)) + kEnd},
        {"bytes after the end", good + "x"},
        {"a frame after the end", good + kEnd},
        {"end frame with a payload", Start() + Frame('E', "x")},
        {"failure before the end", Start() + Frame('F', "\x01") + kEnd},
        {"unknown failure reason", Start() + Frame('F', "\x07")},
        {"the failure of a writer that computes no formula, which is a cell's now",
         Start() + Frame('F', std::string("\x06\x01\0\0\0\x01\0\0\0", 9) + "Trades")},
        {"an error code below those of formulas without results",
         Start() + kSheet + Cell('X', 1, 1, "\xFB") + kEnd},
        {"failure without a reason", Start() + Frame('F', "")},
        {"a detail after a reason that has none", Start() + Frame('F', "\x01x")},
        {"no results without the formula's place",
         Start() + Frame('F', std::string("\x05\x01\0\0\0\x01\0\0", 8))},
        {"no results in row 0", Start() + Frame('F', std::string("\x05\0\0\0\0\x01\0\0\0", 9) + "Trades")},
        {"no results beyond the grid's columns",
         Start() + Frame('F', std::string("\x05\x01\0\0\0\x01\x01\0\0", 9) + "Trades")},
        {"a reference to a shared text not given",
         Start() + kSheet + Frame('D', "a") + Cell('R', 1, 1, std::string("\x01\0\0\0", 4)) + kEnd},
        {"a reference of the wrong width",
         Start() + kSheet + Frame('D', "a") + Cell('R', 1, 1, "\0\0") + kEnd},
        {"a reference before any sheet",
         Start() + Frame('D', "a") + Cell('R', 1, 1, std::string(4, '\0')) + kEnd},
        {"a heap peak of the wrong width", Start() + Frame('P', "1234") + kEnd},
        {"a heap peak twice", Start() + Frame('P', "12345678") + Frame('P', "12345678") + kEnd},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(answer::DecodeAnswer(c.bytes)) << c.what;
}

// ---------------------------------------------------------------------------------------------
// The real reader on damaged workbooks.

namespace {

// A read by the real reader program on its own: how it ended and what its heap held at its peak.
struct PeakRead {
    bool answered = false; // the reader answered (a workbook or a failure frame)
    bool refused = false;  // its answer is a failure frame
    uint64_t peak = 0;     // bytes; 0 when it reported none
};

PeakRead ReadMeasured(const std::string& path) {
    PeakRead read;
    const workbook::ReaderRun run = workbook::RunReader(PatientReader(), path);
    const auto decoded = answer::DecodeAnswer(run.answer);
    if (run.end != workbook::ReaderRun::End::Answered || !decoded) return read;
    read.answered = true;
    read.refused = decoded->failure.has_value();
    read.peak = decoded->heapPeakBytes.value_or(0);
    return read;
}

// A refusal takes little of the reader's heap: measured, 117 KB for workbook-freexl-oom.xls (refused
// by its header) and 2.5 MB for workbook-freexl-segv.xls, as much as a sound read of a small report
// (ts_layout1.xls) takes; with FreeXL, huge_grid.xls was refused at 263 KB. Under the fixed 1 GiB
// limit of before, FreeXL filled 805 MB of grids for huge_grid.xls before it gave up. The reader's
// allowance for a file of a few kilobytes (ReaderLimits.h) is 58 MiB: a refusal that ran up to it
// fails here too.
constexpr uint64_t kRefusalPeakBytes = uint64_t(16) << 20;

} // namespace

TEST(WorkbookReader, DamagedWorkbooksAreRefusedAtOnce) {
    // Each of these crashed the program, or made it allocate gigabytes, when FreeXL read it.
    struct Case {
        const char* file;
        const char* shows;
    } cases[] = {
        {"workbook-freexl-segv.xls", "a segmentation fault inside FreeXL"},
        {"workbook-freexl-oom.xls", "1 KB whose header lists 655,360 sector-table sectors"},
    };
    for (const auto& c : cases) {
        const std::string path = Fixture(c.file);
        EXPECT_EQ(RaisedMessage([&] { Workbook::Open(path, PatientReader()); }),
                  "the workbook " + path +
                      " could not be read: it is damaged or not an Excel 97-2003 workbook")
            << c.shows;
        const PeakRead read = ReadMeasured(path);
        EXPECT_TRUE(read.answered && read.refused) << c.shows;
        EXPECT_GT(read.peak, 0u) << c.shows;
        EXPECT_LT(read.peak, kRefusalPeakBytes) << c.shows;
    }
}

TEST(WorkbookReader, TheReaderReportsItsHeapPeak) {
    // A sound read reports what it held too, more for the 3.5 MB report of 15,000 trades than for a
    // report of three.
    const PeakRead small = ReadMeasured(Fixture("ts_layout1.xls"));
    const PeakRead large = ReadMeasured(std::string(KOVA_BINARY_DIR) + "/tests/data/large_report.xls");
    ASSERT_TRUE(small.answered && !small.refused);
    ASSERT_TRUE(large.answered && !large.refused);
    EXPECT_GT(small.peak, 0u);
    EXPECT_GT(large.peak, small.peak);
}

TEST(WorkbookReader, Excel95WorkbooksAreReadInTheirCodePage) {
    // ts_layout2.xls saved by Gnumeric 1.12.55 as Excel 5.0/95 (ssconvert -T
    // Gnumeric_Excel:excel_biff7): Gnumeric keeps the code page of the Excel 97-2003 file it read
    // (1200, UTF-16) and writes its texts in 8 bits, which FreeXL did not read.
    const auto resaved = Workbook::Open(Fixture("gnm95_resaved_layout2.xls"), PatientReader());
    EXPECT_EQ(resaved->Count(), 2);
    EXPECT_EQ(resaved->FindByName("Settings")->Cell("A1").AsText(), "System Report Settings");
    // An Excel 5.0/95 workbook in the ANSI code page (gnm95_layout2.xls, saved by Gnumeric from an
    // OpenDocument sheet).
    EXPECT_EQ(Workbook::Open(Fixture("gnm95_layout2.xls"), PatientReader())->Count(), 2);
}

TEST(WorkbookReader, AWorkbookOfLargeSparseSheetsIsRead) {
    // Fifteen sheets of a cell at A1 and one at IV65536 (tests/data/make_reports.py): about 4 GB of
    // FreeXL's grids, which its reader refused; the walk keeps the cells alone.
    const auto book = Workbook::Open(Fixture("huge_grid.xls"), PatientReader());
    ASSERT_EQ(book->Count(), 15);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(book->Item(i).Cell("A1").AsText(), "corner");
        EXPECT_EQ(book->Item(i).Cell("IV65536").AsDouble(), 1.0);
    }
    // In the reader's heap, no more than a refusal takes.
    const PeakRead read = ReadMeasured(Fixture("huge_grid.xls"));
    EXPECT_TRUE(read.answered && !read.refused);
    EXPECT_LT(read.peak, kRefusalPeakBytes);
}

TEST(WorkbookReader, ALargeReportIsReadWhole) {
    // 15,000 trades of two rows under a header, 12 columns (tests/data/make_reports.py).
    const std::string path = std::string(KOVA_BINARY_DIR) + "/tests/data/large_report.xls";
    const auto book = Workbook::Open(path, PatientReader());
    const workbook::Worksheet* trades = book->FindByName("Trades");
    ASSERT_NE(trades, nullptr);
    const workbook::UsedRangeValue range = trades->UsedRange();
    ASSERT_TRUE(range.IsArray);
    const workbook::CellArray& cells = range.Array;
    constexpr int kTrades = 15000;
    ASSERT_EQ(cells.Rows(), 1 + 2 * kTrades);
    ASSERT_EQ(cells.Columns(), 12);
    EXPECT_EQ(cells.Text(1, 12), "Cum Profit");
    double total = 0;
    for (int i = 0; i < kTrades; ++i) {
        const int entry = 2 + 2 * i;
        ASSERT_EQ(cells.Long(entry, 1), i + 1) << "row " << entry;
        ASSERT_EQ(cells.Text(entry + 1, 2), "LExit") << "row " << entry + 1;
        const double result = ((i * 37) % 201 - 100) * 12.5;
        ASSERT_EQ(cells.Double(entry + 1, 8), result) << "row " << entry + 1;
        total += result;
        ASSERT_EQ(cells.Double(entry + 1, 12), total) << "row " << entry + 1;
    }
    EXPECT_EQ(cells.Text(2 * kTrades, 3), "2031-01-26"); // the last entry's date
    EXPECT_EQ(book->FindByName("Settings")->Cell("E10").AsText(), "@ESM04");
}

TEST(WorkbookReader, FormulasBooleansAndErrorValuesComeFromTheRecords) {
    using namespace biffstreams;
    // Workbooks built here, in both versions: a number FreeXL (the reader before) read, and a
    // formula's number, a formula's text, a constant error value and a formula's boolean, which it
    // did not.
    for (const uint16_t version : {biff::kBiff8, biff::kBiff5}) {
        SCOPED_TRACE(version);
        const std::string text =
            version == biff::kBiff8 ? String8(3, 0, "E\xE9S") : String5(3, "E\xE9S"); // "EéS"
        const std::string records = Dimensions(4, 3, version) + Number(0, 0, 1.5) +
                                    Formula(1, 1, NumberResult(-62.37)) + Formula(2, 1, MarkedResult(0)) +
                                    text + BoolErr(3, 2, 0x2A, 1) + Formula(3, 0, MarkedResult(1, 0));
        // A BIFF5 workbook names its code page (FreeXL read no BIFF5 sheet without it).
        const std::string codePage = version == biff::kBiff5 ? Record(biff::kCodePage, U16(1252)) : "";
        TempSuite temp;
        const std::string path =
            temp.WriteFile("built.xls", CompoundDocument({{version == biff::kBiff8 ? "Workbook" : "Book",
                                                           Stream({records}, version, codePage)}}));
        const auto book = Workbook::Open(path, PatientReader());
        const workbook::Worksheet& sheet = book->Item(1);
        EXPECT_EQ(sheet.Cell("A1").AsDouble(), 1.5);
        EXPECT_EQ(sheet.Cell("B2").AsDouble(), -62.37);
        EXPECT_EQ(sheet.Cell("B3").AsText(), "E\xE9S"); // Windows-1252 in this process
        EXPECT_TRUE(sheet.Cell("C4").IsError());
        EXPECT_EQ(sheet.Cell("C4").TextValue(), "#N/A");
        EXPECT_EQ(sheet.Cell("A4").AsText(), "FALSE");
    }
}

TEST(WorkbookReader, RecordsThatContradictEachOtherMakeTheWorkbookUnreadable) {
    using namespace biffstreams;
    struct Case {
        const char* what;
        std::string records;
    } cases[] = {
        {"a number and a formula in one cell",
         Dimensions(2, 2) + Number(1, 1, 1) + Formula(1, 1, NumberResult(2))},
        {"a text result without its STRING record", Dimensions(2, 2) + Formula(1, 1, MarkedResult(0))},
    };
    for (const auto& c : cases) {
        TempSuite temp;
        const std::string path =
            temp.WriteFile("built.xls", CompoundDocument({{"Workbook", Stream({c.records})}}));
        EXPECT_EQ(RaisedMessage([&] { Workbook::Open(path, PatientReader()); }),
                  Workbook::ReaderFailure(path))
            << c.what;
    }
}

TEST(ReaderLimits, TheHeapAllowanceFollowsTheFilesSize) {
    constexpr uint64_t MiB = uint64_t(1) << 20;
    // 58 MiB and 32 bytes for each byte of the file, at most 1 GiB; the libraries' own mappings
    // (ICU's data, mapped for libxml2, which libgsf links) are no part of it.
    EXPECT_EQ(workbook::LimitsForFileSize(0).heapBytes, 58 * MiB);
    EXPECT_EQ(workbook::LimitsForFileSize(MiB).heapBytes, 90 * MiB);
    EXPECT_EQ(workbook::LimitsForFileSize(uint64_t(1) << 40).heapBytes, 1024 * MiB);
    // A sparse sheet of 2 million cells in a file of 5 KB (32 MiB as a grid, which the walk does
    // not keep) is read within a small file's allowance.
    const std::string path = Fixture("sparse_grid.xls");
    const auto book = Workbook::Open(path, PatientReader());
    EXPECT_EQ(book->Item(1).Cell("IV8000").AsDouble(), 2.5);
}

TEST(ReaderLimits, CompoundHeadersThatDeclareMoreSectorsThanTheFileHoldsAreRefused) {
    // A real header: 512-byte sectors, one FAT sector, in a file of 11 sectors (the header's and 10).
    std::string real;
    ASSERT_EQ(platform::ReadWholeFile(Fixture("ts_layout1.xls"), real), 0);
    ASSERT_EQ(real.size(), 5632u);
    const std::string good = real.substr(0, workbook::kCompoundHeaderBytes);
    auto with = [&](size_t at, uint32_t value, int width = 4) {
        std::string header = good;
        for (int i = 0; i < width; ++i)
            header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return header;
    };
    std::string large = with(30, 12, 2); // 4096-byte sectors
    large.resize(4096, '\0');
    struct Case {
        const char* what;
        std::string header;
        uint64_t fileBytes;
        bool fits;
    } cases[] = {
        {"the real file", good, 5632, true},
        {"cut to the header and one sector", good, 1024, true},
        {"cut to the header", good, 512, false},
        {"10 FAT sectors", with(44, 10), 5632, true},
        {"11 FAT sectors", with(44, 11), 5632, false},
        {"the FAT and 10 DIFAT sectors", with(72, 10), 5632, false},
        {"655,360 DIFAT sectors (the 1 KB file that took 18 s)", with(72, 655360), 5632, false},
        {"counts that add up beyond 32 bits", with(40, 0xFFFFFFFF), 5632, false},
        {"the FAT and 9 mini-stream table sectors", with(64, 9), 5632, true},
        {"the FAT and 10 mini-stream table sectors", with(64, 10), 5632, false},
        {"sector shift 10", with(30, 10, 2), 5632, false},
        {"sector shift 30", with(30, 30, 2), uint64_t(1) << 32, false},
        {"4096-byte sectors, two of them", large, 8192, true},
        {"4096-byte sectors, only the header's", large, 4096, false},
        {"a header cut short", good.substr(0, 100), 100, false},
        {"not a compound document", "PK\x03\x04" + good.substr(4), 5632, true},
        {"empty", "", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workbook::CompoundHeaderFitsFile(c.header, c.fileBytes), c.fits) << c.what;
}

TEST(WorkbookReader, ACompoundDocumentWithoutAWorkbookIsTheError) {
    TempSuite temp;
    const std::string cut = temp.WriteFile("cut.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(cut, PatientReader()); }), Workbook::ReaderFailure(cut));
}

// ---------------------------------------------------------------------------------------------
// Readers that misbehave: a stand-in program writes a prepared answer, then does what the case
// says. Each ends in the error and leaves no process behind. Only the hanging readers meet their
// time-out; the others have a patient one, so that they end as their case says however slow the
// machine.

namespace {

class FakeReader {
public:
    // The stand-in writes `bytes` to its output, then runs the shell commands of `then`.
    FakeReader(const std::string& bytes, const std::string& then) {
        answer_ = temp_.WriteFile("answer.bin", bytes);
        pidFile_ = temp_.Path("pid");
        program_ = temp_.WriteFile("reader.sh", "#!/bin/sh\necho $$ > '" + pidFile_ + "'\ncat '" + answer_ +
                                                    "'\n" + then + "\n");
        ::chmod(program_.c_str(), 0755);
        report_ = temp_.WriteFile("report.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    }

    ReaderSettings Settings(std::chrono::milliseconds timeout = workbooktests::kPatientTimeOut) const {
        ReaderSettings settings;
        settings.program = program_;
        settings.timeout = timeout;
        settings.maxAnswerBytes = 4096;
        return settings;
    }
    const std::string& Report() const { return report_; }

    // True when the stand-in's process is gone (killed or ended, and reaped). One killed before its
    // first command (a time-out shorter than its start) wrote no process id; the reader's run reaps
    // its child before it returns, so that one is gone as well.
    bool Gone() const {
        const std::string pid = temp_.ReadFile("pid");
        if (pid.empty()) return true;
        return ::kill(static_cast<pid_t>(std::atoi(pid.c_str())), 0) != 0 && errno == ESRCH;
    }

private:
    TempSuite temp_;
    std::string answer_, pidFile_, program_, report_;
};

} // namespace

TEST(WorkbookReader, AGoodAnswerFromTheReaderIsTheWorkbook) {
    FakeReader reader(GoodAnswer(), "exit 0");
    auto book = Workbook::Open(reader.Report(), reader.Settings());
    ASSERT_EQ(book->Count(), 2);
    EXPECT_EQ(book->Item(1).Cell("B3").AsDouble(), -62.5);
    EXPECT_EQ(book->Item(1).Cell("IV65536").AsText(), "Caf\xE9");
    EXPECT_TRUE(book->Item(1).Cell("C4").IsError());
    EXPECT_TRUE(reader.Gone());
}

TEST(WorkbookReader, MisbehavingReadersSayWhatHappened) {
    const std::string good = GoodAnswer();
    std::string passwordAnswer = Start();
    answer::AppendFailure(passwordAnswer, answer::FailureReason::PasswordProtected);
    const std::string malformed = "the workbook reader's answer is malformed";
    struct Case {
        const char* what;
        std::string bytes;
        std::string then;
        std::string reason; // after "the workbook <path> could not be read: "
    } cases[] = {
        {"killed halfway", good.substr(0, good.size() / 2), "kill -9 $$",
         "the workbook reader was ended by signal 9 (Killed)"},
        {"killed after a whole answer", good, "kill -9 $$",
         "the workbook reader was ended by signal 9 (Killed)"},
        {"a crash", good.substr(0, 20), "kill -SEGV $$",
         "the workbook reader was ended by signal 11 (Segmentation fault)"},
        {"a page of the mapped file that cannot be read", good.substr(0, 20), "kill -BUS $$",
         "it was cut short, or its disk failed, while the workbook reader read it (signal " +
             std::to_string(SIGBUS) + ")"},
        {"its CPU-time limit", good.substr(0, 20), "kill -XCPU $$",
         "the workbook reader was ended by signal 24 (CPU time limit exceeded)"},
        {"a whole answer, then a failing exit", good, "exit 3",
         "the workbook reader failed with exit status 3"},
        {"a password frame from a reader that then fails", passwordAnswer, "exit 1",
         "the workbook reader failed with exit status 1"},
        {"a truncated answer", good.substr(0, good.size() - 1), "exit 0", malformed},
        {"garbage", "not a framed answer at all", "exit 0", malformed},
        {"nothing", "", "exit 0", malformed},
        {"more than the answer may hold", std::string(5000, 'K'), "exit 0",
         "the workbook reader's answer is larger than 4096 bytes"},
        {"more than the answer may hold, then hangs", std::string(5000, 'K'), "exec sleep infinity",
         "the workbook reader's answer is larger than 4096 bytes"},
    };
    for (const auto& c : cases) {
        FakeReader reader(c.bytes, c.then);
        EXPECT_EQ(RaisedMessage([&] { Workbook::Open(reader.Report(), reader.Settings()); }),
                  "the workbook " + reader.Report() + " could not be read: " + c.reason)
            << c.what;
        EXPECT_TRUE(reader.Gone()) << c.what;
    }
    // A failure frame from a reader that exits well is the workbook's fault.
    std::string damaged = Start();
    answer::AppendFailure(damaged, answer::FailureReason::Unreadable);
    FakeReader reader(damaged, "exit 0");
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(reader.Report(), reader.Settings()); }),
              "the workbook " + reader.Report() +
                  " could not be read: it is damaged or not an Excel 97-2003 workbook");
}

TEST(WorkbookReader, HangingReadersAreKilledAtTheTimeOut) {
    // Each stand-in hangs for ever: its read ends only because the reader is killed at the time-out,
    // and the process is gone when the read has ended, however fast the machine.
    struct Case {
        const char* what;
        std::string then;
    } cases[] = {
        {"hangs with its output open", "exec sleep infinity"},
        {"closes its output, then hangs", "exec >&-\nexec sleep infinity"},
        {"spins", "while :; do :; done"},
    };
    const std::string good = GoodAnswer();
    for (const auto& c : cases) {
        FakeReader reader(good.substr(0, 20), c.then);
        EXPECT_EQ(
            RaisedMessage([&] { Workbook::Open(reader.Report(), reader.Settings(std::chrono::seconds(1))); }),
            "the workbook " + reader.Report() +
                " could not be read: the workbook reader did not finish within 1 second")
            << c.what;
        EXPECT_TRUE(reader.Gone()) << c.what;
    }
}

TEST(WorkbookReader, PasswordProtectedWorkbooksSaySo) {
    std::string bytes = Start();
    answer::AppendFailure(bytes, answer::FailureReason::PasswordProtected);
    FakeReader reader(bytes, "exit 0");
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(reader.Report(), reader.Settings()); }),
              "unable to open the workbook " + reader.Report() + ": the workbook is protected by a password");
}

TEST(WorkbookReader, AReaderThatCannotBeStartedIsNamedWithTheWorkbook) {
    TempSuite temp;
    const std::string report =
        temp.WriteFile("report.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    const std::string failure = "unable to open the workbook " + report + ": ";
    ReaderSettings settings;
    settings.program = temp.Path("no-such-reader");
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(report, settings); }),
              failure + "unable to start the workbook reader " + settings.program + ": " +
                  std::strerror(ENOENT));
    // A reader that is there but cannot be run.
    settings.program = temp.WriteFile("not-a-program", "#!/bin/sh\nexit 0\n");
    ::chmod(settings.program.c_str(), 0644);
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(report, settings); }),
              failure + "unable to start the workbook reader " + settings.program + ": " +
                  std::strerror(EACCES));
    // Without the running program's folder there is no reader to start (and none is looked for
    // in the current folder).
    settings.program.clear();
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(report, settings); }),
              failure + "unable to start the workbook reader: the running program's folder is unknown");
}

TEST(WorkbookReader, APathThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    // Opening a FIFO waits for a writer: the read would hang before the reader even started.
    TempSuite temp;
    const std::string fifo = temp.Path("sysrep.xls");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = temp.Path("folder.xls");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder, std::string("/dev/zero")})
        EXPECT_EQ(RaisedMessage([&] { Workbook::Open(path); }),
                  "unable to open the workbook " + path + ": it is not a regular file");
}

TEST(WorkbookReader, ASoundWorkbookOfALongTextInManyCellsIsRead) {
    // 2,000 cells that show one shared text of 8,000 characters, as a platform writes a column of
    // one long note: 16 MB of answer if each cell carried the text, where this read lets the
    // answer hold 1 MiB (the file takes 36 KB; the answer holds the text once).
    using namespace biffstreams;
    const std::string note(8000, 'n');
    constexpr int kRows = 2000;
    std::string cells;
    for (int r = 0; r < kRows; ++r)
        cells += Record(0x00FD, U16(static_cast<uint32_t>(r)) + U16(0) + U16(15) + U32(0)); // LABELSST
    const std::string sst = Record(0x00FC, U32(kRows) + U32(1) + U16(8000) + std::string(1, '\0') + note);
    TempSuite temp;
    const std::string path = temp.WriteFile(
        "notes.xls",
        CompoundDocument({{"Workbook", Stream({Dimensions(kRows, 1) + cells}, biff::kBiff8, sst)}}));
    ReaderSettings settings = PatientReader();
    settings.maxAnswerBytes = size_t(1) << 20;
    const auto book = Workbook::Open(path, settings);
    const workbook::UsedRangeValue range = book->Item(1).UsedRange();
    ASSERT_TRUE(range.IsArray);
    ASSERT_EQ(range.Array.Rows(), kRows);
    for (int r = 1; r <= kRows; ++r)
        ASSERT_EQ(range.Array.Text(r, 1), note) << r;
}
