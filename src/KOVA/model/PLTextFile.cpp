// Reading and writing profit-and-loss text files.
#include "PLTextFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TradeRange.h"
#include "Util/Decimal.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Text.h"
#include "platform/Files.h"

namespace {

const char kDelimiters[] = ", \t:;";
const char kAllowed[] = "0123456789-+.";

struct StreamCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Reads one line of any length without its line break; false at the end of the file.
bool ReadLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    return any;
}

} // namespace

CString PLTextFirstToken(const CString& line) {
    CString trimmed = line;
    TrimTrailingWhiteSpace(trimmed);
    const std::string& text = trimmed.str();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return CString();
    size_t end = text.find_first_of(kDelimiters, start);
    return CString(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

bool PLTextTokenIsValid(const CString& token) {
    for (char c : token.str())
        if (c == '\0' ||
            (std::strchr(kAllowed, c) == nullptr && !std::isspace(static_cast<unsigned char>(c))))
            return false;
    return true;
}

double PLTextTokenValue(const CString& token) {
    if (!PLTextTokenIsValid(token))
        RaiseAssertion(__FILE__, __LINE__,
                       "unknown digit character in " + CString(EscapeControlBytes(token.str())));
    // As far as a number reaches ("1-2" is 1, a lone "-" is 0), but never a value beyond a double.
    // Nor one beyond the single precision of the capital analysis.
    double value = 0;
    if (ParseLeadingDecimal(token.str(), value) == DecimalStatus::OutOfRange || !IsTradeInRange(value))
        RaiseAssertion(__FILE__, __LINE__, "number out of range in " + token);
    return value;
}

void ReadPLTextFile(const CString& fileName, ScalingList<double>& list) {
    std::unique_ptr<FILE, StreamCloser> file(platform::OpenStream(fileName.str(), "r"));
    if (!file)
        RaiseAssertion(__FILE__, __LINE__, "unable to open profit/loss file " + fileName + " for reading.");

    ScalingList<double> values;
    std::string line;
    int lineNumber = 0;
    while (ReadLine(file.get(), line)) {
        ++lineNumber;
        // A file saved as UTF-8 by an editor may begin with a byte-order mark: not part of the value.
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const CString token = PLTextFirstToken(CString(line));
        if (token.IsEmpty()) continue;
        // The line is named, so that the user can find the value in a long file.
        try {
            values.Add(PLTextTokenValue(token));
        } catch (const EErrort& e) {
            RaiseAssertion(__FILE__, __LINE__, e.text1 + " on line " + LongToCString(lineNumber));
        }
    }
    if (std::ferror(file.get()))
        RaiseAssertion(__FILE__, __LINE__,
                       "unable to read profit/loss file " + fileName + ": " + CString(std::strerror(errno)));
    list.SwapStorage(values);
}

void WritePLTextFile(const CString& fileName, const ScalingList<double>& list) {
    std::string content;
    char buffer[512];
    for (int i = 0; i < list.GetCount(); ++i) {
        // "inf" or "nan" would make a file that no reader takes back.
        if (!std::isfinite(list[i]))
            RaiseAssertion(__FILE__, __LINE__,
                           "Unable to create file " + fileName + ": trade " + LongToCString(i + 1) +
                               " is not a finite number");
        std::snprintf(buffer, sizeof buffer, "%lf\n", list[i]);
        content += buffer;
    }
    ReplaceWholeFile(fileName, content, "Unable to create file " + fileName);
}
