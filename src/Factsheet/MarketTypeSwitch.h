#pragma once
// Switching the panel to a market type with its rows built at once. The panel's own switch (tabs,
// ResetMarketList) leaves the rows to its tab timer, 250 ms later; a caller that restricts or
// checks rows right after the switch needs them now.
#include "FactsheetP.h"

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType);

// Adds a row for each market of numbers (ascending) that the rows lack, that the factsheet holds
// and that belongs to the rows' market type, so that a caller's own choice of markets of that type
// stands whole in the panel: the search of a market type leaves out markets of that type by the
// browser's own rules (the cash FOREX and LME markets under "All Other Types"), which the
// data-series wizard counts and offers. Markets of other types stay out: the wizard's candidates
// are all the markets of a side that pass its filters, of any type. Markets the search hides
// whatever the type (inactive ones while the settings leave them out) stay out as well: the
// wizard's candidates keep the futures flagged inactive, which the browser does not show. The
// rows are sorted again as they were; the grid gets its row count.
void AddMissingRows(TFactsheetPanel& panel, const ScalingList<long>& numbers, int isStock);
