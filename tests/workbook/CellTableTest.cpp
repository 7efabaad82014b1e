// What a workbook's cells take in this process: one table per sheet (dense over its used range, or
// its cells alone in row order), each text held once, and a bound on the whole.
#include <gtest/gtest.h>

#include "BiffStreams.h"
#include "PatientReader.h"
#include "support/Raised.h"
#include "support/TempSuite.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/heap/CountedHeap.h"
#include "workbook/CellTable.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

using workbook::CellKey;
using workbook::CellValue;
using workbook::Workbook;
using workbooktests::PatientReader;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr size_t kLongText = 32767; // the most characters a cell holds

// A workbook of one sheet whose cells (`rows` rows of `columns`) all show one text of 32,767
// characters, a shared string given once in the file: 70,000 of them make a file of 1 MB.
std::string OneLongTextEverywhere(uint32_t rows, uint32_t columns) {
    using namespace biffstreams;
    const std::string text(kLongText, 'x');
    // The string split over CONTINUE records (a record holds at most 8,224 bytes), each going on
    // with an options byte of its own (8-bit characters).
    std::vector<std::string> parts = {Text8(kLongText, 0, text.substr(0, 8000))};
    for (size_t at = 8000; at < text.size(); at += 8000)
        parts.push_back(std::string(1, '\0') + text.substr(at, 8000));
    std::string sheet = Dimensions(rows, columns);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            sheet += LabelSst(r, c, 0);
    return CompoundDocument({{"Workbook", Stream({sheet}, biff::kBiff8, Sst(1, parts))}});
}

// What the heap holds at its peak while `run` runs, beyond what it held before.
template <typename Run> uint64_t PeakOf(Run run) {
    const uint64_t base = platform::heap::BytesInUse();
    platform::heap::ResetPeak();
    run();
    return platform::heap::PeakBytes() - base;
}

std::string AnswerFrame(char kind, std::string_view payload) {
    std::string out;
    workbook::answer::AppendFrame(out, kind, payload);
    return out;
}

} // namespace

TEST(WorkbookMemory, ALongSharedTextIsHeldOnceHowManyCellsShowIt) {
    // Each cell took a copy of the text when it was decoded, and each again in the used range:
    // 4.5 GB for this 1 MB file, and at 140,000 cells the end of KOVA in std::bad_alloc.
    TempSuite temp;
    const std::string path = temp.WriteFile("long_text.xls", OneLongTextEverywhere(35000, 2));
    std::unique_ptr<Workbook> book;
    const uint64_t peak = PeakOf([&] {
        book = Workbook::Open(path, PatientReader());
        const workbook::UsedRangeValue range = book->Item(1).UsedRange();
        ASSERT_TRUE(range.IsArray);
        ASSERT_EQ(range.Array.Rows(), 35000);
        ASSERT_EQ(range.Array.Columns(), 2);
        // Every cell shows the text, and it is the one string the workbook holds.
        const std::string* held = &range.Array.At(1, 1).TextValue();
        for (int r = 1; r <= 35000; ++r)
            for (int c = 1; c <= 2; ++c) {
                const CellValue cell = range.Array.At(r, c);
                ASSERT_EQ(&cell.TextValue(), held) << r << ", " << c;
                ASSERT_EQ(cell.TextValue().size(), kLongText);
            }
        EXPECT_EQ(&book->Item(1).Cell("B35000").TextValue(), held);
    });
    // The answer (about 17 bytes a cell) and the table (8 bytes a cell) beside the text.
    EXPECT_LT(peak, 8 * kMiB);

    // Within a bound of 1 MiB for its cells; twice the cells (140,000) are refused past it,
    // naming the file, and read within the default bound.
    EXPECT_EQ(Workbook::Open(path,
                             [] {
                                 workbook::ReaderSettings reader = PatientReader();
                                 reader.maxHeldBytes = kMiB;
                                 return reader;
                             }())
                  ->Count(),
              1);
    const std::string twice = temp.WriteFile("long_text_twice.xls", OneLongTextEverywhere(35000, 4));
    workbook::ReaderSettings bounded = PatientReader();
    bounded.maxHeldBytes = kMiB;
    EXPECT_EQ(RaisedMessage([&] { Workbook::Open(twice, bounded); }),
              Workbook::ReaderFailure(twice, "its cells would take more than 1 MiB of memory"));
    EXPECT_EQ(Workbook::Open(twice, PatientReader())->Item(1).Cell("D35000").TextValue().size(), kLongText);
}

