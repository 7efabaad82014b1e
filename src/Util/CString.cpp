// CString: the program's own string value.
#include "CString.h"

#include "NumberText.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CString::CString(char c, int n) : text_(n > 0 ? static_cast<size_t>(n) : 0, c) {}

CString::CString(const char* text, int length) {
    if (text && length > 0) text_.assign(text, static_cast<size_t>(length));
}

CString& CString::operator=(const char* text) {
    // The source may point into this string's own characters: copy first.
    std::string copy(text ? text : "");
    text_.swap(copy);
    bufferOut_ = 0;
    return *this;
}

CString& CString::operator=(const std::string& text) {
    std::string copy(text);
    text_.swap(copy);
    bufferOut_ = 0;
    return *this;
}

CString& CString::operator=(const CString& other) {
    if (this != &other) text_ = other.text_;
    bufferOut_ = 0;
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        text_ = std::move(other.text_);
        other.text_.clear();
    }
    bufferOut_ = 0;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) text_.append(std::string(text));
    return *this;
}

CString& CString::operator+=(const std::string& text) {
    text_.append(text);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    text_.append(std::string(other.text_));
    return *this;
}

CString& CString::operator+=(char c) {
    text_.push_back(c);
    return *this;
}

char CString::operator[](int index) const {
    if (index < 0 || index >= GetLength()) return '\0';
    return text_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char c) {
    if (index >= 0 && index < GetLength()) text_[static_cast<size_t>(index)] = c;
}

char* CString::GetBuffer(int /*minLength*/) {
    bufferOut_ = 1;
    return text_.data();
}

void CString::ReleaseBuffer(int length) {
    bufferOut_ = 0;
    if (length >= 0) text_.resize(static_cast<size_t>(length), '\0');
}

namespace {

// Takes k characters from the 1-based start s, by the substring rule of Mid, Left and Right.
std::string Substring(const std::string& text, long long s, long long k) {
    const long long length = static_cast<long long>(text.size());
    if (s > length || k <= 0) return {};
    if (s < 1) s = 1;
    k = std::min(k, length - s + 1);
    return text.substr(static_cast<size_t>(s - 1), static_cast<size_t>(k));
}

} // namespace

CString CString::Mid(int start, int count) const {
    if (count == 0) return {};
    return CString(Substring(text_, static_cast<long long>(start) + 1, count));
}

CString CString::Left(int n) const {
    if (n <= 0) return {};
    return CString(Substring(text_, 1, n));
}

CString CString::Right(int n) const {
    if (n <= 0) return {};
    return CString(Substring(text_, static_cast<long long>(GetLength()) - n + 1, n));
}

CString CString::SpanExcluding(const char* set) const {
    if (!set) return *this;
    const size_t stop = text_.find_first_of(set);
    return stop == std::string::npos ? *this : CString(text_.substr(0, stop));
}

int CString::Find(const char* sub) const {
    if (!sub || !*sub) return -1;
    const size_t at = text_.find(sub);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(char c) const {
    const size_t at = text_.find(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
    const size_t at = text_.rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Compare(const CString& other) const {
    // Byte comparison up to the first NUL, as strcmp does; only the sign matters.
    const int r = std::strcmp(c_str(), other.c_str());
    return (r > 0) - (r < 0);
}

int CString::CompareNoCase(const CString& other) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other.c_str());
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(FoldChar(char(*a)));
        const int cb = static_cast<unsigned char>(FoldChar(char(*b)));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

void CString::MakeReverse() {
    std::reverse(text_.begin(), text_.end());
}

void CString::MakeUpper() {
    for (char& c : text_)
        c = UpperChar(c);
}

void CString::MakeLower() {
    for (char& c : text_)
        c = FoldChar(c);
}

void CString::TrimRight() {
    size_t n = text_.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(text_[n - 1])))
        --n;
    text_.resize(n);
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const char* b) {
    return CString(a.str() + (b ? b : ""));
}
CString operator+(const char* a, const CString& b) {
    return CString((a ? a : "") + b.str());
}
CString operator+(const CString& a, const std::string& b) {
    return CString(a.str() + b);
}
CString operator+(const std::string& a, const CString& b) {
    return CString(a + b.str());
}
CString operator+(const CString& a, char b) {
    return CString(a.str() + b);
}

void TrimTrailingWhiteSpace(CString& text) {
    int n = text.GetLength();
    while (n > 0) {
        const unsigned char c = static_cast<unsigned char>(text[n - 1]);
        if (c != 0 && c != 26 && !std::isspace(c)) break;
        --n;
    }
    if (n < text.GetLength()) text = text.Left(n);
}

CString LongToCString(int32_t value) {
    char buffer[24];
    return CString(buffer, static_cast<int>(WriteInteger(buffer, value) - buffer));
}

void IntToAnsiString(int value, AnsiString& out) {
    out = std::to_string(value);
}
