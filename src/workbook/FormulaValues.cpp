// The formula computation's values: conversions and comparisons (FormulaValues.h).
#include "FormulaValues.h"

#include <cmath>
#include <cstdio>

#include "BiffErrors.h"
#include "CellValue.h"
#include "Util/Decimal.h"
#include "Util/Text.h"

namespace workbook::formula {

namespace {

// Compares with the ASCII range directly, so no locale affects the answer and a byte of 0x80 or
// above is no digit, whether char is signed or not.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool HasDigit(std::string_view text) {
    for (char c : text)
        if (IsDigit(c)) return true;
    return false;
}

// Characters a plain decimal is made of (with spaces around it).
bool IsPlainNumberCharacter(char c) {
    return IsDigit(c) || c == ' ' || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Writes `boolean` only on a match; ToBoolean passes its result's own field here and relies on
// that, while ToNumber needs only the return value.
bool IsBooleanText(std::string_view text, bool& boolean) {
    if (EqualsNoCase(text, "TRUE")) {
        boolean = true;
        return true;
    }
    if (EqualsNoCase(text, "FALSE")) {
        boolean = false;
        return true;
    }
    return false;
}

// Letters, digits and spaces of ASCII: texts whose order every program gives alike.
bool IsPlainWord(std::string_view text) {
    for (char c : text)
        if (!(IsDigit(c) || c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

int Sign(bool less, bool equal) {
    return equal ? 0 : less ? -1 : 1;
}

// The kinds in the order of a comparison.
int KindRank(Value::Kind kind) {
    // The default takes in Empty as well, but Compare gives an empty side the other side's kind
    // before it asks for a rank.
    switch (kind) {
    case Value::Kind::Text:
        return 1;
    case Value::Kind::Boolean:
        return 2;
    default:
        return 0;
    }
}

// The text without the zeros that end its fraction (and the point before none).
std::string_view WithoutTrailingZeros(std::string_view text) {
    // Without a point the final zeros belong to the integer: "100" must not become "1".
    if (text.find('.') == std::string_view::npos) return text;
    // "12.7500" becomes "12.75"; "3.000" becomes "3.", whose point the next step drops.
    while (!text.empty() && text.back() == '0')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return text;
}

} // namespace

Value Value::Number(double number) {
    Value v;
    v.kind = Kind::Number;
    v.number = number;
    return v;
}

Value Value::Text(std::string text) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(text);
    return v;
}

Value Value::Boolean(bool boolean) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = boolean;
    return v;
}

Value Value::Error(uint8_t code) {
    Value v;
    v.kind = Kind::Error;
    v.error = code;
    return v;
}

// Only the member that `kind` selects counts. Texts must match byte for byte here, unlike in
// Compare, which disregards ASCII case.
bool Value::operator==(const Value& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
    case Kind::Empty:
        return true;
    case Kind::Number:
        return number == other.number;
    case Kind::Text:
        return text == other.text;
    case Kind::Boolean:
        return boolean == other.boolean;
    case Kind::Error:
        return error == other.error;
    }
    return false;
}

void Refuse(Failure failure) {
    throw NoResult{failure};
}

bool IsErrorCode(uint8_t code) {
    return biff::ErrorCodeText(code).has_value();
}

NumberOrError ToNumber(const Value& value) {
    NumberOrError out;
    switch (value.kind) {
    case Value::Kind::Empty:
        // The defaults already say it: the number 0 and kNoError.
        return out;
    case Value::Kind::Number:
        out.number = value.number;
        return out;
    case Value::Kind::Boolean:
        out.number = value.boolean ? 1.0 : 0.0;
        return out;
    case Value::Kind::Error:
        out.error = value.error;
        return out;
    case Value::Kind::Text:
        break;
    }
    const std::string_view text = value.text;
    bool plainCharacters = IsAscii(text);
    for (char c : text)
        plainCharacters = plainCharacters && IsPlainNumberCharacter(c);
    // Having only these characters does not make a text a number ("1 2", "-"). One that
    // ParseDecimal rejects goes on to the checks below: refused if it holds a digit, else #VALUE!.
    if (plainCharacters) {
        switch (ParseDecimal(text, out.number, DecimalForm::Plain)) {
        case DecimalStatus::Ok:
            if (out.number == 0.0) out.number = 0.0; // "-0"
            return out;
        case DecimalStatus::OutOfRange:
            // Refuse throws, so control does not fall into the next case.
            Refuse(Failure::Outside);
        case DecimalStatus::NotANumber:
            break;
        }
    }
    // Gnumeric reads dates, times, fractions, percentages, currencies, "TRUE", digits of other
    // scripts; Excel some of them.
    bool boolean = false;
    // "5%" is refused for its digit and "true" as a boolean's text, while "abc" passes all three
    // tests and becomes #VALUE!. `boolean` only receives the value that IsBooleanText reports; it
    // is not used.
    if (!IsAscii(text) || HasDigit(text) || IsBooleanText(text, boolean)) Refuse(Failure::Outside);
    out.error = kErrorValue;
    return out;
}

BooleanOrError ToBoolean(const Value& value) {
    BooleanOrError out;
    switch (value.kind) {
    case Value::Kind::Empty:
        return out;
    case Value::Kind::Number:
        out.boolean = value.number != 0.0;
        return out;
    case Value::Kind::Boolean:
        out.boolean = value.boolean;
        return out;
    case Value::Kind::Error:
        out.error = value.error;
        return out;
    case Value::Kind::Text:
        break;
    }
    if (IsBooleanText(value.text, out.boolean)) return out;
    // A text with a digit is refused here even when it is a plain decimal such as "1", which
    // ToNumber would accept.
    if (!IsAscii(value.text) || HasDigit(value.text)) Refuse(Failure::Outside);
    out.error = kErrorValue;
    return out;
}

TextOrError ToText(const Value& value) {
    TextOrError out;
    switch (value.kind) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Number:
        // NumberText may refuse, so a conversion to text can throw for a number.
        out.text = NumberText(value.number);
        break;
    case Value::Kind::Text:
        out.text = value.text;
        break;
    case Value::Kind::Boolean:
        out.text = value.boolean ? "TRUE" : "FALSE";
        break;
    case Value::Kind::Error:
        out.error = value.error;
        break;
    }
    return out;
}

