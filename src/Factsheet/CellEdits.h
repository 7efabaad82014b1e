#pragma once
// The browser's cell edits, free of widgets: which fields a user may edit, why an edited text is
// refused, and the user's symbol overrides in archives/SymbolExchange.adm (an ini file with the
// sections [Futures] and [Stocks], one key per market: its number, the value the factsheet's own
// symbol, a comma and the symbol typed). Other programs of the suite read that file; this one only
// writes it.
#include <string>

namespace factsheet_browser {

// Whether edits of the field reach the factsheet or the override file. Computed fields, the
// dates and closes the price columns write, and the descriptive fields are not editable.
bool IsEditableField(int field);

// Why an edited value of a column showing field is refused, or "" when it may be stored. In order:
// a comma (for a point value the message gives its form), a control character (a line break would
// split a line of the factsheet or the override file), a value blank after trimming its trailing
// white space, a field that is not editable, a point value not in the factsheet's form (an
// optional "$", digits with at most one decimal point, above 0), a conversion factor (the market's
// or its options') other than "-9" to "8".
std::string EditRefusal(const std::string& value, int field);

// Writes one override: creates the file with its two sections (CR LF) when it is missing, then sets
// the market's key in its section. Returns "" on success, else what went wrong. *exists tells
// whether the file exists now (false: it could not be created).
std::string WriteSymbolOverride(const std::string& path, bool stockSide, int number,
                                const std::string& storedSymbol, const std::string& typed, bool* exists);

} // namespace factsheet_browser
