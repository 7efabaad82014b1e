// A text file of the browser's forms read line by line.
#include "TextFileLines.h"

#include "Util/Errors.h"
#include "Util/FileUtil.h"

namespace factsheet_browser {

void ForEachTextLine(FILE* file, const std::string& path, const std::function<void(CString& line)>& onLine) {
    CString line;
    for (int lineNumber = 1;; ++lineNumber) {
        const TextLineRead read = ReadTextLine(line, file);
        if (read == TextLineRead::End) return;
        if (read == TextLineRead::HoldsNul)
            RaiseAssertion(__FILE__, __LINE__, NulLineText(path.c_str(), lineNumber));
        onLine(line);
    }
}

} // namespace factsheet_browser
