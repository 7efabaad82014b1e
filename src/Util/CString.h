#pragma once
// CString: the program's own string value, 8-bit Windows-1252 text with 0-based positions.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

// The class library's string type; CString converts to and from it implicitly.
using AnsiString = std::string;

class CString {
public:
    CString() = default;
    CString(char c, int n);
    CString(const char* text) : text_(text ? text : "") {}
    CString(const std::string& text) : text_(text) {}
    CString(std::string&& text) : text_(std::move(text)) {}
    CString(std::string_view text) : text_(text) {}
    CString(const char* text, int length);
    CString(const CString& other) : text_(other.text_) {}
    CString(CString&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }
    ~CString() = default;

    // Every assignment leaves a private copy and clears the writable-buffer flag.
    CString& operator=(const char* text);
    CString& operator=(const std::string& text);
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;

    CString& operator+=(const char* text);
    CString& operator+=(const std::string& text);
    CString& operator+=(const CString& other);
    CString& operator+=(char c);

    // Access.
    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    // The character at a 0-based position; a position outside the text reads as NUL.
    char operator[](int index) const;
    char GetAt(int index) const { return (*this)[index]; }
    void SetAt(int index, char c);

    // Writable access: GetBuffer never lengthens the text (size it first with CString(c, n)).
    char* GetBuffer(int minLength);
    // length >= 0 becomes the new length (cut, or extended with NULs); negative keeps it.
    void ReleaseBuffer(int length = -1);
    char* GetUniqueBuffer() { return text_.data(); }
    bool BufferIsOut() const { return bufferOut_ != 0; }

    // Substrings; the source does not change.
    CString Mid(int start, int count) const;
    CString Mid(int start) const { return Mid(start, GetLength()); }
    CString Left(int n) const;
    CString Right(int n) const;
    CString SpanExcluding(const char* set) const;

    // Search and comparison. Results are full ints: texts longer than 32767 characters search and
    // compare correctly.
    int Find(const char* sub) const;
    int Find(char c) const;
    int ReverseFind(char c) const;
    int Compare(const CString& other) const;
    int CompareNoCase(const CString& other) const;

    // Changes in place.
    void MakeReverse();
    void MakeUpper();
    void MakeLower();
    void TrimRight();

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.text_ == (b ? b : ""); }
    friend bool operator==(const CString& a, const std::string& b) { return a.text_ == b; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.text_.compare(b.text_) <=> 0;
    }

private:
    uint8_t bufferOut_ = 0;
    std::string text_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, const std::string& b);
CString operator+(const std::string& a, const CString& b);
CString operator+(const CString& a, char b);

// Removes trailing white space (isspace), NUL and Ctrl-Z (26) characters.
void TrimTrailingWhiteSpace(CString& text);
// The decimal text of a number ("%ld" of a 32-bit value).
CString LongToCString(int32_t value);
void IntToAnsiString(int value, AnsiString& out);
