// cdbfacts.adm while another program appends lines to it in place, as a child process here does:
// markets 0 to 5020, then lines written in two pieces or in 4 KiB blocks. A load may end within the
// line being written; it never holds a line that was never written, whatever the interleaving: a
// last line without its line feed never replaces a market's line, nor is it taken while its writer
// has the file open. A point value edit after such a load is saved on the market's whole line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "FileAppender.h"
#include "TempSuite.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"

namespace {

constexpr int kMarketsHeld = 5021; // markets 0 to 5020

std::string HeldLine(int n) {
    if (n == 17)
        return MakeCommodityLine({{1, "17"},
                                  {2, "ES"},
                                  {3, "CME"},
                                  {4, "E-mini S&P 500"},
                                  {5, "0"},
                                  {7, "50 x Index"},
                                  {8, "$50"},
                                  {9, "HMUZHMUZHMUZ"},
                                  {11, "25"}});
    const std::string k = std::to_string(n);
    return MakeCommodityLine({{1, k}, {2, "S" + k}, {3, "CME"}, {4, "Market " + k}, {5, "2"}, {8, "$12.50"}});
}

// The file as it is before the appender starts: markets 0 to 5020, in order, each line in CRLF.
std::string HeldFile() {
    std::string text;
    for (int n = 0; n < kMarketsHeld; ++n)
        text += HeldLine(n) + "\r\n";
    return text;
}

// The i-th line the appender writes: a later line of a market the file holds (whose first bytes
// read as the numbers of other markets held: "1", "17", "173"), or, every third one, the line of
// a market that the file does not hold yet.
int AppendedNumber(size_t i) {
    static const int kRewritten[] = {1734, 17, 5020, 50, 4999, 3, 1000};
    return i % 3 == 2 ? kMarketsHeld + static_cast<int>(i) : kRewritten[i % 7];
}
std::string AppendedLine(size_t i) {
    const std::string k = std::to_string(i);
    return MakeCommodityLine({{1, std::to_string(AppendedNumber(i))},
                              {2, "A" + k},
                              {3, "NYMEX"},
                              {4, "Appended " + k},
                              {5, "2"},
                              {8, "$" + k + ".25"}});
}

// Whether a line a load holds for number was written whole: the line of a market held, or one of
// the first `appended` lines of the appender.
bool WasWritten(size_t number, std::string_view line, size_t appended) {
    if (number < kMarketsHeld && line == HeldLine(static_cast<int>(number))) return true;
    const std::string name = GetCommaField(line, 4).str();
    if (name.rfind("Appended ", 0) != 0) return false;
    const size_t i = std::strtoul(name.c_str() + 9, nullptr, 10);
    return i < appended && static_cast<size_t>(AppendedNumber(i)) == number && AppendedLine(i) == line;
}

// What the loads during an appender's run held.
struct Loads {
    size_t count = 0;
    size_t withUnwritten = 0;   // loads that held a line never written
    size_t replacingHeld = 0;   // of those, loads where it stood in place of a market held
    std::string firstUnwritten; // "number: line" of the first such line
};

// Loads the file once and notes any line never written.
void LoadAndCheck(const std::string& path, size_t appended, Loads& loads) {
    CommodityLineList list;
    std::string badNumber;
    int error = 0;
    ASSERT_TRUE(
        list.LoadFile(path, CDbFact::kMinCommodityLines, CDbFact::kMaxCommodityNumber, badNumber, error));
    ++loads.count;
    bool unwritten = false, replacing = false;
    list.ForEachLine([&](size_t number, std::string_view line) {
        if (WasWritten(number, line, appended)) return;
        if (loads.firstUnwritten.empty())
            loads.firstUnwritten = std::to_string(number) + ": " + std::string(line);
        unwritten = true;
        replacing = replacing || number < kMarketsHeld;
    });
    loads.withUnwritten += unwritten;
    loads.replacingHeld += replacing;
}

// The writes of lines 0 to count - 1 in two pieces each, cut at a place that moves along the
// line from one line to the next (within the number, within the fields, between CR and LF).
std::vector<std::string> InTwoPieces(size_t count) {
    std::vector<std::string> pieces;
    for (size_t i = 0; i < count; ++i) {
        const std::string line = AppendedLine(i) + "\r\n";
        const size_t cut = 1 + (i * 5) % (line.size() - 1);
        pieces.push_back(line.substr(0, cut));
        pieces.push_back(line.substr(cut));
    }
    return pieces;
}

// The writes of lines 0 to count - 1 in blocks of 4 KiB (the last one shorter).
std::vector<std::string> InBlocks(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += AppendedLine(i) + "\r\n";
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size(); at += 4096)
        pieces.push_back(text.substr(at, 4096));
    return pieces;
}