TEST(WorkbookMemory, AnAnswerPastTheBoundIsRefusedForWhatItIs) {
    // Cells past the bound are let go; the frames after them still decide: the reader's refusal
    // is told as such, and so is a malformed answer.
    std::string cells;
    workbook::answer::AppendStart(cells);
    workbook::answer::AppendSheet(cells, "Trades");
    for (uint32_t r = 1; r <= 20000; ++r)
        workbook::answer::AppendText(cells, r, 1, "a text of a few bytes");
    std::string refused = cells;
    workbook::answer::AppendFailure(refused, workbook::answer::FailureReason::PasswordProtected);
    std::string whole = cells;
    workbook::answer::AppendEnd(whole);
    const std::string path = "/home/x/sysrep.xls";
    struct Case {
        const char* what;
        std::string answer;
        std::string message;
    } cases[] = {
        {"a whole answer", whole,
         Workbook::ReaderFailure(path, "its cells would take more than 262144 bytes of memory")},
        {"a refusal after the cells", refused,
         "unable to open the workbook " + path + ": the workbook is protected by a password"},
        {"cut short", whole.substr(0, whole.size() - 1),
         Workbook::ReaderFailure(path, "the workbook reader's answer is malformed")},
        {"a malformed cell after the bound",
         whole.substr(0, whole.size() - 5) + AnswerFrame('N', std::string(8, '\0')) + AnswerFrame('E', ""),
         Workbook::ReaderFailure(path, "the workbook reader's answer is malformed")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedMessage([&] { Workbook::FromAnswer(path, c.answer, 256u << 10); }), c.message)
            << c.what;
    // Within the default bound the same answer reads.
    EXPECT_EQ(Workbook::FromAnswer(path, whole)->Item(1).Cell("A20000").AsText(), "a text of a few bytes");
}

TEST(WorkbookMemory, TheUsedRangeReadsTheSheetsOwnTable) {
    // The used range was a copy of every cell, made each time it was asked for.
    const std::string path = std::string(KOVA_BINARY_DIR) + "/tests/data/large_report.xls";
    const workbook::ReaderRun run = workbook::RunReader(PatientReader(), path);
    ASSERT_EQ(run.end, workbook::ReaderRun::End::Answered);
    std::unique_ptr<Workbook> book;
    // The report's 30,001 rows of 12 columns, decoded, take less than its answer.
    const uint64_t decoded = PeakOf([&] { book = Workbook::FromAnswer(path, run.answer); });
    EXPECT_LT(decoded, run.answer.size());
    const workbook::Worksheet* trades = book->FindByName("Trades");
    ASSERT_NE(trades, nullptr);
    const uint64_t before = platform::heap::BytesInUse();
    const workbook::UsedRangeValue range = trades->UsedRange();
    EXPECT_LT(platform::heap::BytesInUse() - before, 4096u);
    ASSERT_EQ(range.Array.Rows(), 30001);
    EXPECT_EQ(range.Array.Text(1, 12), "Cum Profit");
    EXPECT_EQ(range.Array.Double(3, 8), -1250.0);
}

TEST(WorkbookMemory, SparseSheetsHoldTheirCellsAlone) {
    // Fifteen sheets of a cell at A1 and one at IV65536, and a sheet from A1 to IV8000: a table
    // dense over such a range would take 128 MiB a sheet.
    for (const char* file : {"huge_grid.xls", "sparse_grid.xls"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<Workbook> book;
        const uint64_t peak = PeakOf([&] {
            book = Workbook::Open(std::string(KOVA_SOURCE_DIR) + "/tests/data/" + file, PatientReader());
        });
        EXPECT_LT(peak, kMiB);
        const workbook::UsedRangeValue range = book->Item(1).UsedRange();
        ASSERT_TRUE(range.IsArray);
        EXPECT_EQ(range.Array.At(1, 1).AsText(), "corner");
        EXPECT_EQ(range.Array.At(range.Array.Rows(), 256).IsNumber(), true);
        EXPECT_TRUE(range.Array.At(2, 2).IsEmpty());
    }
}

TEST(WorkbookMemory, CellsComeInRowOrderWhateverOrderTheReaderGaveThem) {
    namespace answer = workbook::answer;
    // A dense sheet and a sparse one, their cells given from the last to the first, and a cell
    // given twice in each form.
    struct Sheet {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        bool dense;
    } sheets[] = {
        {"dense", {{3, 2}, {3, 1}, {2, 2}, {1, 3}, {1, 1}}, true},
        {"sparse", {{65536, 256}, {40000, 7}, {300, 1}, {1, 1}}, false},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        std::string bytes;
        answer::AppendStart(bytes);
        answer::AppendSheet(bytes, "Trades");
        for (const auto& [row, column] : sheet.cells)
            answer::AppendNumber(bytes, row, column, row * 1000.0 + column);
        std::string twice = bytes;
        answer::AppendText(twice, sheet.cells[1].first, sheet.cells[1].second, "again");
        answer::AppendEnd(twice);
        EXPECT_FALSE(answer::DecodeAnswer(twice));
        answer::AppendEnd(bytes);
        const auto decoded = answer::DecodeAnswer(bytes);
        ASSERT_TRUE(decoded);
        const workbook::CellTable& cells = decoded->sheets.at(0).cells;
        EXPECT_EQ(cells.IsDense(), sheet.dense);
        std::vector<uint64_t> keys;
        for (const auto& [key, value] : cells) {
            keys.push_back(key);
            EXPECT_EQ(value.NumberValue(), workbook::CellKeyRow(key) * 1000.0 + workbook::CellKeyColumn(key));
        }
        std::vector<uint64_t> expected;
        for (auto it = sheet.cells.rbegin(); it != sheet.cells.rend(); ++it)
            expected.push_back(CellKey(static_cast<int>(it->first), static_cast<int>(it->second)));
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(cells.size(), sheet.cells.size());
        EXPECT_TRUE(cells.Get(2, 1).IsEmpty());
        EXPECT_TRUE(cells.find(CellKey(2, 1)) == cells.end());
        EXPECT_THROW(cells.at(CellKey(2, 1)), std::out_of_range);
    }
}

TEST(CellTable, ACellByCellTableIsAMapOfItsCells) {
    // Cells added one by one, as a test's model of a sheet: a cell given twice is refused, the
    // range follows the cells, and a value's text stays its own.
    workbook::CellTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.emplace(CellKey(5, 3), CellValue::Text("Buy")).second);
    EXPECT_TRUE(table.emplace(CellKey(2, 7), CellValue::Number(-0.0)).second);
    EXPECT_TRUE(table.emplace(CellKey(9, 1), CellValue::Error("#N/A")).second);
    EXPECT_FALSE(table.emplace(CellKey(5, 3), CellValue::Number(1)).second);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.FirstRow(), 2);
    EXPECT_EQ(table.Rows(), 8);
    EXPECT_EQ(table.FirstColumn(), 1);
    EXPECT_EQ(table.Columns(), 7);
    EXPECT_EQ(table.at(CellKey(5, 3)).TextValue(), "Buy");
    EXPECT_TRUE(std::signbit(table.at(CellKey(2, 7)).NumberValue()));
    EXPECT_TRUE(table.Get(9, 1).IsError());
    EXPECT_EQ(table.find(CellKey(9, 1))->second.TextValue(), "#N/A");
    EXPECT_EQ(table.begin()->first, CellKey(2, 7));
    EXPECT_EQ(table.count(CellKey(9, 2)), 0u);
}
