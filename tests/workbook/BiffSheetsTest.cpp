// The sheets of a workbook stream as the walk reads them: the version a sheet's records are read
// in, the kinds of sheet the globals list (only worksheets hold cells), and sheets that begin
// inside another.
#include <gtest/gtest.h>

#include "BiffStreams.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "workbook/BiffCells.h"

namespace {

using namespace biffstreams;
using SheetsReason = biff::Refusal::Reason;

// A workbook stream whose sheets are given with their BOUNDSHEET type and name, and each with the
// whole of its substream (BOF to EOF, as the test writes it).
struct ListedSubstream {
    uint8_t type;
    std::string name;
    std::string substream;
};
// The BOUNDSHEETs stand in the order `listed` gives (indexes into `sheets`; all of them in their
// order when empty), the substreams in the order of `sheets`.
std::string ListedStream(const std::vector<ListedSubstream>& sheets, uint16_t version = biff::kBiff8,
                         std::vector<size_t> listed = {}) {
    if (listed.empty())
        for (size_t i = 0; i < sheets.size(); ++i)
            listed.push_back(i);
    auto boundSheet = [&](size_t position, const ListedSubstream& sheet) {
        std::string body = U32(static_cast<uint32_t>(position)) + '\0' + static_cast<char>(sheet.type) +
                           static_cast<char>(sheet.name.size());
        if (version == biff::kBiff8) body += '\0';
        return Record(biff::kBoundSheet, body + sheet.name);
    };
    std::string head = Bof(version, biff::kGlobals);
    size_t position = head.size() + kEofRecord.size();
    for (const ListedSubstream& sheet : sheets)
        position += boundSheet(0, sheet).size();
    std::vector<size_t> places;
    std::string body;
    for (const ListedSubstream& sheet : sheets) {
        places.push_back(position);
        body += sheet.substream;
        position += sheet.substream.size();
    }
    for (size_t i : listed)
        head += boundSheet(places[i], sheets[i]);
    return head + kEofRecord + body;
}

// Every sheet's name and cells, in a form two books compare by.
std::vector<std::string> Described(const biff::Book& book) {
    std::vector<std::string> lines;
    for (const biff::Sheet& sheet : book) {
        lines.push_back("sheet " + sheet.name);
        for (const biff::ResultCell& cell : sheet.cells)
            lines.push_back(std::to_string(cell.row) + "," + std::to_string(cell.column) + " " +
                            std::to_string(static_cast<int>(cell.kind)) + " " + std::to_string(cell.number) +
                            " [" + cell.text + "] " + std::to_string(cell.boolean) + " " +
                            std::to_string(cell.error) + (cell.fromFormula ? " formula" : ""));
    }
    return lines;
}

std::optional<biff::Book> BookOf(std::string_view stream) {
    auto read = biff::ReadBook(stream);
    if (auto* book = std::get_if<biff::Book>(&read)) return std::move(*book);
    return std::nullopt;
}

// Counts what the walk hands out.
struct CountingSink : biff::CellSink {
    size_t sheets = 0, cells = 0;
    void Sheet(std::string_view) override { ++sheets; }
    void Cell(const biff::ResultCell&) override { ++cells; }
};

} // namespace

TEST(BiffSheets, ASheetsRecordsAreReadInTheGlobalsVersionWhateverItsBofSays) {
    // An Excel 5.0/95 workbook as the most-used spreadsheet program saves it: BIFF5 records in its
    // sheets, whose BOFs say 0x0600. Texts in the code page, a text formula's STRING, RK numbers,
    // a boolean: read in BIFF8's forms, every one of them would be damaged or another value.
    const std::string globals = Record(biff::kCodePage, U16(1252));
    const std::vector<std::string> sheets = {
        Label(0, 0, U16(6) + "Caf\xE9 1") + Rk(1, 0, 0x00000C8E, 15) +
            Formula(2, 0, MarkedResult(biff::kResultText)) + String5(3, "ESH") + BoolErr(3, 1, 1, 0),
        Number(0, 2, -261.5) + Label(4, 4, U16(2) + "\x80\x85"),
    };
    const std::string asListed = Stream(sheets, biff::kBiff5, globals);
    std::string asSaved = asListed;
    const std::string sheetBof = Bof(biff::kBiff5, 0x0010);
    std::vector<size_t> sheetBofs;
    for (size_t at = asSaved.find(sheetBof); at != std::string::npos; at = asSaved.find(sheetBof, at + 1))
        sheetBofs.push_back(at);
    for (size_t at : sheetBofs)
        asSaved.replace(at + biff::kHeaderBytes, 2, U16(biff::kBiff8));
    ASSERT_EQ(sheetBofs.size(), 2u);

    const std::optional<biff::Book> expected = BookOf(asListed), read = BookOf(asSaved);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(Described(*read), Described(*expected));
    ASSERT_EQ(read->size(), 2u);
    ASSERT_EQ((*read)[0].cells.size(), 4u);
    EXPECT_EQ((*read)[0].cells[0].text, "Caf\xC3\xA9 1");
    EXPECT_EQ((*read)[0].cells[2].text, "ESH");
    EXPECT_EQ((*read)[1].cells[1].text, "\xE2\x82\xAC\xE2\x80\xA6");

    // The other way round, a BIFF8 workbook's sheet whose BOF says 0x0500 is read as BIFF8.
    std::string biff8 = Stream({Label(0, 0, Text8(2, 1, std::string("\xAC\x20\x26\x20", 4)))});
    biff8.replace(biff8.find(Bof(biff::kBiff8, 0x0010)) + biff::kHeaderBytes, 2, U16(biff::kBiff5));
    const std::optional<biff::Book> biff8Read = BookOf(biff8);
    ASSERT_TRUE(biff8Read);
    ASSERT_EQ((*biff8Read)[0].cells.size(), 1u);
    EXPECT_EQ((*biff8Read)[0].cells[0].text, "\xE2\x82\xAC\xE2\x80\xA6");

    // What is no BOF is still refused.
    std::string noBof = asSaved;
    noBof.replace(sheetBofs[1], 2, U16(biff::kNumber));
    const auto refused = biff::ReadBook(noBof);
    ASSERT_TRUE(std::holds_alternative<biff::Refusal>(refused));
    EXPECT_EQ(std::get<biff::Refusal>(refused).reason, SheetsReason::Damaged);
}

