// A workbook's shared strings (its SST): handed on by the walk without a copy for each cell that
// shows one, and sent in the answer once, numbered by their index in the SST.
#include <gtest/gtest.h>

#include "BiffStreams.h"

#include <set>
#include <string>
#include <vector>

#include "workbook/BiffCells.h"
#include "workbook/ReaderAnswer.h"

using workbook::CellKey;
namespace answer = workbook::answer;
namespace biff = workbook::biff;

namespace {

// Three shared strings: a long one, a short one, and a long one that no cell shows.
std::string SharedStringsStream(uint32_t rows) {
    using namespace biffstreams;
    const std::string note(300, 'n'), other(200, 'o');
    const std::string sst = Sst(3, {Text8(300, 0, note) + Text8(3, 0, "Buy") + Text8(200, 0, other)});
    std::string sheet = Dimensions(rows, 3);
    for (uint32_t r = 0; r < rows; ++r)
        sheet += LabelSst(r, 0, 0) + LabelSst(r, 1, 1) + Label(r, 2, Text8(300, 0, note));
    return Stream({sheet, LabelSst(0, 0, 0)}, biff::kBiff8, sst);
}

// The walk's shared-string cells as they come: the address of each string handed on.
class SharedTextRecorder : public biff::CellSink {
public:
    std::set<const char*> addresses;
    std::vector<uint32_t> indexes;
    size_t otherCells = 0;
    void Sheet(std::string_view) override {}
    void Cell(const biff::ResultCell&) override { ++otherCells; }
    void SharedText(const biff::ResultCell& cell, uint32_t index, std::string_view utf8Text) override {
        EXPECT_EQ(cell.kind, biff::ResultCell::Kind::Text);
        if (index == 0) addresses.insert(utf8Text.data());
        indexes.push_back(index);
    }
};

} // namespace

TEST(SharedStrings, TheWalkHandsOnEachSharedStringWithoutACopy) {
    // Each cell took a copy of its string: 70,000 cells that show one of 32,767 characters, in a
    // file of 1 MB, copied 2.3 GB.
    SharedTextRecorder sink;
    ASSERT_FALSE(biff::ReadCells(SharedStringsStream(500), sink));
    EXPECT_EQ(sink.addresses.size(), 1u); // the walk's one string, for every cell
    EXPECT_EQ(sink.indexes.size(), 1001u);
    EXPECT_EQ(sink.otherCells, 500u); // the LABELs
    // A sink that takes cells alone gets the shared strings' texts in them.
    const auto book = std::get<biff::Book>(biff::ReadBook(SharedStringsStream(2)));
    EXPECT_EQ(book.at(0).cells.at(0).text, std::string(300, 'n'));
    EXPECT_EQ(book.at(0).cells.at(1).text, "Buy");
    EXPECT_EQ(book.at(1).cells.at(0).text, std::string(300, 'n'));
}

TEST(SharedStrings, ALongSharedStringIsSentOnceByItsIndex) {
    answer::StringFrameSink sink;
    std::string start;
    answer::AppendStart(start);
    sink.Append(start);
    ASSERT_FALSE(biff::ReadCells(SharedStringsStream(500), sink));
    std::string end;
    answer::AppendEnd(end);
    sink.Append(end);
    ASSERT_TRUE(sink.Flush());
    // The long string once for its 501 cells of both sheets, the LABEL of the same text once by
    // its bytes; "Buy" inline.
    size_t sharedFrames = 0;
    for (size_t at = 0; at < sink.frames.size();) {
        sharedFrames += sink.frames[at] == answer::kSharedText;
        uint32_t length = 0;
        for (int i = 3; i >= 0; --i)
            length = length << 8 | uint8_t(sink.frames[at + answer::kLengthAt + size_t(i)]);
        at += answer::kHeaderBytes + length;
    }
    EXPECT_EQ(sharedFrames, 2u);

    // The bytes the string helpers give for the same cells.
    std::string expected = start;
    answer::TextTable texts;
    const std::string note(300, 'n');
    answer::AppendSheet(expected, "Sheet1");
    for (uint32_t r = 1; r <= 500; ++r) {
        answer::AppendSharedText(expected, texts, r, 1, 0, note);
        answer::AppendSharedText(expected, texts, r, 2, 1, "Buy");
        answer::AppendText(expected, texts, r, 3, note);
    }
    answer::AppendSheet(expected, "Sheet2");
    answer::AppendSharedText(expected, texts, 1, 1, 0, note);
    expected += end;
    EXPECT_TRUE(sink.frames == expected);

    const auto decoded = answer::DecodeAnswer(sink.frames);
    ASSERT_TRUE(decoded);
    for (int r = 1; r <= 500; ++r) {
        ASSERT_EQ(decoded->sheets.at(0).cells.at(CellKey(r, 1)).TextValue(), note) << r;
        ASSERT_EQ(decoded->sheets.at(0).cells.at(CellKey(r, 2)).TextValue(), "Buy") << r;
        ASSERT_EQ(decoded->sheets.at(0).cells.at(CellKey(r, 3)).TextValue(), note) << r;
    }
    EXPECT_EQ(decoded->sheets.at(1).cells.at(CellKey(1, 1)).TextValue(), note);
}
