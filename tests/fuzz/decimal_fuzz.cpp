// Fuzzes the one decimal parser with report cells, Enter Data cells and trade-list tokens. Checked
// against the C library's conversion: a plain number the parser takes is exactly what strtod reads
// from the whole text, and finite; the automation form agrees with the plain one where the text
// holds none of its extras, and a parenthesised number is its negative; the leading-number read
// takes what strtod takes (but for the forms strtod alone knows: inf, nan, hexadecimal).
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

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const char* seeds[] = {"12.5",   " -30 ",       "+.5",   "1e3",   "-2.5E-2", "1,250.00",
                           "$1,250", "($1,250.00)", "(250)", "-$5",   "12,75",   "1-2",
                           "inf",    "nan",         "0x10",  "1e400", "1e-400"};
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
