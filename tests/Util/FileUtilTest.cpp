// File utilities: folders and separators, deleting and renaming, line reading, CustomFile, the
// bounded string wrappers and starting external programs.
#include "Util/FileUtil.h"
#include "RecordingUiHooks.h"
#include "Util/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/TempSuite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/Raised.h"
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so every test works in a TempSuite of its own and
// files left by one are not seen through another's.
class FileUtilTest : public ::testing::Test {
protected:
    TempSuite suite;
    // The functions under test are given full paths, while the suite's own helpers such as
    // WriteFile and ReadFile take names relative to its folder.
    std::string P(const char* rel) { return suite.Path(rel); }
};

// A path that ends in either kind of separator stays as it is; otherwise a forward slash is added,
// even to a bare name such as "x".
TEST_F(FileUtilTest, AddBackslash) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"/data", "/data/"}, {"/data/", "/data/"}, {"C:\\data\\", "C:\\data\\"}, {"x", "x/"}};
    for (const Case& c : cases) {
        CString s = c.in;
        AddBackslash(s);
        EXPECT_EQ(s.str(), c.out);
    }
    CString empty;
    EXPECT_EQ(RaisedMessage([&] { AddBackslash(empty); }), "Cannot add a backslash to an empty path\n ");
    // No cut at 259 characters.
    CString longPath = CString('a', 300);
    AddBackslash(longPath);
    EXPECT_EQ(longPath.GetLength(), 301);
    // "/data" and its terminator fill the six bytes, and the slash would need a seventh. The call
    // raises and leaves the text unchanged.
    char buf[6] = "/data";
    EXPECT_EQ(RaisedMessage([&] { AddBackslash(buf, sizeof buf); }), "String buffer overflow\n ");
    EXPECT_STREQ(buf, "/data");
    char big[8] = "/data";
    AddBackslash(big, sizeof big);
    EXPECT_STREQ(big, "/data/");
}

// A bad argument and a missing folder are reported in different ways: an empty or relative name
// raises, while a full path to a folder that isn't there returns -1.
TEST_F(FileUtilTest, ChangeToDirectory) {
    EXPECT_EQ(RaisedMessage([] { ChangeToDirectory(""); }), "Empty Directory Name!\n ");
    EXPECT_EQ(RaisedMessage([] { ChangeToDirectory("data"); }), "Only Full Paths Please\n ");
    // The folder is found although its name is given in capitals, and the current directory is
    // then reported with the name as it is on disk and a slash at its end.
    EXPECT_EQ(ChangeToDirectory(suite.SuiteDir() + "ARCHIVES"), 0);
    EXPECT_EQ(platform::CurrentDirectory(), suite.SuiteDir() + "archives/");
    EXPECT_EQ(ChangeToDirectory(suite.SuiteDir() + "missing"), -1);
}

TEST_F(FileUtilTest, DeletingFiles) {
    // The result tells three outcomes apart: 1 for an empty name, -1 when the file is missing or
    // cannot be deleted, 0 when it was deleted.
    EXPECT_EQ(DeleteFileIfPresent(""), 1);
    EXPECT_EQ(DeleteFileIfPresent(P("missing.txt")), -1);
    suite.WriteFile("ro.txt", "x");
    // Mode 0444 makes the file read-only, which must not stop the deletion; the name in capitals
    // must still find it.
    chmod(P("ro.txt").c_str(), 0444);
    EXPECT_EQ(DeleteFileIfPresent(P("RO.TXT")), 0);
    EXPECT_FALSE(DoesFileExist(P("ro.txt")));

    suite.WriteFile("f.txt", "x");
    chmod(P("f.txt").c_str(), 0444);
    EXPECT_EQ(ForceDeleteFile(P("f.txt")), 0);
    EXPECT_EQ(ForceDeleteFile(P("f.txt")), -1);

    // A file in a folder that may not be changed: both tries fail and the result says so.
    suite.WriteFile("locked/g.txt", "x");
    // On POSIX systems, removing a file needs write permission on its folder, which 0555 takes
    // away.
    chmod(P("locked").c_str(), 0555);
    // Root is not held back by the folder's mode, so the deletion would succeed there and the
    // checks are skipped.
    if (geteuid() != 0) {
        EXPECT_EQ(DeleteFileIfPresent(P("locked/g.txt")), -1);
        EXPECT_TRUE(DoesFileExist(P("locked/g.txt")));
    }
    // Gives the folder its write permission back, so that its contents can be removed again.
    chmod(P("locked").c_str(), 0755);
}

