// The user-edit lists: file names, the combined file's checks and order, the range kept by LoadAll,
// and the one-time conversion of the per-side files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FactsheetFixture.h"
#include "Raised.h"
#include "cdbio/Adjuster.h"
#include "cdbio/UserEditList.h"

namespace {

// Drives MCDDUserEditList against small text files in a suite's archives directory and checks the
// records, raised messages, message boxes and files that a load leaves. The last argument of
// LoadAll and the first of Load choose the list: 0 error, 1 edit, 2 reason, 3 snap quotes. A load
// reads the combined file if there is one; otherwise it converts the older commodity and stock
// files, saves the combined one and renames the old ones to ".old". Damage in a combined file is
// raised, while a damaged line in a per-side file shows a message box and stops the conversion.
// Files and boxes last for one test, so loops inside a test must overwrite or clear them.
class UserEdits : public testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        fs_.suite.WriteFile("archives/" + name, text);
    }
    bool Exists(const std::string& name) const { return fs_.suite.FileExists("archives/" + name); }
    std::string Read(const std::string& name) const { return fs_.suite.ReadFile("archives/" + name); }

    FactsheetSuite fs_;
};

TEST_F(UserEdits, FileNames) {
    EXPECT_EQ(UserEditFileName(-1, 0), "error.adm");
    // The first argument is -1 for the combined file, 0 for commodities and 1 for stocks. The
    // names follow no single prefix rule: lists 0 and 1 put "cdb" or "sdb" before the combined
    // name, list 2 only "c" or "s", and list 3 is snapquot combined but cquote and squote per
    // side.
    EXPECT_EQ(UserEditFileName(-1, 3), "snapquot.adm");
    EXPECT_EQ(UserEditFileName(0, 1), "cdbedit.adm");
    EXPECT_EQ(UserEditFileName(1, 2), "sreason.adm");
    EXPECT_EQ(UserEditFileName(1, 3), "squote.adm");
    EXPECT_EQ(RaisedMessage([] { UserEditFileName(2, 0); }), "unknown IsStock value: 2");
    EXPECT_EQ(RaisedMessage([] { UserEditFileName(0, 4); }), "unknown list type 4");
    // The suite directory already ends with its separator, since "archives/" is appended to it
    // directly.
    EXPECT_EQ(UserEditFilePath(-1, 1), CString(fs_.suite.SuiteDir()) + "archives/edit.adm");
}

