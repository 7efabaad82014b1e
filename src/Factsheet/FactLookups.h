#pragma once
// The browser's look-ups beyond CDbFact's own (security types by code or description) and the
// reading of numbers from fact texts: a fact field read "as an integer" or "as a number" takes its
// leading decimal integer or number (blanks skipped, optional sign), 0 when the text does not begin
// with one.
#include <cstdint>
#include <string_view>

#include "Util/CString.h"
#include "factsheetdb/DbFact.h"

namespace factsheet_browser {

// The leading decimal integer of a text, saturated to 32 bits; 0 when there is none.
int32_t LeadingInt(const char* text);
// The leading decimal number of a text; 0 when there is none.
double LeadingDouble(const char* text);

// The description of the security type whose code equals code without regard to case; code itself
// when no type has that code.
CString SecurityTypeDescription(CDbFact& db, const CString& code);
// The same description as kept in the table; null when no type has that code.
const CString* SecurityTypeDescriptionOf(const CDbFact& db, std::string_view code);
// The code of the security type whose description equals text without regard to case; text itself
// when none does.
CString SecurityTypeCode(CDbFact& db, const CString& text);

} // namespace factsheet_browser
