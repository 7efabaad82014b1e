// Every reader of trades (the hand-over file, profit-and-loss text files, the Enter Data grid and
// system reports) takes a value that single precision holds and refuses one beyond it, or not a
// number, with the error of its line or cell, leaving the list as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "KOVA/EnterDataF.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/model/PLTextFile.h"
#include "KOVA/model/ReportImport.h"
#include "Util/Errors.h"
#include "factsheetdb/DbFact.h"
#include "ui/testing/Responder.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/Workbook.h"
#include "support/KeepUiHooks.h"

namespace {

// What a reader made of the trades 12.5, the value under test and 7: the list it left, and the
// error it raised (empty when none).
struct Outcome {
    std::vector<double> list;
    std::string error;
};

// The list every reader starts from; a refused read must leave it so.
const std::vector<double> kBefore = {-1, -2};

ScalingList<double> Before() {
    ScalingList<double> list;
    for (double v : kBefore)
        list.Add(v);
    return list;
}

std::vector<double> ValuesOf(const ScalingList<double>& list) {
    return {list.begin(), list.end()};
}

std::string Text(const EErrort& e) {
    return (e.text1.IsEmpty() ? e.Message() : e.text1).str();
}

// A market the factsheet does not know: its whole point value of 1 leaves the trades as they are,
// and the default costs are too small to move the largest ones.
Outcome FromHandOver(FactsheetSuite& fs, const std::string& value) {
    fs.suite.WriteFile("Zuviridi.txt", "102 Version Number\n\"SP\" CommoditySymbol\n99 qrxnum\n0 IsStock\n"
                                       "0 IsOption\n3 Num Trades\n12.5 PL\n" +
                                           value + " PL\n7 PL\n");
    TKOVACoreDoc doc;
    doc.PLList = Before();
    Outcome out;
    try {
        doc.ReadHandOverFile();
    } catch (const EErrort& e) {
        out.error = Text(e);
    }
    fs.suite.RemoveFile("Zuviridi.failed.txt");
    out.list = ValuesOf(doc.PLList);
    return out;
}

Outcome FromTextFile(FactsheetSuite& fs, const std::string& token) {
    fs.suite.WriteFile("trades.txt", "12.5\n" + token + "\n7\n");
    ScalingList<double> list = Before();
    Outcome out;
    try {
        ReadPLTextFile(CString(fs.suite.Path("trades.txt")), list);
    } catch (const EErrort& e) {
        out.error = Text(e);
    }
    out.list = ValuesOf(list);
    return out;
}

// The value typed between two others and OK pressed; when OK refuses, the dialog is cancelled.
Outcome FromEnterData(const std::string& text) {
    ScalingList<double> list = Before();
    TEnterDataForm form(nullptr);
    form.PLList = &list;
    form.LoadPLList();
    form.PLGrid->SetCell(0, 1, "12.5");
    form.PLGrid->SetCell(0, 2, text);
    form.PLGrid->SetCell(0, 3, "7");
    ui::testing::Responder r;
    r.NextModal().Expect("EnterDataForm").Press("OK").Do([](TForm& f) {
        if (f.ModalResult() == mrNone) f.SetModalResult(mrCancel);
    });
    form.ShowModal();
    Outcome out;
    if (!r.Messages().empty()) out.error = r.Messages()[0].text;
    EXPECT_EQ(form.Cancelled, out.error.empty() ? 0 : 1) << text;
    out.list = ValuesOf(list);
    return out;
}

// A RINA report of the layout that deducts costs: the trades in rows 5, 7 and 9 of column F, the
// costs of a trade in columns L and M of its two rows. A worksheet holds finite numbers only, so a
// value that is not finite comes as its text.
Outcome FromReport(double value, const std::string& text, double costInRow6 = 0) {
    std::string answer;
    namespace a = workbook::answer;
    a::AppendStart(answer);
    a::AppendSheet(answer, "Trades");
    a::AppendText(answer, 1, 1, "Trades");
    a::AppendText(answer, 3, 6, "Shares/Ctrts - Profit/Loss");
    a::AppendNumber(answer, 4, 6, 1);
    a::AppendNumber(answer, 5, 6, 12.5);
    a::AppendNumber(answer, 6, 6, 1); // the shares in the first row of the second and third trade
    a::AppendNumber(answer, 8, 6, 1);
    a::AppendNumber(answer, 6, 12, costInRow6);
    if (std::isfinite(value))
        a::AppendNumber(answer, 7, 6, value);
    else
        a::AppendText(answer, 7, 6, text);
    a::AppendNumber(answer, 9, 6, 7);
    a::AppendEnd(answer);
    const std::unique_ptr<workbook::Workbook> book = workbook::Workbook::FromAnswer("report.xls", answer);
    CString symbol = "KEEP";
    ScalingList<double> list = Before();
    Outcome out;
    try {
        ReadSystemReport(*book, true, symbol, list);
    } catch (const EErrort& e) {
        out.error = Text(e);
    }
    out.list = ValuesOf(list);
    return out;
}

struct Row {
    const char* name;
    double value;         // the value all four readers are given
    std::string text;     // its text in the hand-over file and the grid
    std::string digits;   // its text in a profit-and-loss file (no exponent there)
    std::string handOver; // the errors, empty where the value is taken
    std::string textFile;
    std::string enterData;
    std::string report;
};

std::string Zeros(int n) {
    return std::string(static_cast<size_t>(n), '0');
}

class TradeReaders : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fact.Load()); }

    KeepUiHooks keepHooks;
    FactsheetSuite fs;
    CDbFact fact;
};