TEST_F(UserEdits, CombinedFileChecks) {
    // Three refusals, told apart by what is wrong: the first line, the number of fields, or a
    // value out of range. The texts are compared whole, and the last one has no full stop after
    // "corrupt".
    const std::string newer =
        "Your error.adm file is either corrupt or from a newer version.\nRQ can replace/empty it.";
    const std::string fields =
        "Your error.adm file seems to be corrupt.\nPlease allow RQ to replace/empty this file.";
    const std::string values = "Your error.adm file seems to be corrupt\nPlease allow RQ to correct this.";
    // Sixteen fields: number, stock flag and option flag form the id, then come date and first
    // key. Open, high, low and close are fields 7 to 10, volume and open interest 13 and 14, the
    // delete flag 15 and the mark 16.
    const std::string good = "17,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,0";
    struct Case {
        const char* what;
        std::string text;
        std::string error; // empty: read
        int count;
    };
    // Only the sixteenth field may be left out, so 15 fields pass while 14 and 17 do not. The LF
    // case holds two records but counts 1 because their keys are equal, and its blank line is
    // passed over. In the case beyond 32 bits, 4294967399 would become 103 if the number wrapped.
    const Case cases[] = {
        {"version 103", "Version 103\r\n" + good + "\r\n", "", 1},
        {"LF lines", "Version 103\n" + good + "\n\n" + good + "\n", "", 1},
        {"empty first line", "\r\n" + good + "\r\n", "", 1},
        {"version 104", "Version 104\r\n" + good + "\r\n", newer, 0},
        {"version 102", "Version 102\r\n" + good + "\r\n", newer, 0},
        {"a version beyond 32 bits (2^32 + 103)", "Version 4294967399\r\n" + good + "\r\n", newer, 0},
        {"a record as the first line", good + "\r\n", newer, 0},
        {"17 fields", "Version 103\r\n" + good + ",0\r\n", fields, 0},
        {"15 fields", "Version 103\r\n17,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0\r\n", "", 1},
        {"14 fields", "Version 103\r\n17,0,0,20040105,200403,0,100,110,90,105,0,0,7,8\r\n", fields, 0},
        {"IsOption 3", "Version 103\r\n17,0,3,20040105,200403,0,100,110,90,105,0,0,7,8,0,0\r\n", values, 0},
        {"date 0", "Version 103\r\n17,0,0,0,200403,0,100,110,90,105,0,0,7,8,0,0\r\n", values, 0},
        {"negative first key", "Version 103\r\n17,0,0,20040105,-1,0,100,110,90,105,0,0,7,8,0,0\r\n", values,
         0},
    };
    for (const Case& c : cases) {
        Write("error.adm", c.text);
        MCDDUserEditList list;
        const std::string raised = RaisedMessage([&] { list.Load(0, false); });
        // RaisedMessage gives "<nothing raised>" when the call throws nothing, so an empty
        // expected error is turned into that text.
        EXPECT_EQ(raised, c.error.empty() ? "<nothing raised>" : c.error) << c.what;
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
    }
    // The error is the meta-file error, naming the file.
    Write("error.adm", "Version 104\r\n");
    MCDDUserEditList list;
    // Caught by type here because RaisedMessage yields only text. An exception of another type
    // would leave the test body and fail it, and FAIL covers a load that throws nothing. FileName
    // is the bare name, without the directory.
    try {
        list.Load(0, false);
        FAIL();
    } catch (const Adjuster::ECorruptOrMissingMetaFileError& e) {
        EXPECT_EQ(e.FileName, "error.adm");
    }
}

TEST_F(UserEdits, RecordsOrderDuplicatesAndMarkedLines) {
    // Written in upper case although the list's own name is edit.adm, so the test also depends on
    // both spellings reaching the same file. The lines are deliberately out of order, and the two
    // for market 17 share date and keys, which turns five lines into four records.
    Write("EDIT.ADM", "Version 103\r\n"
                      "4203,1,0,20040106,0,0,1,1,1,1,0,0,0,0,0,0\r\n"
                      "4210,1,0,20040105,0,0,2,2,2,2,0,0,0,0,0,0\r\n"
                      "4217,1,0,20040107,0,0,3,3,3,3,0,0,0,0,0,1\r\n"
                      "17,0,0,20040105,200403,0,4,4,4,4,0,0,0,0,0,0\r\n"
                      "17,0,0,20040105,200403,0,5,5,5,5,0,0,0,0,1,0\r\n");
    MCDDUserEditList list;
    list.Load(1, false);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0].id.number, 17);
    EXPECT_EQ(list[0].stored.close, 5) << "the later line of equal keys is kept";
    EXPECT_EQ(list[0].deleteFlag, 1);
    EXPECT_EQ(list[0].stored.flags, 1) << "edit-list records carry bit 0";
    EXPECT_EQ(list[1].id.number, 4210) << "by date within the block 4200";
    // The line has 0 as its first key; the load derives it from the number, 4210 - 4200 = 10. The
    // order shows the same grouping: 4210, 4203 and 4217 lie in one block and follow their dates
    // 5, 6 and 7 January, not their numbers.
    EXPECT_EQ(list[1].stored.firstKey, 10);
    EXPECT_EQ(list[2].id.number, 4203);
    EXPECT_EQ(list[3].id.number, 4217);
    EXPECT_EQ(list[3].stored.firstKey, 17) << "a stock's first key is its group member";
    EXPECT_EQ(list[3].marked, 1);

    MCDDUserEditList unmarked;
    // Must be set before Load, which drops marked lines while reading. Only 4217 has 1 in its
    // sixteenth field, so four records become three; the list above shows that marked lines are
    // accepted by default.
    unmarked.AcceptMarked = false;
    unmarked.Load(1, false);
    EXPECT_EQ(unmarked.GetCount(), 3);
}

