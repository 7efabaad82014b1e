// Footnotes: the remarks about a market in archives\cdbnotes.adm (commodity side) and
// archives\sdbnotes.adm (stock side), read afresh on every request.
#include "DbFact.h"
#include "FactsheetEnv.h"
#include "TextLines.h"
#include "Util/Errors.h"

CString CDbFact::GetFootNotes(const MarketIdType& id) {
    const char* file = nullptr;
    if (id.IsStock == 0)
        file = "archives\\cdbnotes.adm";
    else if (id.IsStock == 1)
        file = "archives\\sdbnotes.adm";
    else
        RaiseAssertion(__FILE__, __LINE__, "Unkonwn IsStock in CDbFact::GetFootNotes");
    std::vector<CString> lines;
    CString damage;
    const factsheet_text::TableRead read = factsheet_text::ReadTrimmedLines(
        factsheet_env::SuitePath(factsheet_env::SuiteFolder(), file), lines, damage);
    if (read == factsheet_text::TableRead::Missing) return CString();
    // A damaged line may have been one of the market's remarks: an error, never the remarks without it.
    if (read == factsheet_text::TableRead::Damaged) RaiseAssertion(__FILE__, __LINE__, damage);
    std::string result;
    for (const CString& line : lines) {
        const int comma = line.Find(',');
        // The leading number saturates at 32 bits, so a huge number is never another market's.
        if (comma < 0 || factsheet_text::LeadingNumber(line.c_str()) != id.number) continue;
        if (!result.empty()) result += ' ';
        result += line.str().substr(static_cast<size_t>(comma) + 1);
    }
    return CString(std::move(result));
}
