// The texts a market is shown by: its symbol with index qualifiers and the inactive apostrophe,
// its exchange and place in the exchange list, its name with the case repaired word by word; and
// the close price stored into a stock record.
#include <cstring>

#include "DbFact.h"
#include "ExchangeList.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "Util/TextFields.h"

namespace {

constexpr int kRecordExchange = 90, kRecordExchangeWidth = 6;
constexpr int kShortSymbol = 2, kShortSymbolWidth = 8, kSymbolField = 66, kSymbolWidth = 20;
constexpr int kLatestClose = 234, kPreviousClose = 238;

CString RecordText(const char* p, int width) {
    int n = width;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    return CString(p, n);
}

void PutBlankPadded(char* p, int width, const CString& text) {
    std::memset(p, ' ', static_cast<size_t>(width));
    const int n = text.GetLength() < width ? text.GetLength() : width;
    std::memcpy(p, text.c_str(), static_cast<size_t>(n));
}

bool Is(const CString& text, const char* word) {
    return EqualsNoCase(text.str(), word);
}

// Position of sub in text at or after from; -1 when absent.
int FindFrom(const CString& text, const char* sub, int from) {
    const std::string& s = text.str();
    if (from > static_cast<int>(s.size())) return -1;
    const size_t at = s.find(sub, static_cast<size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// --- the name's case repair -----------------------------------------------------------------------

struct WordRule {
    const char* word;
    const char* becomes;
    bool lastOnly;
};

const WordRule kWordTable[] = {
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
    const char* test; // the text tested for; null when it is the text replaced
    const char* find;
    const char* replace;
};

// The whole-name replacements, in the order they are made.
const Replacement kReplacements[] = {
    {When::Anywhere, nullptr, "NEW ", "New "},
    {When::NotFirst, nullptr, " CO.", " Co"},
    {When::NotFirst, nullptr, " CO", " Co"},
    {When::Anywhere, nullptr, "'S ", "'s "},
    {When::Anywhere, nullptr, "Hp ", "HP "},
    {When::Anywhere, nullptr, "Mcrae", "McRae"},
    {When::Start, nullptr, "icad ", "iCAD "},
    {When::Start, nullptr, "PAPA John'S", "Papa John's"},
    {When::Start, nullptr, "BIG ", "Big "},
    {When::Start, nullptr, "THE ", "The "},
    {When::Anywhere, nullptr, "COCA ", "Coca "},
    {When::Anywhere, nullptr, "SpA", "Spa"},
    {When::Anywhere, nullptr, "Aapl", "AAPL"},
    {When::Anywhere, nullptr, "aapl", "AAPL"},
    {When::Anywhere, nullptr, "Cac-40", "CAC-40"},
    {When::Anywhere, nullptr, "HANG Seng", "Hang Seng"},
    {When::Anywhere, nullptr, "Nvda", "NVDA"},
    {When::Anywhere, nullptr, "(reit)", "(REIT)"},
    {When::Anywhere, nullptr, " reit", " REIT"},
    {When::Anywhere, nullptr, "Gsti ", "GSTI "},
    {When::Anywhere, nullptr, "Nasd ", "NASD "},
    {When::Anywhere, nullptr, "Djia ", "DJIA "},
    {When::Anywhere, nullptr, "Cdnx ", "CDNX "},
    {When::Anywhere, nullptr, "Crsp ", "CRSP "},
    {When::Anywhere, nullptr, "Gsci ", "GSCI "},
    {When::Anywhere, nullptr, "Glbl ", "GLBL "},
    {When::Anywhere, nullptr, "Bj's ", "BJ's "},
    {When::Anywhere, nullptr, "Gspi ", "GSPI "},
    {When::Anywhere, nullptr, "Ise-Ccm ", "ISE-CCM "},
    {When::Anywhere, nullptr, "Ise-Revere ", "ISE-Revere "},
    {When::Anywhere, nullptr, "Mid-Cap ", "Mid Cap "},
    {When::Anywhere, nullptr, "MID CAP ", "Mid Cap "},
    {When::Anywhere, nullptr, "Midcap ", "Mid Cap "},
    {When::Anywhere, nullptr, "MidCap ", "Mid Cap "},
    {When::Anywhere, nullptr, "Small-Cap ", "SmallCap "},
    {When::Anywhere, nullptr, "Small CAP ", "SmallCap "},
    {When::Anywhere, nullptr, "Smallcap ", "SmallCap "},
    {When::Anywhere, nullptr, " Usd ", " USD "},
    {When::Anywhere, nullptr, " Ucits", " UCITS"},
    {When::Anywhere, nullptr, "Jp Morgan ", "JP Morgan "},
    {When::Anywhere, nullptr, "Jpmorgan ", "JP Morgan "},
    {When::Anywhere, nullptr, "Conocophillips", "Conoco-Phillips"},
    {When::Anywhere, nullptr, "Mcdonald's", "McDonald's"},
    {When::Anywhere, nullptr, "Cvs ", "CVS "},
    {When::Anywhere, nullptr, "Fedex ", "FedEx "},
    {When::Anywhere, nullptr, " Se B ", " SE B "},
    {When::Anywhere, nullptr, " Bel-20 ", " BEL-20 "},
    {When::Anywhere, nullptr, " Kfx ", " KFX "},
    {When::Anywhere, nullptr, " Ibex ", " IBEX "},
    {When::Anywhere, nullptr, " Bse ", " BSE "},
    {When::Anywhere, nullptr, " Aex ", " AEX "},
    {When::Anywhere, nullptr, " Asx ", " ASX "},
    {When::Anywhere, nullptr, " Atx ", " ATX "},
    {When::Anywhere, nullptr, " Aim ", " AIM "},
    {When::Anywhere, nullptr, "Topix", "TOPIX"},
    {When::Anywhere, nullptr, "Chdow ", "ChDOW "},
    {When::Anywhere, nullptr, "Qrx ", "QRX "},
    {When::Anywhere, nullptr, "Mbia ", "MBIA "},
    {When::Anywhere, nullptr, "Amex", "AMEX"},
    {When::Anywhere, nullptr, "Nyse", "NYSE"},
    {When::Anywhere, nullptr, "Nasdaq", "NASDAQ"},
    {When::Anywhere, nullptr, "Omx", "OMX"},
    {When::Anywhere, nullptr, "Dax", "DAX"},
    {When::Anywhere, nullptr, "Tecdax", "TecDAX"},
    {When::Anywhere, nullptr, "Mdax", "MDAX"},
    {When::Anywhere, nullptr, "Ftse", "FTSE"},
    {When::NotFirst, nullptr, "_gi", "_GI"},
    {When::NotFirst, nullptr, "_pi", "_PI"},
    {When::NotFirst, " Mib", "Mib", "MIB"},
    {When::NotFirst, " Etf", "Etf", "ETF"},
    {When::Anywhere, nullptr, "Etfs", "ETFS"},
    {When::Anywhere, nullptr, "Etfx", "ETFX"},
    {When::NotFirst, " Etn", "Etn", "ETN"},
    {When::NotFirst, " Ii", "Ii", "II"},
    {When::NotFirst, " Llc", "Llc", "LLC"},
    {When::NotFirst, " Reit", "Reit", "REIT"},
    {When::Anywhere, nullptr, "Spdr", "SPDR"},
    {When::Anywhere, nullptr, "Spx", "SPX"},
    {When::Anywhere, nullptr, "Tsx", "TSX"},
    {When::Anywhere, nullptr, "Cboe", "CBOE"},
    {When::Anywhere, nullptr, "Usb", "USB"},
    {When::Anywhere, nullptr, "Msci", "MSCI"},
};

bool ReplacementApplies(const CString& text, const Replacement& r) {
    const char* test = r.test ? r.test : r.find;
    switch (r.when) {
    case When::Anywhere:
        return text.Find(test) >= 0;
    case When::NotFirst:
        return FindFrom(text, test, 1) >= 0;
    case When::Start:
        return text.Find(test) == 0;
    }
    return false;
}

// The word with its first letter, the letter after a "-" and after an apostrophe upper-case and
// every other letter lower-case. Only ASCII letters change; 8-bit bytes stay as they are.
CString MixedCase(const CString& word) {
    std::string s = word.str();
    for (size_t i = 0; i < s.size(); ++i) {
        const bool upper = i == 0 || s[i - 1] == '-' || s[i - 1] == '\'';
        s[i] = upper ? UpperChar(s[i]) : FoldChar(s[i]);
    }
    return CString(std::move(s));
}

CString RepairedWord(const CString& w, int position, int lastPosition) {
    for (const WordRule& rule : kWordTable)
        if (Is(w, rule.word) && (!rule.lastOnly || position == lastPosition)) return CString(rule.becomes);
    const int length = w.GetLength();
    const bool markInside = FindFrom(w, "&", 1) >= 0 || FindFrom(w, ".", 1) >= 0;
    const bool shortFirst = position == 0 && length < 5;
    const bool digitFirst = length > 0 && w[0] >= '0' && w[0] <= '9';
    if (markInside || shortFirst || digitFirst || length <= 3) return w;
    return MixedCase(w);
}

} // namespace

CString CDbFact::GetSymbol(const MarketIdType& id) {
    if (id.number < 1) return CString();
    if (id.IsStock == 0) {
        CString s = GetFact(id, 2);
        const CString options = GetFact(id, 74);
        const bool optionsInactive =
            factsheet_text::LeadingNumber(options.c_str()) != 0 || GetFact(id, 24).IsEmpty();
        if (factsheet_text::LeadingNumber(GetFact(id, 73).c_str()) != 0 && optionsInactive &&
            s.Find('\'') < 0 && AppendApostropheToDelistedSymbol)
            s += "'";
        return s;
    }
    CString s = GetFact(id, 2);
    CString e = GetExchange(id);
    e.MakeUpper();
    StockFactRecord record;
    if (e.Find("INDEX") >= 0 && AccessStockRecord(id.number, record.data(), false, false)) {
        const CString c = RecordText(record.data() + kRecordExchange, kRecordExchangeWidth);
        const CString before = s;
        if (UseIndexSymbolQualifiers) {
            if (Is(c, "INDEX") && s.Find("-I") < 0) s += "-I";
            if (Is(c, "FINDEX") && s.Find("-F") < 0) s += "-F";
        } else {
            TrimTrailingWhiteSpace(s);
            auto cut = [&](const char* qualifier, const char* code) {
                const int at = s.Find(qualifier);
                if (at > 0 && at == s.GetLength() - 2 && Is(c, code)) s = s.Left(at);
            };
            cut("-I", "INDEX");
            cut("-F", "FINDEX");
        }
        // The changed symbol is stored when it fits the symbol field (so it is found there next
        // time and stored once) and the file may be written; otherwise it is only answered.
        if (s != before && s.GetLength() <= kSymbolWidth && !stockReadOnly_ &&
            AccessStockRecord(id.number, record.data(), false, false)) {
            PutBlankPadded(record.data() + kShortSymbol, kShortSymbolWidth, s);
            PutBlankPadded(record.data() + kSymbolField, kSymbolWidth, s);
            AccessStockRecord(id.number, record.data(), true, true);
        }
    }
    if (s.Find('\'') < 0 && AppendApostropheToDelistedSymbol && IsInactive(MarketIdType(id.number, 1, 0)))
        s += "'";
    return s;
}

CString CDbFact::GetExchange(const MarketIdType& id) {
    CString x = GetFact(id, 3);
    if (x.IsEmpty()) x = "CASH";
    x.MakeUpper();
    if (std::strncmp(x.c_str(), "NYSE MKTS LLC", 13) == 0) return CString("NYSE American");
    return x;
}

int CDbFact::GetExchangeListIndex(const MarketIdType& id) {
    const ExchangeListType* list = LoadedExchangeList();
    if (!list) return -1;
    return list->FindByName(GetExchange(id).c_str());
}

CString CDbFact::GetName(const MarketIdType& id) {
    if (id.IsStock == 0) return GetFact(id, 4);
    const CString n = GetFact(id, 4);
    ScalingList<CString> pieces;
    SplitByChar(n, ' ', pieces, true);
    const int last = pieces.GetCount() - 1;
    const bool upperFirst =
        FindFrom(n, " - DJ ", 1) >= 0 || FindFrom(n, " - S&P ", 1) >= 0 || FindFrom(n, "Nasd", 1) >= 0;
    std::string result;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        if (pieces[i].IsEmpty()) continue;
        CString w = RepairedWord(pieces[i], i, last);
        if (i == 0 && upperFirst) w.MakeUpper();
        result += w.str();
        result += ' ';
    }
    CString text(std::move(result));
    TrimTrailingWhiteSpace(text);
    for (const Replacement& r : kReplacements)
        if (ReplacementApplies(text, r)) ReplaceAll(text, r.find, r.replace);
    return text;
}

void CDbFact::StoreStockClose(int number, int32_t price, bool previous) {
    // A market that is not in the factsheet gets nothing: no free record is written, and the
    // shared file never grows for it.
    if (IsEmpty(MarketIdType(number, 1, 0))) return;
    StockFactRecord record;
    if (!AccessStockRecord(number, record.data(), false, false)) return;
    char* p = record.data() + (previous ? kPreviousClose : kLatestClose);
    const uint32_t v = static_cast<uint32_t>(price);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    AccessStockRecord(number, record.data(), true, false);
}

int CloseFieldTypeFromCode(const char* code) {
    static const char* const kCodes[] = {"", "S", "T", "A"};
    const CString given(code ? code : "");
    for (int i = 3; i >= 0; --i)
        if (Is(given, kCodes[i])) return i;
    return 0;
}

const char* CloseFieldTypeName(int type) {
    static const char* const kNames[] = {"Unclassified", "Settlement", "Last Trade",
                                         "Last Activity (Trade or Settlement)"};
    return type >= 0 && type <= 3 ? kNames[type] : "";
}