TEST_F(UserEdits, NumbersBeyond32BitsSaturateInsteadOfWrapping) {
    // 4294967313 is 2^32 + 17, 4315007401 is 2^32 + 20040105: neither may read as market 17 or as a
    // date of the range.
    Write("error.adm", "Version 103\r\n"
                       "4294967313,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,0\r\n"
                       "17,0,0,4315007401,200403,0,100,110,90,105,0,0,7,8,0,0\r\n"
                       "17,0,0,20040106,200403,0,99999999999,110,90,105,0,0,7,8,0,0\r\n");
    MCDDUserEditList list;
    // Of the three lines the first belongs to another market once its number saturates, and the
    // second lies after the end date. Both are left out without an error. The third is kept, with
    // its open of 99999999999 held at the largest 32-bit value.
    list.LoadAll(MarketIdType(17, 0, 0), 20040101, 20041231, 0, 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].stored.date, 20040106);
    EXPECT_EQ(list[0].stored.open, INT32_MAX);

    // The per-side files' version: 2^32 + 101 is no version 101.
    Write("cdbedit.adm", "Version 4294967397\r\n1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n");
    MCDDUserEditList edits;
    EXPECT_EQ(RaisedMessage([&] { edits.Load(1, false); }),
              "Invalid file version number for " + fs_.suite.SuiteDir() + "archives/cdbedit.adm");
}

TEST_F(UserEdits, LoadAllKeepsSixtyFourWeekdaysForTheLaterLists) {
    std::string text = "Version 103\r\n";
    // With an end date of Friday 20040102, twelve weeks make 60 weekdays and reach Friday 26
    // March; four more reach Thursday 20040401, the 64th. 20040402 is the 65th and falls out,
    // 20031231 is before the start, and the line for market 33 below tests the market filter.
    for (int32_t date : {20031231, 20040102, 20040105, 20040401, 20040402})
        text += "17,0,0," + std::to_string(date) + ",200406,0,1,1,1,1,0,0,0,0,0,0\r\n";
    text += "33,0,0,20040102,200406,0,1,1,1,1,0,0,0,0,0,0\r\n";
    for (const char* name : {"error.adm", "edit.adm", "reason.adm", "snapquot.adm"})
        Write(name, text);
    struct Case {
        int kind;
        std::vector<int32_t> dates;
    };
    // List 0 stops at the end date itself; only lists 1 to 3 read the 64 weekdays beyond it.
    const Case cases[] = {{0, {20040102}},
                          {1, {20040102, 20040105, 20040401}},
                          {2, {20040102, 20040105, 20040401}},
                          {3, {20040102, 20040105, 20040401}}};
    for (const Case& c : cases) {
        MCDDUserEditList list;
        list.LoadAll(MarketIdType(17, 0, 0), 20040101, 20040102, 0, c.kind);
        std::vector<int32_t> dates;
        for (int i = 0; i < list.GetCount(); ++i)
            dates.push_back(list[i].stored.date);
        EXPECT_EQ(dates, c.dates) << c.kind;
    }
    MCDDUserEditList list;
    EXPECT_EQ(RaisedText([&] { list.LoadAll(MarketIdType(0, 0, 0), -1, -1, 0, 1); }),
              "Incorrect LoadAll parameter passed");
}

