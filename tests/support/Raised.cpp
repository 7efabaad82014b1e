// What a call raised, as text.
#include "Raised.h"

#include "Util/Errors.h"

namespace {
// Both functions return this when f ends normally. An exception of a type unrelated to EErrort is
// not caught and reaches the caller.
const char* const kNothing = "<nothing raised>";
}

std::string RaisedMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErrort& e) {
        return e.Message().str();
    }
    return kNothing;
}

std::string RaisedText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErrort& e) {
        return e.text1.str();
    }
    return kNothing;
}