TEST_F(FileUtilTest, CreateFileIfMissing) {
    CreateFileIfMissing(P("new.adm"));
    EXPECT_TRUE(DoesFileExist(P("new.adm")));
    suite.WriteFile("kept.adm", "data");
    // The existing file is recognised in spite of the capitals: it is neither emptied nor joined
    // by a second file whose name differs in case.
    CreateFileIfMissing(P("KEPT.ADM"));
    EXPECT_EQ(suite.ReadFile("kept.adm"), "data");
    // This message comes without the "\n " that the assertion texts end in.
    EXPECT_EQ(RaisedMessage([&] { CreateFileIfMissing(P("no/such/dir/x")); }),
              "unable to create file " + P("no/such/dir/x"));
}

TEST_F(FileUtilTest, RetryRenameReplacesTheTargetInOneStep) {
    EXPECT_EQ(RaisedMessage([&] { RetryRename(P("a"), ""); }), "Renaming to empty file name\n ");
    suite.WriteFile("target.adm", "old");
    // A missing source raises before the target is touched, so the old contents survive.
    EXPECT_EQ(RaisedMessage([&] { RetryRename(P("missing.tmp"), P("target.adm")); }),
              "Trying to rename file which doesn't exist: " + P("missing.tmp") + "\n ");
    EXPECT_EQ(suite.ReadFile("target.adm"), "old"); // untouched

    suite.WriteFile("target.tmp", "new");
    // The read-only target is replaced all the same, and the source is found under a name in
    // capitals.
    chmod(P("target.adm").c_str(), 0444);
    struct stat before;
    stat(P("target.adm").c_str(), &before);
    EXPECT_EQ(RetryRename(P("TARGET.TMP"), P("target.adm")), 0);
    EXPECT_EQ(suite.ReadFile("target.adm"), "new");
    EXPECT_FALSE(suite.FileExists("target.tmp"));

    // Onto a target that does not exist: at once.
    suite.WriteFile("b.tmp", "b");
    EXPECT_EQ(RetryRename(P("b.tmp"), P("b.adm")), 0);
    EXPECT_EQ(suite.ReadFile("b.adm"), "b");

    // When the target's folder is missing the rename raises, and the source stays where it was, so
    // no data is lost.
    suite.WriteFile("c.tmp", "c");
    EXPECT_EQ(RaisedMessage([&] { RetryRename(P("c.tmp"), P("nodir/c.adm")); }),
              "No such file or directory: " + P("nodir/c.adm") + "\n ");
    EXPECT_TRUE(suite.FileExists("c.tmp"));
}

TEST_F(FileUtilTest, ReplaceWholeFileSaysWhyItFailedAndKeepsTheOldFile) {
    suite.WriteFile("currconv.adm", "old");
    // The third argument is used only for the message of a failure, so a replacement that succeeds
    // never shows it.
    ReplaceWholeFile(P("currconv.adm"), "new", "unused");
    EXPECT_EQ(suite.ReadFile("currconv.adm"), "new");
    // Makes the write stage fail with ENOSPC, as a full disk would, without needing one.
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 1});
    const std::string raised = RaisedText(
        [&] { ReplaceWholeFile(P("currconv.adm"), "newer", "Unable to create file currconv.adm"); });
    // The fault is a setting outside this test's objects, so it is cleared before anything else is
    // checked; left in place it could reach later replacements.
    platform::SetReplaceFault({});
    // The caller's text comes first, then a colon and the system's reason.
    EXPECT_EQ(raised, "Unable to create file currconv.adm: " + platform::ErrorText(ENOSPC));
    EXPECT_EQ(suite.ReadFile("currconv.adm"), "new");
}

