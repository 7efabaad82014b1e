// The texts a market is shown by: its symbol with index qualifiers and the inactive apostrophe,
// its exchange and place in the exchange list, its name with the case repaired word by word; and
// the close price stored into a stock record.
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "DbFact.h"
#include "ExchangeList.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "Util/TextFields.h"

namespace {

// A text field of a stock record without its trailing blanks and NULs.
CString RecordText(const char* record, StockField field) {
    const char* p = stock_record::At(record, field);
    int n = stock_record::WidthOf(field);
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    return CString(p, n);
}

bool Is(const CString& text, std::string_view word) {
    return EqualsNoCase(text.str(), word);
}

// Position of sub in text at or after from; -1 when absent.
int FindFrom(std::string_view s, const char* sub, int from) {
    if (from > static_cast<int>(s.size())) return -1;
    const size_t length = std::strlen(sub);
    if (length == 0) return from;
    const void* at = ::memmem(s.data() + from, s.size() - static_cast<size_t>(from), sub, length);
    return at ? static_cast<int>(static_cast<const char*>(at) - s.data()) : -1;
}

// --- the name's case repair -----------------------------------------------------------------------

struct WordRule {
    std::string_view word;
    const char* becomes;
    bool lastOnly;
};

constexpr WordRule kWordTable[] = {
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

constexpr size_t LongestRuleWord() {
    size_t n = 0;
    for (const WordRule& rule : kWordTable)
        n = rule.word.size() > n ? rule.word.size() : n;
    return n;
}
constexpr size_t kLongestRuleWord = LongestRuleWord();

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

// A pair of neighbouring bytes as one of 4096 hash slots. A text that lacks the first pair of a
// pattern cannot hold the pattern, so most replacements are ruled out without a search; the search
// decides the rest.
constexpr unsigned kPairSlots = 4096;
uint16_t PairSlot(char a, char b) {
    return static_cast<uint16_t>(((static_cast<unsigned char>(a) << 4) ^ static_cast<unsigned char>(b)) &
                                 (kPairSlots - 1));
}

// A set of replacements by their place in kReplacements.
class ReplacementSet {
public:
    static constexpr size_t kCount = std::size(kReplacements);
    static_assert(kCount <= 128, "two words hold every replacement");
    void Add(size_t i) { words_[i / 64] |= uint64_t(1) << (i % 64); }
    ReplacementSet& operator|=(const ReplacementSet& other) {
        words_[0] |= other.words_[0];
        words_[1] |= other.words_[1];
        return *this;
    }
    // The first member at or after from; kCount when there is none.
    size_t Next(size_t from) const {
        for (size_t w = from / 64; w < 2 && from < kCount; ++w) {
            const uint64_t rest = from / 64 == w ? words_[w] >> (from % 64) << (from % 64) : words_[w];
            if (rest) return w * 64 + static_cast<size_t>(std::countr_zero(rest));
            from = (w + 1) * 64;
        }
        return kCount;
    }

private:
    uint64_t words_[2] = {0, 0};
};

// The replacements a text may hold by the first pair of the text each tests for: a text's own
// pairs name them at one look-up each, so the rest are never tried. A pattern under two bytes is
// a candidate for every text.
class ReplacementCandidates {
public:
    static const ReplacementCandidates& Get() {
        static const ReplacementCandidates table;
        return table;
    }
    ReplacementSet Of(std::string_view s) const {
        ReplacementSet set = always_;
        for (size_t i = 1; i < s.size(); ++i)
            if (const uint8_t b = bucketOfSlot_[PairSlot(s[i - 1], s[i])]) set |= buckets_[b];
        return set;
    }

private:
    ReplacementCandidates() {
        buckets_.emplace_back(); // bucket 0: no replacement begins with the pair
        for (size_t i = 0; i < std::size(kReplacements); ++i) {
            const char* tested = kReplacements[i].test ? kReplacements[i].test : kReplacements[i].find;
            if (std::strlen(tested) < 2) {
                always_.Add(i);
                continue;
            }
            uint8_t& b = bucketOfSlot_[PairSlot(tested[0], tested[1])];
            if (b == 0) {
                b = static_cast<uint8_t>(buckets_.size());
                buckets_.emplace_back();
            }
            buckets_[b].Add(i);
        }
    }
    std::array<uint8_t, kPairSlots> bucketOfSlot_{};
    std::vector<ReplacementSet> buckets_;
    ReplacementSet always_;
};
static_assert(ReplacementSet::kCount < 255, "a bucket number fits a byte");

bool ReplacementApplies(std::string_view text, const Replacement& r) {
    const char* test = r.test ? r.test : r.find;
    switch (r.when) {
    case When::Anywhere:
        return FindFrom(text, test, 0) >= 0;
    case When::NotFirst:
        return FindFrom(text, test, 1) >= 0;
    case When::Start:
        return FindFrom(text, test, 0) == 0;
    }
    return false;
}

// Appends the word with its first letter, the letter after a "-" and after an apostrophe upper-case
// and every other letter lower-case. Only ASCII letters change; 8-bit bytes stay as they are.
void AppendMixedCase(std::string& out, std::string_view word) {
    for (size_t i = 0; i < word.size(); ++i) {
        const bool upper = i == 0 || word[i - 1] == '-' || word[i - 1] == '\'';
        out += upper ? UpperChar(word[i]) : FoldChar(word[i]);
    }
}

// Appends the word as the name shows it: a word of the table becomes its row's text; a word with
// "&" or "." after its first letter, a short first word, a word that begins with a digit and a word
// of three letters or fewer stay as stored; any other word is mixed case.
void AppendRepairedWord(std::string& out, std::string_view w, int position, int lastPosition) {
    // Only the rows of the word's length can match it; they are tried in table order.
    static const auto kRowsByLength = [] {
        std::array<std::vector<const WordRule*>, kLongestRuleWord + 1> rows;
        for (const WordRule& rule : kWordTable)
            rows[rule.word.size()].push_back(&rule);
        return rows;
    }();
    if (w.size() <= kLongestRuleWord)
        for (const WordRule* rule : kRowsByLength[w.size()])
            if (EqualsNoCase(w, rule->word) && (!rule->lastOnly || position == lastPosition)) {
            out += rule->becomes;
            return;
        }
    const size_t length = w.size();
    const bool markInside =
        w.find('&', 1) != std::string_view::npos || w.find('.', 1) != std::string_view::npos;
    const bool shortFirst = position == 0 && length < 5;
    const bool digitFirst = length > 0 && w[0] >= '0' && w[0] <= '9';
    if (markInside || shortFirst || digitFirst || length <= 3)
        out += w;
    else
        AppendMixedCase(out, w);
}

// Ends the exchange text appended to out from start on as GetExchange answers it: "CASH" when
// empty, upper-case, and "NYSE American" for the old name of that exchange.
void FinishExchange(std::string& out, size_t start) {
    if (out.size() == start) out += "CASH";
    for (size_t i = start; i < out.size(); ++i)
        out[i] = UpperChar(out[i]);
    if (std::string_view(out).substr(start).substr(0, 13) == "NYSE MKTS LLC") {
        out.resize(start);
        out += "NYSE American";
    }
}

// Trailing white space (isspace), NUL and Ctrl-Z removed from out, back to start at most.
void TrimTrailingFrom(std::string& out, size_t start) {
    size_t n = out.size();
    while (n > start) {
        const unsigned char c = static_cast<unsigned char>(out[n - 1]);
        if (c != 0 && c != 26 && !std::isspace(c)) break;
        --n;
    }
    out.resize(n);
}

} // namespace

CString CDbFact::GetSymbol(const MarketIdType& id) {
    if (id.number < 1) return CString();
    if (id.IsStock == 1) return StockRowText(id.number, &CDbFact::AppendStockSymbol);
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
    // Any other side raises in GetFact.
    return GetFact(id, 2);
}

void CDbFact::AppendStockSymbol(std::string& out, StockRowRecord& row) {
    if (row.number < 1) return;
    const size_t start = out.size();
    AppendStockFact(out, row, 2);
    std::string e;
    AppendStockExchange(e, row);
    for (char& c : e)
        c = UpperChar(c);
    if (e.find("INDEX") != std::string::npos && StockRowData(row)) {
        CString s(std::string_view(out).substr(start));
        const CString c = RecordText(row.record.data(), StockField::Exchange);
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
        if (s != before && s.GetLength() <= stock_record::WidthOf(StockField::Symbol) && !stockReadOnly_ &&
            StockRowData(row)) {
            stock_record::PutText(row.record.data(), StockField::ShortSymbol, s.str());
            stock_record::PutText(row.record.data(), StockField::Symbol, s.str());
            AccessStockRecord(row.number, row.record.data(), true, true);
        }
        out.resize(start);
        out += s.str();
    }
    if (!AppendApostropheToDelistedSymbol || out.find('\'', start) != std::string::npos) return;
    // An inactive stock (or one whose record cannot be read) shows its apostrophe.
    const char* record = StockRowData(row);
    if (!record || IsStockRecordEmptyOrInactive(record, true)) out += '\'';
}

CString CDbFact::GetExchange(const MarketIdType& id) {
    if (id.IsStock == 1) return StockRowText(id.number, &CDbFact::AppendStockExchange);
    std::string x = GetFact(id, 3).str();
    FinishExchange(x, 0);
    return CString(std::move(x));
}

void CDbFact::AppendStockExchange(std::string& out, StockRowRecord& row) {
    const size_t start = out.size();
    AppendStockFact(out, row, 3);
    FinishExchange(out, start);
}

int CDbFact::GetExchangeListIndex(const MarketIdType& id) {
    const ExchangeListType* list = LoadedExchangeList();
    if (!list) return -1;
    return list->FindByName(GetExchange(id).c_str());
}

CString CDbFact::GetName(const MarketIdType& id) {
    // The commodity side's name stands as stored; any other side but the stocks' raises in GetFact.
    if (id.IsStock != 1) return GetFact(id, 4);
    return StockRowText(id.number, &CDbFact::AppendStockName);
}

void CDbFact::AppendStockName(std::string& out, StockRowRecord& row) {
    const char* record = StockRowData(row);
    AppendRepairedName(out, record ? StockRecordText(record, StockField::Name) : std::string_view());
}

void CDbFact::AppendRepairedName(std::string& out, std::string_view n) {
    thread_local std::vector<std::string_view> pieces;
    pieces.clear();
    SplitViewsByChar(n, ' ', pieces, true);
    const int last = static_cast<int>(pieces.size()) - 1;
    const bool upperFirst =
        FindFrom(n, " - DJ ", 1) >= 0 || FindFrom(n, " - S&P ", 1) >= 0 || FindFrom(n, "Nasd", 1) >= 0;
    const size_t start = out.size();
    for (int i = 0; i <= last; ++i) {
        if (pieces[i].empty()) continue;
        const size_t wordStart = out.size();
        AppendRepairedWord(out, pieces[i], i, last);
        if (i == 0 && upperFirst)
            for (size_t j = wordStart; j < out.size(); ++j)
                out[j] = UpperChar(out[j]);
        out += ' ';
    }
    TrimTrailingFrom(out, start);
    // The replacements are made in order, each on the text the ones before it left; the byte pairs
    // are taken again after each change.
    const ReplacementCandidates& candidatesOf = ReplacementCandidates::Get();
    ReplacementSet candidates = candidatesOf.Of(std::string_view(out).substr(start));
    for (size_t i = candidates.Next(0); i < ReplacementSet::kCount; i = candidates.Next(i + 1)) {
        const Replacement& r = kReplacements[i];
        if (!ReplacementApplies(std::string_view(out).substr(start), r)) continue;
        CString text(std::string_view(out).substr(start));
        ReplaceAll(text, r.find, r.replace);
        out.resize(start);
        out += text.str();
        candidates = candidatesOf.Of(std::string_view(out).substr(start));
    }
}

void CDbFact::StoreStockClose(int number, int32_t price, bool previous) {
    // A market that is not in the factsheet gets nothing: no free record is written, and the
    // shared file never grows for it.
    if (IsEmpty(MarketIdType(number, 1, 0))) return;
    StockFactRecord record;
    if (!AccessStockRecord(number, record.data(), false, false)) return;
    stock_record::PutInt32(record.data(), previous ? StockField::PreviousClose : StockField::LatestClose,
                           price);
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
