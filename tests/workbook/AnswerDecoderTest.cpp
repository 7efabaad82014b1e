// The reader's answer decoded as it comes: in pieces split anywhere, into tables that grow as their
// cells come, in whatever order, without the whole answer held.
#include <gtest/gtest.h>

#include "PatientReader.h"
#include "support/Raised.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/heap/CountedHeap.h"
#include "workbook/CellTable.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

using workbook::CellKey;
using workbook::Workbook;
namespace answer = workbook::answer;

namespace {

// An answer of every kind of frame: a trade list of numbers, short texts, a long text sent once
// and referred to, error values; a sheet across all 256 columns; an empty sheet; a sparse one.
std::string EveryFrameAnswer(uint32_t rows) {
    std::string out;
    answer::TextTable texts;
    answer::AppendStart(out);
    answer::AppendSheet(out, "Trades");
    const std::string note(40, 'n');
    for (uint32_t r = 1; r <= rows; ++r) {
        answer::AppendText(out, texts, r, 1, r % 2 ? "Buy" : "LExit");
        for (uint32_t c = 2; c <= 11; ++c)
            if ((r + c) % 7 != 0) answer::AppendNumber(out, r, c, r * 100.0 + c);
        if (r % 5 == 0) answer::AppendText(out, texts, r, 12, note);
        if (r % 11 == 0)
            answer::AppendError(out, r, 12,
                                r % 22 ? 0x07 : answer::NoResultCodeOf(workbook::NoResultWhy::TextLost));
    }
    answer::AppendSheet(out, "Wide \xC3\xA9");
    for (int c = 256; c >= 1; c -= 15)
        answer::AppendNumber(out, 3 + uint32_t(c) % 4, uint32_t(c), -double(c));
    answer::AppendSheet(out, "Empty");
    answer::AppendSheet(out, "Corners");
    answer::AppendText(out, texts, 65536, 256, note);
    answer::AppendText(out, texts, 1, 1, "corner");
    answer::AppendHeapPeak(out, 12345);
    answer::AppendEnd(out);
    return out;
}

// What a decoded answer holds, every sheet's form, range and cells, as a text to compare.
std::string DecodedReading(const std::optional<answer::Decoded>& decoded) {
    if (!decoded) return "malformed";
    std::string text = decoded->failure ? "failure " + std::to_string(int(*decoded->failure)) + "\n" : "";
    text += "beyond " + std::to_string(decoded->beyondHeldBytes) + " peak " +
            std::to_string(decoded->heapPeakBytes.value_or(0)) + "\n";
    for (const answer::DecodedSheet& sheet : decoded->sheets) {
        const workbook::CellTable& cells = sheet.cells;
        text += sheet.name + (cells.IsDense() ? " dense " : " sparse ") + std::to_string(cells.FirstRow()) +
                "," + std::to_string(cells.FirstColumn()) + " " + std::to_string(cells.Rows()) + "x" +
                std::to_string(cells.Columns()) + " " + std::to_string(cells.size()) + "\n";
        for (const auto& [key, value] : cells)
            text += std::to_string(key) + " " + std::to_string(int(value.GetKind())) + " " +
                    (value.IsNumber() ? std::to_string(value.NumberValue()) : value.TextValue()) + "\n";
    }
    return text;
}

std::optional<answer::Decoded> DecodedInPieces(std::string_view bytes, const std::vector<size_t>& cuts,
                                               size_t maxHeldBytes = workbook::kDefaultMaxHeldBytes) {
    answer::AnswerDecoder decoder(maxHeldBytes);
    size_t at = 0;
    for (const size_t cut : cuts) {
        decoder.Take(bytes.substr(at, cut - at));
        at = cut;
    }
    decoder.Take(bytes.substr(at));
    return decoder.Finish();
}

// Cuts every `step` bytes.
std::vector<size_t> EveryStep(size_t bytes, size_t step) {
    std::vector<size_t> cuts;
    for (size_t at = step; at < bytes; at += step)
        cuts.push_back(at);
    return cuts;
}

} // namespace

