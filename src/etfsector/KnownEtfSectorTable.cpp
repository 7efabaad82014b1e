// The known-ETF table: the built-in rows, the optional reference file, and the look-up.
#include "KnownEtfSectorTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>

#include "EtfSectorCode.h"
#include "Util/DebugStream.h"
#include "Util/Settings.h"
#include "Util/Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// The rows the table's description settles: its telling rows and the two Toronto CRED funds. The
// other rows of the suite's table come only from its reference file; without it, those ETFs are
// classified by their names.
const std::vector<KnownEtfSectorTable::Row> kBuiltIn = {
    {13963, "IEF", 2},      {13964, "SHY", 2},      {38475, "XSB-T", 2},     {51115, "LQDE-L", 2},
    {56400, "IAU", 3},      {56566, "SH", 1},       {65426, "XTR-T", 12},    {81271, "HZNSF", 8},
    {83284, "CMR-T", 13},   {98930, "DLR-T", 8},    {106175, "DLR.U-T", 8},  {111997, "FGB-T'", 2},
    {113835, "RATE-T", 1},  {121072, "3GIS-L", 8},  {135229, "FIXD-V", 2},   {136470, "NETL", 14},
    {138259, "RIRA-T", 14}, {138269, "CRED-T", 1},  {138279, "CRED.U-T", 1}, {138600, "HISA-V", 13},
    {138618, "ZTM.U-V", 2}, {139351, "HRAA-T'", 1}, {148120, "RATE", 2},     {149277, "CRED", 14},
    {154404, "LDDR", 2},
};

struct State {
    std::vector<KnownEtfSectorTable::Row> rows;
    bool fromFile = false;
};

std::unique_ptr<State>& Current() {
    static std::unique_ptr<State> state;
    return state;
}

void Note(const std::string& text) {
    if (DebugStream) DebugStream->WriteLine(text);
}

bool IsSymbolCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '\'';
}

// The table's bounds: its first and last numbers, and the codes its rows carry.
constexpr int32_t kFirstNumber = 13963, kLastNumber = 154404;
constexpr int kCodesInUse[] = {1, 2, 3, 8, 12, 13, 14};

// Whether a symbol has one of the table's forms: a ticker of 2 to 6 upper-case letters and digits
// (digits only in "-L" symbols) alone, followed by "-T", "-L" or "-V", by a class letter (".U")
// and "-T" or "-V", or by "-T" and the apostrophe of an inactive stock.
bool HasTableForm(std::string_view symbol) {
    std::string_view suffix;
    for (std::string_view s : {"-T'", "-T", "-L", "-V"})
        if (symbol.size() > s.size() && symbol.substr(symbol.size() - s.size()) == s) {
            suffix = s;
            break;
        }
    std::string_view ticker = symbol.substr(0, symbol.size() - suffix.size());
    if ((suffix == "-T" || suffix == "-V") && ticker.size() > 2 && ticker[ticker.size() - 2] == '.' &&
        ticker.back() >= 'A' && ticker.back() <= 'Z')
        ticker.remove_suffix(2);
    if (ticker.size() < 2 || ticker.size() > 6) return false;
    for (char c : ticker) {
        const bool digit = c >= '0' && c <= '9';
        if (!(c >= 'A' && c <= 'Z') && !digit) return false;
        if (digit && suffix != "-L") return false;
    }
    return true;
}

// Reads "number,symbol,code" lines; false with why when a line is not of that form.
bool ParseRows(const std::string& content, std::vector<KnownEtfSectorTable::Row>& rows, std::string& why) {
    size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A NUL anywhere in the line (a crash can leave a zero-filled block) damages the file: such
        // a line is never trimmed away as an empty one, nor read as a row.
        if (line.find('\0') != std::string::npos) {
            why = "line " + std::to_string(lineNumber) + " holds a NUL byte";
            return false;
        }
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\0' || line.back() == 26))
            line.pop_back();
        if (line.empty()) continue;
        const size_t c1 = line.find(','), c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string::npos || line.find(',', c2 + 1) != std::string::npos) {
            why = "line " + std::to_string(lineNumber) + " is not number,symbol,code";
            return false;
        }
        auto whole = [](const std::string& text, long& value) {
            if (text.empty() || text.size() > 9) return false;
            for (char ch : text)
                if (ch < '0' || ch > '9') return false;
            value = std::strtol(text.c_str(), nullptr, 10);
            return true;
        };
        long number = 0, code = 0;
        if (!whole(line.substr(0, c1), number) || !whole(line.substr(c2 + 1), code)) {
            why = "line " + std::to_string(lineNumber) + " has a number or code that is not a whole number";
            return false;
        }
        rows.push_back(
            {static_cast<int32_t>(number), line.substr(c1 + 1, c2 - c1 - 1), static_cast<int>(code)});
    }
    return true;
}

