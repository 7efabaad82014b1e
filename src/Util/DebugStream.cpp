// The diagnostics sink and its list of files still open.
#include "DebugStream.h"

// Routes diagnostic lines through one global pointer to a log file. Constructing a stream makes it
// the current one in place of any earlier stream, but its lines are dropped until AttachLogFile
// supplies a file. LogFailedCheck builds its text only when a stream exists.
TDebugStream* DebugStream = nullptr;

TDebugFileList::~TDebugFileList() {
    if (list.GetCount() == 0) return;
    CString report = "Still Files Open\n";
    for (int pos = list.GetHeadPosition(); pos != 0; pos = list.Next(pos)) {
        const DebugFileListElement* element = list.GetAt(pos);
        if (element) report += element->name + "\n";
    }
    if (DebugStream) DebugStream->WriteLine(report);
}

TDebugStream::TDebugStream() {
    DebugStream = this;
    logFile_ = nullptr;
    counter_ = 0;
}

TDebugStream::~TDebugStream() {
    if (logFile_) std::fclose(logFile_);
    logFile_ = nullptr;
}

void TDebugStream::WriteLine(const char* text) {
    if (!logFile_) return;
    CString line(text);
    // Trimming comes first so that a text already ending in a line feed still yields just one.
    TrimTrailingWhiteSpace(line);
    line += "\n";
    std::fwrite(line.c_str(), 1, static_cast<size_t>(line.GetLength()), logFile_);
    std::fflush(logFile_);
}

void TDebugStream::AttachLogFile(std::FILE* file) {
    // Attaching the same file again must not close it; attaching null closes the current one.
    if (logFile_ && logFile_ != file) std::fclose(logFile_);
    logFile_ = file;
}

std::string FailedCheckLine(const char* kind, const std::string& file, const std::string& check,
                            int64_t offset) {
    return std::string(kind) + " file corrupt: " + file + ": " + check + " (file offset " +
           std::to_string(offset) + ")";
}

void LogFailedCheck(const char* kind, const std::string& file, const std::string& check, int64_t offset) {
    if (DebugStream) DebugStream->WriteLine(FailedCheckLine(kind, file, check, offset));
}
