#include "PriceScanHook.h"

#include <utility>

namespace {
LastDateScan& InstalledScan() {
    static LastDateScan scan;
    return scan;
}
} // namespace

void SetLastDateScan(LastDateScan scan) {
    InstalledScan() = std::move(scan);
}

int32_t ScanLastDate(const MarketIdType& id) {
    const LastDateScan& scan = InstalledScan();
    return scan ? scan(id) : -1;
}