std::unique_ptr<State> LoadState() {
    auto state = std::make_unique<State>();
    state->rows = kBuiltIn;
    if (!GlobalSettings) return state; // no suite to read a reference file from
    const std::string path =
        platform::ResolvePath(GetTarnwickDirectory().str() + "archives\\KnownEtfSectors.adm");
    std::string content;
    if (platform::ReadWholeFile(path, content) != 0) return state; // no reference file: the built-in rows
    std::vector<KnownEtfSectorTable::Row> rows;
    std::string why;
    why = KnownEtfSectorTable::ParseReference(content, rows);
    if (why.empty()) why = KnownEtfSectorTable::CheckRows(rows);
    if (!why.empty()) {
        Note("KnownEtfSectors.adm not used (" + why + "); the built-in known-ETF rows stay in use");
        return state;
    }
    state->rows = std::move(rows);
    state->fromFile = true;
    return state;
}

} // namespace

std::string KnownEtfSectorTable::ParseReference(const std::string& content, std::vector<Row>& rows) {
    rows.clear();
    std::string why;
    return ParseRows(content, rows, why) ? std::string() : why;
}

std::string KnownEtfSectorTable::CheckRows(const std::vector<Row>& rows) {
    std::set<std::string> symbols;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string at = "row " + std::to_string(i + 1) + " (" + std::to_string(r.number) + ")";
        if (r.number < kFirstNumber || r.number > kLastNumber)
            return at + ": number outside " + std::to_string(kFirstNumber) + " to " +
                   std::to_string(kLastNumber);
        if (i > 0 && r.number <= rows[i - 1].number) return at + ": numbers are not strictly ascending";
        if (r.symbol.size() < 2 || r.symbol.size() > 8 ||
            !std::all_of(r.symbol.begin(), r.symbol.end(), IsSymbolCharacter))
            return at + ": symbol \"" + r.symbol + "\" is not of 2 to 8 of A-Z, 0-9, '-', '.', apostrophe";
        if (!HasTableForm(r.symbol))
            return at + ": symbol \"" + r.symbol +
                   "\" is not of the table's forms (a ticker alone, with -T, -L or -V, with a class letter "
                   "before -T or -V, or with -T and the apostrophe; digits only with -L)";
        if (!symbols.insert(r.symbol).second) return at + ": symbol \"" + r.symbol + "\" stands twice";
        if (std::find(std::begin(kCodesInUse), std::end(kCodesInUse), r.code) == std::end(kCodesInUse))
            return at + ": code " + std::to_string(r.code) +
                   " is not one the table carries (1, 2, 3, 8, 12, 13, 14)";
    }
    for (const Row& b : kBuiltIn) {
        auto it = std::lower_bound(rows.begin(), rows.end(), b.number,
                                   [](const Row& r, int32_t n) { return r.number < n; });
        if (it == rows.end() || it->number != b.number || it->symbol != b.symbol || it->code != b.code)
            return "the row " + std::to_string(b.number) + "," + b.symbol + "," + std::to_string(b.code) +
                   " is missing";
    }
    return {};
}

const std::vector<KnownEtfSectorTable::Row>& KnownEtfSectorTable::Rows() {
    std::unique_ptr<State>& state = Current();
    if (!state) state = LoadState();
    return state->rows;
}

const std::vector<KnownEtfSectorTable::Row>& KnownEtfSectorTable::BuiltInRows() {
    return kBuiltIn;
}

bool KnownEtfSectorTable::FromReferenceFile() {
    Rows();
    return Current()->fromFile;
}

void KnownEtfSectorTable::Reset() {
    Current().reset();
}

int KnownEtfSectorTable::Find(int32_t number, const CString& symbol) {
    // The numbers are unique and ascending: one bisection on the number, then one comparison of
    // the whole symbol.
    const std::vector<Row>& rows = Rows();
    auto it = std::lower_bound(rows.begin(), rows.end(), number,
                               [](const Row& r, int32_t n) { return r.number < n; });
    if (it == rows.end() || it->number != number) return 0;
    return it->symbol == symbol.str() ? it->code : 0;
}
