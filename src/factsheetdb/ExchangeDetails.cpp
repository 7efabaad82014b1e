// Loading the exchange details and the security types.
#include "DbFact.h"
#include "FactsheetEnv.h"
#include "TextLines.h"

namespace {

// Reads archives\<file> of the suite; false (list untouched) when the file cannot be read. A file
// with a damaged line is refused whole, as if it were missing, and the "Exception" box names the
// line: these tables are optional, so the load goes on, but never with a list that silently lacks
// the damaged line's record.
bool ReadTable(const char* file, std::vector<std::vector<CString>>& records) {
    std::vector<CString> lines;
    const CString suite = factsheet_env::SuiteFolder();
    // The path as given: the opening resolves it.
    CString damage;
    switch (factsheet_text::ReadTrimmedLines(suite.str() + "archives\\" + file, lines, damage)) {
    case factsheet_text::TableRead::Missing:
        return false;
    case factsheet_text::TableRead::Damaged:
        factsheet_env::ShowExceptionBox(CString("Invalid file ") + file + "\n" + damage);
        return false;
    case factsheet_text::TableRead::Read:
        break;
    }
    for (const CString& line : lines) {
        if (line.IsEmpty()) continue;
        std::vector<CString> pieces = factsheet_text::SplitAtCommas(line);
        if (pieces.size() >= 2) records.push_back(std::move(pieces));
    }
    return true;
}

} // namespace

void CDbFact::LoadExchangeDetails() {
    std::vector<std::vector<CString>> records;
    if (!ReadTable("ExchangeDetail.adm", records)) return;
    ExchangeDetails.clear();
    for (auto& r : records) {
        r.resize(4 > r.size() ? 4 : r.size());
        ExchangeDetails.push_back({r[0], r[1], r[2], r[3]});
    }
}

void CDbFact::LoadSecurityTypes() {
    std::vector<std::vector<CString>> records;
    if (!ReadTable("securitytypes.adm", records)) return;
    SecurityDetails.clear();
    for (auto& r : records)
        SecurityDetails.push_back({r[0], r[1]});
}
