// The keyword rules of the ETF sector classification. Every keyword is searched byte for byte in
// the upper-case name text; a blank at either end of a keyword belongs to it, so " GAS" matches
// only behind a blank and "SP " only in front of one.
#include "EtfSectorRules.h"

#include <initializer_list>

namespace etf_sector {

namespace {

bool Contains(const CString& text, const char* keyword) {
    return text.Find(keyword) >= 0;
}

bool ContainsAny(const CString& text, std::initializer_list<const char*> keywords) {
    for (const char* k : keywords)
        if (Contains(text, k)) return true;
    return false;
}

bool BeginsWith(const CString& text, const char* keyword) {
    return text.Find(keyword) == 0;
}

struct Group {
    const char* sector;
    bool (*holds)(const CString& name);
};

// The fourteen keyword groups, in the order they are tested; a later group that holds replaces
// what an earlier one assigned.
const Group kGroups[] = {
    {"Equity",
     [](const CString& n) {
         return ContainsAny(n,
                            {"GROWTH",    " VALUE ",    " OPTION",    " EARNING",   " INCOME",   " RETURN",
                             " EQUITY",   " SMALL-CAP", " MID-CAP",   " LARGE-CAP", " SMALLCAP", " MIDCAP",
                             " LARGECAP", " SMALL CAP", " SMALL/MID", " SMID ",     " MID CAP",  " LARGE CAP",
                             " SM CAP",   " LG CAP",    " LRG CAP",   " LGE CAP",   " HEDGE"});
     }},
    {"Real Estate",
     [](const CString& n) {
         return ContainsAny(n, {"REAL ESTATE", "REALTY"});
     }},
    {"Commodity",
     [](const CString& n) {
         return ContainsAny(n, {"COMMODITY", "CMDTY", "FUTURES"});
     }},
    {"Currency",
     [](const CString& n) {
         return ContainsAny(n, {"CURRENCY", "BRAZILIAN REAL", "ULTRA EURO", "ULTRASHORT EURO", "GOLD/EURO"});
     }},
    {"Money Market", [](const CString& n) { return Contains(n, "MONEY MARKET"); }},
    {"Bond",
     [](const CString& n) {
         return ContainsAny(n, {" BOND ", " MUNI", " BD"});
     }},
    {"Healthcare",
     [](const CString& n) {
         return ContainsAny(n, {"HEALTH", "PHARMA", "MEDIC", "WELLNESS"});
     }},
    {"Energy",
     [](const CString& n) {
         return ContainsAny(n, {"ENERGY", " SOLAR ", " OIL ", " GAS"});
     }},
    {"Metals",
     [](const CString& n) {
         return ContainsAny(n, {" METAL", " ALUMINUM ", " NICKEL ", " COPPER ", " SILVER ", " LITHIUM ",
                                " PLATINUM ", " PALLADIUM ", " STEEL ", " URANIUM ", " GOLD "});
     }},
    {"Sector", [](const CString& n) { return Contains(n, " SECTOR "); }},
    {"Dividend",
     [](const CString& n) {
         return ContainsAny(n, {"DIVIDEND", " DIV "});
     }},
    {"Volatility",
     [](const CString& n) {
         return ContainsAny(n, {"VOLATILITY", " VX ", " VIX "});
     }},
    {"Alternative",
     [](const CString& n) {
         return BeginsWith(n, "ALTERNAT") || ContainsAny(n, {"CRYPTO", "HIGH YIELD", "YLD", "CLIMATE"});
     }},
    {"Emerging",
     [](const CString& n) {
         return ContainsAny(n, {"EMERGING", "EMERG", "EMRG"}) ||
                (Contains(n, " LEADERS") && !Contains(n, " DIV"));
     }},
};

bool IndexFallbackHolds(const CString& n) {
    // "MCSI" is MSCI with its middle letters exchanged, a misspelling found in fund names.
    return ContainsAny(n, {"INDEX", "MSCI", "MCSI", "S&P ", "S AND P", "SP ", "SPDR", "NASDAQ-", "NASDAQ 100",
                           "RUSSELL", "X-TRACKER", "XTRACKERS", "IDX"}) ||
           BeginsWith(n, "AMUNDI");
}

const char* const kSectorNames[] = {"Alternative", "Bond",        "Commodity",    "Currency",    "Dividend",
                                    "Emerging",    "Energy",      "Equity",       "Healthcare",  "Index",
                                    "Metals",      "Mixed Asset", "Money Market", "Real Estate", "Sector",
                                    "Volatility",  "Other"};

} // namespace

int SectorCodeOfName(const CString& sectorName) {
    // A row applies when the name begins with the row's sector name; no sector name begins with
    // another, so at most one row applies.
    int code = 0;
    for (int i = 0; i < kHighestCode; ++i)
        if (BeginsWith(sectorName, kSectorNames[i])) code = i + 1;
    return code;
}

int SectorCodeFromName(const CString& upperName) {
    CString sector;
    for (const Group& g : kGroups)
        if (g.holds(upperName)) sector = g.sector;
    if (sector.GetLength() == 0 && IndexFallbackHolds(upperName)) sector = "Index";
    if (sector.GetLength() == 0) sector = "Other";
    return SectorCodeOfName(sector);
}

} // namespace etf_sector
