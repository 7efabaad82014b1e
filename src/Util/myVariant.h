#pragma once
// A small value that carries its own kind: nothing, a 32-bit integer, a double or a text.
#include <cstdint>
#include <string>

class myVariant {
public:
    // The kinds, numbered as the COM variant types VT_EMPTY, VT_I4, VT_R8 and VT_BSTR.
    static constexpr int16_t kEmpty = 0;
    static constexpr int16_t kLong = 3;
    static constexpr int16_t kDouble = 5;
    static constexpr int16_t kText = 8;

    myVariant() = default;

    void SetLong(const int32_t& value);
    void SetDouble(const double& value);
    // Sets a text value (kind 8).
    void SetText(const std::string& value);

    // The value as an integer (a double's floor; a text's leading integer). Empty raises.
    int32_t AsLong() const;
    // The value as a double (a text's leading number). Empty raises.
    double AsDouble() const;

    int16_t Kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == kEmpty; }
    const std::string& Text() const { return text_; }

private:
    int16_t kind_ = kEmpty;
    std::string text_;
    union {
        int32_t asLong;
        double asDouble;
        unsigned char bytes[8];
    } payload_ = {.bytes = {}};
};
