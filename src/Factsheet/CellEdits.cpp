#include "CellEdits.h"

#include <string_view>

#include "Util/Decimal.h"
#include "Util/FileUtil.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace factsheet_browser {

bool IsEditableField(int field) {
    if ((field >= fact::Symbol && field <= fact::Currency) || field == fact::OptDivide ||
        field == fact::OptCvf || field == fact::StrikeDivideOverride)
        return true;
    if ((field >= fact::HasOnlyCash && field <= fact::CusipOrOther) ||
        field == fact::SameAsForSecurityCounting || field == fact::VOiCurrentDay ||
        field == fact::MetastockShortName || field == fact::ContractSizeAsNumber)
        return true;
    if (field == fact::TradingHours || field == fact::MinTickOfClose ||
        (field >= fact::ExpiringDydm1 && field <= fact::OptionsInactive))
        return true;
    return (field >= fact::CashStartDate && field <= fact::ExchSymbol) || field == fact::FuturesCategory ||
           field == fact::ExchangeDetail || field == fact::Unknown;
}

namespace {

constexpr const char* kPointValueForm =
    "A point value must be a number above 0: digits with at most one decimal point and an optional $ "
    "in front, without a sign, commas or blanks (as $1000.00).";
constexpr const char* kConversionFactorForm =
    "A conversion factor must be a whole number from -9 to 8: one digit, with a minus sign in front of "
    "a negative one.";

// The point value as the factsheet writes it: an optional "$", then digits with at most one
// decimal point, of a value above 0 ("$12.50", "31.25", "$.50"). The suite's programs read the
// number after the characters in front of the first digit and as far as it reaches, so any other
// text would be stored and read as another number (a minus sign passed over, "1 000" read as 1)
// or as none (0 reads as a whole point value of 1).
bool IsPointValueText(std::string_view text) {
    if (!text.empty() && text.front() == '$') text.remove_prefix(1);
    if (text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
    double value = 0.0;
    return ParseDecimal(text, value) == DecimalStatus::Ok && value > 0.0;
}

// A conversion factor as the factsheet writes it: "-9" to "8". The factsheet reads any other value
// of a market's own factor as 0, an option's factor outside them fails its prices' form, and the
// stock record holds two characters ("-10" would be kept as "-1").
bool IsConversionFactorText(std::string_view text) {
    if (text.size() == 2 && text[0] == '-') return text[1] >= '1' && text[1] <= '9';
    return text.size() == 1 && text[0] >= '0' && text[0] <= '8';
}

} // namespace

std::string EditRefusal(const std::string& value, int field) {
    // A point value grouped in thousands is told the form it must take.
    if (value.find(',') != std::string::npos)
        return field == fact::PointValue ? kPointValueForm : "Entry may not contain a comma.";
    for (unsigned char c : value)
        if (c < 32 || c == 127) return "Entry may not contain a control character.";
    if (value.find_last_not_of(" \t") == std::string::npos) return "Entry may not be blank.";
    if (!IsEditableField(field)) return "That field is not editable.";
    if (field == fact::PointValue && !IsPointValueText(value)) return kPointValueForm;
    if ((field == fact::Cvf || field == fact::OptCvf) && !IsConversionFactorText(value))
        return kConversionFactorForm;
    return "";
}

std::string WriteSymbolOverride(const std::string& path, bool stockSide, int number,
                                const std::string& storedSymbol, const std::string& typed, bool* exists) {
    *exists = DoesFileExist(path.c_str());
    if (!*exists) {
        if (int err = platform::ReplaceFileContent(path, "[Futures]\r\n[Stocks]\r\n"))
            return "SymbolExchange.adm could not be created: " + platform::ErrorText(err);
        *exists = true;
    }
    platform::IniFile ini(path);
    if (!ini.WriteString(stockSide ? "Stocks" : "Futures", std::to_string(number),
                         storedSymbol + "," + typed))
        return "SymbolExchange.adm could not be written: " +
               std::string(platform::ErrorText(ini.LastError()));
    return "";
}

} // namespace factsheet_browser
