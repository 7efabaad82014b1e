#pragma once
// WizardChoices: what a run of the data-series wizard has chosen so far (the kind of market, the
// five narrowing filters, typed symbols or a list) and its result. The driver owns the choices of
// its run and hands them to each page it makes; the pages read and write them, and the matching
// series are a function of them.
#include "Util/CString.h"
#include "Util/ScalingList.h"

class TImageList;
class TOpenDialog;

struct WizardChoices {
    int IsStock = 0;
    int IsOption = 0;
    int MarketType = 0;
    // Comma-separated texts; empty restricts nothing.
    CString SectorFilter, IndustryFilter, ExchangeFilter, MarketTypeFilter, FuturesGroupFilter;
    // The result is the markets of the symbols typed on the symbol page.
    bool BySymbol = false;
    // The candidates while narrowing, the markets chosen at the end.
    ScalingList<long> ResultList;
    // The run was started from the factsheet dialog: the selection page ends it.
    bool FromFactsheet = false;

    // Lent by the driver for the run (its own components, null when none): the check pictures and
    // the file dialog of the selection page's panel.
    TImageList* CheckImages = nullptr;
    TOpenDialog* OpenDialog = nullptr;
};

// Recomputes choices.ResultList: every market of the side of choices.MarketType that the factsheet
// holds (the inactive ones as the factsheet's skip flags say), narrowed by the five filters. Raises
// when no series matches.
void FindMatchingSeries(WizardChoices& choices);
