#pragma once
// What a call raised, as text, so tests can compare error texts in tables.
#include <functional>
#include <string>

// The whole message of the EErrort that f raises (an assertion's ends in "\n "), or
// "<nothing raised>".
std::string RaisedMessage(const std::function<void()>& f);

// The first text part of the EErrort that f raises (an assertion's text without its line break),
// or "<nothing raised>".
std::string RaisedText(const std::function<void()>& f);
