#pragma once
// A definition file: one value per line, each followed by a blank and a label. The same calls read
// or write, by the mode the file was opened in; reading relies on the order of the lines alone.
//
//   32-bit integer   "%ld label"
//   double           "%lf label"     (six decimals)
//   text             "\"escaped\" label"
//
// Text escaping, byte by byte: ASCII letters, digits and ':' as they are; '\' as "\\"; '"' as "\"";
// every other byte as "\x" and two lower-case hex digits. A written text holds no blank.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "CString.h"

class AsciiSerialFile {
public:
    // Opens path for reading or writing; raises "unable to open file " + path when it cannot.
    AsciiSerialFile(const CString& path, bool reading);
    AsciiSerialFile(const AsciiSerialFile&) = delete;
    AsciiSerialFile& operator=(const AsciiSerialFile&) = delete;
    virtual ~AsciiSerialFile();

    void Close();

    void LongLine(int32_t& value, const char* label);
    // Reading: the line's value (as for ExactDoubleLine) must be one whole decimal integer within
    // 32 bits (digits after an optional sign), else raises "LABEL on line N of PATH is not a whole
    // number: VALUE", or "... is out of range: VALUE" beyond 32 bits. Writing: as LongLine.
    void ExactLongLine(int32_t& value, const char* label);
    void IntLine(int& value, const char* label);
    // Reading: the line's leading number (0 when it begins with none); a number beyond the range of
    // a double raises "number out of range on line N of PATH".
    void DoubleLine(double& value, const char* label);
    // Reading: the line's value (the text from its first non-blank to the next blank) must be one whole plain
    // number (Util/Decimal.h), else raises "LABEL on line N of PATH is not a number: VALUE" (the value's
    // control bytes escaped), or "... is out of range: VALUE" for a value no double holds.
    // Writing: as DoubleLine.
    void ExactDoubleLine(double& value, const char* label);
    void StringLine(CString& value, const char* label);
    void AnsiStringLine(AnsiString& value, const char* label);

    // Reads the next line, its line feed included; a Windows line break (CR LF) reads as LF.
    // Raises "Unexpected end of definition file" when no line is left, and "PATH: line N holds a
    // NUL byte" for a line that holds one (a damaged file: the writer writes none, escaping a NUL
    // of a text; a crash can leave a zero-filled block), whatever value it was to give.
    void ReadLine();
    const std::string& Line() const { return line_; }
    // The number of lines read so far (the line just read is line LineNumber()).
    int LineNumber() const { return lineNumber_; }
    // Reading: true when no line is left.
    bool AtEnd();

    bool IsReading() const { return reading_; }
    bool IsWriting() const { return writing_; }

    // The text form of a value as a written text line holds it between the quotes.
    static std::string Escape(const CString& text);

private:
    void WriteFormatted(const std::string& line);
    // The value of the line just read: from its first non-blank to the next blank.
    std::string_view ValueToken() const;
    // Raises "LABEL on line N of PATH " + what + the value token, its control bytes escaped.
    [[noreturn]] void RefuseValue(const char* label, const char* what) const;

    bool reading_ = false;
    bool writing_ = false;
    CString path_;
    std::string line_;
    int lineNumber_ = 0;
    std::FILE* file_ = nullptr;
};
