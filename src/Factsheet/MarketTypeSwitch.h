#pragma once
// Switching the panel to a market type with its rows built at once. The panel's own switch (tabs,
// ResetMarketList) leaves the rows to its tab timer, 250 ms later; a caller that restricts or
// checks rows right after the switch needs them now.
#include "FactsheetP.h"

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType);

// Adds a row for each market of numbers (ascending) that the rows lack and that the factsheet
// holds, so that a caller's own choice of markets stands whole in the panel: the search of a
// market type leaves out markets of that type by the browser's own rules (the cash FOREX and LME
// markets under "All Other Types", markets flagged inactive), which the data-series wizard counts
// and offers. The rows are sorted again as they were; the grid gets its row count.
void AddMissingRows(TFactsheetPanel& panel, const ScalingList<long>& numbers, int isStock);