TEST_F(FileUtilTest, ReadTextLineFromAStream) {
    // 300 characters and a line feed make the 301 expected below: a long line comes back in one
    // piece.
    std::string longLine(300, 'x');
    suite.WriteFile("t.txt", longLine + "\nshort\r\nlast");
    FILE* f = nullptr;
    // fopen_ss returns 0 when the file was opened. The guard in the next line then owns the stream
    // and closes it, so f itself must not be closed by hand.
    ASSERT_EQ(fopen_ss(&f, P("T.TXT").c_str(), "rt"), 0);
    TSelfClosingFile guard(f);
    CString line;
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    EXPECT_EQ(line.GetLength(), 301);
    EXPECT_EQ(line.str(), longLine + "\n");
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    // The line end is handed over as the file has it, with the carriage return. The last line has
    // no line feed and still counts as a line; the end is reported by the call after it, which
    // also empties the string.
    EXPECT_EQ(line.str(), "short\r\n");
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    EXPECT_EQ(line.str(), "last");
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::End);
    EXPECT_EQ(line.str(), "");
    // Exactly 119 characters and a line feed: one piece, then the next line.
    suite.WriteFile("u.txt", std::string(119, 'y') + "\nz\n");
    TSelfClosingFile u;
    u.Open(P("u.txt").c_str(), "r");
    EXPECT_EQ(ReadTextLine(line, u), TextLineRead::Line);
    EXPECT_EQ(line.GetLength(), 120);
    EXPECT_EQ(ReadTextLine(line, u), TextLineRead::Line);
    EXPECT_EQ(line.str(), "z\n");
    // Starts as a pointer that is not null, so the check below proves that a failed open sets it
    // to null.
    FILE* none = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(fopen_ss(&none, P("missing").c_str(), "r"), 19);
    EXPECT_EQ(none, nullptr);
    TSelfClosingFile t;
    EXPECT_EQ(RaisedMessage([&] { t.Open(P("missing").c_str(), "r"); }),
              "Can't open file " + P("missing") + "\n ");
    // A stream that fails to read is no end of file.
    TSelfClosingFile folder;
    // A folder can be opened for reading here, but reading from it fails with EISDIR. That has to
    // raise: taken for the end, a read error would look like a complete file.
    folder.Open(suite.SuiteDir().c_str(), "r");
    EXPECT_EQ(RaisedText([&] { (void)ReadTextLine(line, folder); }),
              "Can't read a text file: " + platform::ErrorText(EISDIR));
}

// The positions follow from the line lengths: "one\n" ends at 4, the thousand letters and their
// line feed at 1005, "two\n" at 1009 and the five bytes with the NUL at 1014. Tell has to give the
// place right behind the line handed out, whatever the reader has fetched beyond it.
TEST_F(FileUtilTest, ReadTextLineFromACustomFile) {
    std::string big(1000, 'b');
    suite.WriteFile("c.adm", std::string("one\n") + big + "\ntwo\nta" + std::string(1, '\0') + "il");
    CustomFile f;
    ASSERT_TRUE(f.Open(P("C.ADM").c_str(), 0x88040));
    CString line;
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    EXPECT_EQ(line.str(), "one\n");
    EXPECT_EQ(f.Tell(), 4);
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    EXPECT_EQ(line.str(), big + "\n");
    EXPECT_EQ(f.Tell(), 1005);
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::Line);
    EXPECT_EQ(line.str(), "two\n");
    // The NUL neither ends the line nor cuts the string: both letters behind it are still there.
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::HoldsNul);
    EXPECT_EQ(line.str(), std::string("ta") + '\0' + "il");
    EXPECT_EQ(f.Tell(), 1014);
    EXPECT_EQ(ReadTextLine(line, f), TextLineRead::End);
    EXPECT_EQ(line.str(), "");
}

