// Profit-and-loss text files: the token rules, reading whole files and writing them back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KOVA/model/PLTextFile.h"
#include "Util/Errors.h"
#include "platform/Files.h"

namespace {

// The message of an error without the line feed and blank that an assertion adds.
std::string ErrorText(const EErrort& e) {
    std::string m = e.Message().str();
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, "\n ") == 0) m.resize(m.size() - 2);
    return m;
}

std::string TempPath(const std::string& name) {
    const std::string dir = std::string(KOVA_BINARY_DIR) + "/test-tmp/pltext";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The message of the EErrort that f raises, without the line feed and blank of an assertion.
template <typename F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EErrort& e) {
        return ErrorText(e);
    }
    return "(no error)";
}

std::vector<double> Values(const ScalingList<double>& list) {
    return {list.begin(), list.end()};
}

ScalingList<double> ListOf(std::initializer_list<double> values) {
    ScalingList<double> list;
    for (double v : values)
        list.Add(v);
    return list;
}

} // namespace

TEST(PLTextFile, TokenRules) {
    struct Case {
        const char* line;
        const char* token; // the first token; "" means the line is skipped
        double value;      // NAN: the token raises "unknown digit character in " + token
    } cases[] = {
        {"12.5", "12.5", 12.5},
        {"-30,12/01/2004,ES", "-30", -30},
        {"7;closed at the bell", "7", 7},
        {"8:30", "8", 8},
        {"9\tx", "9", 9},
        {"10 dollars", "10", 10},
        {"+3", "+3", 3},
        {".5", ".5", 0.5},
        {"1-2", "1-2", 1},  // passes the character test, read as far as it forms a number
        {"-", "-", 0},      // a lone sign is no number: 0
        {"  25", "25", 25}, // leading blanks are skipped, not the line
        {"\t-4", "-4", -4},
        {"25 \r", "25", 25}, // a CRLF line
        {"1.5\x1a", "1.5", 1.5},
        {"", "", 0},
        {"   ", "", 0},
        {",25", "", 0},
        {";note", "", 0},
        {":", "", 0},
        {"$100", "$100", NAN},
        {"1e3", "1e3", NAN},
        {"1E3", "1E3", NAN},
        {"12abc", "12abc", NAN},
        {"(50)", "(50)", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CString token = PLTextFirstToken(c.line);
        EXPECT_EQ(token.str(), c.token);
        if (token.IsEmpty()) continue;
        if (std::isnan(c.value))
            EXPECT_EQ(ErrorOf([&] { PLTextTokenValue(token); }),
                      std::string("unknown digit character in ") + c.token);
        else
            EXPECT_EQ(PLTextTokenValue(token), c.value);
    }
}

TEST(PLTextFile, ReadsOneValuePerLineSkippingLinesWithoutValue) {
    const std::string path =
        WriteFile("trades.txt", "12.5\r\n-30,2004-01-05,ES\r\n\r\n7;text\r\n  25\r\n,skip\r\n-1.25");
    ScalingList<double> list = ListOf({99});
    ReadPLTextFile(path, list);
    EXPECT_EQ(Values(list), (std::vector<double>{12.5, -30, 7, 25, -1.25}));
}

TEST(PLTextFile, SkipsAByteOrderMark) {
    ScalingList<double> list;
    ReadPLTextFile(WriteFile("bom.txt", "\xEF\xBB\xBF-12.5\r\n30\r\n"), list);
    EXPECT_EQ(Values(list), (std::vector<double>{-12.5, 30}));
}

TEST(PLTextFile, ReadsLongLines) {
    const std::string path = WriteFile("long.txt", "42," + std::string(100000, 'x') + "\n-1\n");
    ScalingList<double> list;
    ReadPLTextFile(path, list);
    EXPECT_EQ(Values(list), (std::vector<double>{42, -1}));
}

TEST(PLTextFile, AFailedReadLeavesTheListAsItWas) {
    ScalingList<double> list = ListOf({1, 2, 3});

    const std::string bad = WriteFile("bad.txt", "10\n20\n$100\n40\n");
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(bad, list); }), "unknown digit character in $100 on line 3");
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3}));

    const std::string missing = TempPath("no-such-file.txt");
    EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(missing, list); }),
              "unable to open profit/loss file " + missing + " for reading.");
    EXPECT_EQ(Values(list), (std::vector<double>{1, 2, 3}));
}

