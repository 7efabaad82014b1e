// The hand-over file reader of the evaluation document.
#include "KOVA/KOVACoreDoc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include "ClosedFolder.h"
#include "DamagedFiles.h"
#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "platform/Files.h"
#include "support/KeepUiHooks.h"

namespace {

// A hand-over file as the suite's main program writes it.
std::string HandOver(int version, const std::string& symbol, int number, int isStock,
                     const std::vector<std::string>& costs, const std::string& count,
                     const std::vector<std::string>& values) {
    std::string text = std::to_string(version) + " Version Number\n";
    text += "\"" + symbol + "\" CommoditySymbol\n";
    text += std::to_string(number) + " qrxnum\n" + std::to_string(isStock) + " IsStock\n0 IsOption\n";
    static const char* const labels[] = {"Commission", "Slippage", "WholePointValue"};
    // A cost gets its label from its position alone, so callers pass commission, slippage and
    // point value in that order, or no costs at all for version 102. More than three would run
    // past the labels.
    for (size_t i = 0; i < costs.size(); ++i)
        text += costs[i] + " " + labels[i] + "\n";
    // The count is the caller's text, not taken from the values, so a test can announce 5 trades
    // and write 2.
    text += count + " Num Trades\n";
    for (const std::string& v : values)
        text += v + " PL\n";
    return text;
}

// Google Test builds a new fixture for each test, so doc starts with an empty list and market
// number -1. The failure tests rely on these two values to show that nothing was changed.
class HandOverFile : public testing::Test {
protected:
    // The factsheet must be loaded before a read, because the default point value and slippage of
    // futures come from it.
    void SetUp() override { ASSERT_TRUE(fact.Load()); }
    void Write(const std::string& content) { fs.suite.WriteFile("Zuviridi.txt", content); }
    // Asks the factsheet for the value, so the expected defaults follow the fixture's data instead
    // of repeating it. The market is looked up with the stock flag 0.
    double FactsheetPointValue(int number) { return DbFact->GetWholePointValue(MarketIdType(number, 0, 0)); }