// A line that begins with a NUL byte (a crash can leave a zero-filled block) is a line, never the end
// of the file, and says that it holds one; so does an empty line. Both readers, every place.
TEST_F(FileUtilTest, ReadTextLineTellsTheEndFromAnEmptyOrNulLedLine) {
    const std::string nul(1, '\0'), zeros(2000, '\0');
    using R = TextLineRead;
    // One file and the reads expected from it, in order. The end is not listed, because the check
    // below asks for it after every case.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<R, std::string>> lines; // then the end
    };
    const Case cases[] = {
        {"an empty file", "", {}},
        {"empty lines", "\n\r\n\nx", {{R::Line, "\n"}, {R::Line, "\r\n"}, {R::Line, "\n"}, {R::Line, "x"}}},
        {"a NUL-led first line", nul + "1,2\nb\n", {{R::HoldsNul, nul + "1,2\n"}, {R::Line, "b\n"}}},
        {"a NUL-led middle line",
         "a\n" + nul + "\nc\n",
         {{R::Line, "a\n"}, {R::HoldsNul, nul + "\n"}, {R::Line, "c\n"}}},
        {"a NUL-led last line without a line feed",
         "a\n" + nul + "b",
         {{R::Line, "a\n"}, {R::HoldsNul, nul + "b"}}},
        {"a NUL inside a line",
         "a\nb" + nul + "c\r\nd\n",
         {{R::Line, "a\n"}, {R::HoldsNul, "b" + nul + "c\r\n"}, {R::Line, "d\n"}}},
        {"a zero-filled block at the end", "a\n" + zeros, {{R::Line, "a\n"}, {R::HoldsNul, zeros}}},
        {"a zero-filled block over lines",
         "a\n" + zeros + "b\nc\n",
         {{R::Line, "a\n"}, {R::HoldsNul, zeros + "b\n"}, {R::Line, "c\n"}}},
        {"a zero-filled block of whole blocks",
         std::string(1024, '\0'),
         {{R::HoldsNul, std::string(1024, '\0')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = suite.WriteFile("lines.adm", c.file);
        // Takes its argument as auto& so that the same expectations run against both overloads of
        // ReadTextLine, the one for a FILE* and the one for a CustomFile.
        auto check = [&](auto& file) {
            CString line;
            for (const auto& [read, text] : c.lines) {
                EXPECT_EQ(ReadTextLine(line, file), read);
                EXPECT_EQ(line.str(), text);
            }
            // Asked twice, because the end must stay the end when a caller reads on.
            EXPECT_EQ(ReadTextLine(line, file), R::End);
            EXPECT_EQ(ReadTextLine(line, file), R::End);
        };
        TSelfClosingFile stream;
        stream.Open(path.c_str(), "rt");
        check(stream.File);
        CustomFile custom;
        ASSERT_TRUE(custom.Open(path.c_str(), 0x88040));
        check(custom);
        // After the last read the position equals the file's size, so no byte was left unread, NUL
        // bytes included.
        EXPECT_EQ(custom.Tell(), static_cast<int64_t>(c.file.size()));
    }
    EXPECT_EQ(NulLineText("/suite/archives/edit.adm", 3),
              "/suite/archives/edit.adm: line 3 holds a NUL byte");
}

TEST_F(FileUtilTest, CustomFileOpenReadWriteSeek) {
    CustomFile f;
    // Without the flags for creating, a missing file makes Open return false; it does not raise.
    EXPECT_FALSE(f.Open(P("none.adm").c_str(), 0x88040));
    ASSERT_TRUE(f.Open(P("new.adm").c_str(), 0x8042 | 0x1000 | 0x2000)); // read/write, create when missing
    // The flags passed add up to 0xB042, and GetFlags gives 0x3042: the bit 0x8000 is not kept.
    EXPECT_EQ(f.GetFlags(), 0x3042u);
    f.Write("0123456789", 10);
    // Writing zero bytes is allowed and changes nothing; the size stays 10.
    f.Write("", 0);
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.Seek(2, 0), 2);
    // Zero-filled, so that the three bytes read are followed by a terminator and can be compared
    // as a string.
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 0), 0);
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_STREQ(buf, "234");
    EXPECT_EQ(f.SeekToEnd(), 10);
    // At the end of the file Read returns 0 and does not raise; a read that fails, as on the
    // write-only file below, does raise.
    EXPECT_EQ(f.Read(buf, 3), 0);
    f.Flush();
    f.Close();
    EXPECT_EQ(f.GetPath().str(), "");
    // Create truncates; open-always keeps.
    ASSERT_TRUE(f.Open(P("new.adm").c_str(), 0x1000 | 1));
    // The ten bytes written before are gone, since 0x1000 was passed without 0x2000.
    EXPECT_EQ(f.GetSize(), 0);
    f.Close();
    // Reading a write-only file fails with the path in the message.
    ASSERT_TRUE(f.Open(P("new.adm").c_str(), 1));
    EXPECT_EQ(RaisedMessage([&] { f.Read(buf, 1); }), "Can't read " + P("new.adm") + "\n ");
    f.Close();
    // Delete on close.
    ASSERT_TRUE(f.Open(P("temp.adm").c_str(), 0x3002 | (32u << 16)));
    // The file is closed by hand before the check, because it is the closing that removes it.
    f.Close();
    EXPECT_FALSE(suite.FileExists("temp.adm"));
}

