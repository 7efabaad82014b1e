// The program's exceptions, assertion and error routines, and the error message box.
#include "Errors.h"

#include <cerrno>
#include <cstring>

#include "DebugStream.h"
#include "UiHooks.h"

namespace {

void LogToDebugStream(const CString& text) {
    if (DebugStream) DebugStream->WriteLine(text);
}

} // namespace

EErrort::EErrort(const char* text) : Exception(CString(text)) {
    LogToDebugStream(Message());
}

EErrort::EErrort(const CString& text) : Exception(text) {
    LogToDebugStream(Message());
}

EErrort::EErrort(const CString& part1, const CString& part2)
    : Exception(part1 + "\n " + part2), text1(part1), text2(part2) {
    LogToDebugStream(Message());
}

void RaiseAssertion(const char* /*sourceFile*/, int /*line*/, const CString& message) {
    Ui().ReleaseMouseCapture();
    LogToDebugStream(message);
    throw EErrort(message, CString());
}

void RaiseError(const CString& message) {
    Ui().ReleaseMouseCapture();
    LogToDebugStream(message);
    throw EErrort(message);
}

void GenMessageBox(const CString& text) {
    LogToDebugStream("GenMessageBox(" + text + ")");
    Ui().MessageBox("Error", text.str(), MsgButtons::OK, MsgIcon::Error);
}

CString GetSystemErrorText(int code) {
    // The system's texts end in a line break, as the message table's do.
    return CString(std::strerror(code)) + "\r\n";
}

CString GetLastErrorText() {
    return GetSystemErrorText(errno);
}
