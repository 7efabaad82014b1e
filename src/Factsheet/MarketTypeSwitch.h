#pragma once
// Switching the panel to a market type with its rows built at once. The panel's own switch (tabs,
// ResetMarketList) leaves the rows to its tab timer, 250 ms later; a caller that restricts or
// checks rows right after the switch needs them now.
#include "FactsheetP.h"

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType);
