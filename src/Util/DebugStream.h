#pragma once
// The optional diagnostics sink. Lines reach a file only while a log file is attached.
#include <cstdint>
#include <cstdio>
#include <string>

#include "CString.h"
#include "ScalingList.h"

// Files that are still open when the debug stream goes away; reported in its destructor.
class TDebugFileList {
public:
    struct DebugFileListElement {
        CString name;
    };

    TDebugFileList() = default;
    TDebugFileList(const TDebugFileList&) = delete;
    TDebugFileList& operator=(const TDebugFileList&) = delete;
    // Writes "Still Files Open\n" and each name to the debug stream when the list holds entries.
    virtual ~TDebugFileList();

    CObList<DebugFileListElement> list;
};

class TDebugStream {
public:
    // Makes this the current stream (DebugStream) with no log file.
    TDebugStream();
    TDebugStream(const TDebugStream&) = delete;
    TDebugStream& operator=(const TDebugStream&) = delete;
    // Closes the log file; does not clear DebugStream (whoever deletes the stream does).
    virtual ~TDebugStream();

    // With a log file attached: the text, trimmed of trailing white space, NUL and Ctrl-Z, and a
    // line feed; the file is flushed after the line. Otherwise nothing.
    void WriteLine(const char* text);
    void WriteLine(const CString& text) { WriteLine(text.c_str()); }
    void WriteLine(const std::string& text) { WriteLine(text.c_str()); }

    // Hands the stream a log file, which it then owns and closes (a previous one is closed).
    void AttachLogFile(std::FILE* file);
    bool HasLogFile() const { return logFile_ != nullptr; }

    TDebugFileList files;

private:
    std::FILE* logFile_ = nullptr;
    int counter_ = 0;
    CString text1_, text2_;
};

// The current debug stream; null when there is none.
extern TDebugStream* DebugStream;

// The debug line of a failed integrity check of a file reader, whose error for the user names only
// the file: "<kind> file corrupt: <file>: <check> (file offset <offset>)", kind naming the reader's
// files ("Price", "Table"), the offset in bytes from the start of the file. One form for every
// reader of the suite's binary files.
std::string FailedCheckLine(const char* kind, const std::string& file, const std::string& check,
                            int64_t offset);
// Writes that line to the debug stream when there is one.
void LogFailedCheck(const char* kind, const std::string& file, const std::string& check, int64_t offset);