// The lines written whole once `written` bytes of the pieces are in the file.
size_t LinesWhole(const std::vector<std::string>& pieces, size_t pieceCount) {
    size_t lines = 0;
    for (size_t k = 0; k < pieceCount; ++k)
        for (char c : pieces[k])
            lines += c == '\n';
    return lines;
}

// The entries in which two sets of lines by number differ, one a line ("" when none): what a
// failure shows in place of thousands of lines.
std::string Differences(const std::map<size_t, std::string>& held,
                        const std::map<size_t, std::string>& expected) {
    std::string out;
    auto note = [&](size_t n) {
        const auto h = held.find(n), e = expected.find(n);
        out += std::to_string(n) + ": held \"" + (h == held.end() ? std::string() : h->second) +
               "\", expected \"" + (e == expected.end() ? std::string() : e->second) + "\"\n";
    };
    for (const auto& [n, line] : held)
        if (!expected.count(n) || expected.at(n) != line) note(n);
    for (const auto& [n, line] : expected)
        if (!held.count(n)) note(n);
    return out;
}

class TornCommodityLine : public ::testing::Test {
protected:
    void SetUp() override { path = suite.WriteFile("archives/cdbfacts.adm", HeldFile()); }
    // The file as it stands.
    std::map<size_t, std::string> Lines() const {
        CommodityLineList list;
        std::string badNumber;
        int error = 0;
        EXPECT_TRUE(
            list.LoadFile(path, CDbFact::kMinCommodityLines, CDbFact::kMaxCommodityNumber, badNumber, error));
        std::map<size_t, std::string> lines;
        list.ForEachLine([&](size_t number, std::string_view line) { lines[number] = std::string(line); });
        return lines;
    }
    // The lines of the file once the appender's first `appended` lines are whole in it.
    static std::map<size_t, std::string> Expected(size_t appended) {
        std::map<size_t, std::string> lines;
        for (int n = 0; n < kMarketsHeld; ++n)
            lines[static_cast<size_t>(n)] = HeldLine(n);
        for (size_t i = 0; i < appended; ++i)
            lines[static_cast<size_t>(AppendedNumber(i))] = AppendedLine(i);
        return lines;
    }

    TempSuite suite;
    std::string path;
};

// The file as an appender leaves it when it stops within a line (killed, or still at work):
// the first bytes of a line of a market held read as that market's number and never replace its
// line; the line of a new market, in a file that no one writes, is the file's last line.
TEST_F(TornCommodityLine, TheFileAsAnAppenderLeavesIt) {
    struct Case {
        const char* what;
        std::string tail;
        std::map<size_t, std::string> more; // lines besides the markets held
    } cases[] = {
        {"the first bytes of a line of a new market 5021", "50", {}},
        {"the first bytes of a later line of market 1734", "17", {}},
        {"a line of market 5021 without its line feed",
         "5021,NEW,CME,New market",
         {{5021, "5021,NEW,CME,New market"}}},
        {"a later line of market 17 without its line feed", "17,ES,CME,Other", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        suite.WriteFile("archives/cdbfacts.adm", HeldFile() + c.tail);
        std::map<size_t, std::string> expected = Expected(0);
        expected.insert(c.more.begin(), c.more.end());
        EXPECT_EQ(Differences(Lines(), expected), "");
    }
    // What the user sees of ES (17) when the file ends in "17".
    FactsheetSuite fs;
    fs.commodityLines.clear();
    for (int n = 0; n < kMarketsHeld; ++n)
        fs.commodityLines.push_back(HeldLine(n));
    fs.WriteCommodities();
    std::ofstream(fs.Path("archives/cdbfacts.adm"), std::ios::binary | std::ios::app) << "17";
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Symbol).str(), "ES");
    EXPECT_EQ(db.GetFact({17, 0, 0}, fact::PointValue).str(), "$50");
    EXPECT_DOUBLE_EQ(db.GetWholePointValue({17, 0, 0}), 50.0);
    DbFact = nullptr;
}