TEST(AnswerDecoder, AnAnswerInPiecesReadsAsTheWholeAnswer) {
    const std::string small = EveryFrameAnswer(12);
    const std::string whole = DecodedReading(answer::DecodeAnswer(small));
    ASSERT_NE(whole, "malformed");
    // Two pieces at every place, and pieces of one byte.
    for (size_t cut = 0; cut <= small.size(); ++cut)
        ASSERT_EQ(DecodedReading(DecodedInPieces(small, {cut})), whole) << "cut at " << cut;
    EXPECT_EQ(DecodedReading(DecodedInPieces(small, EveryStep(small.size(), 1))), whole);
    // A larger answer in the pieces a pipe gives, and in odd ones.
    const std::string large = EveryFrameAnswer(3000);
    const std::string wholeLarge = DecodedReading(answer::DecodeAnswer(large));
    for (const size_t step : {size_t(7), size_t(4093), size_t(65536)})
        EXPECT_EQ(DecodedReading(DecodedInPieces(large, EveryStep(large.size(), step))), wholeLarge) << step;
    // Cut short anywhere, in pieces, it is malformed; so are bytes after its end in another piece.
    for (size_t n = 0; n < small.size(); ++n)
        ASSERT_EQ(DecodedReading(DecodedInPieces(small.substr(0, n), EveryStep(n, 3))), "malformed") << n;
    EXPECT_EQ(DecodedReading(DecodedInPieces(small + "E", {small.size()})), "malformed");
    // Past a bound, in pieces too, it is refused for what it is.
    EXPECT_EQ(DecodedReading(DecodedInPieces(large, EveryStep(large.size(), 4093), 64u << 10)),
              "beyond 1 peak 12345\n");
}

TEST(AnswerDecoder, CellsInAnyOrderMakeTheTableOfTheirPlaces) {
    using Cells = std::vector<std::pair<uint32_t, uint32_t>>;
    const auto block = [](uint32_t firstRow, uint32_t rows, uint32_t firstColumn, uint32_t columns) {
        Cells cells;
        for (uint32_t r = firstRow; r < firstRow + rows; ++r)
            for (uint32_t c = firstColumn; c < firstColumn + columns; ++c)
                if ((r * 31 + c) % 5 != 0) cells.emplace_back(r, c);
        return cells;
    };
    const auto joined = [](Cells a, const Cells& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Sheet {
        const char* what;
        Cells cells;
        bool dense;
    } sheets[] = {
        {"a trade list from B3", block(3, 700, 2, 12), true},
        {"one cell", {{40000, 100}}, true},
        // Rows laid out again, wider, once they are many: to the right, and to the left.
        {"columns that come after many rows", joined(block(1, 9000, 1, 10), block(8990, 10, 11, 5)), true},
        {"a column to the left after many rows", joined(block(1, 9000, 20, 10), block(8000, 3, 12, 1)), true},
        {"rows far apart", joined(block(1, 3, 1, 3), block(65530, 7, 250, 7)), false},
        {"a corner and a row", joined({{1, 1}}, block(65536, 1, 1, 256)), false},
        {"one cell in every block of rows",
         [] {
             Cells cells;
             for (uint32_t r = 1; r <= 65536; r += 64)
                 cells.emplace_back(r, (r / 64) % 2 ? 1 : 256);
             return cells;
         }(),
         false},
    };
    std::mt19937 random(20240611);
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        Cells sorted = sheet.cells;
        std::sort(sorted.begin(), sorted.end());
        Cells reversed(sorted.rbegin(), sorted.rend()), shuffled = sorted;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (const Cells* order : {&sorted, &reversed, &shuffled}) {
            std::string bytes;
            answer::AppendStart(bytes);
            answer::AppendSheet(bytes, "Sheet");
            for (const auto& [row, column] : *order)
                answer::AppendNumber(bytes, row, column, row * 1000.0 + column);
            std::string twice = bytes;
            answer::AppendNumber(twice, order->back().first, order->back().second, 1.5);
            answer::AppendEnd(twice);
            EXPECT_FALSE(answer::DecodeAnswer(twice));
            answer::AppendEnd(bytes);
            const auto decoded = answer::DecodeAnswer(bytes);
            ASSERT_TRUE(decoded);
            const workbook::CellTable& cells = decoded->sheets.at(0).cells;
            EXPECT_EQ(cells.IsDense(), sheet.dense);
            // The used range of the cells, each at its place, in row order, and nothing else.
            uint32_t lastColumn = 0, firstColumn = UINT32_MAX;
            for (const auto& cell : sorted) {
                firstColumn = std::min(firstColumn, cell.second);
                lastColumn = std::max(lastColumn, cell.second);
            }
            EXPECT_EQ(cells.FirstRow(), int(sorted.front().first));
            EXPECT_EQ(cells.Rows(), int(sorted.back().first - sorted.front().first + 1));
            EXPECT_EQ(cells.FirstColumn(), int(firstColumn));
            EXPECT_EQ(cells.Columns(), int(lastColumn - firstColumn + 1));
            ASSERT_EQ(cells.size(), sorted.size());
            size_t i = 0;
            for (const auto& [key, value] : cells) {
                ASSERT_EQ(key, CellKey(int(sorted[i].first), int(sorted[i].second))) << i;
                ASSERT_EQ(value.NumberValue(), sorted[i].first * 1000.0 + sorted[i].second);
                ++i;
            }
            for (const auto& [row, column] : sorted)
                ASSERT_EQ(cells.Get(int(row), int(column)).NumberValue(), row * 1000.0 + column);
            EXPECT_TRUE(cells.Get(int(sorted.back().first), int(lastColumn) + 1).IsEmpty());
        }
    }
}