TEST_F(UserEdits, PerSideFilesAreConvertedOnce) {
    // The version decides the layout. In version 101 the prices follow the first key directly and
    // volume comes straight after close; version 102 has one more field before the prices and two
    // more before the volume. A line may end after close, as the second record does, and volume
    // and open interest are then 0.
    Write("cdberror.adm", "Version 101\r\n"
                          "1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n"
                          "2,20040106,200403,-2,0,0,-2\r\n"); // no delete field: open and close -2
    Write("sdberror.adm", "Version 102\r\n4217,20040105,0,0,10,11,9,10,0,0,5,6,0\r\n");
    // A temporary file left by an earlier run must not hinder the conversion: it is written over
    // and then disappears through the rename.
    Write("error.admt", "stale");
    MCDDUserEditList list;
    list.Load(0, false);
    ASSERT_EQ(list.GetCount(), 3);
    const MCDDUserEditListRec& a = list[0];
    EXPECT_EQ(a.id, MarketIdType(1, 0, 0));
    EXPECT_EQ(a.stored.date, 20040105);
    EXPECT_EQ(a.stored.firstKey, 200403);
    EXPECT_EQ(a.stored.open, 100);
    EXPECT_EQ(a.stored.high, 110);
    EXPECT_EQ(a.stored.low, 90);
    EXPECT_EQ(a.stored.close, 105);
    EXPECT_EQ(a.stored.volume, 7);
    EXPECT_EQ(a.stored.openInterest, 8);
    EXPECT_EQ(a.stored.secondKey, 0);
    EXPECT_EQ(a.deleteFlag, 0);
    // Open and close both at -2 are the older way to say "delete". The conversion sets the flag
    // but keeps the -2 prices, as the text of the combined file below shows.
    EXPECT_EQ(list[1].deleteFlag, 1);
    // The per-side line has no stock flag; it comes from the file the line stands in. The first
    // key of 0 becomes 4217 - 4200 = 17 and is saved that way.
    EXPECT_EQ(list[2].id, MarketIdType(4217, 1, 0));
    EXPECT_EQ(list[2].stored.firstKey, 17);
    EXPECT_EQ(list[2].stored.volume, 5);

    EXPECT_EQ(Read("error.adm"), "Version 103\r\n"
                                 "1,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,0\r\n"
                                 "2,0,0,20040106,200403,0,-2,0,0,-2,0,0,0,0,1,0\r\n"
                                 "4217,1,0,20040105,17,0,10,11,9,10,0,0,5,6,0,0\r\n");
    EXPECT_FALSE(Exists("error.admt")) << "written under the temporary name, then renamed";
    EXPECT_FALSE(Exists("cdberror.adm"));
    EXPECT_TRUE(Exists("cdberror.old"));
    EXPECT_TRUE(Exists("sdberror.old"));

    // The combined file is read from now on.
    MCDDUserEditList again;
    again.Load(0, false);
    EXPECT_EQ(again.GetCount(), 3);
}