// Loads at every write of an appender that waits for each load: after each first piece the file
// ends in the first bytes of a line (of a market held, or of a new one) while its writer has it
// open; no load takes them, and each load holds the lines written whole so far.
TEST_F(TornCommodityLine, ALoadAtEveryWriteOfAnAppenderHoldsTheLinesWrittenWhole) {
    const bool writersTold = [&] {
        platform::File f;
        return f.Open(path, platform::Access::Read, platform::Disposition::OpenExisting) &&
               platform::WritersOf(f) != platform::OpenWriters::Unknown;
    }();
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "in 4 KiB blocks" : "in two pieces a line");
        suite.WriteFile("archives/cdbfacts.adm", HeldFile());
        const std::vector<std::string> pieces = blocks ? InBlocks(600) : InTwoPieces(60);
        FileAppender appender(path, pieces, true);
        for (size_t k = 0; k < pieces.size(); ++k) {
            ASSERT_TRUE(appender.AwaitWrite()) << "write " << k;
            const size_t whole = LinesWhole(pieces, k + 1);
            if (writersTold) {
                EXPECT_EQ(Differences(Lines(), Expected(whole)), "") << "after write " << k;
            } else {
                // Where the system does not tell whether the file is open for writing, a line of a
                // new market without its line feed is taken once the file has stood still for the
                // settling window; a market held keeps its line all the same.
                Loads loads;
                LoadAndCheck(path, whole, loads);
                EXPECT_EQ(loads.replacingHeld, 0u) << loads.firstUnwritten;
            }
            appender.Proceed();
        }
        EXPECT_EQ(appender.Finish(), 0);
        EXPECT_EQ(Differences(Lines(), Expected(LinesWhole(pieces, pieces.size()))), "");
    }
}

// Loads over and over while an appender writes at its own pace: whatever the interleaving, no
// load holds a line never written, and once the appender is done the file reads whole.
TEST_F(TornCommodityLine, LoadsDuringAnAppendersRunHoldOnlyLinesWritten) {
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "in 4 KiB blocks" : "in two pieces a line");
        suite.WriteFile("archives/cdbfacts.adm", HeldFile());
        const size_t count = blocks ? 12000 : 400;
        const std::vector<std::string> pieces = blocks ? InBlocks(count) : InTwoPieces(count);
        // Pauses of up to 2 ms between the pieces of a line, up to 8 ms between blocks.
        std::vector<unsigned> pauses;
        for (unsigned k = 0; k < 97; ++k)
            pauses.push_back((k * 7919u) % (blocks ? 8000u : 2000u));
        Loads loads;
        {
            FileAppender appender(path, pieces, false, pauses);
            while (appender.Running() && !HasFatalFailure())
                LoadAndCheck(path, count, loads);
            EXPECT_EQ(appender.Finish(), 0);
        }
        EXPECT_EQ(loads.withUnwritten, 0u) << "of " << loads.count << " loads, " << loads.replacingHeld
                                           << " in place of a market held; first: " << loads.firstUnwritten;
        EXPECT_EQ(Differences(Lines(), Expected(count)), "");
    }
}

// A point value edit of ES (17) after a load that met the first bytes "17" of another line, saved
// while the file ends in the first bytes of a line: the saved file holds ES's whole line, as the
// file holds it at the save, with only its point value changed, and the bytes of the line being
// written stay at its end as they were.
TEST(TornCommodityLineEdit, SavesTheMarketsWholeLineWithTheFieldChanged) {
    const std::string renamed = "17,ES,CME,E-mini S&P 500 Futures,0,,50 x Index,$50,HMUZHMUZHMUZ,,25";
    struct Case {
        const char* what;
        std::string between;  // what other programs appended between the load and the save
        std::string esAtSave; // ES's last whole line in the file at the save
    } cases[] = {
        {"the file as loaded", "", HeldLine(17)},
        {"the line is finished, another program renamed ES and is writing a line of 50",
         AppendedLine(0).substr(2) + "\r\n" + renamed + "\r\n50", renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FactsheetSuite fs;
        fs.commodityLines.clear();
        for (int n = 0; n < kMarketsHeld; ++n)
            fs.commodityLines.push_back(HeldLine(n));
        fs.WriteCommodities();
        const std::string file = fs.Path("archives/cdbfacts.adm");
        std::ofstream(file, std::ios::binary | std::ios::app) << "17";
        CDbFact db;
        ASSERT_TRUE(db.Load());
        ASSERT_EQ(db.GetFact({17, 0, 0}, fact::PointValue).str(), "$50");
        db.SetFact({17, 0, 0}, fact::PointValue, "$1.25");
        std::ofstream(file, std::ios::binary | std::ios::app) << c.between;
        db.SaveCommodityFacts();

        std::string expected = HeldFile() + "17" + c.between;
        const std::string esLine = c.esAtSave + "\r\n";
        const size_t at = expected.rfind(esLine);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, esLine.size(), commodity_lines::ReplaceField(c.esAtSave, 8, "$1.25") + "\r\n");
        EXPECT_EQ(fs.suite.ReadFile("archives/cdbfacts.adm"), expected);
        // The reload after the save.
        EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Symbol).str(), "ES");
        EXPECT_EQ(db.GetFact({17, 0, 0}, fact::Name).str(),
                  GetCommaField(std::string_view(c.esAtSave), 4).str());
        EXPECT_EQ(db.GetFact({17, 0, 0}, fact::PointValue).str(), "$1.25");
        EXPECT_DOUBLE_EQ(db.GetWholePointValue({17, 0, 0}), 1.25);
        DbFact = nullptr;
    }
}

} // namespace
