// The currency table: reading and writing archives\currconv.adm.
#include "CurrencyTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "FactsheetEnv.h"
#include "FactsheetWriters.h"
#include "MetaFileError.h"
#include "SelectionOrder.h"
#include "TextLines.h"
#include "Util/FileUtil.h"
#include "Util/PortfolioDescription.h"
#include "Util/Settings.h"
#include "Util/Text.h"
#include "platform/Files.h"

void SetTerminatedField(char* field, int size, const char* text) {
    std::memset(field, 0, static_cast<size_t>(size));
    if (text) std::strncpy(field, text, static_cast<size_t>(size - 1));
}

namespace {

[[noreturn]] void Fail(const CString& message) {
    throw ECorruptOrMissingMetaFileError("currconv.adm", message);
}

} // namespace

TCurrencyConverter::TCurrencyConverter() {
    InitPortfolio();
}

void TCurrencyConverter::InitPortfolio() {
    Portfolio = std::make_shared<PortfolioDescription>();
    // The defaults come from the settings; without them the converter keeps the built-in ones.
    if (GlobalSettings) LoadPortfolioDefaults(*Portfolio, true);
    Portfolio->IncludeSaturdays = 0;
}

TCurrencyConverter::~TCurrencyConverter() = default;

int TCurrencyConverter::FindCurrency(const char* code) const {
    for (int i = static_cast<int>(Currencies.size()) - 1; i >= 0; --i)
        if (std::strcmp(Currencies[i].code, code) == 0) return i;
    return -1;
}

bool TCurrencyConverter::IsLookupMarket(const MarketIdType& id) const {
    if (id.number < 1 || id.IsStock != 0 || id.IsOption != 0) return false;
    for (const tCurrencyLookupByPairType& p : LookupPairs)
        if (p.market == id) return true;
    return false;
}

void TCurrencyConverter::ReadOrWrite(bool read) {
    const CString suite = factsheet_env::SuiteFolder();
    const std::string path = factsheet_env::SuitePath(suite, "archives\\currconv.adm");
    if (read) {
        std::vector<CString> lines;
        CString damage;
        const factsheet_text::TableRead readLines = factsheet_text::ReadTrimmedLines(path, lines, damage);
        if (readLines == factsheet_text::TableRead::Missing) return;
        LookupPairs.clear();
        FixedRates.clear();
        Currencies.clear();
        // A damaged line may have been any record: the table is refused as a file of a bad format.
        if (readLines == factsheet_text::TableRead::Damaged)
            Fail(CString("currconv.adm has invalid format\n") + damage);
        if (lines.empty() || std::strncmp(lines[0].c_str(), "Version ", 8) != 0)
            Fail("currconv.adm has invalid format");
        if (std::atoi(lines[0].c_str() + 8) != 101) Fail("currconv.adm has unknown version");
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<CString> f = factsheet_text::SplitCommaSeparated(lines[i]);
            if (f.empty()) continue;
            const char* key = f[0].c_str();
            if (EqualsNoCase(key, "Declare")) {
                if (f.size() < 4) Fail("currconv.adm has invalid format 7");
                CurrencyType c;
                SetTerminatedField(c.code, sizeof c.code, f[1].c_str());
                SetTerminatedField(c.name, sizeof c.name, f[2].c_str());
                c.number = static_cast<int16_t>(std::atol(f[3].c_str()));
                Currencies.push_back(c);
            } else if (EqualsNoCase(key, "Fixed")) {
                if (f.size() < 4) Fail("currconv.adm has invalid format 4");
                FixedCurrencyConversionType r;
                SetTerminatedField(r.from, sizeof r.from, f[1].c_str());
                SetTerminatedField(r.to, sizeof r.to, f[2].c_str());
                r.rate = factsheet_text::LeadingDecimal(f[3]);
                FixedRates.push_back(r);
            } else if (EqualsNoCase(key, "Lookup")) {
                if (f.size() < 5) Fail("currconv.adm has invalid format 5");
                tCurrencyLookupByPairType p;
                SetTerminatedField(p.from, sizeof p.from, f[1].c_str());
                SetTerminatedField(p.to, sizeof p.to, f[2].c_str());
                p.market = MarketIdType(static_cast<int32_t>(std::atol(f[3].c_str())),
                                        std::atol(f[4].c_str()) != 0 ? 1 : 0, 0);
                LookupPairs.push_back(p);
            }
        }
        // Sorted by code ignoring case in the order of the selection sort the table has always
        // had (the first of the smallest codes from each position on, swapped into place).
        const std::vector<size_t> order =
            factsheet_order::SelectionSortOrder(Currencies.size(), [&](size_t a, size_t b) {
                return CompareNoCase(Currencies[a].code, Currencies[b].code) < 0;
            });
        std::vector<CurrencyType> sorted;
        sorted.reserve(order.size());
        for (size_t index : order)
            sorted.push_back(Currencies[index]);
        Currencies = std::move(sorted);
        // Each pair's currencies by one index of the codes (the last of equal codes, as
        // FindCurrency answers) instead of a search per pair.
        std::unordered_map<std::string, int> lastIndex;
        lastIndex.reserve(Currencies.size());
        for (size_t i = 0; i < Currencies.size(); ++i)
            lastIndex[Currencies[i].code] = static_cast<int>(i);
        auto indexOf = [&](const char* code) {
            auto it = lastIndex.find(code);
            return it == lastIndex.end() ? -1 : it->second;
        };
        for (FixedCurrencyConversionType& r : FixedRates) {
            r.fromIndex = indexOf(r.from);
            r.toIndex = indexOf(r.to);
        }
        for (tCurrencyLookupByPairType& p : LookupPairs) {
            p.fromIndex = indexOf(p.from);
            p.toIndex = indexOf(p.to);
        }
        return;
    }
    // Replaced as a whole, durably: a failed write leaves the old table as it was.
    ReplaceWholeFile(CString(path), FormatCurrencyFile(*this), CString("Can't write file ") + path);
}