// A size counts the terminator. "abc" and "de" need 3 + 2 + 1 = 6 bytes, so they fit into six and
// raise with five, where the old text is kept.
TEST_F(FileUtilTest, BoundedStringWrappers) {
    char b6[6] = "abc";
    EXPECT_EQ(strcat_ss(b6, 6, "de"), 0);
    EXPECT_STREQ(b6, "abcde");
    char b5[5] = "abc";
    EXPECT_EQ(RaisedMessage([&] { strcat_ss(b5, 5, "de"); }), "String buffer overflow\n ");
    EXPECT_STREQ(b5, "abc");
    char c4[4];
    // Success is 1 here, whereas strcat_ss returns 0.
    EXPECT_EQ(strcpy_ss(c4, 4, "abc"), 1);
    EXPECT_STREQ(c4, "abc");
    EXPECT_EQ(RaisedMessage([&] { strcpy_ss(c4, 4, "abcd"); }), "String buffer overflow\n ");
    char f10[10];
    // Text that is too long is cut, not refused: nine characters and the terminator are stored,
    // and the result is the full length of 10, so a caller can see the cut by comparing it with
    // the size.
    EXPECT_EQ(snprintf_ss(f10, 10, "%s", "0123456789"), 10);
    EXPECT_STREQ(f10, "012345678");
    char f4[4];
    EXPECT_EQ(snprintf_ss(f4, 4, "%d", 123456), 6); // size 4 is a real 4-byte buffer
    EXPECT_STREQ(f4, "123");
    // A size of zero leaves no room even for the terminator, so it raises instead of cutting.
    EXPECT_EQ(RaisedMessage([&] { snprintf_ss(f4, 0, "x"); }),
              "snprintf_ss called for a non-positive length string\n ");
}

// RunExternalProgram's answer, given once the program it started and every program that one
// started have ended: each of them holds the write end of a pipe that this process closes after the
// start, so that the read end meets the end of the file only when the last of them is gone.
bool RunToItsEnd(const CString& program, int show, const std::vector<std::string>& arguments = {}) {
    int ends[2];
    if (::pipe(ends) != 0) {
        // ADD_FAILURE is used because GoogleTest's fatal checks return without a value, which a
        // function returning bool cannot do. Returning true, the answer for a failed start, also
        // fails the callers that expect false.
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return true;
    }
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC); // only the write end goes to the started programs
    const bool failed = RunExternalProgram(program, show, arguments);
    ::close(ends[1]);
    // This process has closed its own write end by now; otherwise the read would wait forever. The
    // loop goes on while bytes arrive or a signal interrupts the read, and ends when read returns
    // 0 because no writer is left.
    char byte;
    for (ssize_t n; (n = ::read(ends[0], &byte, 1)) != 0;)
        if (n < 0 && errno != EINTR) {
            ADD_FAILURE() << "the pipe's read failed: " << std::strerror(errno);
            break;
        }
    ::close(ends[0]);
    return failed;
}

