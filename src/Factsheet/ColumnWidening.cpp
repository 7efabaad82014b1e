#include "ColumnWidening.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "CellText.h"
#include "factsheetdb/FactField.h"

namespace factsheet_browser {

namespace {

// The fields whose texts are often longer than their samples allow for in the fonts drawn here:
// six-letter symbols ("GBPUSC"), units, security types, sector and industry names.
bool WidensToRowTexts(int field) {
    return field == fact::Symbol || field == fact::Units || field == fact::Sector ||
           field == fact::Industry || field == fact::Category;
}

} // namespace

void WidenToRowTexts(FactsheetColumnLayout& layout, CDbFact& db, const FactSheetRows& rows,
                     const std::function<int(const CString&)>& textWidth) {
    struct Slot {
        int k, field;
        int widest = 0;
        std::unordered_set<std::string> measured;
    };
    std::vector<Slot> slots;
    for (int k = 0; k < layout.DefaultColumnCount; ++k)
        if (WidensToRowTexts(layout.ColumnFields[k])) slots.push_back({k, layout.ColumnFields[k], 0, {}});
    if (slots.empty()) return;
    // The sum of a text's character widths bounds its width (kerning only draws letters closer), so
    // a text whose sum does not exceed the widest width found needs no measuring: a list of 100,000
    // stocks is walked once, and only a few of its texts are measured, each once.
    std::array<int, 256> charWidth;
    charWidth.fill(-1);
    auto bound = [&](const std::string& t) {
        int sum = 0;
        for (const char c : t) {
            int& w = charWidth[static_cast<unsigned char>(c)];
            if (w < 0) w = textWidth(CString(std::string(1, c)));
            sum += w;
        }
        return sum;
    };
    MarketRowTexts row(db, MarketIdType(-1, 0, 0));
    std::string text;
    for (const FactSheetEntry* e : rows) {
        row.MoveTo(MarketIdType(e->Id.number, e->Id.IsStock, 0));
        for (Slot& slot : slots) {
            text.clear();
            AppendFieldDisplayText(text, row, slot.field);
            if (bound(text) <= slot.widest || !slot.measured.insert(text).second) continue;
            slot.widest = std::max(slot.widest, textWidth(CString(text)));
        }
    }
    for (const Slot& slot : slots) {
        const int width = std::min(slot.widest + 10, 32767);
        if (slot.widest == 0 || width <= layout.FieldWidths[slot.k]) continue;
        if (layout.ColumnWidths[slot.k] == layout.FieldWidths[slot.k])
            layout.ColumnWidths[slot.k] = static_cast<int16_t>(width);
        layout.FieldWidths[slot.k] = static_cast<int16_t>(width);
    }
}

} // namespace factsheet_browser
