// Definition files: the line forms written, every byte read back, line breaks of either platform,
// and the error texts of bad files.
#include "Util/AsciiSerialFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "DamagedFiles.h"
#include "RecordingUiHooks.h"
#include "Util/Errors.h"

namespace {

namespace fs = std::filesystem;

class AsciiSerialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kova-serial-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The text of the exception that reading one text line of the file raises.
    std::string StringLineError(const std::string& contents) {
        WriteRaw("bad.txt", contents);
        AsciiSerialFile file(PathOf("bad.txt"), true);
        CString value;
        try {
            file.StringLine(value, "x");
        } catch (const EErrort& e) {
            return e.text1.str();
        }
        return "<nothing raised: '" + value.str() + "'>";
    }

    RecordingUiHooks ui_;
    fs::path dir_;
};

TEST_F(AsciiSerialFileTest, WritesOneValueAndItsLabelPerLine) {
    {
        AsciiSerialFile file(PathOf("out.txt"), false);
        int32_t n = -42;
        int i = 7;
        double d = 1.5;
        CString colon("a:b"), blank("a b"), special("x\\y\"z"), umlaut("\xe4");
        file.LongLine(n, "Count");
        file.IntLine(i, "Pages");
        file.DoubleLine(d, "Ratio");
        file.StringLine(colon, "Name");
        file.StringLine(blank, "Name2");
        file.StringLine(special, "Name3");
        file.StringLine(umlaut, "Name4");
        AnsiString ansi = "S&P";
        file.AnsiStringLine(ansi, "Index");
        EXPECT_EQ(ansi, "S&P") << "writing leaves the value as it is";
    }
    EXPECT_EQ(ReadRaw("out.txt"), "-42 Count\n"
                                  "7 Pages\n"
                                  "1.500000 Ratio\n"
                                  "\"a:b\" Name\n"
                                  "\"a\\x20b\" Name2\n"
                                  "\"x\\\\y\\\"z\" Name3\n"
                                  "\"\\xe4\" Name4\n"
                                  "\"S\\x26P\" Index\n");
}

