#pragma once
// The widening of the browser's columns to the texts of its rows: it stands above the layout, the
// cell texts and the row list, which it joins, so that none of them needs another.
#include <functional>

#include "ColumnSets.h"
#include "FactSheetList.h"
#include "Util/CString.h"
#include "factsheetdb/DbFact.h"

namespace factsheet_browser {

// Widens the layout's slots of the fields whose texts outgrow their samples (symbols, units,
// security types, sector and industry names) to the widest text of the rows (+ 10); rows holds the
// markets found. A slot wide enough keeps its measured width; a slot whose width is not the
// measured one (the user's saved width) keeps that width.
void WidenToRowTexts(FactsheetColumnLayout& layout, CDbFact& db, const FactSheetRows& rows,
                     const std::function<int(const CString&)>& textWidth);

} // namespace factsheet_browser
