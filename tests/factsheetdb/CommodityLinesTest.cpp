// The commodity factsheet's lines: the text cleaned in place and cut into lines gives the lines the
// line-by-line cleaning gave, and a save applies exactly this program's changes to the file as
// another program may have left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "TempSuite.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/DbFact.h"

namespace {

// The load as it read cdbfacts.adm before the text was cleaned in place: each line cut at its line
// feed and copied, cleaned byte by byte, its trailing blanks cut, its number read by strtoll; the
// count grown for a number at or above it; a last line without a line feed left out where a line
// before it holds its number. The lines are kept by number, so a high number costs the reference
// nothing either.
struct ReferenceLoad {
    bool ok = true;
    std::string badNumber;
    size_t count = 0;
    std::map<size_t, std::string> lines; // the non-empty entries
};

ReferenceLoad LoadLineByLine(const std::string& content) {
    ReferenceLoad r;
    r.count = CDbFact::kMinCommodityLines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line(content, start, end - start);
        for (char& c : line) {
            const unsigned char u = static_cast<unsigned char>(c);
            if ((u < 0x20 || u > 0x7E) && u != 0xE9 && u != 0xFC) c = ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        start = end + 1;
        if (line.empty()) continue;
        errno = 0;
        char* after = nullptr;
        const long long number = std::strtoll(line.c_str(), &after, 10);
        if (errno == ERANGE || number < 0 || number > CDbFact::kMaxCommodityNumber) {
            r.ok = false;
            r.badNumber.assign(line.c_str(), static_cast<size_t>(after - line.c_str()));
            r.lines.clear();
            return r;
        }
        if (static_cast<size_t>(number) >= r.count) r.count = CommodityLineList::GrownCount(number);
        if (end == content.size() && r.lines.count(static_cast<size_t>(number))) continue;
        r.lines[static_cast<size_t>(number)] = line;
    }
    return r;
}

// The lines a list holds, as ForEachLine gives them; they must come in ascending number order.
std::map<size_t, std::string> HeldLines(const CommodityLineList& list) {
    std::map<size_t, std::string> held;
    size_t last = 0;
    list.ForEachLine([&](size_t number, std::string_view line) {
        EXPECT_TRUE(held.empty() || number > last) << "number " << number << " after " << last;
        EXPECT_FALSE(line.empty()) << "number " << number;
        last = number;
        held.emplace(number, line);
    });
    return held;
}

// Every entry of a list is the line of that number in lines, or empty: each number looked up.
void ExpectEntries(const CommodityLineList& list, size_t count, const std::map<size_t, std::string>& lines) {
    ASSERT_EQ(list.size(), count);
    auto next = lines.begin();
    for (size_t n = 0; n < list.size(); ++n) {
        const bool held = next != lines.end() && next->first == n;
        const std::string_view expected = held ? std::string_view(next->second) : std::string_view();
        if (list[n] != expected) ASSERT_EQ(list[n], expected) << "entry " << n;
        if (held) ++next;
    }
    EXPECT_EQ(next, lines.end()) << "a line beyond the count: " << next->first;
    EXPECT_EQ(HeldLines(list), lines);
}

// The outcome of a load is the line-by-line load's: the same entries, or the same bad number.
void ExpectLoadedAsLineByLine(const CommodityLineList& list, bool ok, const std::string& badNumber,
                              const ReferenceLoad& expected) {
    ASSERT_EQ(ok, expected.ok);
    if (!ok) {
        EXPECT_EQ(badNumber, expected.badNumber);
        return;
    }
    ExpectEntries(list, expected.count, expected.lines);
}

// The lines of a text as the list takes them from memory and from a file, cleaned and cut in
// pieces of several sizes (a piece may end inside a line, or inside a line break).
void ExpectSameLinesAsLineByLine(const std::string& content, const std::string& file) {
    const ReferenceLoad expected = LoadLineByLine(content);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    for (size_t pieceSize : {size_t(1), size_t(7), size_t(16), size_t(17), size_t(64), size_t(100),
                             CommodityLineList::kPieceSize, CommodityLineList::kPieceSize * 4}) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(fromFile ? "file" : "memory") + ", pieces of " +
                         std::to_string(pieceSize));
            CommodityLineList list;
            std::string badNumber;
            int error = 0;
            const bool ok = fromFile
                                ? list.LoadFile(file, CDbFact::kMinCommodityLines,
                                                CDbFact::kMaxCommodityNumber, badNumber, error, pieceSize)
                                : list.Load(content, CDbFact::kMinCommodityLines,
                                            CDbFact::kMaxCommodityNumber, badNumber, pieceSize);
            EXPECT_EQ(error, 0);
            ExpectLoadedAsLineByLine(list, ok, badNumber, expected);
        }
    }
}