TEST(PLTextFile, AnEmptyFileGivesAnEmptyList) {
    ScalingList<double> list = ListOf({5});
    ReadPLTextFile(WriteFile("empty.txt", "\n\n"), list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(PLTextFile, WritesSixDecimalsAndReadsBack) {
    const std::string path = TempPath("saved.txt");
    WritePLTextFile(path, ListOf({12.5, -30, 0.1234567}));
    EXPECT_EQ(ReadFile(path), "12.500000\n-30.000000\n0.123457\n");
    ScalingList<double> back;
    ReadPLTextFile(path, back);
    EXPECT_EQ(Values(back), (std::vector<double>{12.5, -30, 0.123457}));

    // An existing file is replaced whole.
    WritePLTextFile(path, ListOf({1}));
    EXPECT_EQ(ReadFile(path), "1.000000\n");
}

TEST(PLTextFile, AFileThatCannotBeCreatedRaisesWithTheReason) {
    const std::string path = TempPath("no-such-folder/saved.txt");
    EXPECT_EQ(ErrorOf([&] { WritePLTextFile(path, ListOf({1})); }),
              "Unable to create file " + path + ": " + platform::ErrorText(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PLTextFile, AFailedSaveLeavesTheEarlierFileWhole) {
    const std::string path = TempPath("kept.txt");
    WritePLTextFile(path, ListOf({1, 2}));
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 5});
    const std::string error = ErrorOf([&] { WritePLTextFile(path, ListOf({3, 4, 5})); });
    platform::SetReplaceFault({});
    EXPECT_EQ(error, "Unable to create file " + path + ": " + platform::ErrorText(ENOSPC));
    EXPECT_EQ(ReadFile(path), "1.000000\n2.000000\n");
    // A value no reader would take back is refused before anything is written.
    EXPECT_EQ(ErrorOf([&] {
                  WritePLTextFile(path, ListOf({1, HUGE_VAL}));
              }),
              "Unable to create file " + path + ": trade 2 is not a finite number");
    EXPECT_EQ(ErrorOf([&] { WritePLTextFile(path, ListOf({std::nan("")})); }),
              "Unable to create file " + path + ": trade 1 is not a finite number");
    EXPECT_EQ(ReadFile(path), "1.000000\n2.000000\n");
}

TEST(PLTextFile, BadFilesNameTheLineAndShowTheirBytesEscaped) {
    struct Case {
        const char* name;
        std::string content;
        std::string error;
    } cases[] = {
        // 400 digits overflow a double: refused, not read as +inf and then saved as "inf".
        {"infinity.txt", "5\n" + std::string(400, '1') + "\n",
         "number out of range in " + std::string(400, '1') + " on line 2"},
        {"minus-infinity.txt", "-" + std::string(400, '9') + "\n",
         "number out of range in -" + std::string(400, '9') + " on line 1"},
        // A binary file: the NUL no longer cuts the message before its line number.
        {"binary.txt", std::string("1\n\x01\x7f\0\x02z\n", 8),
         "unknown digit character in \\x01\\x7f\\x00\\x02z on line 2"},
        {"letters.txt", "inf\n", "unknown digit character in inf on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScalingList<double> list = ListOf({7});
        EXPECT_EQ(ErrorOf([&] { ReadPLTextFile(WriteFile(c.name, c.content), list); }), c.error);
        EXPECT_EQ(Values(list), (std::vector<double>{7}));
    }
}
