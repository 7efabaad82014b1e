#pragma once
// The scan of an option or put/call series' price files for their last date. The price-history
// code owns those files and installs the scan at start-up; the factsheet only calls it.
#include <cstdint>
#include <functional>

#include "MarketId.h"

// Gives the last date of a market's price files (yyyymmdd), -1 when there is no data. May throw
// the price files' own errors.
using LastDateScan = std::function<int32_t(const MarketIdType&)>;

// Installs the scan; an empty function uninstalls it.
void SetLastDateScan(LastDateScan scan);

// The installed scan's answer for id; -1 while no scan is installed.
int32_t ScanLastDate(const MarketIdType& id);