// A conversion ended at any point between its steps is finished by the next load: the combined file
// holds the old corrections, the per-side files end as ".old", and once the combined file is
// removed no old correction comes back.
TEST_F(UserEdits, AConversionEndedBetweenItsStepsIsFinishedByTheNextLoad) {
    const std::string commodity = "Version 101\r\n1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n";
    const std::string stock = "Version 102\r\n4217,20040105,0,0,10,11,9,10,0,0,5,6,0\r\n";
    // The combined file as the conversion writes it.
    Write("cdbedit.adm", commodity);
    Write("sdbedit.adm", stock);
    MCDDUserEditList first;
    first.Load(1, false);
    ASSERT_EQ(first.GetCount(), 2);
    const std::string combined = Read("edit.adm");
    // Each case must start from its own files only, because a leftover ".old" or combined file
    // would put the load into a different state. Some names are absent at each call, so removing a
    // missing file has to be harmless.
    auto clear = [&] {
        for (const char* name :
             {"edit.adm", "edit.admt", "cdbedit.adm", "sdbedit.adm", "cdbedit.old", "sdbedit.old"})
            fs_.suite.RemoveFile("archives/" + std::string(name));
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files; // as the ended run left them
    };
    // The cases follow the order of the steps: write the temporary file, rename it to edit.adm,
    // then for the commodity side and after it the stock side delete the old backup and rename. In
    // the first case the 20 characters end inside the first record, after "1,0,0,2", and as
    // edit.adm does not exist the per-side files are still the source.
    const Case cases[] = {
        {"ended while writing the combined file",
         {{"cdbedit.adm", commodity}, {"sdbedit.adm", stock}, {"edit.admt", combined.substr(0, 20)}}},
        {"ended after saving the combined file",
         {{"edit.adm", combined}, {"cdbedit.adm", commodity}, {"sdbedit.adm", stock}}},
        {"ended after saving, with backups of an earlier conversion",
         {{"edit.adm", combined},
          {"cdbedit.adm", commodity},
          {"sdbedit.adm", stock},
          {"cdbedit.old", "earlier"},
          {"sdbedit.old", "earlier"}}},
        {"ended after deleting the commodity side's backup",
         {{"edit.adm", combined},
          {"cdbedit.adm", commodity},
          {"sdbedit.adm", stock},
          {"sdbedit.old", "earlier"}}},
        {"ended after renaming the commodity side",
         {{"edit.adm", combined},
          {"cdbedit.old", commodity},
          {"sdbedit.adm", stock},
          {"sdbedit.old", "earlier"}}},
        {"ended after deleting the stock side's backup",
         {{"edit.adm", combined}, {"cdbedit.old", commodity}, {"sdbedit.adm", stock}}},
    };
    for (const Case& c : cases) {
        clear();
        for (const auto& [name, text] : c.files)
            Write(name, text);
        MCDDUserEditList next;
        next.Load(1, false);
        EXPECT_EQ(next.GetCount(), 2) << c.what;
        // Unchanged text shows that a load finding edit.adm only finishes the renames and does not
        // merge the per-side records in again.
        EXPECT_EQ(Read("edit.adm"), combined) << c.what;
        EXPECT_FALSE(Exists("cdbedit.adm")) << c.what;
        EXPECT_FALSE(Exists("sdbedit.adm")) << c.what;
        // The backup must hold the corrections just converted, so the "earlier" text of some cases
        // has to be replaced.
        EXPECT_EQ(Read("cdbedit.old"), commodity) << c.what;
        EXPECT_EQ(Read("sdbedit.old"), stock) << c.what;
        fs_.suite.RemoveFile("archives/edit.adm");
        MCDDUserEditList emptied;
        emptied.Load(1, false);
        EXPECT_EQ(emptied.GetCount(), 0) << c.what << ": an old correction came back";
    }
}

TEST_F(UserEdits, AStoppedConversionWritesAndRenamesNothing) {
    Write("cdbedit.adm", "Version 101\r\n1,20040105,200403,100,110,90,105,7,8,0,0,0\r\nno comma here\r\n"
                         "3,20040107,200403,100,110,90,105,7,8,0,0,0\r\n");
    Write("sdbedit.adm", "Version 101\r\n4217,20040105,0,10,11,9,10,5,6,0,0,0,0\r\n0,20040105,0,1,1,1,1\r\n");
    MCDDUserEditList list;
    list.Load(1, false);
    EXPECT_EQ(list.GetCount(), 2) << "the records before the bad lines serve this run";
    ASSERT_EQ(fs_.ui.boxes.size(), 2u);
    EXPECT_EQ(fs_.ui.boxes[0].text, "A User Edit/correction line without a comma");
    EXPECT_EQ(fs_.ui.boxes[1].text, "Invalid values in User Edit line (3)");
    EXPECT_FALSE(Exists("edit.adm"));
    EXPECT_TRUE(Exists("cdbedit.adm"));
    EXPECT_TRUE(Exists("sdbedit.adm"));
    EXPECT_FALSE(Exists("cdbedit.old"));

    Write("creason.adm", "Version 105\r\n1,20040105,200403,1,1,1,1\r\n");
    MCDDUserEditList reasons;
    // An unknown version is raised and not shown in a box, and it names the full path, unlike the
    // combined file's errors about version, fields and values.
    EXPECT_EQ(RaisedMessage([&] { reasons.Load(2, false); }),
              "Invalid file version number for " + fs_.suite.SuiteDir() + "archives/creason.adm");
    EXPECT_FALSE(Exists("reason.adm"));
}