// A text cleaned byte by byte, and the offsets of its line feeds.
struct ReferenceCleaning {
    std::string text;
    std::vector<uint32_t> lineFeeds;
};

ReferenceCleaning CleanByteByByte(const std::string& content) {
    ReferenceCleaning r{content, {}};
    for (size_t i = 0; i < r.text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(r.text[i]);
        if (u == '\n')
            r.lineFeeds.push_back(static_cast<uint32_t>(i));
        else if ((u < 0x20 || u > 0x7E) && u != 0xE9 && u != 0xFC)
            r.text[i] = ' ';
    }
    return r;
}

// Every form of the cleaning this processor has (the plain one everywhere, the block form where it
// is built) gives the bytes and line feeds of the byte-by-byte cleaning, for pieces that end
// anywhere in its blocks and steps.
void ExpectEveryPathCleansAsByteByByte(const std::string& content) {
    using namespace commodity_lines;
    const ReferenceCleaning expected = CleanByteByByte(content);
    for (platform::VectorForm path : platform::kBuiltVectorForms) {
        for (size_t pieceSize : {size_t(1), size_t(15), size_t(16), size_t(31), size_t(32), size_t(63),
                                 size_t(64), size_t(65), size_t(100), kCleanPieceSize}) {
            SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + ", pieces of " +
                         std::to_string(pieceSize));
            std::string text = content;
            std::vector<uint32_t> lineFeeds, found(pieceSize + 64);
            for (size_t from = 0; from < text.size(); from += pieceSize) {
                const size_t count = CleanPieceBy(path, text.data() + from,
                                                  std::min(pieceSize, text.size() - from), found.data());
                for (size_t k = 0; k < count; ++k)
                    lineFeeds.push_back(static_cast<uint32_t>(from) + found[k]);
            }
            ASSERT_EQ(text, expected.text);
            ASSERT_EQ(lineFeeds, expected.lineFeeds);
        }
    }
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(CommodityLineCleaning, GivesTheLinesOfTheLineByLineCleaning) {
    using namespace std::string_literals;
    std::vector<std::string> texts = {
        "",
        "\n",
        "\r\n\r\n\n\r",
        "17,ES,CME\r\n2,US,CBOT",        // a last line without a line feed
        "17,ES\n\r2,US\r\r\n33,C\n\r\n", // carriage returns and line feeds mixed
        "17,E\0S\0\0\r\n\0\0\0\n5,W\0"s, // NULs inside, at the end and as a whole line
        "17,ES\x1a\x1a\r\n\x1a"s,        // Ctrl-Z
        "17,A\tB\x7f"
        "C\x80\xff\xe9\xfc\r\n", // tab, DEL, high bytes, the two kept ones
        "  +17,X\r\n-0,Z\r\n- 5,Y\r\n+,W\r\n00033,Q\r\n   \r\n no number\r\n",
        "17," + std::string(100, 'x') + "\x01" + std::string(37, 'y') + "\xe9\r\n",
        "25000,Far\r\n17,Near\r\n",
        "17,OLD\r\n17,NEW\r\n",
        "-5,NEG\r\n",
        "99999999999999999999999,HUGE\r\n",
        "4000000,BIG\r\n",
        "  -12x,BAD\r\n",
    };
    // Every byte value in every position of the cleaning's blocks and steps.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (size_t shift = 0; shift < 64; ++shift)
        texts.push_back("17," + std::string(shift, 'a') + all + "\r\n18,b" + all);
    // Line feeds in every byte, and in every other byte, of whole steps.
    texts.push_back(std::string(5000, '\n'));
    texts.emplace_back();
    for (int i = 0; i < 2500; ++i)
        texts.back() += i % 2 ? "\r\n" : "7\n";
    // Leading numbers of every length up to past 64 bits, with leading zeros, after blanks and
    // signs, each followed by a byte next to the digits, a byte that carries when 6 is added to it,
    // other bytes, or nothing (the last line, read to the text's end).
    const char* const numbers[] = {"0",
                                   "5",
                                   "17",
                                   "305",
                                   "1234",
                                   "99999",
                                   "123456",
                                   "4000000",
                                   "12345678",
                                   "39999990",
                                   "00000017",
                                   "000000017",
                                   "0004000000",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "18446744073709551616",
                                   "99999999999999999999999",
                                   " 17",
                                   "+17",
                                   "-17",
                                   "-0",
                                   "\00117"};
    for (const char* number : numbers)
        for (const char* after : {"", ",ES", " ,X", "/", ":", "\xfa", "\xff", "\x80", "\t", "\r", "-1", "x"})
            texts.push_back("1,A\r\n" + std::string(number) + after + "\r\n" + number + after);
    // Trailing blanks (cleaned control bytes among them) of every length, on lines long and short,
    // and lines of nothing but blanks.
    for (size_t blanks = 0; blanks < 20; ++blanks) {
        texts.push_back("17,A" + std::string(blanks, ' ') + "\r\n" + std::string(blanks, ' ') + "\r\n5" +
                        std::string(blanks, '\x01') + "\n33,LONGER LINE" + std::string(blanks, ' '));
        texts.push_back("9" + std::string(blanks, ' ') + "x" + std::string(blanks, '\0') + "\r\n8");
    }
    // Lines of awkward bytes of every length, drawn deterministically.
    const std::string alphabet = Bytes({'0', '1',  '7',  ',',  ',',  'A',  ' ',  ' ',  '\r', '\n', '\n',
                                        0,   0x1a, '\t', 0x7f, 0x80, 0xe9, 0xfc, 0xff, '-',  '+'});
    uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        std::string t;
        const int length = i % 97;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            t.push_back(alphabet[(seed >> 16) % alphabet.size()]);
        }
        texts.push_back((i % 3 ? "17," : "") + t);
    }
    // Long texts of many lines, of lengths that end anywhere in the cleaning's steps and pieces:
    // mostly printable, with any byte value here and there, blank lines, mixed line breaks, and
    // lines longer than a piece.
    for (int i = 0; i < 60; ++i) {
        std::string t;
        const size_t length = 1000 + static_cast<size_t>(i) * 397;
        while (t.size() < length) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t draw = (seed >> 8) % 1000;
            if (draw < 30)
                t += "\r\n";
            else if (draw < 40)
                t += '\n';
            else if (draw < 45)
                t += "\r\n\r\n\n";
            else if (draw < 60)
                t += "\r\n" + std::to_string((seed >> 4) % 30000) + ",";
            else if (draw < 75)
                t.push_back(static_cast<char>(seed >> 24));
            else if (draw == 75 && i % 4 == 0)
                t.append(5000 + (seed >> 20) % 3000, static_cast<char>('A' + i % 26));
            else
                t.push_back(static_cast<char>(' ' + (seed >> 16) % 95));
        }
        texts.push_back(t);
    }
    // Numbers beyond the least count, and numbers far beyond what the count of lines explains (a
    // damaged number: the count becomes millions), in any order and repeated: the list holds some
    // by number and some aside, and all must read alike.
    texts.push_back("3999999,FAR\r\n17,ES\r\n");
    texts.push_back("17,A\r\n600000,X\r\n25000,B\r\n600000,Y\r\n20000,C\r\n25000,D\r\n19999,E\r\n599999,Z");
    for (int lines : {3, 3000}) {
        std::string t;
        for (int k = 0; k < lines; ++k) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t number = k % 10 == 3 ? 500000 + (seed >> 16) % 8 : 15000 + (seed >> 8) % 45000;
            t += std::to_string(number) + ",L" + std::to_string(k) + (k % 7 ? "\r\n" : " \n");
        }
        texts.push_back(t);
    }
    // Numbers in order past the least count (the table grows with them while the text is read),
    // the same backwards, and in order with a damaged number and a repeat among them.
    std::string inOrder, backwards, interrupted;
    for (int n = 1; n <= 30000; ++n) {
        inOrder += std::to_string(n) + ",I" + std::to_string(n) + "\r\n";
        backwards += std::to_string(30001 - n) + ",B\r\n";
        interrupted += std::to_string(n) + ",M\r\n" + (n == 21000 ? "3999999,FAR\r\n" : "") +
                       (n == 25000 ? "100,AGAIN\r\n22000,AGAIN\r\n" : "");
    }
    texts.push_back(inOrder);
    texts.push_back(backwards);
    texts.push_back(interrupted);
    // A number above the largest far into a long text, and one near its start with a long text
    // behind it (a file is read on to its end before the load stops).
    texts.push_back(inOrder + "99999999,BAD\r\n17,AFTER");
    texts.push_back("5,A\r\n99999999,BAD\r\n" + backwards);
    TempSuite suite;
    const std::string file = suite.Path("archives/cdbfacts.adm");
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectEveryPathCleansAsByteByByte(text);
        ExpectSameLinesAsLineByLine(text, file);
    }
}

