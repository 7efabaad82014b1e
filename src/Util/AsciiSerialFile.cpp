// Reader and writer of definition files.
#include "AsciiSerialFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Decimal.h"
#include "Errors.h"
#include "FileUtil.h"
#include "Text.h"

AsciiSerialFile::AsciiSerialFile(const CString& path, bool reading)
    : reading_(reading), writing_(!reading), path_(path) {
    // Text mode: this platform's line break is LF; reading also accepts CR LF (see ReadLine).
    if (fopen_ss(&file_, path_.c_str(), reading ? "r" : "w") != 0 || !file_)
        RaiseAssertion(__FILE__, __LINE__, "unable to open file " + path_);
}

AsciiSerialFile::~AsciiSerialFile() {
    Close();
}

void AsciiSerialFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::string().swap(line_);
}

void AsciiSerialFile::ReadLine() {
    line_.clear();
    if (!file_) RaiseAssertion(__FILE__, __LINE__, "Unexpected end of definition file");
    // Byte by byte until a line feed arrives, so a NUL neither cuts the line nor hides it; the line
    // keeps its line feed.
    int c;
    while ((c = std::getc(file_)) != EOF) {
        line_ += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (line_.empty()) RaiseAssertion(__FILE__, __LINE__, "Unexpected end of definition file");
    ++lineNumber_;
    // A NUL-led line would read as the number 0 or an empty text: the file is refused instead.
    if (line_.find('\0') != std::string::npos)
        RaiseAssertion(__FILE__, __LINE__, NulLineText(path_, lineNumber_));
    // Text mode on Windows turns CR LF into LF: a file written there reads the same here.
    if (line_.size() >= 2 && line_[line_.size() - 2] == '\r' && line_.back() == '\n') {
        line_.erase(line_.size() - 2, 1);
    }
}

bool AsciiSerialFile::AtEnd() {
    if (!file_) return true;
    const int c = std::getc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

void AsciiSerialFile::WriteFormatted(const std::string& line) {
    // Flushed line by line, so that a full disk is reported by the call that wrote the line and
    // not lost in a buffer that only the destructor would write.
    if (!file_ || std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0)
        RaiseAssertion(__FILE__, __LINE__, "unable to write line to " + path_);
}

void AsciiSerialFile::LongLine(int32_t& value, const char* label) {
    if (writing_) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld ", static_cast<long>(value));
        WriteFormatted(text + std::string(label ? label : "") + "\n");
        return;
    }
    ReadLine();
    // The leading decimal integer, saturated to 32 bits; 0 when the line does not begin with one.
    errno = 0;
    const long long read = std::strtoll(line_.c_str(), nullptr, 10);
    value = read > INT32_MAX ? INT32_MAX : read < INT32_MIN ? INT32_MIN : static_cast<int32_t>(read);
}

void AsciiSerialFile::ExactLongLine(int32_t& value, const char* label) {
    if (writing_) {
        LongLine(value, label);
        return;
    }
    ReadLine();
    std::string_view token = ValueToken();
    // from_chars reads no '+'; a sign before a digit is part of the number.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
    int32_t read = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), read);
    if (error == std::errc::result_out_of_range) RefuseValue(label, " is out of range: ");
    if (error != std::errc() || end != token.data() + token.size())
        RefuseValue(label, " is not a whole number: ");
    value = read;
}

void AsciiSerialFile::IntLine(int& value, const char* label) {
    int32_t copy = value;
    LongLine(copy, label);
    value = copy;
}

void AsciiSerialFile::DoubleLine(double& value, const char* label) {
    if (writing_) {
        char text[400]; // "%lf" of the largest double has 316 characters
        std::snprintf(text, sizeof text, "%lf", value);
        WriteFormatted(std::string(text) + " " + (label ? label : "") + "\n");
        return;
    }
    ReadLine();
    double read = 0;
    if (ParseLeadingDecimal(line_, read) == DecimalStatus::OutOfRange)
        RaiseAssertion(__FILE__, __LINE__,
                       "number out of range on line " + LongToCString(lineNumber_) + " of " + path_);
    value = read;
}

void AsciiSerialFile::ExactDoubleLine(double& value, const char* label) {
    if (writing_) {
        DoubleLine(value, label);
        return;
    }
    ReadLine();
    double read = 0;
    const DecimalStatus status = ParseDecimal(ValueToken(), read);
    if (status != DecimalStatus::Ok)
        RefuseValue(label, status == DecimalStatus::OutOfRange ? " is out of range: " : " is not a number: ");
    value = read;
}

std::string_view AsciiSerialFile::ValueToken() const {
    const std::string_view line = TrimLeft(line_);
    return line.substr(0, line.find_first_of(" \t\r\n"));
}

void AsciiSerialFile::RefuseValue(const char* label, const char* what) const {
    RaiseAssertion(__FILE__, __LINE__,
                   CString(label ? label : "value") + " on line " + LongToCString(lineNumber_) + " of " +
                       path_ + what + EscapeControlBytes(ValueToken()));
}

std::string AsciiSerialFile::Escape(const CString& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text.str()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':') {
            out.push_back(ch);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::toupper(static_cast<unsigned char>(c)) - 55;
}

} // namespace

void AsciiSerialFile::StringLine(CString& value, const char* label) {
    if (writing_) {
        WriteFormatted("\"" + Escape(value) + "\" " + (label ? label : "") + "\n");
        return;
    }
    value.Empty();
    ReadLine();
    const std::string& line = line_;
    if (line.size() < 2) RaiseAssertion(__FILE__, __LINE__, "short line in AsciiSerialFile::StringLine (0)");
    if (line[0] != '"')
        RaiseAssertion(__FILE__, __LINE__, "line does not begin with a \" AsciiSerialFile::StringLine");
    std::string decoded;
    for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        if (c != '\\') {
            decoded.push_back(c);
            continue;
        }
        if (i + 1 >= line.size()) {
            value = CString(decoded);
            RaiseAssertion(__FILE__, __LINE__, CString("truncated line ") + line);
        }
        const char e = line[++i];
        if (e == '\\' || e == '"') {
            decoded.push_back(e);
        } else if (e == 'x' || e == 'X') {
            if (i + 2 >= line.size()) {
                value = CString(decoded);
                RaiseAssertion(__FILE__, __LINE__, CString("truncated line(2) ") + line);
            }
            const int byte = HexDigitValue(line[i + 1]) * 16 + HexDigitValue(line[i + 2]);
            decoded.push_back(static_cast<char>(byte & 0xFF));
            i += 2;
        } else {
            value = CString(decoded);
            RaiseAssertion(__FILE__, __LINE__, CString("unknown escape sequence ") + line);
        }
    }
    value = CString(std::move(decoded));
}

void AsciiSerialFile::AnsiStringLine(AnsiString& value, const char* label) {
    CString copy(value);
    StringLine(copy, label);
    if (reading_) value = copy.str();
}