std::string NumberText(double number) {
    // Zero, -0 included, needs its own answer because the range test below would refuse it.
    if (number == 0.0) return "0";
    const double magnitude = std::fabs(number);
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(magnitude >= 1e-4 && magnitude < 1e15)) Refuse(Failure::Outside);
    const std::string general = GeneralNumberText(number);
    // The exact decimal value of the double (glibc prints it exactly; a double of this range has
    // at most 66 decimals) must be the general form's.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.70f", number);
    // 0.5 prints as "0.5000..." and is cut to "0.5", which matches. The double nearest 0.1 prints
    // as "0.1000000000000000055...", which differs from "0.1", so it is refused.
    if (WithoutTrailingZeros(exact) != WithoutTrailingZeros(general)) Refuse(Failure::Outside);
    return general;
}

int Compare(const Value& a, const Value& b, bool ordering) {
    // Copies, because a.kind and b.kind must stay as they are: the cases below test them to put 0,
    // false or "" in an empty side's place.
    Value::Kind ka = a.kind, kb = b.kind;
    if (ka == Value::Kind::Empty && kb == Value::Kind::Empty) return 0;
    // An empty cell takes the other side's kind.
    if (ka == Value::Kind::Empty) ka = kb;
    if (kb == Value::Kind::Empty) kb = ka;
    // Different kinds are ordered by rank alone, with no conversion: the number 10 comes before
    // the text "9".
    if (KindRank(ka) != KindRank(kb)) return KindRank(ka) < KindRank(kb) ? -1 : 1;
    switch (ka) {
    case Value::Kind::Number: {
        const double x = a.kind == Value::Kind::Empty ? 0.0 : a.number;
        const double y = b.kind == Value::Kind::Empty ? 0.0 : b.number;
        // The bound is relative to the larger magnitude. 0.1 + 0.2 and 0.3 differ by about
        // 5.6e-17, under a bound of about 3e-14, so they are refused; 0 and 1e-300 differ by far
        // more than their bound and are ordered.
        if (x != y && std::fabs(x - y) <= 1e-13 * std::fmax(std::fabs(x), std::fabs(y)))
            Refuse(Failure::Outside);
        return Sign(x < y, x == y);
    }
    case Value::Kind::Boolean: {
        const bool x = a.kind == Value::Kind::Empty ? false : a.boolean;
        const bool y = b.kind == Value::Kind::Empty ? false : b.boolean;
        return Sign(!x && y, x == y);
    }
    default: {
        const std::string_view x = a.kind == Value::Kind::Empty ? std::string_view() : a.text;
        const std::string_view y = b.kind == Value::Kind::Empty ? std::string_view() : b.text;
        // Comes before the ASCII tests so that identical texts are equal whatever their
        // characters.
        if (x == y) return 0;
        if (x.empty() || y.empty()) return x.empty() ? -1 : 1; // "" before every other text
        if (!IsAscii(x) || !IsAscii(y)) Refuse(Failure::Outside);
        // For = and <> only zero or not zero matters, so punctuation is accepted: "a-b" equals
        // "A-B".
        if (!ordering) return EqualsNoCase(x, y) ? 0 : CompareNoCase(x, y);
        // An ordering refuses that same pair, even though the two differ only in case.
        if (!IsPlainWord(x) || !IsPlainWord(y)) Refuse(Failure::Outside);
        return CompareNoCase(x, y);
    }
    }
}

Value NumberResult(double number) {
    if (!std::isfinite(number)) Refuse(Failure::Outside);
    // -0 compares equal to 0.0, so it is replaced by a plain 0.
    return Value::Number(number == 0.0 ? 0.0 : number);
}

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é", the bytes C3 A9,
    // counts once. Whether the text is valid UTF-8 is not checked.
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

size_t CharacterOffset(std::string_view text, size_t index) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        // `seen` advances only on a character's first byte. In "aéb" (61 C3 A9 62), index 2 skips
        // A9 and gives byte 3.
        if (seen++ == index) return at;
    }
    return text.size();
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool HasSupplementaryCharacter(std::string_view text) {
    // A first byte of 0xF0 or more starts a four-byte sequence, the form of code points from
    // U+10000; continuation bytes end at 0xBF and cannot match.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0xF0) return true;
    return false;
}

} // namespace workbook::formula