// A line holding a NUL byte (a crash can leave a zero-filled block) is refused as a damaged line,
// wherever it stands: never taken for the end of the file, which would shorten the list.
TEST_F(UserEdits, ACombinedFileWithANulByteIsRefusedAtThatLine) {
    // Built by count, because a string made from the literal "\0" would end at the NUL and be
    // empty.
    const std::string nul(1, '\0'), head = "Version 103\r\n";
    const std::string a = "17,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,0\r\n";
    const std::string b = "17,0,0,20040106,200403,0,100,110,90,105,0,0,7,8,0,0\r\n";
    struct Case {
        const char* what;
        std::string text;
        int line;          // the damaged line
        size_t readBefore; // records read before it
    };
    // Lines are counted by line feeds with the version line as 1, so a zero-filled block belongs
    // to the line it starts, however long it is. In the last case the text before the NUL has
    // exactly 15 fields, a count that is otherwise accepted: a reader stopping at the NUL would
    // take the record and lose its mark without notice.
    const Case cases[] = {
        {"a NUL-led first line", nul + head + a, 1, 0},
        {"a NUL-led middle line", head + a + nul + b + a, 3, 1},
        {"a NUL-led empty line", head + a + nul + "\r\n" + b, 3, 1},
        {"a NUL-led last line without a line feed", head + a + b + nul, 4, 2},
        {"a zero-filled block at the end", head + a + std::string(4096, '\0'), 3, 1},
        {"a zero-filled block over lines", head + a + std::string(700, '\0') + b + a, 3, 1},
        {"a NUL inside a line, before its sixteenth field",
         head + a + b.substr(0, b.size() - 4) + nul + ",1\r\n", 3, 1},
    };
    for (const char* name : {"error.adm", "edit.adm"}) {
        // The second letter tells the names apart: "error" has 'r' and is list 0, "edit" has 'd'
        // and is list 1.
        const int kind = name[1] == 'r' ? 0 : 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            Write(name, c.text);
            MCDDUserEditList list;
            EXPECT_EQ(RaisedMessage([&] { list.Load(kind, false); }),
                      std::string("Your ") + name +
                          " file seems to be corrupt.\nPlease allow RQ to replace/empty this file.\n" +
                          fs_.suite.SuiteDir() + "archives/" + name + ": line " + std::to_string(c.line) +
                          " holds a NUL byte");
            // The raise does not empty the list; what was read before the damaged line stays in
            // Records.
            EXPECT_EQ(list.Records.size(), c.readBefore);
            EXPECT_EQ(Read(name), c.text) << "the file is left as it is";
        }
    }
}