TEST_F(AsciiSerialFileTest, EveryByteReadsBackAsWritten) {
    std::string all;
    for (int b = 1; b <= 255; ++b)
        all.push_back(static_cast<char>(b));
    {
        AsciiSerialFile file(PathOf("bytes.txt"), false);
        CString whole(all);
        file.StringLine(whole, "All");
        for (int b = 1; b <= 255; ++b) {
            CString one(std::string(1, static_cast<char>(b)));
            file.StringLine(one, "One");
        }
        CString empty;
        file.StringLine(empty, "Empty");
    }
    const std::string written = ReadRaw("bytes.txt");
    EXPECT_EQ(written.find(' '), written.find("\" All") + 1) << "no blank inside the quotes";

    AsciiSerialFile file(PathOf("bytes.txt"), true);
    CString value;
    file.StringLine(value, "All");
    EXPECT_EQ(value.str(), all);
    for (int b = 1; b <= 255; ++b) {
        file.StringLine(value, "One");
        ASSERT_EQ(value.str(), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
    file.StringLine(value, "Empty");
    EXPECT_TRUE(value.IsEmpty());
}

TEST_F(AsciiSerialFileTest, NumbersReadTheirLeadingValue) {
    WriteRaw("n.txt", "12.5 Count\n100 Ratio\n  -7xyz Other\nlabel only\n-3e2 Exp\n99999999999 Big\n");
    AsciiSerialFile file(PathOf("n.txt"), true);
    int32_t n = 1;
    double d = 1;
    int i = 1;
    file.LongLine(n, "Count");
    EXPECT_EQ(n, 12);
    file.DoubleLine(d, "Ratio");
    EXPECT_EQ(d, 100.0);
    file.IntLine(i, "Other");
    EXPECT_EQ(i, -7);
    file.LongLine(n, "None");
    EXPECT_EQ(n, 0);
    file.DoubleLine(d, "Exp");
    EXPECT_EQ(d, -300.0);
    file.LongLine(n, "Big");
    EXPECT_EQ(n, 2147483647) << "saturated, not wrapped";
}

TEST_F(AsciiSerialFileTest, WindowsLineBreaksAndAMissingFinalLineBreakReadTheSame) {
    const std::string unix = "5 A\n2.250000 B\n\"x\\x20y\" C\n\"last\" D";
    std::string windows;
    for (char c : unix) {
        if (c == '\n') windows += '\r';
        windows += c;
    }
    WriteRaw("unix.txt", unix);
    WriteRaw("windows.txt", windows);
    for (const char* name : {"unix.txt", "windows.txt"}) {
        AsciiSerialFile file(PathOf(name), true);
        int32_t n = 0;
        double d = 0;
        CString s, last;
        file.LongLine(n, "A");
        file.DoubleLine(d, "B");
        file.StringLine(s, "C");
        file.StringLine(last, "D");
        EXPECT_EQ(n, 5) << name;
        EXPECT_EQ(d, 2.25) << name;
        EXPECT_EQ(s.str(), "x y") << name;
        EXPECT_EQ(last.str(), "last") << name;
        try {
            file.LongLine(n, "past the end");
            ADD_FAILURE() << "reading past the last line must raise";
        } catch (const EErrort& e) {
            EXPECT_EQ(e.text1.str(), "Unexpected end of definition file");
        }
        EXPECT_EQ(n, 5) << "a failed read leaves the value";
    }
}

TEST_F(AsciiSerialFileTest, LongLinesAndUnclosedQuotes) {
    const std::string text(200, 'q');
    WriteRaw("long.txt", "\"" + text + "\" Long\n\"open ended\n");
    AsciiSerialFile file(PathOf("long.txt"), true);
    CString value;
    file.StringLine(value, "Long");
    EXPECT_EQ(value.str(), text);
    file.StringLine(value, "Open");
    EXPECT_EQ(value.str(), "open ended\n")
        << "the value runs to the end of the line, its line break included";
}

TEST_F(AsciiSerialFileTest, BadTextLinesRaiseTheirTexts) {
    EXPECT_EQ(StringLineError("\n"), "short line in AsciiSerialFile::StringLine (0)");
    EXPECT_EQ(StringLineError("abc Label\n"), "line does not begin with a \" AsciiSerialFile::StringLine");
    EXPECT_EQ(StringLineError("\"ab\\"), "truncated line \"ab\\");
    EXPECT_EQ(StringLineError("\"ab\\x4"), "truncated line(2) \"ab\\x4");
    EXPECT_EQ(StringLineError("\"ab\\q\" L\n"), "unknown escape sequence \"ab\\q\" L\n");
    EXPECT_EQ(StringLineError(""), "Unexpected end of definition file");
    // Upper-case escapes and hexadecimal digits are accepted.
    EXPECT_EQ(StringLineError("\"\\X4A\\x4a\" L\n"), "<nothing raised: 'JJ'>");
}

TEST_F(AsciiSerialFileTest, OpenAndWriteFailuresNameThePath) {
    const std::string missing = PathOf("no/such/folder/file.txt");
    try {
        AsciiSerialFile file(missing, true);
        ADD_FAILURE() << "opening a missing file must raise";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.text1.str(), "unable to open file " + missing);
    }
    if (fs::exists("/dev/full")) {
        AsciiSerialFile full("/dev/full", false);
        int32_t n = 1;
        try {
            full.LongLine(n, "Count");
            ADD_FAILURE() << "a write to a full device must raise";
        } catch (const EErrort& e) {
            EXPECT_EQ(e.text1.str(), "unable to write line to /dev/full");
        }
    }
}

TEST_F(AsciiSerialFileTest, ExactNumbersMustBeWholeFiniteNumbers) {
    const std::string kHuge(400, '1');
    struct Case {
        std::string line;
        std::string error; // empty: reads as value
        double value;
    } cases[] = {
        {"1.5 PL\n", "", 1.5},
        {"  -30 PL\n", "", -30},
        {"100\n", "", 100},
        {"-2e3\tPL\n", "", -2000},
        {"12,75 PL\n", "PL on line 1 of F is not a number: 12,75", 0},
        {"x PL\n", "PL on line 1 of F is not a number: x", 0},
        {"nan PL\n", "PL on line 1 of F is not a number: nan", 0},
        {"inf PL\n", "PL on line 1 of F is not a number: inf", 0},
        {"12abc PL\n", "PL on line 1 of F is not a number: 12abc", 0},
        {"1\x01\x7f PL\n", "PL on line 1 of F is not a number: 1\\x01\\x7f", 0},
        {std::string("1\0\x01 PL\n", 6), "F: line 1 holds a NUL byte", 0},
        {kHuge + " PL\n", "PL on line 1 of F is out of range: " + kHuge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        WriteRaw("x.txt", c.line);
        AsciiSerialFile file(PathOf("x.txt"), true);
        double d = -1;
        std::string error;
        try {
            file.ExactDoubleLine(d, "PL");
        } catch (const EErrort& e) {
            error = e.text1.str();
            const std::string path = PathOf("x.txt");
            error.replace(error.find(path), path.size(), "F");
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(d, c.error.empty() ? c.value : -1);
    }
}

// Whole numbers read whole: the value (from the first non-blank to the next blank) is one decimal
// integer within 32 bits, or the line is refused naming the label, line and file; the value is
// then left as it was. Written as LongLine writes.
TEST_F(AsciiSerialFileTest, ExactWholeNumbersAreReadWholeOrRefused) {
    struct Case {
        std::string line;
        std::string error; // empty: reads as value
        int32_t value;
    } cases[] = {
        {"42 Count\n", "", 42},
        {"  -7\tCount\n", "", -7},
        {"+3 Count\r\n", "", 3},
        {"2147483647\n", "", INT32_MAX},
        {"-2147483648 Count\n", "", INT32_MIN},
        {"12.5 Count\n", "Count on line 1 of F is not a whole number: 12.5", 0},
        {"12x Count\n", "Count on line 1 of F is not a whole number: 12x", 0},
        {"1e3 Count\n", "Count on line 1 of F is not a whole number: 1e3", 0},
        {"- Count\n", "Count on line 1 of F is not a whole number: -", 0},
        {"+-3 Count\n", "Count on line 1 of F is not a whole number: +-3", 0},
        {"0x10 Count\n", "Count on line 1 of F is not a whole number: 0x10", 0},
        {"\x01\x02 Count\n", "Count on line 1 of F is not a whole number: \\x01\\x02", 0},
        {"2147483648 Count\n", "Count on line 1 of F is out of range: 2147483648", 0},
        {"-99999999999 Count\n", "Count on line 1 of F is out of range: -99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteRaw("x.txt", c.line);
        AsciiSerialFile file(PathOf("x.txt"), true);
        int32_t n = -1;
        std::string error;
        try {
            file.ExactLongLine(n, "Count");
        } catch (const EErrort& e) {
            error = e.text1.str();
            const std::string path = PathOf("x.txt");
            error.replace(error.find(path), path.size(), "F");
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(n, c.error.empty() ? c.value : -1);
    }
    {
        AsciiSerialFile file(PathOf("w.txt"), false);
        int32_t n = -42;
        file.ExactLongLine(n, "Count");
    }
    EXPECT_EQ(ReadRaw("w.txt"), "-42 Count\n");
}

// A line holding a NUL byte (a crash can leave a zero-filled block; the writer escapes a text's NUL)
// is refused by every read, naming the file and the line: never a number 0 or an empty text.
TEST_F(AsciiSerialFileTest, EveryReadRefusesALineHoldingANulByte) {
    const std::vector<std::string> lines = {"103 Version", "\"SP\" Symbol", "17 Number", "2.5 Cost",
                                            "4 Count"};
    const std::string path = PathOf("d.txt");
    for (const std::string eol : {"\n", "\r\n"}) {
        for (const DamagedFile& d : DamagedCopies(lines, eol)) {
            SCOPED_TRACE(d.what);
            WriteRaw("d.txt", d.content);
            AsciiSerialFile file(path, true);
            std::string error;
            try {
                int32_t version = 0, number = 0, count = 0;
                int integer = 0;
                CString symbol;
                double cost = 0;
                file.ExactLongLine(version, "Version");
                file.StringLine(symbol, "Symbol");
                file.IntLine(integer, "Number");
                file.DoubleLine(cost, "Cost");
                if (d.line == 5)
                    file.LongLine(count, "Count");
                else
                    file.ExactLongLine(number, "Count");
            } catch (const EErrort& e) {
                error = e.text1.str();
            }
            EXPECT_EQ(error, path + ": line " + std::to_string(d.line) + " holds a NUL byte");
            EXPECT_EQ(file.LineNumber(), d.line);
        }
    }
    // Both double reads refuse it too, and leave the value as it was.
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "ExactDoubleLine" : "DoubleLine");
        WriteRaw("d.txt", std::string("1.5 PL\n") + '\0' + "2.5 PL\n");
        AsciiSerialFile file(path, true);
        double value = 0;
        std::string error;
        try {
            for (int i = 0; i < 2; ++i)
                exact ? file.ExactDoubleLine(value, "PL") : file.DoubleLine(value, "PL");
        } catch (const EErrort& e) {
            error = e.text1.str();
        }
        EXPECT_EQ(error, path + ": line 2 holds a NUL byte");
        EXPECT_EQ(value, 1.5);
    }
}

TEST_F(AsciiSerialFileTest, LeadingNumbersBeyondADoubleAreRefused) {
    WriteRaw("n.txt", "2 A\n" + std::string(400, '9') + " B\n");
    AsciiSerialFile file(PathOf("n.txt"), true);
    double d = 0;
    file.DoubleLine(d, "A");
    EXPECT_FALSE(file.AtEnd());
    try {
        file.DoubleLine(d, "B");
        ADD_FAILURE() << "nothing raised";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.text1.str(), "number out of range on line 2 of " + PathOf("n.txt"));
    }
    EXPECT_EQ(d, 2);
    EXPECT_TRUE(file.AtEnd());
}

} // namespace
