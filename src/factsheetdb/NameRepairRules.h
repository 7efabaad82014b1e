#pragma once
// The rules of a stock name's case repair: the word table (a stored word and the text it shows as)
// and the whole-name replacements made after the words are repaired, in the order they are made.
// CDbFact::AppendRepairedName applies them.
#include <string_view>

namespace name_repair {

struct WordRule {
    std::string_view word;
    const char* becomes;
    bool lastOnly;
};

inline constexpr WordRule kWordTable[] = {
    {"ISHARES", "iShares", false}, {"CP", "Corp", false},
    {"(THE)", "(The)", false},     {"PHRM", "Pharmaceuticals", false},
    {"BASF", "BASF", false},       {"BK", "Bank", false},
    {"BRD", "Board", false},       {"EXPLORTN", "Exploration", false},
    {"BNCRP", "Bancorp", false},   {"INDS", "Industries", false},
    {"IND", "Industries", false},  {"IN", "Inc", true},
    {"INC", "Inc", false},         {"LTD", "Ltd", false},
    {"ETP", "ETP", false},         {"L", "Ltd", true},
    {"COR", "Corp", true},
};

enum class When { Anywhere, NotFirst, Start };
struct Replacement {
    When when;
    std::string_view test; // the text tested for; empty when it is the text replaced
    const char* find;
    const char* replace;
};

// The whole-name replacements, in the order they are made.
inline constexpr Replacement kReplacements[] = {
    {When::Anywhere, {}, "NEW ", "New "},
    {When::NotFirst, {}, " CO.", " Co"},
    {When::NotFirst, {}, " CO", " Co"},
    {When::Anywhere, {}, "'S ", "'s "},
    {When::Anywhere, {}, "Hp ", "HP "},
    {When::Anywhere, {}, "Mcrae", "McRae"},
    {When::Start, {}, "icad ", "iCAD "},
    {When::Start, {}, "PAPA John'S", "Papa John's"},
    {When::Start, {}, "BIG ", "Big "},
    {When::Start, {}, "THE ", "The "},
    {When::Anywhere, {}, "COCA ", "Coca "},
    {When::Anywhere, {}, "SpA", "Spa"},
    {When::Anywhere, {}, "Aapl", "AAPL"},
    {When::Anywhere, {}, "aapl", "AAPL"},
    {When::Anywhere, {}, "Cac-40", "CAC-40"},
    {When::Anywhere, {}, "HANG Seng", "Hang Seng"},
    {When::Anywhere, {}, "Nvda", "NVDA"},
    {When::Anywhere, {}, "(reit)", "(REIT)"},
    {When::Anywhere, {}, " reit", " REIT"},
    {When::Anywhere, {}, "Gsti ", "GSTI "},
    {When::Anywhere, {}, "Nasd ", "NASD "},
    {When::Anywhere, {}, "Djia ", "DJIA "},
    {When::Anywhere, {}, "Cdnx ", "CDNX "},
    {When::Anywhere, {}, "Crsp ", "CRSP "},
    {When::Anywhere, {}, "Gsci ", "GSCI "},
    {When::Anywhere, {}, "Glbl ", "GLBL "},
    {When::Anywhere, {}, "Bj's ", "BJ's "},
    {When::Anywhere, {}, "Gspi ", "GSPI "},
    {When::Anywhere, {}, "Ise-Ccm ", "ISE-CCM "},
    {When::Anywhere, {}, "Ise-Revere ", "ISE-Revere "},
    {When::Anywhere, {}, "Mid-Cap ", "Mid Cap "},
    {When::Anywhere, {}, "MID CAP ", "Mid Cap "},
    {When::Anywhere, {}, "Midcap ", "Mid Cap "},
    {When::Anywhere, {}, "MidCap ", "Mid Cap "},
    {When::Anywhere, {}, "Small-Cap ", "SmallCap "},
    {When::Anywhere, {}, "Small CAP ", "SmallCap "},
    {When::Anywhere, {}, "Smallcap ", "SmallCap "},
    {When::Anywhere, {}, " Usd ", " USD "},
    {When::Anywhere, {}, " Ucits", " UCITS"},
    {When::Anywhere, {}, "Jp Morgan ", "JP Morgan "},
    {When::Anywhere, {}, "Jpmorgan ", "JP Morgan "},
    {When::Anywhere, {}, "Conocophillips", "Conoco-Phillips"},
    {When::Anywhere, {}, "Mcdonald's", "McDonald's"},
    {When::Anywhere, {}, "Cvs ", "CVS "},
    {When::Anywhere, {}, "Fedex ", "FedEx "},
    {When::Anywhere, {}, " Se B ", " SE B "},
    {When::Anywhere, {}, " Bel-20 ", " BEL-20 "},
    {When::Anywhere, {}, " Kfx ", " KFX "},
    {When::Anywhere, {}, " Ibex ", " IBEX "},
    {When::Anywhere, {}, " Bse ", " BSE "},
    {When::Anywhere, {}, " Aex ", " AEX "},
    {When::Anywhere, {}, " Asx ", " ASX "},
    {When::Anywhere, {}, " Atx ", " ATX "},
    {When::Anywhere, {}, " Aim ", " AIM "},
    {When::Anywhere, {}, "Topix", "TOPIX"},
    {When::Anywhere, {}, "Chdow ", "ChDOW "},
    {When::Anywhere, {}, "Qrx ", "QRX "},
    {When::Anywhere, {}, "Mbia ", "MBIA "},
    {When::Anywhere, {}, "Amex", "AMEX"},
    {When::Anywhere, {}, "Nyse", "NYSE"},
    {When::Anywhere, {}, "Nasdaq", "NASDAQ"},
    {When::Anywhere, {}, "Omx", "OMX"},
    {When::Anywhere, {}, "Dax", "DAX"},
    {When::Anywhere, {}, "Tecdax", "TecDAX"},
    {When::Anywhere, {}, "Mdax", "MDAX"},
    {When::Anywhere, {}, "Ftse", "FTSE"},
    {When::NotFirst, {}, "_gi", "_GI"},
    {When::NotFirst, {}, "_pi", "_PI"},
    {When::NotFirst, " Mib", "Mib", "MIB"},
    {When::NotFirst, " Etf", "Etf", "ETF"},
    {When::Anywhere, {}, "Etfs", "ETFS"},
    {When::Anywhere, {}, "Etfx", "ETFX"},
    {When::NotFirst, " Etn", "Etn", "ETN"},
    {When::NotFirst, " Ii", "Ii", "II"},
    {When::NotFirst, " Llc", "Llc", "LLC"},
    {When::NotFirst, " Reit", "Reit", "REIT"},
    {When::Anywhere, {}, "Spdr", "SPDR"},
    {When::Anywhere, {}, "Spx", "SPX"},
    {When::Anywhere, {}, "Tsx", "TSX"},
    {When::Anywhere, {}, "Cboe", "CBOE"},
    {When::Anywhere, {}, "Usb", "USB"},
    {When::Anywhere, {}, "Msci", "MSCI"},
};

} // namespace name_repair