TEST(AnswerDecoder, AnOpenedWorkbookHoldsNoWholeAnswer) {
    // The answer was collected whole, in a string grown piece by piece, before it was decoded:
    // more than the answer itself at the peak, beside the tables decoded from it.
    const std::string path = std::string(KOVA_BINARY_DIR) + "/tests/data/large_report.xls";
    const workbook::ReaderRun run = workbook::RunReader(workbooktests::PatientReader(), path);
    ASSERT_EQ(run.end, workbook::ReaderRun::End::Answered);
    const uint64_t base = platform::heap::BytesInUse();
    platform::heap::ResetPeak();
    const std::unique_ptr<Workbook> book = Workbook::Open(path, workbooktests::PatientReader());
    EXPECT_LT(platform::heap::PeakBytes() - base, run.answer.size());
    EXPECT_EQ(book->FindByName("Trades")->Cell("L30001").AsDouble(),
              Workbook::FromAnswer(path, run.answer)->FindByName("Trades")->Cell("L30001").AsDouble());
}

TEST(AnswerDecoder, EverySheetIsCountedInTheBound) {
    // The bound counted cells and texts alone: a file of 3,000,000 empty sheets (131 MB) made the
    // importing process hold 1.19 GB.
    std::string bytes;
    answer::AppendStart(bytes);
    constexpr int kSheets = 100000;
    for (int i = 1; i <= kSheets; ++i)
        answer::AppendSheet(bytes, "Sheet" + std::to_string(i));
    answer::AppendEnd(bytes);
    const std::string path = "/home/x/empty_sheets.xls";
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    const uint64_t base = platform::heap::BytesInUse();
    platform::heap::ResetPeak();
    uint64_t held = 0;
    {
        const std::unique_ptr<Workbook> book = Workbook::FromAnswer(path, bytes);
        held = platform::heap::PeakBytes() - base;
        ASSERT_EQ(book->Count(), kSheets);
        EXPECT_EQ(book->Item(kSheets).Name(), "Sheet100000");
    }
    // Under a bound of half what they held they are refused; under twice that they read.
    const size_t half = size_t(held / 2 / kMiB), twice = size_t(2 * held / kMiB + 1);
    ASSERT_GT(half, 0u);
    EXPECT_EQ(RaisedMessage([&] { Workbook::FromAnswer(path, bytes, half * kMiB); }),
              Workbook::ReaderFailure(path, "its cells would take more than " + std::to_string(half) +
                                                " MiB of memory"));
    EXPECT_EQ(Workbook::FromAnswer(path, bytes, twice * kMiB)->Count(), kSheets);
}

// Under AddressSanitizer its allocator keeps the heap and no limit is applied (CountedHeap.h).
#if defined(__SANITIZE_ADDRESS__)
#define KOVA_DECODER_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVA_DECODER_TEST_SANITIZED 1
#endif
#endif

#ifndef KOVA_DECODER_TEST_SANITIZED
TEST(AnswerDecoder, AWorkbookTheMemoryLeftDoesNotHoldIsRefusedNamingIt) {
    // Within the bound on its cells, but not within the memory this process has left.
    struct HeapLimitFromNow {
        explicit HeapLimitFromNow(uint64_t more) {
            platform::heap::Limit(platform::heap::BytesInUse() + more);
        }
        ~HeapLimitFromNow() { platform::heap::Limit(UINT64_MAX); }
    };
    const std::string path = std::string(KOVA_BINARY_DIR) + "/tests/data/large_report.xls";
    std::string message;
    {
        HeapLimitFromNow limit(1u << 20);
        message = RaisedMessage([&] { Workbook::Open(path, workbooktests::PatientReader()); });
    }
    EXPECT_EQ(message, Workbook::ReaderFailure(path, "there is not enough memory to hold its cells"));
    EXPECT_EQ(Workbook::Open(path, workbooktests::PatientReader())->Count(), 2);
}
#endif
