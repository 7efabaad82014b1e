#pragma once
// The last date of an option or put/call series from its price files, which the factsheet asks
// for through its scan hook (factsheetdb/PriceScanHook.h): the compressed file's last date, then,
// while the database is partitioned and the file ends after the partition date, the combined
// stream's when it is later. The streams are borrowed from the pools and given back on every way out.
#include <cstdint>

#include "factsheetdb/MarketId.h"
#include "tables/DbfTable.h"

// One pass of scans over many markets (a sort by the last date): while it lives on this thread, each
// server table's freshness is checked once, at the first market of the table the pass meets, and the
// rest of the pass reads the table as it was then. The next pass sees what other programs changed.
// This is the one maker of a tables::ScanScope (the thread's ambient scope, see its declaration).
class LastDateScanPass {
private:
    tables::ScanScope scope_;
};

// yyyymmdd, -1 when no file holds the market. Raises the price files' errors.
int32_t ScanPriceFilesForLastDate(const MarketIdType& id);

// Installs the scan as the factsheet's hook (start-up) and removes it again (shut-down).
void InstallLastDateScan();
void UninstallLastDateScan();
