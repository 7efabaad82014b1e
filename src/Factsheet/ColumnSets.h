#pragma once
// The browser's columns: the four default column sets (stock or other side, compact or full), the
// layout built from a set and the per-field "wanted" flags, the widths measured from sample texts,
// the user's saved layout in section MarketSpecColumns of tarnwick.ini, column moves and the sort
// list's item of a sort column.
//
// The layout holds every slot of the set: the shown columns first (the grid's columns 0 to
// ColumnCount - 1), then the hidden ones. Widths travel with their field through every rebuild,
// move and save, so hiding or moving a column never hands its width to another field.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Util/CString.h"
#include "factsheetdb/DbFact.h"

namespace factsheet_browser {

constexpr int kColumnSlots = 88;

// The default column set of a side and variant; it lives for the whole run and column moves change
// it (nothing stores the sets themselves).
std::vector<int32_t>& DefaultColumnSet(bool stockSide, bool compact);
// Puts the four sets back as built in (for tests).
void ResetDefaultColumnSets();

// The text a column's width is measured from ("" means: 80 pixels) when a market type's table is
// laid out, and when "Reset Columns" puts the columns back (its own list, the same for both sides,
// without the factsheet's texts).
CString ColumnSampleText(CDbFact& db, int field, bool stockSide);
CString ResetColumnSampleText(int field);

// The settings keys of a kind's and variant's saved layout.
CString ColumnCountKey(int kind, bool compact);
CString ColumnKey(int slot, int kind, bool compact, const char* what); // what: "Type" or "Size"

struct FactsheetColumnLayout {
    int16_t DefaultColumnCount = 0;
    int16_t ColumnCount = 0;
    std::array<int32_t, kColumnSlots> ColumnFields{};
    std::array<int32_t, kColumnSlots> ColumnDefaultFields{};
    std::array<int16_t, kColumnSlots> FieldWidths{};
    std::array<int16_t, kColumnSlots> ColumnWidths{};
    // By field: the narrowest column that shows the field's title whole beside the sort arrow
    // (TitleColumnWidth), measured with the samples; 0 for a field not measured.
    std::array<int16_t, CDbFact::kFieldCount> TitleWidths{};
    std::array<bool, kColumnSlots> FieldAllowed{};
    bool ColumnVariant = false;

    FactsheetColumnLayout() { FieldAllowed.fill(true); }

    // Whether a field's column is wanted (fields past the flags always are).
    bool Allowed(int field) const { return field < 0 || field >= kColumnSlots || FieldAllowed[field]; }

    // Builds the slots from the set of the side and variant: wanted fields first, in set order,
    // then the hidden ones; widths follow their fields.
    void SetColumnTypes(bool stockSide);
    // Measures every slot's width from its sample text (+ 10, or 80 for an empty sample), but never
    // narrower than its title needs, so that no title is cut.
    void MeasureWidths(CDbFact& db, bool stockSide, const std::function<int(const CString&)>& textWidth);
    // The same from the samples of "Reset Columns".
    void MeasureResetWidths(const std::function<int(const CString&)>& textWidth);
    // Reads the saved layout of the kind and variant: used only when its slot count equals the
    // set's. A saved Type outside 0..89 keeps the slot's field; a Size is kept within 40..32767.
    // Then the wanted flags follow the shown columns.
    void ApplySavedLayout(int kind);
    // The fixed widths of some fields (start dates hidden on the others kind, latest-price columns
    // hidden without latest prices); a shown one is as wide as its measured title needs.
    void ApplyWidthOverrides(bool othersKind, bool showLastPrice);
    // Saves the layout of the kind and variant: every slot, shown ones first, each shown slot with
    // its grid width (gridWidth of the column), a hidden one with its kept width. Nothing with
    // fewer than 3 slots.
    void WriteColumnSettings(int kind, const std::function<int(int)>& gridWidth) const;
    // Follows a column dragged in the grid from display column from to to: the slots, their widths
    // and the default set in use (by field).
    void MoveColumn(bool stockSide, int from, int to);

    // The sort list: the titles of the shown columns from column 1 on; item i names column i + 1.
    std::vector<CString> SortItems() const;
    // The sort-list item of the column showing field sortField (the highest such shown slot): its
    // column - 1; 0 when no shown column has the field.
    int SortItemOf(int sortField) const;
    // Whether a shown column from 1 on has the field.
    bool ShowsField(int field) const;

private:
    void MeasureWidthsOf(const std::function<CString(int field)>& sampleOf,
                         const std::function<int(const CString&)>& textWidth);
};

// The sort arrow at the right end of the sort column's title: as wide as "M" less 2, made odd so
// that it has a middle, and kSortArrowMargin from the title's right edge and top.
constexpr int kSortArrowMargin = 2;
int SortArrowWidth(const std::function<int(const CString&)>& textWidth);
// The narrowest column that shows a title whole (its text drawn 1 pixel in) with the sort arrow
// beside it, kSortArrowGap apart: the title's width + 10, or more when the arrow needs it.
constexpr int kSortArrowGap = 2;
int TitleColumnWidth(const CString& title, const std::function<int(const CString&)>& textWidth);

// Moves element from of a table to position to, shifting those between.
template <typename T> void MoveTableElement(T* table, int from, int to) {
    if (from == to) return;
    T v = table[from];
    if (to < from) {
        for (int i = from; i > to; --i)
            table[i] = table[i - 1];
    } else {
        for (int i = from; i < to; ++i)
            table[i] = table[i + 1];
    }
    table[to] = v;
}

} // namespace factsheet_browser
