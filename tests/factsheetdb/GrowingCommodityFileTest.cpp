// cdbfacts.adm while another program appends to it in place, a write per line: a load that sees the
// file grow may end within the line being written, and leaves that line for the next load; a file
// that did not grow while it was read, and that no one writes, keeps a last line without a line
// feed unless it is one of a market that an earlier line holds.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "TempSuite.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/DbFact.h"

namespace {

// The lines a load holds, by number.
std::map<size_t, std::string> LinesOf(const CommodityLineList& list) {
    std::map<size_t, std::string> lines;
    list.ForEachLine([&](size_t number, std::string_view line) { lines[number] = std::string(line); });
    return lines;
}

struct GrowCase {
    const char* what;
    bool grows;       // read from a pipe, whose size reads 0: the load sees the file grow
    std::string text; // what the other program has written when the load reaches the end
    std::map<size_t, std::string> lines;
};

const std::string kWhole = "17,ES,CME,E-Mini S&P\r\n48,GC,COMEX,Gold\r\n";

TEST(GrowingCommodityFile, ALoadThatSawTheFileGrowLeavesAnUnendedLastLine) {
    const std::map<size_t, std::string> whole = {{17, "17,ES,CME,E-Mini S&P"}, {48, "48,GC,COMEX,Gold"}};
    auto with = [&](std::map<size_t, std::string> more) {
        more.insert(whole.begin(), whole.end());
        return more;
    };
    const GrowCase cases[] = {
        {"grown, whole lines", true, kWhole + "5,W,CBOT,Wheat\n", with({{5, "5,W,CBOT,Wheat"}})},
        {"grown, the first bytes of a line of a market held", true, kWhole + "48", whole},
        {"grown, a line of a new market cut within its fields", true, kWhole + "60,SI,COM", whole},
        {"grown, a line cut after its carriage return", true, kWhole + "60,SI,COMEX,Silver\r", whole},
        {"grown, one line and no line feed yet", true, "48", {}},
        {"not grown, the first bytes of a line of a market held", false, kWhole + "48", whole},
        {"not grown, a last line without a line feed", false, kWhole + "60,SI,COMEX,Silver",
         with({{60, "60,SI,COMEX,Silver"}})},
    };
    for (const GrowCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempSuite suite;
        const std::string path = suite.Path("archives/cdbfacts.adm");
        std::thread writer;
        if (c.grows) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            writer = std::thread([&] { std::ofstream(path, std::ios::binary) << c.text; });
        } else {
            std::ofstream(path, std::ios::binary) << c.text;
        }
        CommodityLineList list;
        std::string badNumber;
        int error = 0;
        const bool ok =
            list.LoadFile(path, CDbFact::kMinCommodityLines, CDbFact::kMaxCommodityNumber, badNumber, error);
        if (writer.joinable()) writer.join();
        EXPECT_TRUE(ok);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(LinesOf(list), c.lines);
        EXPECT_EQ(list.size(), size_t(CDbFact::kMinCommodityLines));
    }
}

} // namespace
