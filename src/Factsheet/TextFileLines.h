#pragma once
// The market browser's forms read a plain text file line by line (a user's symbol list, the suite's
// event calendar); free of widgets. Every line is handed on, or the file is refused at its first
// damaged line.
#include <cstdio>
#include <functional>
#include <string>

#include "Util/CString.h"

namespace factsheet_browser {

// Hands every line of file (read whole, with its line feed) to onLine, in order. A line holding a
// NUL byte raises "<path>: line <n> holds a NUL byte" instead of being handed on; the lines before
// it have been.
void ForEachTextLine(FILE* file, const std::string& path, const std::function<void(CString& line)>& onLine);

} // namespace factsheet_browser
