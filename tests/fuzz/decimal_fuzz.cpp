// Fuzzes the one decimal parser with report cells, Enter Data cells and trade-list tokens. Checked
// against the C library's conversion: a plain number the parser takes is exactly what strtod reads
// from the whole text, and finite; the automation form agrees with the plain one where the text
// holds none of its extras, and a parenthesised number is its negative; it takes a comma exactly
// where the comma is a thousands separator (one to three digits not led by 0 before the first,
// three digits after each, all in the whole part), and then the number it gives is the text's
// without its commas; the leading-number read takes what strtod takes (but for the forms strtod
// alone knows: inf, nan, hexadecimal).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Util/Decimal.h"
#include "Util/Text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, EscapeControlBytes(text).c_str());
    std::abort();
}

// What strtod reads from text: the value and how many characters.
double Strtod(const std::string& text, size_t& length) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    length = size_t(end - text.c_str());
    return v;
}

bool OnlyPlainCharacters(const std::string& text) {
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E' &&
            !IsBlank(c))
            return false;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether every comma of text stands in one whole part written in thousands: one to three digits
// not led by 0 (and not a fraction's or an exponent's), then groups of a comma and three
// digits, no digit or comma after the last group.
bool CommasAreThousands(const std::string& text) {
    const size_t first = text.find(',');
    size_t lead = first;
    while (lead > 0 && IsDigit(text[lead - 1]))
        --lead;
    const size_t leadDigits = first - lead;
    if (leadDigits < 1 || leadDigits > 3 || text[lead] == '0') return false;
    // Not a fraction's digits nor an exponent's ("2.5e-7,100").
    size_t before = lead;
    if (before > 0 && (text[before - 1] == '+' || text[before - 1] == '-')) --before;
    if (before > 0 && (text[before - 1] == 'e' || text[before - 1] == 'E')) return false;
    if (lead > 0 && text[lead - 1] == '.') return false;
    size_t i = first;
    while (i < text.size() && text[i] == ',') {
        if (!(i + 3 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) && IsDigit(text[i + 3])))
            return false;
        i += 4;
    }
    if (i < text.size() && IsDigit(text[i])) return false;
    return text.find(',', i) == std::string::npos;
}

std::string WithoutCommas(std::string text) {
    std::erase(text, ',');
    return text;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const char* seeds[] = {"12.5",   " -30 ",        "+.5",    "1e3",   "-2.5E-2", "1,250.00",
                           "$1,250", "($1,250.00)",  "(250)",  "-$5",   "12,75",   "1-2",
                           "250,00", "12,345,678.5", "1,2345", "0,250", "1.5,250", "inf",
                           "nan",    "0x10",         "1e400",  "1e-400"};
    int n = 0;
    for (const char* s : seeds)
        sink.Add("seed-" + std::to_string(n++), s);
    sink.Add("seed-huge", std::string(400, '1'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool hasNul = text.find('\0') != std::string::npos;

    double plain = 0;
    const DecimalStatus plainStatus = ParseDecimal(text, plain, DecimalForm::Plain);
    if (plainStatus == DecimalStatus::Ok) {
        if (!std::isfinite(plain)) Fail("a plain number is not finite", text);
        if (hasNul || !OnlyPlainCharacters(text)) Fail("a plain number holds other characters", text);
        const std::string trimmed(Trim(text));
        size_t length = 0;
        const double expected = Strtod(trimmed, length);
        if (length != trimmed.size()) Fail("strtod does not read the whole plain number", text);
        if (expected != plain) Fail("a plain number differs from strtod", text);
    }

    double automation = 0;
    const DecimalStatus automationStatus = ParseDecimal(text, automation, DecimalForm::Automation);
    if (automationStatus == DecimalStatus::Ok && !std::isfinite(automation))
        Fail("an automation number is not finite", text);
    if (text.find_first_of(",$()") == std::string::npos) {
        if (automationStatus != plainStatus) Fail("the forms disagree on a plain text", text);
        if (plainStatus == DecimalStatus::Ok && automation != plain &&
            !(std::isnan(automation) && std::isnan(plain)))
            Fail("the forms differ on a plain number", text);
    }
    if (text.find(',') != std::string::npos) {
        const bool thousands = CommasAreThousands(text);
        double withoutCommas = 0;
        const DecimalStatus withoutStatus =
            ParseDecimal(WithoutCommas(text), withoutCommas, DecimalForm::Automation);
        if (automationStatus != DecimalStatus::NotANumber && !thousands)
            Fail("a comma that is no thousands separator is taken", text);
        if (thousands && automationStatus != withoutStatus)
            Fail("thousands separators change whether a text is a number", text);
        if (automationStatus == DecimalStatus::Ok && withoutCommas != automation)
            Fail("a number with thousands separators differs from the one without", text);
    }
    if (plainStatus == DecimalStatus::Ok && text.find_first_of("+-") == std::string::npos) {
        double negative = 0;
        if (ParseDecimal("(" + text + ")", negative, DecimalForm::Automation) != DecimalStatus::Ok ||
            negative != -plain)
            Fail("a parenthesised number is not its negative", text);
    }

    double leading = 0;
    size_t used = 0;
    const DecimalStatus leadingStatus = ParseLeadingDecimal(text, leading, &used);
    if (plainStatus == DecimalStatus::Ok && (leadingStatus != DecimalStatus::Ok || leading != plain))
        Fail("the leading number of a plain number differs", text);
    if (leadingStatus == DecimalStatus::Ok) {
        if (!std::isfinite(leading)) Fail("a leading number is not finite", text);
        size_t length = 0;
        const double expected = Strtod(text, length);
        // strtod reads further only into forms of its own (hexadecimal after a leading 0).
        if (length != used && text.find_first_of("xX") == std::string::npos)
            Fail("a leading number's length differs from strtod's", text);
        if (length == used && expected != leading) Fail("a leading number differs from strtod", text);
    } else if (used != 0 || leading != 0) {
        Fail("no leading number, yet a length or value", text);
    }
    return 0;
}
