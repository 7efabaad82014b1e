/*
 * Turns a built-in list of field numbers into the slots of a table, gives each slot a width and
 * carries both to and from the settings. Control runs in one order: SetColumnTypes fills the
 * slots, a measuring call sets their widths, ApplySavedLayout puts the user's order and sizes over
 * them, and ApplyWidthOverrides has the last word on a few fields. Measuring overwrites both width
 * tables, so run later it would undo the two steps after it. The default sets are shared by the
 * whole process, so a column move made through one layout shows in the next SetColumnTypes of any
 * other.
 */
#include "ColumnSets.h"

#include <algorithm>
#include <string>

#include "Util/Settings.h"
#include "factsheetdb/FactField.h"

namespace factsheet_browser {

namespace {

const std::vector<int32_t> kStockCompact{0, 1, 2, 4, 3, 17, 86, 28, 29};
const std::vector<int32_t> kStockFull{0,  1,  2,  4,  3,  86, 28, 29, 17, 75, 23, 80, 79,
                                      83, 35, 36, 44, 41, 5,  24, 20, 21, 15, 60, 61, 64};
const std::vector<int32_t> kOtherCompact{0, 1, 2, 4, 3, 57, 14, 31, 19};
const std::vector<int32_t> kOtherFull{0,  1,  2,  4, 3,  81, 78, 6,  7,  8,  11, 5,  17, 18, 76, 24, 23,
                                      80, 79, 56, 9, 82, 21, 20, 15, 31, 59, 14, 57, 62, 65, 66, 67, 68};

// The working copies that column moves reorder; the constants above stay untouched so that
// ResetDefaultColumnSets can copy them back. The order here must match the index worked out in
// DefaultColumnSet.
std::array<std::vector<int32_t>, 4>& Sets() {
    static std::array<std::vector<int32_t>, 4> sets{kStockCompact, kStockFull, kOtherCompact, kOtherFull};
    return sets;
}

constexpr const char* kSection = "MarketSpecColumns";

// Keeps a saved size usable and within int16_t before the cast: 0 becomes 40 and 50000 becomes
// 32767.
int16_t ClampWidth(int32_t w) {
    return static_cast<int16_t>(std::clamp<int32_t>(w, 40, 32767));
}

} // namespace

// Stock sets are at 0 and 1, the others at 2 and 3, compact before full: the full set of the other
// side is 2 + 1 = 3. The result refers to the shared set itself, so a change through it lasts.
std::vector<int32_t>& DefaultColumnSet(bool stockSide, bool compact) {
    return Sets()[(stockSide ? 0 : 2) + (compact ? 0 : 1)];
}

void ResetDefaultColumnSets() {
    Sets() = {kStockCompact, kStockFull, kOtherCompact, kOtherFull};
}

namespace {

// The samples both width lists share; nullptr for a field they do not name.
const char* SharedSampleText(int field) {
    switch (field) {
    case fact::Blank:
        return "M";
    case fact::Name:
        return "Lantern Equipment, Incorporated ( NASDAQGS ) ";
    case fact::Units:
        return "JPY10000";
    case fact::ContractSize:
        return "JPY100000000";
    case fact::ActiveMonths:
        return "  VVVVVVVVVVVV";
    case fact::OptDivPlus:
    case fact::OptDivide:
        return "2";
    case fact::Currency:
        return "USD";
    case fact::FuturesStartDate:
    case fact::LastDate:
    case fact::StartDate:
        return "20191231";
    case fact::VolOiCurrent:
        return "FRFI|SSF";
    case fact::OptCvf:
        return "-2";
    case fact::OptionStartDate:
        return "20020208";
    case fact::Sector:
    case fact::Industry:
    case fact::Category:
    case fact::NewSector:
    case fact::NewIndustryGroup:
        return "Real Estate";
    case fact::SharesOut:
    case fact::MarketCap:
    case fact::EnterpriseValue:
        return "1000000";
    case fact::AvgVolumeYear:
        return "10000000";
    case fact::MetastockShortName:
        return "XXXXXXXXXXX";
    case fact::VolOiCurrentKind:
        return "VOL/OI";
    case fact::TradingRangeBreakout:
    case fact::BollingerBreakout:
        return "+1.25";
    case fact::TradingHours:
        return "10:20 to 14:40";
    case fact::ExchSymbol:
        return "ExchSym";
    case fact::CloseFieldType:
        return "Settlement";
    default:
        // These ranges go by field number, both ends included, so they depend on how the fact
        // constants are numbered. A field with a case of its own above never gets here, even if
        // its number lies in a range.
        if (field == fact::EarningsPerShare ||
            (field >= fact::InstitutionalHolders && field <= fact::DividendGrowth) ||
            (field >= fact::DividendYield && field <= fact::EpsTotalLastYear))
            return "100.25";
        return nullptr;
    }
}

} // namespace

// Fields whose typical text differs by side are settled first, then the shared samples. What is
// left is measured from the real fact of a sample market, so those widths depend on the database.
CString ColumnSampleText(CDbFact& db, int field, bool stockSide) {
    switch (field) {
    case fact::QrxNumber:
        return stockSide ? "999999" : "2700";
    case fact::Symbol:
        return stockSide ? "XXXX-X" : "XXXX";
    case fact::Exchange:
        return "NASDAQ(GS)";
    default:
        if (const char* sample = SharedSampleText(field)) return sample;
        return db.GetFact(stockSide ? SampleStockMarketId : SampleFuturesMarketId, field);
    }
}

CString ResetColumnSampleText(int field) {
    switch (field) {
    case fact::QrxNumber:
        return "999999";
    case fact::Symbol:
        return "XXXX-X";
    default: {
        // A field without a sample gives an empty text, which MeasureWidthsOf turns into 80
        // pixels.
        const char* sample = SharedSampleText(field);
        return sample ? sample : "";
    }
    }
}

// With an "M" 10 pixels wide, 10 - 2 = 8 is even and becomes 9; with 11 it is 9 already.
int SortArrowWidth(const std::function<int(const CString&)>& textWidth) {
    const int w = textWidth("M") - 2;
    return w % 2 == 0 ? w + 1 : w;
}

// The second sum is w + 5 + the arrow's width, so it wins once the arrow is wider than 5. For a
// title of 50 and an arrow of 9 the result is 64, not 60.
int TitleColumnWidth(const CString& title, const std::function<int(const CString&)>& textWidth) {
    const int w = textWidth(title);
    return std::max(w + 10, 1 + w + kSortArrowGap + SortArrowWidth(textWidth) + kSortArrowMargin);
}

CString ColumnCountKey(int kind, bool compact) {
    return "ColumnCount:" + LongToCString(kind) + ":" + (compact ? "1" : "0");
}

// Slot 3 of kind 1 in the compact variant gives "Column3:1:1:Size" for its size. Saving and
// loading both build their keys here, and a changed format would leave layouts already saved
// unread.
CString ColumnKey(int slot, int kind, bool compact, const char* what) {
    return "Column" + LongToCString(slot) + ":" + LongToCString(kind) + ":" + (compact ? "1" : "0") + ":" +
           what;
}

void FactsheetColumnLayout::SetColumnTypes(bool stockSide) {
    const std::vector<int32_t>& set = DefaultColumnSet(stockSide, ColumnVariant);
    // Widths by field before the rebuild.
    std::array<int16_t, CDbFact::kFieldCount> width{}, measured{};
    // Runs over the old slots, so it must come before DefaultColumnCount takes the new set's size.
    // On a fresh layout the count is 0 and nothing is carried over.
    for (int k = 0; k < DefaultColumnCount; ++k) {
        const int f = ColumnFields[k];
        if (f >= 0 && f < CDbFact::kFieldCount) {
            width[f] = ColumnWidths[k];
            measured[f] = FieldWidths[k];
        }
    }
    DefaultColumnCount = static_cast<int16_t>(std::min<size_t>(set.size(), kColumnSlots));
    int n = 0;
    for (int k = 0; k < DefaultColumnCount; ++k) {
        ColumnDefaultFields[k] = set[k];
        if (Allowed(set[k])) ColumnFields[n++] = set[k];
    }
    // Taken between the two loops, when n counts just the wanted fields; the second loop goes on
    // from the same n to put the hidden ones behind them.
    ColumnCount = static_cast<int16_t>(n);
    for (int k = 0; k < DefaultColumnCount; ++k)
        if (!Allowed(set[k])) ColumnFields[n++] = set[k];
    for (int k = 0; k < DefaultColumnCount; ++k) {
        const int f = ColumnFields[k];
        // A field that was not in the old slots gets width 0 here and keeps it until the widths
        // are measured.
        ColumnWidths[k] = (f >= 0 && f < CDbFact::kFieldCount) ? width[f] : 0;
        FieldWidths[k] = (f >= 0 && f < CDbFact::kFieldCount) ? measured[f] : 0;
    }
}

void FactsheetColumnLayout::MeasureWidths(CDbFact& db, bool stockSide,
                                          const std::function<int(const CString&)>& textWidth) {
    MeasureWidthsOf([&](int field) { return ColumnSampleText(db, field, stockSide); }, textWidth);
}

void FactsheetColumnLayout::MeasureResetWidths(const std::function<int(const CString&)>& textWidth) {
    MeasureWidthsOf(ResetColumnSampleText, textWidth);
}

void FactsheetColumnLayout::MeasureWidthsOf(const std::function<CString(int field)>& sampleOf,
                                            const std::function<int(const CString&)>& textWidth) {
    auto measured = [&](const CString& text) {
        // Capped before the cast, as a larger int would not fit in int16_t.
        return static_cast<int16_t>(std::min(textWidth(text) + 10, 32767));
    };
    for (int k = 0; k < DefaultColumnCount; ++k) {
        const int field = ColumnFields[k];
        const CString sample = sampleOf(field);
        FieldWidths[k] = sample.IsEmpty() ? 80 : measured(sample);
        if (field >= 0 && field < CDbFact::kFieldCount) {
            const CString title = CDbFact::FieldTitle(field);
            TitleWidths[field] =
                title.IsEmpty() ? 0
                                : static_cast<int16_t>(std::min(TitleColumnWidth(title, textWidth), 32767));
            // A sample 30 wide asks for 40, but a title that needs 64 makes the slot 64.
            FieldWidths[k] = std::max(FieldWidths[k], TitleWidths[field]);
        }
        ColumnWidths[k] = FieldWidths[k];
    }
}

void FactsheetColumnLayout::ApplySavedLayout(int kind) {
    TIniFile& ini = *GlobalSettings->IniFile;
    // A missing count reads as -1, which matches no set, so the layout then stays as built and
    // measured. The count covers hidden slots too, so hiding a column does not make a saved layout
    // unusable.
    const int n = ini.ReadInteger(kSection, ColumnCountKey(kind, ColumnVariant).str(), -1);
    if (n == DefaultColumnCount) {
        // Column 0 is never saved, so it takes its measured width and the loops start at 1.
        ColumnWidths[0] = FieldWidths[0];
        // Work goes on in copies because the search below still needs the unchanged ColumnFields
        // and FieldWidths to find a field's measured width.
        std::array<int32_t, kColumnSlots> fields = ColumnFields;
        std::array<int16_t, kColumnSlots> widths = ColumnWidths, measured = FieldWidths;
        for (int i = 1; i < n; ++i) {
            const int type =
                ini.ReadInteger(kSection, ColumnKey(i, kind, ColumnVariant, "Type").str(), ColumnFields[i]);
            const int size =
                ini.ReadInteger(kSection, ColumnKey(i, kind, ColumnVariant, "Size").str(), FieldWidths[i]);
            if (type >= 0 && type < CDbFact::kFieldCount && type != fields[i]) {
                // The slot shows the saved field, with that field's measured width when the set has it.
                fields[i] = type;
                for (int k = 0; k < DefaultColumnCount; ++k)
                    if (ColumnFields[k] == type) measured[i] = FieldWidths[k];
            }
            widths[i] = ClampWidth(size);
        }
        // Wanted fields first, in the saved order; the hidden ones after them.
        int w = 1;
        // The first pass takes the wanted fields and the second the rest, each in saved order. If
        // saved slots 1 to 4 hold A, B, C, D and B is not wanted, they become A, C, D, B and
        // ColumnCount is 4.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 1; i < n; ++i)
                if (Allowed(fields[i]) == (pass == 0)) {
                    ColumnFields[w] = fields[i];
                    ColumnWidths[w] = widths[i];
                    FieldWidths[w] = measured[i];
                    ++w;
                }
        int shown = 1;
        while (shown < n && Allowed(ColumnFields[shown]))
            ++shown;
        ColumnCount = static_cast<int16_t>(shown);
    }
    // The wanted flags follow the shown columns.
    FieldAllowed.fill(false);
    // This part also runs when no saved layout was used. Afterwards a field that no shown column
    // holds counts as not wanted, even one that belongs only to another set.
    for (int k = 0; k < DefaultColumnCount; ++k) {
        const int f = ColumnDefaultFields[k];
        for (int c = 0; c < ColumnCount; ++c)
            if (ColumnFields[c] == f && f >= 0 && f < kColumnSlots) FieldAllowed[f] = true;
    }
    // A saved field that the set does not hold is wanted while it is shown.
    for (int c = 0; c < ColumnCount; ++c)
        if (ColumnFields[c] >= 0 && ColumnFields[c] < kColumnSlots) FieldAllowed[ColumnFields[c]] = true;
}

// Must follow ApplySavedLayout, which raises a saved width of 0 to 40 and would bring a hidden
// column back into view. A column hidden here has width 0 but still counts in ColumnCount.
void FactsheetColumnLayout::ApplyWidthOverrides(bool othersKind, bool showLastPrice) {
    for (int k = 0; k < DefaultColumnCount; ++k) {
        switch (ColumnFields[k]) {
        case fact::ExchSymbol:
        case fact::OptDivPlus:
        case fact::OptDivide:
        case fact::OptCvf:
            ColumnWidths[k] = 40;
            break;
        case fact::OptionStartDate:
            ColumnWidths[k] = 60;
            break;
        case fact::FuturesStartDate:
        case fact::StartDate:
            ColumnWidths[k] = othersKind ? 0 : 60;
            break;
        case fact::PercentChange:
        case fact::LastClose:
            ColumnWidths[k] = showLastPrice ? 60 : 0;
            break;
        default:
            // Goes on to the next slot, past the title check below, so other fields keep the width
            // the user saved even if it cuts the title.
            continue;
        }
        const int field = ColumnFields[k];
        // A width of 0 means hidden and must not be widened to fit the title.
        if (ColumnWidths[k] != 0 && field >= 0 && field < CDbFact::kFieldCount)
            ColumnWidths[k] = std::max(ColumnWidths[k], TitleWidths[field]);
    }
}

// Which columns are hidden is not written as such: on loading, the wanted flags of that moment
// split the slots again.
void FactsheetColumnLayout::WriteColumnSettings(int kind, const std::function<int(int)>& gridWidth) const {
    if (DefaultColumnCount < 3) return;
    TIniFile& ini = *GlobalSettings->IniFile;
    ini.WriteInteger(kSection, ColumnCountKey(kind, ColumnVariant).str(), DefaultColumnCount);
    for (int i = 1; i < DefaultColumnCount; ++i) {
        ini.WriteInteger(kSection, ColumnKey(i, kind, ColumnVariant, "Type").str(), ColumnFields[i]);
        ini.WriteInteger(kSection, ColumnKey(i, kind, ColumnVariant, "Size").str(),
                         i < ColumnCount ? gridWidth(i) : ColumnWidths[i]);
    }
}

// Both positions must be shown columns, which keeps the shown slots ahead of the hidden ones;
// other positions are ignored.
void FactsheetColumnLayout::MoveColumn(bool stockSide, int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= ColumnCount || to >= ColumnCount) return;
    std::vector<int32_t>& set = DefaultColumnSet(stockSide, ColumnVariant);
    auto slotOf = [&](int field) {
        auto it = std::find(set.begin(), set.end(), field);
        return it == set.end() ? -1 : static_cast<int>(it - set.begin());
    };
    // The set also holds hidden fields, so grid positions do not fit it. With set 0, 1, 2, 4, 3
    // and field 2 hidden, dragging column 3 (field 3) to column 2 (field 4) moves set position 4
    // to 3. Both places are looked up before ColumnFields changes.
    const int setFrom = slotOf(ColumnFields[from]);
    const int setTo = slotOf(ColumnFields[to]);
    // A field that came from a saved layout may not be in the set; the set then stays as it is and
    // only the slots move.
    if (setFrom >= 0 && setTo >= 0) MoveTableElement(set.data(), setFrom, setTo);
    MoveTableElement(ColumnFields.data(), from, to);
    MoveTableElement(ColumnWidths.data(), from, to);
    MoveTableElement(FieldWidths.data(), from, to);
    for (int k = 0; k < DefaultColumnCount && k < static_cast<int>(set.size()); ++k)
        ColumnDefaultFields[k] = set[k];
}

std::vector<CString> FactsheetColumnLayout::SortItems() const {
    std::vector<CString> items;
    for (int c = 1; c < ColumnCount; ++c) {
        CString title = CDbFact::FieldTitle(ColumnFields[c]);
        title.TrimRight();
        if (!title.IsEmpty()) items.push_back(title);
    }
    return items;
}

int FactsheetColumnLayout::SortItemOf(int sortField) const {
    const int items = static_cast<int>(SortItems().size());
    // Searching downwards makes the rightmost of two columns with the same field win; a match in
    // column 3 gives item 2.
    for (int c = ColumnCount - 1; c >= 0; --c) {
        if (ColumnFields[c] != sortField) continue;
        if (c - 1 < items) return c - 1;
        break;
    }
    return 0;
}

// Column 0 is left out, so a field shown only there counts as not shown.
bool FactsheetColumnLayout::ShowsField(int field) const {
    for (int c = 1; c < ColumnCount; ++c)
        if (ColumnFields[c] == field) return true;
    return false;
}

} // namespace factsheet_browser