// The same in the older per-side files: the conversion stops at the damaged line, tells the user
// which it is, and writes no combined file (a shortened one would replace the per-side files for
// good); the records before it serve this run.
TEST_F(UserEdits, APerSideFileWithANulByteIsNotConverted) {
    const std::string nul(1, '\0'), head = "Version 101\r\n";
    const std::string a = "1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n";
    const std::string b = "2,20040106,200403,100,110,90,105,7,8,0,0,0\r\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
        int readBefore;
    };
    // In the last case the NUL splits the date. It is joined in as a separate string because in
    // one literal the digits after "\0" would become part of the escape.
    const Case cases[] = {
        {"a NUL-led first line", nul + head + a, 1, 0},
        {"a NUL-led middle line", head + a + nul + b + a, 3, 1},
        {"a NUL-led last line without a line feed", head + a + b + nul, 4, 2},
        {"a zero-filled block at the end", head + a + std::string(4096, '\0'), 3, 1},
        {"a zero-filled block over lines", head + a + std::string(300, '\0') + b, 3, 1},
        {"a NUL inside a line", head + a + "2,2004" + nul + "0106,200403,1,1,1,1\r\n", 3, 1},
    };
    for (const char* side : {"cdbedit.adm", "sdbedit.adm"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side) + ": " + c.what);
            // Boxes pile up over the cases of one test, and the check below expects exactly one.
            fs_.ui.boxes.clear();
            Write(side, c.text);
            MCDDUserEditList list;
            EXPECT_EQ(RaisedMessage([&] { list.Load(1, false); }), "<nothing raised>");
            EXPECT_EQ(list.GetCount(), c.readBefore);
            ASSERT_EQ(fs_.ui.boxes.size(), 1u);
            EXPECT_EQ(fs_.ui.boxes[0].text, "A damaged User Edit/correction line\n" + fs_.suite.SuiteDir() +
                                                "archives/" + side + ": line " + std::to_string(c.line) +
                                                " holds a NUL byte");
            EXPECT_FALSE(Exists("edit.adm"));
            EXPECT_EQ(Read(side), c.text);
            EXPECT_FALSE(Exists(std::string(side).substr(0, 7) + ".old"));
            // A refused file stays in place, so without this the stock pass would also read the
            // damaged commodity file and show a second box.
            fs_.suite.RemoveFile("archives/" + std::string(side));
        }
    }
}

// A per-side file that does not begin with a "Version " line is of version 101 and its first line is
// a record like the others; a first line that is no record stops the conversion as any other.
TEST_F(UserEdits, APerSideFileWithoutAVersionLineKeepsItsFirstRecord) {
    Write("cquote.adm", "1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n2,20040106,200403,-2,0,0,-2\r\n");
    // The empty first line is neither a record nor a reason to stop: the count of 3 is two
    // commodity records and this stock record.
    Write("squote.adm", "\r\n4217,20040105,0,10,11,9,10,5,6,0,0,0,0\r\n");
    MCDDUserEditList list;
    list.Load(3, false);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].id, MarketIdType(1, 0, 0));
    EXPECT_EQ(list[0].stored.close, 105);
    // The edit list gives 1 here; the value depends on the list being loaded, not on a field of
    // the line.
    EXPECT_EQ(list[0].stored.flags, 2) << "a snap-quote record";
    EXPECT_EQ(list[1].deleteFlag, 1);
    EXPECT_EQ(list[2].id, MarketIdType(4217, 1, 0));
    EXPECT_EQ(Read("snapquot.adm"), "Version 103\r\n"
                                    "1,0,0,20040105,200403,0,100,110,90,105,0,0,7,8,0,0\r\n"
                                    "2,0,0,20040106,200403,0,-2,0,0,-2,0,0,0,0,1,0\r\n"
                                    "4217,1,0,20040105,17,0,10,11,9,10,0,0,5,6,0,0\r\n");
    EXPECT_TRUE(Exists("cquote.old"));

    // Without "Version " at its start the title is taken as a record, and having no comma it stops
    // the conversion before the good line below it. The single box also confirms that the quote
    // conversion above showed none.
    Write("creason.adm", "a title line\r\n1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n");
    MCDDUserEditList reasons;
    reasons.Load(2, false);
    EXPECT_EQ(reasons.GetCount(), 0);
    ASSERT_EQ(fs_.ui.boxes.size(), 1u);
    EXPECT_EQ(fs_.ui.boxes[0].text, "A User Edit/correction line without a comma");
    EXPECT_FALSE(Exists("reason.adm"));
}

} // namespace
