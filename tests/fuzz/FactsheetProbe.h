#pragma once
// Loads the fuzz suite's factsheet the way the program does and asks it what the program's screens
// ask, so a damaged file is read through every path that uses it.
#include "factsheetdb/DbFact.h"

namespace fuzz {

// What to ask after the load: every field of the first markets of one side, or the look-ups that
// use the small tables (names, groups, sectors, exchanges, footnotes) for a few markets of each side.
enum class Probe { CommoditySide, StockSide, Tables };

// CDbFact::Load on the suite (its boxes go nowhere), then the look-ups. Returns after Unload.
void LoadAndProbeFactsheet(Probe probe);

// Cuts the suite's stock file to the demo's header and first records, once per process: the
// symbol look-up and every load then stay quick for targets that fuzz the commodity side.
void UseShortStockFile();

} // namespace fuzz