TEST(BiffSheets, OnlyWorksheetsAreReadAndListed) {
    for (uint16_t version : {biff::kBiff8, biff::kBiff5}) {
        SCOPED_TRACE(version);
        const std::string sheetBof = Bof(version, 0x0010), chartBof = Bof(version, 0x0020);
        // Gnumeric's chart sheet: the chart sheet's BOF, the chart's, its records, and one EOF.
        const std::string gnumericChart =
            chartBof + chartBof + Record(0x1002, std::string(16, '\0')) + Number(0, 0, 99) + kEofRecord;
        // Excel's chart sheet, whole, and the other kinds of sheet the globals list.
        const std::string excelChart = chartBof + Number(0, 0, 98) + kEofRecord;
        const std::string macroSheet = Bof(version, 0x0040) + Number(0, 0, 97) + kEofRecord;
        const std::string module = Bof(version, 0x0006) + kEofRecord;
        // A dialog sheet is listed as a worksheet, and read as one.
        const std::string dialog = sheetBof + Number(1, 1, 2) + kEofRecord;
        const std::string trades = sheetBof + Number(0, 0, 1) + Number(1, 0, -2) + kEofRecord;
        const std::optional<biff::Book> book =
            BookOf(ListedStream({{biff::kChartSheet, "Chart1", gnumericChart},
                                 {biff::kWorksheet, "Trades", trades},
                                 {biff::kChartSheet, "Equity", excelChart},
                                 {biff::kMacroSheet, "Macro1", macroSheet},
                                 {biff::kWorksheet, "Dialog1", dialog},
                                 {biff::kVbModule, "Module1", module}},
                                version));
        ASSERT_TRUE(book);
        ASSERT_EQ(book->size(), 2u);
        EXPECT_EQ((*book)[0].name, "Trades");
        EXPECT_EQ((*book)[0].cells.size(), 2u);
        EXPECT_EQ((*book)[1].name, "Dialog1");
        EXPECT_EQ((*book)[1].cells.size(), 1u);
        // The chart sheet last, where the walk of Gnumeric's ran off the end of the stream.
        const std::optional<biff::Book> last = BookOf(ListedStream(
            {{biff::kWorksheet, "Trades", trades}, {biff::kChartSheet, "Chart1", gnumericChart}}, version));
        ASSERT_TRUE(last);
        ASSERT_EQ(last->size(), 1u);
        EXPECT_EQ((*last)[0].name, "Trades");
    }
}

TEST(BiffSheets, ASheetThatBeginsInsideAnotherIsRefusedAtTheFirst) {
    // Each BOUNDSHEET points at a BOF inside the sheet before it, then all the EOFs follow: every
    // walk of a sheet would read all the sheets within it again. Refused as damaged while the first
    // sheet is read, so no further sheet is handed out.
    for (const size_t count : {2u, 3u, 64000u}) {
        SCOPED_TRACE(count);
        std::vector<ListedSubstream> nested;
        for (size_t i = 0; i < count; ++i)
            nested.push_back({biff::kWorksheet, "S" + std::to_string(i),
                              Bof(biff::kBiff8, 0x0010) + Number(0, 0, static_cast<double>(i))});
        std::string stream = ListedStream(nested);
        for (size_t i = 0; i < count; ++i)
            stream += kEofRecord;
        CountingSink sink;
        const std::optional<biff::Refusal> refusal = biff::ReadCells(stream, sink);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, SheetsReason::Damaged);
        EXPECT_EQ(sink.sheets, 1u);
    }
    // A sheet whose BOUNDSHEET points into the globals.
    std::string intoGlobals = Stream({Number(0, 0, 1)});
    // Its BOUNDSHEET stands right after the globals' BOF; it points at that BOF.
    intoGlobals.replace(Bof(biff::kBiff8, biff::kGlobals).size() + biff::kHeaderBytes, 4, U32(0));
    const auto refused = biff::ReadBook(intoGlobals);
    ASSERT_TRUE(std::holds_alternative<biff::Refusal>(refused));
    EXPECT_EQ(std::get<biff::Refusal>(refused).reason, SheetsReason::Damaged);
    // Sheets listed in another order than they stand in the stream, none inside another, read.
    const std::optional<biff::Book> book = BookOf(
        ListedStream({{biff::kWorksheet, "A", Bof(biff::kBiff8, 0x0010) + Number(0, 0, 1) + kEofRecord},
                      {biff::kWorksheet, "B", Bof(biff::kBiff8, 0x0010) + Number(0, 0, 2) + kEofRecord}},
                     biff::kBiff8, {1, 0}));
    ASSERT_TRUE(book);
    ASSERT_EQ(book->size(), 2u);
    EXPECT_EQ((*book)[0].name, "B");
    EXPECT_EQ((*book)[0].cells.at(0).number, 2);
    EXPECT_EQ((*book)[1].cells.at(0).number, 1);
}
