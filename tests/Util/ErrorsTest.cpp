// Exceptions, the assertion and error routines, the error box, and what they write to the debug stream.
#include "Util/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "RecordingUiHooks.h"
#include "Util/DebugStream.h"

namespace {

// A debug stream writing to a temporary file, made current for the test and removed after.
class LoggedStream {
public:
    // The stream makes itself current when it is constructed, so DebugStream points at stream_
    // while this object lives. file_ is declared before stream_ and is therefore set first.
    LoggedStream() : file_(std::tmpfile()) { stream_.AttachLogFile(file_); }
    // The stream's own destructor does not reset DebugStream. Without this line the pointer would
    // outlive the stream, and a later test that logs would write through it.
    ~LoggedStream() { DebugStream = nullptr; }
    // Returns all that was logged so far. The flush and the rewind let the same handle read what
    // it wrote, and the seek to the end puts later log lines behind the earlier ones; C also asks
    // for such a repositioning between reading and writing.
    std::string Contents() {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            out.append(buf, n);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    std::FILE* file_;
    TDebugStream stream_;
};

// The message is the first text, "\n " and an empty second text, so "abc" becomes "abc\n ". The
// file name and line number passed in must turn up nowhere in what().
TEST(Errors, RaiseAssertionAppendsLineFeedAndBlankAndIgnoresThePlace) {
    RecordingUiHooks ui;
    try {
        RaiseAssertion("somefile.cpp", 1234, "abc");
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL() << "RaiseAssertion returned";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.Message().str(), "abc\n ");
        EXPECT_EQ(e.text1.str(), "abc");
        EXPECT_TRUE(e.text2.IsEmpty());
        EXPECT_EQ(std::string(e.what()).find("somefile"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("1234"), std::string::npos);
    }
    EXPECT_EQ(ui.captureReleases, 1) << "the mouse capture is released so the next box can be clicked";
}

// Unlike RaiseAssertion, this routine adds no "\n " and leaves text1 and text2 empty: the text is
// found in the message alone.
TEST(Errors, RaiseErrorThrowsTheTextUnchanged) {
    RecordingUiHooks ui;
    try {
        RaiseError("abc");
        FAIL() << "RaiseError returned";
    } catch (const Exception& e) { // caught as the base class, as form code does
        EXPECT_EQ(e.Message().str(), "abc");
        // The cast shows that the object thrown is an EErrort, although the handler names the base
        // class.
        const auto* err = dynamic_cast<const EErrort*>(&e);
        ASSERT_NE(err, nullptr);
        EXPECT_TRUE(err->text1.IsEmpty());
        EXPECT_TRUE(err->text2.IsEmpty());
    }
    EXPECT_EQ(ui.captureReleases, 1);
}

// Two parts are joined by "\n ", the same join that gives an assertion its tail; the constructor
// with one text adds nothing. A copy keeps the message and both parts.
TEST(Errors, TwoPartConstructorAndCopies) {
    const EErrort e(CString("part one"), CString("part two"));
    EXPECT_EQ(e.Message().str(), "part one\n part two");
    const EErrort copy = e;
    EXPECT_EQ(copy.Message().str(), "part one\n part two");
    EXPECT_EQ(copy.text1.str(), "part one");
    EXPECT_EQ(copy.text2.str(), "part two");
    EXPECT_EQ(EErrort("plain").Message().str(), "plain");
}

TEST(Errors, RoutinesLogToTheDebugStreamOnlyWhenOneExists) {
    RecordingUiHooks ui;
    // The test needs to start without a stream, so each test that makes one has to leave
    // DebugStream null.
    ASSERT_EQ(DebugStream, nullptr);
    EXPECT_THROW(RaiseError("no stream"), EErrort); // nothing to write to, nothing crashes

    LoggedStream log;
    EXPECT_THROW(RaiseAssertion(__FILE__, __LINE__, "bad thing"), EErrort);
    // The routine logs the text; the exception's constructor logs its message (text, "\n ", trimmed).
    EXPECT_EQ(log.Contents(), "bad thing\nbad thing\n");
}

// An empty text is no reason to stay silent: the box is still shown and the log still gets its
// line, with nothing between the brackets.
TEST(Errors, GenMessageBoxShowsAnErrorBoxAndLogs) {
    RecordingUiHooks ui;
    LoggedStream log;
    GenMessageBox("Disk full");
    GenMessageBox("");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[0].text, "Disk full");
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui.boxes[1].caption, "Error");
    EXPECT_EQ(ui.boxes[1].text, "");
    EXPECT_EQ(log.Contents(), "GenMessageBox(Disk full)\nGenMessageBox()\n");
}

TEST(Errors, SystemErrorTexts) {
    const CString missing = GetSystemErrorText(ENOENT);
    EXPECT_NE(missing.Find("No such file"), -1);
    EXPECT_EQ(missing.Right(2).str(), "\r\n") << "the system's texts end in a line break";
    // GetLastErrorText takes its code from errno, so errno is set right before the call.
    errno = EACCES;
    EXPECT_EQ(GetLastErrorText().str(), GetSystemErrorText(EACCES).str());
}

TEST(DebugStream, WritesTrimmedLinesOnlyWithALogFile) {
    {
        TDebugStream quiet;
        EXPECT_EQ(DebugStream, &quiet);
        EXPECT_FALSE(quiet.HasLogFile());
        quiet.WriteLine("nothing happens"); // no file: no trace, nothing raised
        // The destructor of quiet leaves DebugStream as it is, so the pointer is cleared while the
        // stream still exists.
        DebugStream = nullptr;
    }
    LoggedStream log;
    // The blanks, the carriage return and the 0x1A byte at the end are all cut before one line
    // feed is added. In the same way "third\n" below ends in one line feed, not two.
    DebugStream->WriteLine("abc  \r\x1a");
    DebugStream->WriteLine(CString("second"));
    DebugStream->WriteLine(std::string("third\n"));
    EXPECT_EQ(log.Contents(), "abc\nsecond\nthird\n") << "each line is flushed as it is written";
}

// The newest stream takes over as current, and deleting it does not bring the earlier one back:
// that has to be set by hand, as done here before first is used again.
TEST(DebugStream, ASecondStreamBecomesCurrentAndTheFirstLives) {
    auto* first = new TDebugStream;
    auto* second = new TDebugStream;
    EXPECT_EQ(DebugStream, second);
    delete second;
    EXPECT_EQ(DebugStream, second) << "the destructor leaves the pointer to whoever deletes the stream";
    DebugStream = first;
    first->WriteLine("still usable");
    delete first;
    DebugStream = nullptr;
}

// The report is written when the list is destroyed, hence the inner blocks. The log has to be open
// by then, and the two elements are declared outside the block so that they outlive the list that
// points to them.
TEST(DebugStream, FileListReportsFilesStillOpen) {
    LoggedStream log;
    TDebugFileList::DebugFileListElement a{"archives\\one.adm"}, b{"two.txt"};
    {
        TDebugFileList empty; // an empty list writes nothing
    }
    {
        TDebugFileList files;
        files.list.AddTail(&a);
        files.list.AddTail(&b);
    }
    // The heading comes once, followed by the names in the order they were added. The empty list
    // has left no heading.
    EXPECT_EQ(log.Contents(), "Still Files Open\narchives\\one.adm\ntwo.txt\n");
}

} // namespace