TEST_F(FileUtilTest, RunExternalProgram) {
    RecordingUiHooks ui;
    // The result says whether the start failed: false means that the program was started, and then
    // no box is shown.
    EXPECT_FALSE(RunExternalProgram("true", 1));
    EXPECT_TRUE(ui.boxes.empty());
    // A failed start returns true and shows one box, whose text joins the program and its
    // arguments with a blank.
    EXPECT_TRUE(RunExternalProgram("/no/such/prog", 1, {"--x"}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[0].text, "WinExec(\"/no/such/prog --x\") returned \"File was not found.\"");
    // The arguments are no shell script: when the started programs have ended, the marker file was
    // never made.
    const std::string marker = suite.Path("marker");
    // A shell would end the command at the semicolon and then run touch, or run the $( ) of the
    // next call first. Either would make the marker, so its absence shows that the arguments were
    // passed as plain text.
    EXPECT_FALSE(RunToItsEnd("true", 1, {";", "touch", marker}));
    EXPECT_FALSE(RunToItsEnd("true", 1, {"$(touch " + marker + ")"}));
    EXPECT_FALSE(platform::Exists(marker));
}

// A program whose path holds blanks (a suite folder named so) is started by that whole path, and a
// part of the path before a blank is never started in its place.
TEST_F(FileUtilTest, RunExternalProgramStartsAPathWithBlanks) {
    // Writes a small script that leaves a marker file when it runs, and makes it executable. The
    // marker's path is quoted in the script because one of the names holds blanks.
    auto writeProgram = [&](const std::string& path, const std::string& marker) {
        suite.WriteFile(path, "#!/bin/sh\ntouch '" + P(marker.c_str()) + "'\n");
        ASSERT_EQ(chmod(P(path.c_str()).c_str(), 0755), 0);
    };
    writeProgram("my suite/Melbrith.exe", "started");
    // A decoy: if the path were cut at its first blank, "my suite/Melbrith.exe" would start this
    // program, and its marker would give that away.
    writeProgram("my", "wrong program started"); // the path's part before its blank
    struct Case {
        const char* what;
        const char* program;
        bool started;
    } cases[] = {
        {"the program in the folder with a blank", "my suite/Melbrith.exe", true},
        {"the names in another case", "MY SUITE/melbrith.EXE", true},
        {"a program missing from that folder", "my suite/Missing.exe", false},
    };
    for (const Case& c : cases) {
        // New hooks for each case, so that the boxes counted belong to this case alone.
        RecordingUiHooks ui;
        // Two cases use the same marker; without the removal the second could pass on what the
        // first one left.
        std::remove(P("started").c_str());
        const std::string program = P(c.program);
        // RunToItsEnd returns true for a failed start, hence the negation. It also waits for the
        // script to end, so the marker can be looked for at once.
        EXPECT_EQ(RunToItsEnd(program.c_str(), 5), !c.started) << c.what;
        if (c.started) {
            EXPECT_TRUE(ui.boxes.empty()) << c.what;
            // The started program has ended: it left its marker.
            EXPECT_TRUE(platform::Exists(P("started"))) << c.what;
        } else {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
            EXPECT_EQ(ui.boxes[0].text, "WinExec(\"" + program + "\") returned \"File was not found.\"")
                << c.what;
        }
    }
    // Checked once after the loop, which never removes this marker: a wrong start in any of the
    // cases would still show here.
    EXPECT_FALSE(platform::Exists(P("wrong program started")));
}

} // namespace