TEST_F(TradeReaders, RefuseValuesBeyondSinglePrecision) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::string report = "cell F7 of the worksheet \"Trades\" in report.xls holds ";
    const std::string handOver = "PL on line 8 of " + fs.suite.Path("Zuviridi.txt");
    const Row rows[] = {
        // The largest value single precision rounds to a finite number is taken by all.
        {"LargestTaken", 3.4028235e38, "3.4028235e38", "34028235" + Zeros(31), "", "", "", ""},
        {"LargestNegativeTaken", -3.4028235e38, "-3.4028235e38", "-34028235" + Zeros(31), "", "", "", ""},
        {"BeyondSinglePrecision", 3.5e38, "3.5e38", "35" + Zeros(37), handOver + " is out of range: 3.5e38",
         "number out of range in 35" + Zeros(37) + " on line 2", "3.5e38 is out of range",
         report + "3.5E+38, which is out of range"},
        {"NegativeBeyond", -3.5e38, "-3.5e38", "-35" + Zeros(37), handOver + " is out of range: -3.5e38",
         "number out of range in -35" + Zeros(37) + " on line 2", "-3.5e38 is out of range",
         report + "-3.5E+38, which is out of range"},
        {"FiniteAsADouble", 1e39, "1e39", "1" + Zeros(39), handOver + " is out of range: 1e39",
         "number out of range in 1" + Zeros(39) + " on line 2", "1e39 is out of range",
         report + "1E+39, which is out of range"},
        {"Infinite", kInf, "inf", "inf", handOver + " is not a number: inf",
         "unknown digit character in inf on line 2", "inf is not a number",
         report + "\"inf\", which is not a number"},
        {"NegativeInfinite", -kInf, "-inf", "-inf", handOver + " is not a number: -inf",
         "unknown digit character in -inf on line 2", "'-inf' is not a valid floating point value",
         report + "\"-inf\", which is not a number"},
        {"NotANumber", std::nan(""), "nan", "nan", handOver + " is not a number: nan",
         "unknown digit character in nan on line 2", "nan is not a number",
         report + "\"nan\", which is not a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> taken = {12.5, row.value, 7};
        const auto expect = [&](const Outcome& out, const std::string& error, const char* reader) {
            EXPECT_EQ(out.error, error) << reader;
            EXPECT_EQ(out.list, error.empty() ? taken : kBefore) << reader;
        };
        expect(FromHandOver(fs, row.text), row.handOver, "hand-over file");
        const std::string textFile = fs.suite.Path("trades.txt");
        expect(FromTextFile(fs, row.digits), row.textFile.empty() ? "" : row.textFile + " of " + textFile,
               "text file");
        const Outcome typed = FromEnterData(row.text);
        EXPECT_EQ(typed.error, row.enterData) << "Enter Data";
        // Cancel after the refusal gives the list back as it was.
        EXPECT_EQ(typed.list, row.enterData.empty() ? taken : kBefore) << "Enter Data";
        expect(FromReport(row.value, row.text), row.report, "report");
    }
}

// In the layout that deducts costs, a result within range less costs can leave the range: 1.5e308
// less a cost of -1e308 is infinite as a double. Before, it became a trade of infinity, the proposed
// goal the largest whole number and every run counted as reaching it.
TEST_F(TradeReaders, ResultLessCostsBeyondTheRangeIsRefused) {
    const Outcome out = FromReport(1.5e308, "", -1e308);
    EXPECT_EQ(
        out.error,
        "cell F7 of the worksheet \"Trades\" in report.xls holds 1.5E+308, which less its costs is out of "
        "range");
    EXPECT_EQ(out.list, kBefore);
    // Costs that bring a result back into range leave a trade like any other.
    EXPECT_EQ(FromReport(3e38, "", -1e37).list, (std::vector<double>{12.5, 3e38 + 1e37, 7}));
}

} // namespace
