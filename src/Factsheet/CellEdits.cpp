#include "CellEdits.h"

#include "Util/FileUtil.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace factsheet_browser {

bool IsEditableField(int field) {
    if ((field >= 2 && field <= 17) || field == 20 || field == 21 || field == 25) return true;
    if ((field >= 30 && field <= 33) || field == 42 || field == 43 || field == 57 || field == 58) return true;
    if (field == 62 || field == 63 || (field >= 65 && field <= 74)) return true;
    return (field >= 76 && field <= 78) || field == 81 || field == 84 || field == 89;
}

std::string EditRefusal(const std::string& value, int field) {
    if (value.find(',') != std::string::npos) return "Entry may not contain a comma.";
    for (unsigned char c : value)
        if (c < 32 || c == 127) return "Entry may not contain a control character.";
    if (value.find_last_not_of(" \t") == std::string::npos) return "Entry may not be blank.";
    if (!IsEditableField(field)) return "That field is not editable.";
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
