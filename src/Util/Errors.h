#pragma once
// The program's exceptions and the two routines every failed check ends in.
#include <exception>
#include <string>

#include "CString.h"

// The class library's exception: the message shown to the user and a help context.
class Exception : public std::exception {
public:
    explicit Exception(const CString& message, int helpContext = 0)
        : message_(message), helpContext_(helpContext) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override = default;

    const CString& Message() const { return message_; }
    int HelpContext() const { return helpContext_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    void SetMessage(const CString& message) { message_ = message; }

private:
    CString message_;
    int helpContext_ = 0;
};

// The program's exception. The two-part form joins its parts with a line feed and a blank and keeps
// both parts; every constructor writes the message to the debug stream when one exists.
class EErrort : public Exception {
public:
    explicit EErrort(const char* text);
    explicit EErrort(const CString& text);
    explicit EErrort(const std::string& text) : EErrort(CString(text)) {}
    EErrort(const CString& part1, const CString& part2);
    EErrort(const EErrort&) = default;
    EErrort& operator=(const EErrort&) = default;
    ~EErrort() override = default;

    CString text1;
    CString text2;
};

// Releases the mouse capture, logs the message and throws EErrort(message, ""): the exception's
// message is the text followed by "\n ". The file and line are accepted for the callers' sake.
[[noreturn]] void RaiseAssertion(const char* sourceFile, int line, const CString& message);
// The same without a place: the exception's message is the text exactly.
[[noreturn]] void RaiseError(const CString& message);

// Shows an error text to the user in a box captioned "Error" with one OK button.
void GenMessageBox(const CString& text);

// The system's message text for an error code (errno values here), ending in a line break.
CString GetSystemErrorText(int code);
// GetSystemErrorText of the calling thread's last error (errno).
CString GetLastErrorText();
inline void GetLastErrorText(CString& out) {
    out = GetLastErrorText();
}
