#pragma once
// What the factsheet panel's table shows of its texts, for the tests of the browser and the wizard.
#include <string>
#include <vector>

#include "Factsheet/FactsheetP.h"

// The cells of symbols, units, security types, sectors and industries whose text is wider than
// the column leaves room for (a text is drawn from the cell's left + 1 and keeps off its right
// line): "title: text" for each.
inline std::vector<std::string> CutCells(TFactsheetPanel& p) {
    std::vector<std::string> cut;
    TCanvas& canvas = p.DrawGrid->Canvas();
    for (int col = 1; col < p.Layout.ColumnCount; ++col) {
        const int field = p.Layout.ColumnFields[col];
        if (field != 2 && field != 6 && field != 28 && field != 29 && field != 86) continue;
        const int room = p.DrawGrid->GetColWidths(col) - 2;
        for (int row = 1; row <= p.List.ShownCount(); ++row) {
            const std::string text = p.GetText(col, row);
            if (canvas.TextWidth(text) > room)
                cut.push_back(std::string(CDbFact::FieldTitle(field)) + ": " + text);
        }
    }
    return cut;
}
