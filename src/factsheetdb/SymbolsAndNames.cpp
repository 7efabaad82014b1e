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
#include "FactField.h"
#include "NameRepairRules.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/EightBytes.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "Util/TextFields.h"

namespace {

using name_repair::kReplacements;
using name_repair::kWordTable;
using name_repair::Replacement;
using name_repair::When;
using name_repair::WordRule;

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

// Position of sub in text at or after from; -1 when absent. The texts are a name's few dozen
// bytes, so a plain scan for the first byte beats a general search's set-up.
int FindFrom(std::string_view s, std::string_view sub, size_t from) {
    if (from > s.size()) return -1;
    if (sub.empty()) return static_cast<int>(from);
    if (sub.size() > s.size() - from) return -1;
    const char first = sub[0];
    const std::string_view rest = sub.substr(1);
    for (size_t i = from, last = s.size() - sub.size(); i <= last; ++i)
        if (s[i] == first && s.substr(i + 1, rest.size()) == rest) return static_cast<int>(i);
    return -1;
}

// --- the name's case repair -----------------------------------------------------------------------

constexpr size_t LongestRuleWord() {
    size_t n = 0;
    for (const WordRule& rule : kWordTable)
        n = rule.word.size() > n ? rule.word.size() : n;
    return n;
}
constexpr size_t kLongestRuleWord = LongestRuleWord();

// The text a replacement tests for.
std::string_view TestedText(const Replacement& r) {
    return r.test.empty() ? std::string_view(r.find) : r.test;
}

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
    // The candidates of a text, and the places (below 64) where a pair some replacement begins
    // with begins: a replacement's text can only begin at one of them.
    struct Found {
        ReplacementSet set;
        uint64_t starts = 0;
    };
    Found Of(std::string_view s) const {
        Found found{always_};
        for (size_t i = 1; i < s.size(); ++i)
            if (const uint8_t b = bucketOfSlot_[PairSlot(s[i - 1], s[i])]) {
                found.set |= buckets_[b];
                if (i - 1 < 64) found.starts |= uint64_t(1) << (i - 1);
            }
        return found;
    }

private:
    ReplacementCandidates() {
        buckets_.emplace_back(); // bucket 0: no replacement begins with the pair
        for (size_t i = 0; i < std::size(kReplacements); ++i) {
            const std::string_view tested = TestedText(kReplacements[i]);
            if (tested.size() < 2) {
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

// Whether the replacement applies to the text, whose pair places Of found as starts.
bool ReplacementApplies(std::string_view text, const Replacement& r, uint64_t starts) {
    const std::string_view test = TestedText(r);
    // In a text of up to 64 bytes, a text of two bytes or more can only begin at those places.
    if (text.size() <= 64 && test.size() >= 2) {
        if (r.when == When::Start) starts &= 1;
        if (r.when == When::NotFirst) starts &= ~uint64_t(1);
        for (; starts; starts &= starts - 1)
            if (text.substr(static_cast<size_t>(std::countr_zero(starts)), test.size()) == test) return true;
        return false;
    }
    switch (r.when) {
    case When::Anywhere:
        return FindFrom(text, test, 0) >= 0;
    case When::NotFirst:
        return FindFrom(text, test, 1) >= 0;
    case When::Start:
        return text.starts_with(test);
    }
    return false;
}

// Appends the word with its first letter, the letter after a "-" and after an apostrophe upper-case
// and every other letter lower-case; a word with "&" or "." after its first letter stays as stored.
// Only ASCII letters change; 8-bit bytes stay as they are.
void AppendMixedCaseUnlessMarked(std::string& out, std::string_view word) {
    const size_t at = out.size();
    out += word;
    char* p = out.data() + at;
    bool marked = false;
    for (size_t i = 0; i < word.size(); ++i) {
        const bool upper = i == 0 || word[i - 1] == '-' || word[i - 1] == '\'';
        marked |= i > 0 && (word[i] == '&' || word[i] == '.');
        p[i] = upper ? UpperChar(word[i]) : FoldChar(word[i]);
    }
    if (marked) std::memcpy(p, word.data(), word.size());
}

// The word table's rows by length, each a set of the first letters its rows begin with ('A' to
// 'Z' as bits 0 to 25, "(" as bit 26): a word whose length and first letter no row shares has no
// row, which is most words, and is never compared.
constexpr int FirstLetterBit(char upper) {
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : upper == '(' ? 26 : -1;
}
constexpr std::array<uint32_t, kLongestRuleWord + 1> FirstLettersByLength() {
    std::array<uint32_t, kLongestRuleWord + 1> letters{};
    for (const WordRule& rule : kWordTable)
        letters[rule.word.size()] |= uint32_t(1) << FirstLetterBit(rule.word[0]);
    return letters;
}
constexpr bool RuleWordsAreUpperCase() {
    for (const WordRule& rule : kWordTable) {
        if (rule.word.empty() || FirstLetterBit(rule.word[0]) < 0) return false;
        for (char c : rule.word)
            if (c >= 'a' && c <= 'z') return false;
    }
    return true;
}
static_assert(RuleWordsAreUpperCase(), "the table's words are upper case and begin with a letter or \"(\"");
constexpr std::array<uint32_t, kLongestRuleWord + 1> kFirstLettersByLength = FirstLettersByLength();

// The row of the table the word matches, in table order; null when none does.
const WordRule* WordRuleOf(std::string_view w, bool last) {
    if (w.empty() || w.size() > kLongestRuleWord) return nullptr;
    const int bit = FirstLetterBit(UpperChar(w[0]));
    if (bit < 0 || !(kFirstLettersByLength[w.size()] >> bit & 1)) return nullptr;
    for (const WordRule& rule : kWordTable)
        if (rule.word.size() == w.size() && EqualsNoCase(w, rule.word) && (!rule.lastOnly || last))
            return &rule;
    return nullptr;
}

// Appends the word as the name shows it: a word of the table becomes its row's text; a word with
// "&" or "." after its first letter, a short first word, a word that begins with a digit and a word
// of three letters or fewer stay as stored; any other word is mixed case.
void AppendRepairedWord(std::string& out, std::string_view w, bool first, bool last) {
    if (const WordRule* rule = WordRuleOf(w, last)) {
        out += rule->becomes;
        return;
    }
    const size_t length = w.size();
    const bool shortFirst = first && length < 5;
    const bool digitFirst = length > 0 && w[0] >= '0' && w[0] <= '9';
    if (shortFirst || digitFirst || length <= 3)
        out += w;
    else
        AppendMixedCaseUnlessMarked(out, w);
}

// Whether the first word of a stored name is shown upper-case: an index name, which holds
// " - DJ ", " - S&P " or "Nasd" after its first byte.
bool HasIndexMark(std::string_view n) {
    // Every mark holds a "-" or an "a", which stored names (upper-case) seldom do; only then are
    // the places where a mark may begin (" -" or "Na") compared.
    if (!eight_bytes::HoldsEither(n, '-', 'a')) return false;
    for (size_t i = 1; i + 1 < n.size(); ++i) {
        const char c = n[i], next = n[i + 1];
        if ((c == ' ' && next == '-' && (n.substr(i, 6) == " - DJ " || n.substr(i, 7) == " - S&P ")) ||
            (c == 'N' && next == 'a' && n.substr(i, 4) == "Nasd"))
            return true;
    }
    return false;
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
        if (c != ' ' && c != 0 && c != 26 && !std::isspace(c)) break;
        --n;
    }
    out.resize(n);
}

} // namespace

CString CDbFact::GetSymbol(const MarketIdType& id) {
    if (id.number < 1) return CString();
    if (id.IsStock == 1) return StockRowText(id.number, &CDbFact::AppendStockSymbol);
    if (id.IsStock == 0) {
        CString s = GetFact(id, fact::Symbol);
        const CString options = GetFact(id, fact::OptionsInactive);
        const bool optionsInactive = factsheet_text::LeadingNumber(options.c_str()) != 0 ||
                                     GetFact(id, fact::OptionStartDate).IsEmpty();
        if (factsheet_text::LeadingNumber(GetFact(id, fact::DeliverablesInactive).c_str()) != 0 &&
            optionsInactive && s.Find('\'') < 0 && AppendApostropheToDelistedSymbol)
            s += "'";
        return s;
    }
    // Any other side raises in GetFact.
    return GetFact(id, fact::Symbol);
}

void CDbFact::AppendStockSymbol(std::string& out, StockRowRecord& row) {
    if (row.number < 1) return;
    const size_t start = out.size();
    AppendStockFact(out, row, fact::Symbol);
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
    std::string x = GetFact(id, fact::Exchange).str();
    FinishExchange(x, 0);
    return CString(std::move(x));
}

void CDbFact::AppendStockExchange(std::string& out, StockRowRecord& row) {
    const size_t start = out.size();
    AppendStockFact(out, row, fact::Exchange);
    FinishExchange(out, start);
}

int CDbFact::GetExchangeListIndex(const MarketIdType& id) {
    const ExchangeListType* list = LoadedExchangeList();
    if (!list) return -1;
    return list->FindByName(GetExchange(id).c_str());
}

CString CDbFact::GetName(const MarketIdType& id) {
    // The commodity side's name stands as stored; any other side but the stocks' raises in GetFact.
    if (id.IsStock != 1) return GetFact(id, fact::Name);
    return StockRowText(id.number, &CDbFact::AppendStockName);
}

void CDbFact::AppendStockName(std::string& out, StockRowRecord& row) {
    const char* record = StockRowData(row);
    AppendRepairedName(out, record ? StockRecordText(record, StockField::Name) : std::string_view());
}

void CDbFact::AppendRepairedName(std::string& out, std::string_view n) {
    // The words are the pieces between blanks, runs of blanks counting as one; a leading blank
    // makes an empty first piece (so the first word is not first), a trailing one an empty last
    // piece (so the last word is not last). Each word is repaired and followed by a blank.
    const bool upperFirst = HasIndexMark(n);
    const size_t start = out.size();
    const size_t length = n.size();
    bool firstPiece = true;
    for (size_t at = 0; at < length; firstPiece = false) {
        size_t stop = at;
        while (stop < length && n[stop] != ' ')
            ++stop;
        if (stop > at) {
            const size_t wordStart = out.size();
            AppendRepairedWord(out, n.substr(at, stop - at), firstPiece, stop == length);
            if (firstPiece && upperFirst)
                for (size_t j = wordStart; j < out.size(); ++j)
                    out[j] = UpperChar(out[j]);
            out += ' ';
        }
        at = stop + 1;
        while (at < length && n[at] == ' ')
            ++at;
    }
    TrimTrailingFrom(out, start);
    // The replacements are made in order, each on the text the ones before it left; the byte pairs
    // are taken again after each change.
    const ReplacementCandidates& candidatesOf = ReplacementCandidates::Get();
    ReplacementCandidates::Found candidates = candidatesOf.Of(std::string_view(out).substr(start));
    for (size_t i = candidates.set.Next(0); i < ReplacementSet::kCount; i = candidates.set.Next(i + 1)) {
        const Replacement& r = kReplacements[i];
        if (!ReplacementApplies(std::string_view(out).substr(start), r, candidates.starts)) continue;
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