    // The order of these members matters: they are destroyed from the last to the first, so doc
    // and fact go before the suite they work on, and keepHooks goes last.
    KeepUiHooks keepHooks;
    FactsheetSuite fs;
    CDbFact fact;
    TKOVACoreDoc doc;
};

// A missing file is an ordinary start, not a failure: the read answers false and raises nothing.
TEST_F(HandOverFile, NoFileLeavesTheDocumentAlone) {
    EXPECT_FALSE(doc.ReadHandOverFile());
    EXPECT_EQ(doc.PLList.GetCount(), 0);
    EXPECT_EQ(doc.Market.number, -1);
}

// The expected point value is pointValue unless pointValueFromFactsheet is set, and the expected
// slippage is the slippage field unless slippageTimesFactsheet is above 0. V102Futures thus
// expects a commission of 35, the factsheet's point value, and a fifth of that value as slippage.
struct DefaultsCase {
    const char* name;
    int version, number, isStock;
    std::vector<std::string> costs;
    // Expected values; a negative point value or slippage factor means "the factsheet's times it".
    double commission, slippage, pointValue;
    double slippageTimesFactsheet; // when > 0: slippage = this x the factsheet's point value
    bool pointValueFromFactsheet;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOverDefaults : public HandOverFile, public testing::WithParamInterface<DefaultsCase> {};

TEST_P(HandOverDefaults, CostsAndPointValueBySide) {
    const DefaultsCase& c = GetParam();
    // The three costs differ from case to case but the trades do not: the list must hold them as
    // written, since the read stores the costs beside the trades and does not apply them.
    Write(HandOver(c.version, "SP", c.number, c.isStock, c.costs, "3", {"12.5", "-7.25", "100"}));
    ASSERT_TRUE(doc.ReadHandOverFile());
    // The stock cases make this lookup too, but their expected values do not use the result.
    const double factsheet = FactsheetPointValue(c.number);
    EXPECT_DOUBLE_EQ(doc.Commission, c.commission);
    EXPECT_DOUBLE_EQ(doc.WholePointValue, c.pointValueFromFactsheet ? factsheet : c.pointValue);
    // The factor applies to the factsheet's point value even when the file gives its own. In
    // V103SlippageStaysOnFactsheetValue the file says 50, yet the slippage is 0.2 times the
    // factsheet's value, not 10.
    EXPECT_DOUBLE_EQ(doc.Slippage,
                     c.slippageTimesFactsheet > 0 ? factsheet * c.slippageTimesFactsheet : c.slippage);
    EXPECT_EQ(doc.Symbol, "SP");
    EXPECT_EQ(doc.Market, MarketIdType(c.number, c.isStock, 0));
    ASSERT_EQ(doc.PLList.GetCount(), 3);
    EXPECT_DOUBLE_EQ(doc.PLList[0], 12.5);
    EXPECT_DOUBLE_EQ(doc.PLList[1], -7.25);
    EXPECT_DOUBLE_EQ(doc.PLList[2], 100);
    EXPECT_FALSE(fs.suite.FileExists("Zuviridi.txt")) << "a file that was read is deleted";
}

// Version 102 has no cost lines, so defaults apply: 14, 10 and 100 for a stock; 35, a fifth of the
// point value and the factsheet's point value for futures. In version 103 a commission of -1 asks
// for the default, while 0 and even -0.0000005 count as given. Slippage of -1 or -0.5 and a point
// value of -2 fall back to the defaults.
INSTANTIATE_TEST_SUITE_P(
    Versions, HandOverDefaults,
    testing::Values(
        DefaultsCase{"V102Stock", 102, 1001, 1, {}, 14, 10, 100, 0, false},
        DefaultsCase{"V102Futures", 102, 17, 0, {}, 35, 0, 0, 0.2, true},
        DefaultsCase{
            "V103CommissionZero", 103, 17, 0, {"0.000000", "5.000000", "250.000000"}, 0, 5, 250, 0, false},
        DefaultsCase{"V103CommissionMinusOneKeepsDefault",
                     103,
                     17,
                     0,
                     {"-1.000000", "5.0", "250.0"},
                     35,
                     5,
                     250,
                     0,
                     false},
        DefaultsCase{
            "V103SlippageStaysOnFactsheetValue", 103, 17, 0, {"20.0", "-1.0", "50.0"}, 20, 0, 50, 0.2, false},
        DefaultsCase{"V103TinyNegativeCounts",
                     103,
                     1001,
                     1,
                     {"-0.0000005", "-0.5", "-2"},
                     -0.0000005,
                     10,
                     100,
                     0,
                     false}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return std::string(info.param.name); });

// The values that adjust every trade (the file's or the defaults') are refused, naming the file and
// the field, when they would take a trade beyond the single precision of the capital analysis.
// Before, a point value of 1e37 or a commission of 1e39 was read, and the analysis added infinite
// trades.
class HandOverAdjustment : public HandOverFile {
protected:
    // The extra markets have to be written before the base SetUp, which loads the factsheet;
    // written afterwards, they would not be in the data loaded for markets 40 and 41.
    void SetUp() override {
        // Futures whose factsheet point values are out of all proportion, beside the fixture's SP.
        fs.WriteOutsizedPointValueMarkets();
        HandOverFile::SetUp();
    }
};

// In the error text a P between two spaces stands for the file's path, which is known only when
// the test runs.
struct AdjustmentCase {
    const char* name;
    int version, number, isStock;
    std::vector<std::string> costs, trades;
    std::string error; // after the path; empty: the file is read
};

TEST_F(HandOverAdjustment, ValuesThatTakeATradeOutOfRangeAreRefused) {
    const std::string path = fs.suite.Path("Zuviridi.txt");
    // The checked result is trade times point value less commission and slippage. For market 40,
    // 100 x 1e37 is 1e39, less a slippage of 2e36 gives 9.98E38. For market 41 the trade alone
    // comes to -3e38, which still fits; the slippage of 6e37 takes it to -3.6E38 and is the value
    // blamed. In CostsTogether neither 2e38 is too much alone, so both are named. WithinRange
    // reaches 3e38, below the single precision limit of about 3.4e38.
    const AdjustmentCase cases[] = {
        {"FilePointValue",
         103,
         17,
         0,
         {"35", "5", "1e37"},
         {"1", "100"},
         "WholePointValue on line 8 of P is out of range: with 1e37, the PL on line 11 (100) comes to 1E39"},
        {"FileCommission",
         103,
         17,
         0,
         {"1e39", "0", "50"},
         {"1"},
         "Commission on line 6 of P is out of range: with 1e39, the PL on line 10 (1) comes to -1E39"},
        {"FileSlippage",
         103,
         17,
         0,
         {"0", "1e39", "50"},
         {"1"},
         "Slippage on line 7 of P is out of range: with 1e39, the PL on line 10 (1) comes to -1E39"},
        {"CostsTogether",
         103,
         17,
         0,
         {"2e38", "2e38", "1"},
         {"-1"},
         "Commission on line 6 of P and Slippage on line 7 of P are out of range: with 2e38 and 2e38, the PL "
         "on line 10 (-1) comes to -4E38"},
        {"FactsheetPointValue",
         102,
         40,
         0,
         {},
         {"0.5", "100"},
         "The default WholePointValue of P (the factsheet's for market 40) is out of range: with 1E37, the "
         "PL "
         "on line 8 (100) comes to 9.98E38"},
        {"DefaultSlippageOfTheFactsheetValue",
         102,
         41,
         0,
         {},
         {"1", "-1"},
         "The default Slippage of P (a fifth of the default WholePointValue) is out of range: with 6E37, the "
         "PL on line 8 (-1) comes to -3.6E38"},
        {"StockPointValue",
         102,
         1000,
         1,
         {},
         {"1e37"},
         "The default WholePointValue of P (for a stock) is out of range: with 100, the PL on line 7 (1e37) "
         "comes to 1E39"},
        {"WithinRange", 103, 17, 0, {"35", "5", "1e36"}, {"300", "-300"}, ""},
        // The file's values replace the factsheet's before the trades are checked.
        {"FileValuesInsteadOfTheFactsheets", 103, 40, 0, {"35", "5", "50"}, {"100"}, ""},
    };
    for (const AdjustmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = HandOver(c.version, "HUGE", c.number, c.isStock, c.costs,
                                             std::to_string(c.trades.size()), c.trades);
        Write(content);
        // A new document for each case, so trades taken by one case cannot hide what a refused
        // read left in the next.
        TKOVACoreDoc read;
        std::string error;
        // An unexpected success shows up too: error then stays empty and differs from the expected
        // text below.
        try {
            EXPECT_TRUE(read.ReadHandOverFile());
        } catch (const EErrort& e) {
            error = e.text1.str();
            EXPECT_EQ(e.text2.str(), "The hand-over file was kept as Zuviridi.failed.txt.");
        }
        std::string expected = c.error;
        // Replaces all the placeholders, as CostsTogether has two. The search starts again from
        // the front after each replacement, so it ends only because the path itself holds no P
        // between spaces.
        for (size_t at; (at = expected.find(" P ")) != std::string::npos;)
            expected.replace(at, 3, " " + path + " ");
        EXPECT_EQ(error, expected);
        EXPECT_EQ(read.PLList.GetCount(), expected.empty() ? static_cast<int>(c.trades.size()) : 0);
        // The file is gone either way: deleted after a good read, renamed after a refused one.
        EXPECT_FALSE(fs.suite.FileExists("Zuviridi.txt"));
        if (!expected.empty()) {
            EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.txt"), content);
            // Frees the name for the next refused case. While it is taken, the next file would be
            // kept under a numbered name and the checks above would fail.
            fs.suite.RemoveFile("Zuviridi.failed.txt");
        }
    }
}

TEST_F(HandOverFile, NoTradesGiveAnEmptyList) {
    // A count of 0 is valid and the read still answers true, unlike the negative count among the
    // error cases.
    Write(HandOver(103, "SP", 17, 0, {"1", "1", "1"}, "0", {}));
    ASSERT_TRUE(doc.ReadHandOverFile());
    EXPECT_EQ(doc.PLList.GetCount(), 0);
}

// The message is only the beginning of the expected error, which leaves out the path and the note
// on where the file was kept.
struct ErrorCase {
    const char* name;
    std::string content;
    std::string message;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOverErrors : public HandOverFile, public testing::WithParamInterface<ErrorCase> {};

TEST_P(HandOverErrors, ErrorIsRaisedAndTheFileIsKept) {
    const ErrorCase& c = GetParam();
    Write(c.content);
    try {
        doc.ReadHandOverFile();
        // FAIL leaves the test at once, so the checks on the kept file run only after an error was
        // raised.
        FAIL() << "no error";
    } catch (const EErrort& e) {
        // Cuts the raised text to the length of the expected beginning. If the raised text is
        // shorter, substr returns what there is and the comparison fails.
        EXPECT_EQ(e.Message().str().substr(0, c.message.size()), c.message);
    }
    // The trades are not lost: the file is kept under a name that says it failed, and the next
    // start begins without a hand-over.
    EXPECT_FALSE(fs.suite.FileExists("Zuviridi.txt"));
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.txt"), c.content);
    EXPECT_EQ(doc.PLList.GetCount(), 0) << "a failed read changes nothing";
    EXPECT_EQ(doc.Market.number, -1);
}

// Versions 101 and 104 mark the two ends: only 102 and 103 are read. HugeCount must end in the
// same plain message as a small shortfall, with the 2 trades found, whatever number the file
// announces.
INSTANTIATE_TEST_SUITE_P(
    Errors, HandOverErrors,
    testing::Values(ErrorCase{"TooOld", HandOver(101, "SP", 17, 0, {}, "1", {"1"}),
                              "RQ version is too old for this KOVA"},
                    ErrorCase{"TooNew", HandOver(104, "SP", 17, 0, {}, "1", {"1"}),
                              "Unknown Zuviridi.txt version"},
                    ErrorCase{"EndsEarly", "103 Version Number\n\"SP\" CommoditySymbol\n17 qrxnum\n",
                              "Unexpected end of definition file"},
                    ErrorCase{"FewerTradesThanAnnounced", HandOver(102, "SP", 17, 0, {}, "5", {"1", "2"}),
                              "Zuviridi.txt holds 2 of the 5 trades it announces"},
                    ErrorCase{"HugeCount", HandOver(102, "SP", 17, 0, {}, "2000000000", {"1", "2"}),
                              "Zuviridi.txt holds 2 of the 2000000000 trades it announces"},
                    ErrorCase{"NegativeCount", HandOver(102, "SP", 17, 0, {}, "-3", {"1"}),
                              "Zuviridi.txt gives a negative number of trades"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Values that are no number are errors naming their line; before, "12,75" read as 12 and "x" as 0,
// the read succeeded and the file was deleted.
INSTANTIATE_TEST_SUITE_P(
    BadValues, HandOverErrors,
    testing::Values(ErrorCase{"CommaDecimal", HandOver(102, "SP", 17, 0, {}, "3", {"1.5", "12,75", "x"}),
                              "PL on line 8 of "},
                    ErrorCase{"Letters", HandOver(102, "SP", 17, 0, {}, "2", {"1.5", "x"}),
                              "PL on line 8 of "},
                    ErrorCase{"NotANumber", HandOver(102, "SP", 17, 0, {}, "1", {"nan"}), "PL on line 7 of "},
                    ErrorCase{"Infinite", HandOver(102, "SP", 17, 0, {}, "1", {"inf"}), "PL on line 7 of "},
                    ErrorCase{"Overflowing", HandOver(102, "SP", 17, 0, {}, "1", {std::string(400, '1')}),
                              "PL on line 7 of "},
                    ErrorCase{"BadCommission", HandOver(103, "SP", 17, 0, {"inf", "1", "1"}, "1", {"1"}),
                              "Commission on line 6 of "}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(HandOverFile, ABadValueSaysWhichAndWhere) {
    // The file that showed the fault: "12,75" and "x" among the trades.
    Write(HandOver(102, "SP", 17, 0, {}, "3", {"1.5", "12,75", "x"}));
    try {
        doc.ReadHandOverFile();
        FAIL() << "no error";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.text1.str(),
                  "PL on line 8 of " + fs.suite.Path("Zuviridi.txt") + " is not a number: 12,75");
        EXPECT_EQ(e.text2.str(), "The hand-over file was kept as Zuviridi.failed.txt.");
    }
}

// The text of the error a read raises, and where it says the file was kept.
std::string ReadError(TKOVACoreDoc& doc) {
    // Message() joins the two texts of the error with a line break and a space, hence the "\n The
    // hand-over file" in the expected strings of the callers.
    try {
        doc.ReadHandOverFile();
    } catch (const EErrort& e) {
        return e.Message().str();
    }
    // A text that no caller expects, so a read that wrongly succeeds fails the comparison and
    // shows why.
    return "<nothing raised>";
}

// A line holding a NUL byte (a crash can leave a zero-filled block) refuses the file at that line,
// whatever value it was to give: a NUL-led "Num Trades" read as 0 took an empty list of trades, a
// NUL-led trade a trade of 0. The file is kept as any failed file is.
TEST_F(HandOverFile, AFileWithANulByteIsRefusedAtThatLine) {
    const std::string good = HandOver(103, "SP", 17, 0, {"25", "10", "50"}, "3", {"12.5", "-7.25", "100"});
    std::vector<std::string> lines;
    // Splits the text without the line breaks. This needs a final line break: without one, find
    // would give npos, adding 1 would wrap to 0, and the loop would start over without end.
    for (size_t at = 0; at < good.size(); at = good.find('\n', at) + 1)
        lines.push_back(good.substr(at, good.find('\n', at) - at));
    // Five heading lines, three costs, the count and three trades make 12.
    ASSERT_EQ(lines.size(), 12u);
    for (const DamagedFile& d : DamagedCopies(lines, "\n")) {
        SCOPED_TRACE(d.what);
        Write(d.content);
        EXPECT_EQ(ReadError(doc),
                  fs.suite.Path("Zuviridi.txt") + ": line " + std::to_string(d.line) +
                      " holds a NUL byte\n The hand-over file was kept as Zuviridi.failed.txt.");
        EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.txt"), d.content);
        // The same document goes through all the damaged files, so anything a refused read stored
        // would show here or in a later round.
        EXPECT_EQ(doc.PLList.GetCount(), 0);
        EXPECT_EQ(doc.Market.number, -1);
        fs.suite.RemoveFile("Zuviridi.failed.txt");
    }
    // Every line, whatever its value: a NUL-led "Num Trades" read as no trades at all.
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("a NUL-led " + lines[i]);
        std::string damaged;
        // The NUL is made with a length of 1, because a string built from the literal "\0" would
        // be empty and leave the line undamaged.
        for (size_t j = 0; j < lines.size(); ++j)
            damaged += (j == i ? std::string(1, '\0') : std::string()) + lines[j] + "\n";
        Write(damaged);
        // Lines are counted from 1 in the message, the index from 0.
        EXPECT_EQ(ReadError(doc),
                  fs.suite.Path("Zuviridi.txt") + ": line " + std::to_string(i + 1) +
                      " holds a NUL byte\n The hand-over file was kept as Zuviridi.failed.txt.");
        EXPECT_EQ(doc.PLList.GetCount(), 0);
        fs.suite.RemoveFile("Zuviridi.failed.txt");
    }
    // The same document then reads the undamaged text, which shows that the refusals left nothing
    // behind that blocks a later read.
    Write(good);
    ASSERT_TRUE(doc.ReadHandOverFile());
    EXPECT_EQ(doc.PLList.GetCount(), 3);
}

// The whole numbers of the file (version, market, sides, count) are read whole, or the file is
// refused naming the value's line; "3.5" or "3x" trades are never 3.
TEST_F(HandOverFile, AWholeNumberIsReadWholeOrRefused) {
    const auto file = [](const std::string& version, const std::string& number, const std::string& count) {
        return version + " Version Number\n\"SP\" CommoditySymbol\n" + number +
               " qrxnum\n0 IsStock\n0 IsOption\n" + count + " Num Trades\n1 PL\n2 PL\n3 PL\n";
    };
    // A leading plus sign, blanks and a tab are accepted. 4294967299 is 2^32 + 3: cut to 32 bits
    // it would be 3, match the three trades and pass unnoticed. With an empty count, the first
    // word on the line is the label's "Num", so that is what the message shows.
    struct Case {
        std::string content;
        std::string refusal; // after the path; empty: read
    } cases[] = {
        {file("102", "17", "3"), ""},
        {file("102", "+17", "3"), ""},
        {file("102", "  17", "\t3"), ""},
        {file("102", "17", "3.5"), "Num Trades on line 6 of P is not a whole number: 3.5"},
        {file("102", "17", "3x"), "Num Trades on line 6 of P is not a whole number: 3x"},
        {file("102", "17", "3,0"), "Num Trades on line 6 of P is not a whole number: 3,0"},
        {file("102", "17", ""), "Num Trades on line 6 of P is not a whole number: Num"},
        {file("102", "17", "-"), "Num Trades on line 6 of P is not a whole number: -"},
        {file("102", "17", "+-3"), "Num Trades on line 6 of P is not a whole number: +-3"},
        {file("102", "17", "4294967299"), "Num Trades on line 6 of P is out of range: 4294967299"},
        {file("102", "17e0", "3"), "qrxnum on line 3 of P is not a whole number: 17e0"},
        {file("102.0", "17", "3"), "Version Number on line 1 of P is not a whole number: 102.0"},
        {file("x102", "17", "3"), "Version Number on line 1 of P is not a whole number: x102"},
    };
    const std::string path = fs.suite.Path("Zuviridi.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        Write(c.content);
        if (c.refusal.empty()) {
            ASSERT_TRUE(doc.ReadHandOverFile());
            EXPECT_EQ(doc.Market.number, 17);
            EXPECT_EQ(doc.PLList.GetCount(), 3);
            // Nothing to clean up here: a file that was read is deleted by the read itself.
            continue;
        }
        std::string refusal = c.refusal;
        // A refusal must hold the placeholder once; if it were absent, find would give npos and
        // replace would throw.
        refusal.replace(refusal.find(" P "), 3, " " + path + " ");
        EXPECT_EQ(ReadError(doc), refusal + "\n The hand-over file was kept as Zuviridi.failed.txt.");
        // Without this the next refused file would be kept as Zuviridi.failed.1.txt and its
        // message would not match.
        fs.suite.RemoveFile("Zuviridi.failed.txt");
    }
}

// The plain name is tried first, then numbers from 1 upwards. With number 2 taken beforehand, the
// three files end up as failed, failed.1 and failed.3.
TEST_F(HandOverFile, EveryFailedFileIsKeptUnderANameOfItsOwn) {
    const std::string first = HandOver(103, "SP", 17, 0, {"25", "-1", "-1"}, "5", {"1", "2"});
    const std::string second = "104 Version Number\n\"ES\" CommoditySymbol\n";
    const std::string third = HandOver(101, "SP", 17, 0, {}, "1", {"1"});
    fs.suite.WriteFile("Zuviridi.failed.2.txt", "kept by hand"); // a name taken already is skipped
    Write(first);
    EXPECT_EQ(ReadError(doc),
              "Zuviridi.txt holds 2 of the 5 trades it announces\n The hand-over file was kept "
              "as Zuviridi.failed.txt.");
    Write(second);
    EXPECT_EQ(ReadError(doc),
              "Unknown Zuviridi.txt version\n The hand-over file was kept as Zuviridi.failed.1.txt.");
    Write(third);
    EXPECT_EQ(ReadError(doc), "RQ version is too old for this KOVA\n The hand-over file was kept as "
                              "Zuviridi.failed.3.txt.");
    // The contents are compared only after the last failure, so a later keep that overwrote an
    // earlier file would be found.
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.txt"), first);
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.1.txt"), second);
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.2.txt"), "kept by hand");
    EXPECT_EQ(fs.suite.ReadFile("Zuviridi.failed.3.txt"), third);
    EXPECT_FALSE(fs.suite.FileExists("Zuviridi.txt"));
}

TEST_F(HandOverFile, AKeepThatFailsIsReported) {
    Write(HandOver(104, "SP", 17, 0, {}, "1", {"1"}));
    std::string error;
    {
        // The block limits the closed folder to the read: the file has to be written before it,
        // and closed is destroyed before the checks and the fixture's own clean-up.
        ClosedFolder closed(fs.suite.Path(""));
        ASSERT_TRUE(closed.Closed()) << "the test cannot close the folder to the keep";
        error = ReadError(doc);
    }
    // The original error still comes first, followed by the reason the rename failed. That reason
    // depends on the user: ordinary permissions do not stop root, so a run as root expects EPERM
    // and any other run EACCES.
    EXPECT_EQ(error,
              "Unknown Zuviridi.txt version\n The hand-over file could not be kept under another name (" +
                  platform::ErrorText(geteuid() == 0 ? EPERM : EACCES) + "); it stays as Zuviridi.txt.");
    // The trades must survive under the old name when no other name could be given.
    EXPECT_TRUE(fs.suite.FileExists("Zuviridi.txt"));
}

} // namespace