// A load takes the numbers up to its largest and stops at the first above it, however the number
// is written (a short number is read by a quicker way than the others).
TEST(CommodityLineCleaning, TakesNumbersUpToTheLargestOnly) {
    struct Case {
        std::string text;
        std::string line99; // the line of number 99 after a load that succeeds
        std::string badNumber;
    } cases[] = {
        {"99,A\r\n", "99,A", ""},
        {"0099,A", "0099,A", ""},
        {" 99,A \r", " 99,A", ""},
        {"+99", "+99", ""},
        {"00000000099,A", "00000000099,A", ""},
        {"5,B\r\n100,A\r\n99,C", "", "100"},
        {"00100,A", "", "00100"},
        {" 100", "", " 100"},
        {"+100,A", "", "+100"},
        {"000000000100", "", "000000000100"},
        {"99999999,A", "", "99999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        CommodityLineList list;
        std::string badNumber;
        EXPECT_EQ(list.Load(c.text, 100, 99, badNumber), c.badNumber.empty());
        EXPECT_EQ(badNumber, c.badNumber);
        if (c.badNumber.empty()) {
            ASSERT_EQ(list.size(), 100u);
            EXPECT_EQ(list[99], c.line99);
        }
    }
}

// The plain form runs everywhere, and the block form on every processor that has SSE2 (every x86-64
// one), so the comparison above covers both there.
TEST(CommodityLineCleaning, RunsEveryFormTheProcessorHas) {
    EXPECT_TRUE(platform::HasVectorForm(platform::VectorForm::Plain));
#if defined(__x86_64__)
    EXPECT_TRUE(platform::HasVectorForm(platform::VectorForm::Sse2));
#endif
}

// A line of a high number (a damaged one: the count it makes is millions) costs the list's tables
// what a line costs, while the count and every entry read as they always have: the tables hold no
// more than the entries of the ordinary numbers (up to the count a load grows to past the highest
// of them, 19,999) and the one of the high number.
TEST(CommodityLineTable, AHighNumberCostsWhatItsLineCosts) {
    constexpr size_t kMin = CDbFact::kMinCommodityLines;
    const size_t bound = CommodityLineList::GrownCount(19999) + 1;
    std::string ordinary;
    for (int n = 1; n < 20000; ++n)
        ordinary += std::to_string(n) + ",S" + std::to_string(n) + "\r\n";
    const struct {
        const char* what;
        std::string before, after; // the text around the line
    } cases[] = {
        {"the only line", "", ""},
        {"after ordinary lines", ordinary, "17,ES\r\n"},
        {"before ordinary lines", "", ordinary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommodityLineList list;
        std::string badNumber;
        ASSERT_TRUE(
            list.Load(c.before + "3999999,FAR\r\n" + c.after, kMin, CDbFact::kMaxCommodityNumber, badNumber));
        EXPECT_EQ(list.size(), 4560008u); // 3,999,999 x 114 / 100 + 10
        EXPECT_EQ(list[3999999], "3999999,FAR");
        EXPECT_EQ(list[3999998], "");
        EXPECT_EQ(list[4560007], "");
        EXPECT_LE(list.TableCapacity(), bound);
    }
    // Stored by this program: the same.
    CommodityLineList list;
    std::string badNumber;
    ASSERT_TRUE(list.Load(ordinary, kMin, CDbFact::kMaxCommodityNumber, badNumber));
    const size_t loaded = list.TableCapacity();
    EXPECT_LE(loaded, bound);
    list.Store(3999999, "3999999,NEW");
    EXPECT_EQ(list.size(), 4560008u);
    EXPECT_EQ(list[3999999], "3999999,NEW");
    EXPECT_LE(list.TableCapacity(), loaded + 1);
    list.Store(3999999, "");
    EXPECT_EQ(list[3999999], "");
    EXPECT_EQ(list.size(), 4560008u); // a count never shrinks before the next load
}

// Lines numbered in order go into the table of lines by number as they are read, however many
// more there are than the least count: none is held aside to be sorted after the last line. A
// damaged number is the one line held aside; lines in the reverse order are held aside only until
// the table has grown to reach them.
TEST(CommodityLineTable, LinesInNumberOrderAreNotHeldAside) {
    constexpr size_t kMin = CDbFact::kMinCommodityLines;
    const auto lines = [](int from, int to, int step, const std::string& insert = "") {
        std::string text;
        for (int n = from; step > 0 ? n <= to : n >= to; n += step)
            text += std::to_string(n) + ",L" + std::to_string(n) + "\r\n" + (n == 30000 ? insert : "");
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        size_t lines, highest, setAsideAtMost;
    } cases[] = {
        {"160,000 in order", lines(1, 160000, 1), 160000, 160000, 0},
        {"every eighth number", lines(1, 160000, 8), 20000, 159993, 0},
        {"a damaged number among them", lines(1, 40000, 1, "3999999,FAR\r\n"), 40001, 3999999, 1},
        {"in the reverse order", lines(160000, 1, -1), 160000, 160000, 160000 / 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommodityLineList list;
        std::string badNumber;
        ASSERT_TRUE(list.Load(c.text, kMin, CDbFact::kMaxCommodityNumber, badNumber));
        size_t count = kMin; // as the lines make it, one after another
        for (size_t at = 0; at < c.text.size(); at = c.text.find('\n', at) + 1) {
            const size_t n = std::stoul(c.text.substr(at, c.text.find(',', at) - at));
            if (n >= count) count = CommodityLineList::GrownCount(static_cast<int64_t>(n));
        }
        EXPECT_EQ(list.size(), count);
        EXPECT_LE(list.LinesSetAsideByLoad(), c.setAsideAtMost);
        if (c.setAsideAtMost == 1) EXPECT_EQ(list.LinesSetAsideByLoad(), 1u);
        EXPECT_LE(list.TableCapacity(), std::max(kMin, 8 * c.lines) + 1);
        size_t held = 0;
        list.ForEachLine([&](size_t, std::string_view) { ++held; });
        EXPECT_EQ(held, c.lines);
        EXPECT_EQ(list[c.highest], std::to_string(c.highest) +
                                       (c.highest == 3999999 ? ",FAR" : ",L" + std::to_string(c.highest)));
    }
}

// Lines stored by this program, of any number, read back as stored and go into the file as
// stored, whether the list holds them by number or aside; stores of ever more lines move the
// bound between the two (a small least count makes it move early).
TEST(CommodityLineTable, StoredLinesReadBackAsStored) {
    std::string text;
    for (int n = 1; n <= 100; ++n)
        text += std::to_string(n) + ",S" + std::to_string(n) + "\r\n";
    text += "25000,A\r\n3999999,B\r\n2000,C\r\n";
    CommodityLineList list;
    std::string badNumber;
    ASSERT_TRUE(list.Load(text, 100, CDbFact::kMaxCommodityNumber, badNumber));
    ReferenceLoad model = LoadLineByLine(text);
    model.count = CommodityLineList::GrownCount(3999999);
    ExpectEntries(list, model.count, model.lines);
    uint32_t seed = 99;
    for (int i = 0; i < 8000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t draw = seed >> 8;
        size_t number = 0;
        switch (draw % 4) {
        case 0:
            number = draw / 4 % 200;
            break;
        case 1:
            number = 19900 + draw / 4 % 10100;
            break;
        case 2:
            number = 3999900 + draw / 4 % 100;
            break;
        default:
            number = 100 + static_cast<size_t>(i) * 4;
            break; // climbing past the bound
        }
        const std::string line =
            draw % 5 == 0 ? std::string() : std::to_string(number) + ",V" + std::to_string(i);
        list.Store(number, line);
        if (line.empty())
            model.lines.erase(number);
        else
            model.lines[number] = line;
        ASSERT_EQ(list[number], line) << "store " << i << " of number " << number;
    }
    ExpectEntries(list, model.count, model.lines);
    std::string expectedText;
    for (const auto& [number, line] : model.lines)
        expectedText += line + "\r\n";
    EXPECT_EQ(list.Text(), expectedText);
}

// A load after a clear reads into the memory the cleared text had (here, too, of another list):
// nothing of the earlier, longer text shows in the lines of the later, shorter one.
TEST(CommodityLineCleaning, ALoadIntoTheMemoryOfAClearedTextGivesOnlyItsOwnLines) {
    TempSuite suite;
    const std::string file = suite.Path("archives/cdbfacts.adm");
    std::string longer, shorter = "3,C\r\n\r\n1,A\x01\r\n2";
    for (int n = 1; n < 2000; ++n)
        longer += std::to_string(n) + ",LONGER LINE OF MARKET " + std::to_string(n) + "\r\n";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        CommodityLineList first, second;
        std::string badNumber;
        int error = 0;
        ASSERT_TRUE(first.Load(longer, 100, CDbFact::kMaxCommodityNumber, badNumber));
        for (CommodityLineList* list : {&first, &second}) {
            first.Clear();
            std::ofstream(file, std::ios::binary | std::ios::trunc) << shorter;
            const bool ok = fromFile ? list->LoadFile(file, CDbFact::kMinCommodityLines,
                                                      CDbFact::kMaxCommodityNumber, badNumber, error)
                                     : list->Load(shorter, CDbFact::kMinCommodityLines,
                                                  CDbFact::kMaxCommodityNumber, badNumber);
            ExpectLoadedAsLineByLine(*list, ok, badNumber, LoadLineByLine(shorter));
            ASSERT_TRUE(first.Load(longer, 100, CDbFact::kMaxCommodityNumber, badNumber));
        }
    }
}

// A file that grows while it is read (here a pipe, whose size reads 0) is read to its end.
TEST(CommodityLineCleaning, ReadsAFileThatGrowsWhileItIsRead) {
    TempSuite suite;
    const std::string fifo = suite.Path("archives/cdbfacts.adm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string content;
    for (int n = 1; n < 3000; ++n)
        content +=
            std::to_string(n) + ",S" + std::to_string(n) + ",CME,Market\x01 " + std::to_string(n) + "\r\n";
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << content; });
    CommodityLineList list;
    std::string badNumber;
    int error = 0;
    const bool ok =
        list.LoadFile(fifo, CDbFact::kMinCommodityLines, CDbFact::kMaxCommodityNumber, badNumber, error);
    writer.join();
    EXPECT_EQ(error, 0);
    ExpectLoadedAsLineByLine(list, ok, badNumber, LoadLineByLine(content));
}

// A save writes the file as it is when the save runs, with this program's changes made on it and
// every other line's bytes as they are.
TEST(CommodityLineChanges, AreAppliedToTheFileAsItIsNow) {
    struct Store {
        size_t number;
        const char* line;
    };
    struct Case {
        const char* what;
        std::string loaded;        // the file as this program loaded it
        std::vector<Store> stores; // this program's changes, in order
        std::string current;       // the file when the save runs ("=": as loaded)
        std::string expected;
    } cases[] = {
        {"other lines keep their bytes, endings and order",
         "; notes\r\n17,ES\x01 \r\n\r\n2,US\n33,C  \r\n5,W",
         {{2, "2,US,,Bond"}},
         "=",
         "; notes\r\n17,ES\x01 \r\n\r\n2,US,,Bond\n33,C  \r\n5,W"},
        {"a changed last line without a line feed stays without one",
         "2,US\r\n5,W",
         {{5, "5,W,,Wheat"}},
         "=",
         "2,US\r\n5,W,,Wheat"},
        {"a new line goes in front of the first higher number",
         "2,US\r\n17,ES\r\n300,C\r\n",
         {{33, "33,C"}},
         "=",
         "2,US\r\n17,ES\r\n33,C\r\n300,C\r\n"},
        {"a new line takes the file's line ending",
         "2,US\n17,ES\n",
         {{5, "5,W"}, {40, "40,Z"}},
         "=",
         "2,US\n5,W\n17,ES\n40,Z\n"},
        {"a new line goes in front of a last line without a line feed, which may still be written",
         "2,US\r\n17,ES",
         {{33, "33,C"}},
         "=",
         "2,US\r\n33,C\r\n17,ES"},
        {"new lines in an empty file", "", {{17, "17,ES"}, {2, "2,US"}}, "=", "2,US\r\n17,ES\r\n"},
        {"a removed market loses every line of its number",
         "17,A\r\n2,US\r\n17,B\r\n",
         {{17, ""}},
         "=",
         "2,US\r\n"},
        {"a removed market loses a last line of its number without a line feed too",
         "17,A\r\n2,US\r\n",
         {{17, ""}},
         "17,A\r\n2,US\r\n17",
         "2,US\r\n"},
        {"a changed market's last line is the one replaced",
         "17,A\r\n17,B\r\n5,W\r\n",
         {{17, "17,C"}},
         "=",
         "17,A\r\n17,C\r\n5,W\r\n"},
        {"what another program saved for other markets stays",
         "2,US\r\n17,ES\r\n",
         {{2, "2,US,,Bond"}},
         "2,US\r\n17,ES,,E-mini\r\n20,NEW\r\n",
         "2,US,,Bond\r\n17,ES,,E-mini\r\n20,NEW\r\n"},
        {"this program's line of a market wins over another program's",
         "2,US\r\n",
         {{33, "33,C"}},
         "2,US\r\n33,X\r\n",
         "2,US\r\n33,C\r\n"},
        {"a change made and undone is no change",
         "2,US\r\n",
         {{2, "2,US,,Bond"}, {2, "2,US"}},
         "2,US,,Other\r\n",
         "2,US,,Other\r\n"},
        {"a last line without a line feed of a market held is no line of it and stays last as it is",
         "2,US\r\n17,ES\r\n",
         {{17, "17,ES,,E-mini"}, {5, "5,W"}, {40, "40,Z"}},
         "2,US\r\n17,ES\r\n1",
         "2,US\r\n5,W\r\n17,ES,,E-mini\r\n40,Z\r\n1"},
        {"a line break in a stored line becomes a blank",
         "2,US\r\n",
         {{2, "2,US\r\n99,X"}},
         "=",
         "2,US  99,X\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommodityLineList list;
        std::string bad;
        ASSERT_TRUE(list.Load(c.loaded, 100, CDbFact::kMaxCommodityNumber, bad));
        for (const Store& s : c.stores)
            list.Store(s.number, s.line);
        const std::string current = c.current == "=" ? c.loaded : c.current;
        EXPECT_EQ(list.ApplyChangesTo(current), c.expected);
        EXPECT_EQ(list.HasChanges(), current != c.expected);
    }
}

// A changed field is made on the market's line as the file holds it at the save: the last line
// of its number with a line feed (a last line without one only where no other holds the number).
TEST(CommodityLineChanges, AChangedFieldIsMadeOnTheLineTheFileHoldsNow) {
    struct Change {
        size_t number;
        int field; // 0: the line stored whole
        const char* text;
    };
    struct Case {
        const char* what;
        std::string loaded;
        std::vector<Change> changes;
        std::string current;
        std::string expected;
    } cases[] = {
        {"another program's change of another field stays",
         "2,US\r\n17,ES,CME,E-mini\r\n",
         {{17, 8, "$50"}, {17, 5, "0"}},
         "2,US\r\n17,ES,CME,E-mini S&P 500\r\n",
         "2,US\r\n17,ES,CME,E-mini S&P 500,0,,,$50\r\n"},
        {"the line of a later line of the number, not the first bytes of one being written",
         "17,ES,CME\r\n",
         {{17, 8, "$1.25"}},
         "17,ES,CME\r\n17,ES,CME,E-mini\r\n17",
         "17,ES,CME\r\n17,ES,CME,E-mini,,,,$1.25\r\n17"},
        {"the file holds the change already: nothing to write",
         "17,ES\r\n",
         {{17, 4, "E-mini"}},
         "17,ES,,E-mini\n",
         "17,ES,,E-mini\n"},
        {"a line stored whole is written as this program holds it, with the fields changed since",
         "17,ES,CME\r\n",
         {{17, 0, "17,X"}, {17, 4, "N"}},
         "17,ES,CME,Other\r\n",
         "17,X,,N\r\n"},
        {"a market the file no longer holds gets the line this program holds",
         "2,US\r\n17,ES\r\n",
         {{17, 4, "E-mini"}},
         "2,US\r\n",
         "2,US\r\n17,ES,,E-mini\r\n"},
        {"a last line without a line feed of a market the file holds nowhere else",
         "2,US\r\n17,ES",
         {{17, 4, "E-mini"}},
         "2,US\r\n17,ES,CME",
         "2,US\r\n17,ES,CME,E-mini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommodityLineList list;
        std::string bad;
        ASSERT_TRUE(list.Load(c.loaded, 100, CDbFact::kMaxCommodityNumber, bad));
        for (const Change& change : c.changes) {
            if (change.field == 0)
                list.Store(change.number, change.text);
            else
                list.StoreField(change.number, change.field, change.text);
        }
        EXPECT_EQ(list.ApplyChangesTo(c.current), c.expected);
    }
}

} // namespace
