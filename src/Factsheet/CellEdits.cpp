#include "CellEdits.h"

#include "Util/FileUtil.h"
#include "factsheetdb/DbFact.h"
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

std::string EditRefusal(const std::string& value, int field) {
    if (value.find(',') != std::string::npos) return "Entry may not contain a comma.";
    for (unsigned char c : value)
        if (c < 32 || c == 127) return "Entry may not contain a control character.";
    if (value.find_last_not_of(" \t") == std::string::npos) return "Entry may not be blank.";
    if (!IsEditableField(field)) return "That field is not editable.";
    // The suite's programs read the point value as a number: a text without one would be stored
    // and then read as no point value at all.
    double pointValue = 0.0;
    if (field == fact::PointValue && !CDbFact::ReadPointValue(value, pointValue))
        return "A point value must hold a number.";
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
