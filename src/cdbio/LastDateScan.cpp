#include "LastDateScan.h"

#include "DataStreams.h"
#include "Util/Errors.h"
#include "factsheetdb/PriceScanHook.h"

namespace {

template <typename T> T* Borrow() {
    T* object = TakeFromRecycler<T>();
    object->Reset();
    return object;
}

} // namespace

int32_t ScanPriceFilesForLastDate(const MarketIdType& id) {
    int32_t last = -1;
    StoredDay lastDay, prevDay;
    {
        TRecyclerAutoPtr<TCompressedDBFile> file;
        file.Hold(Borrow<TCompressedDBFile>());
        file->SetMarketFile(id, 0);
        // A file that does not exist cannot be opened: the scan answers -1 for it.
        int32_t first = -1, fileLast = -1;
        file->ScanFirstAndLastDay(first, fileLast, lastDay, prevDay);
        last = fileLast;
    }
    if (UncompressedDB && UncompressedDB->UsePartition && UncompressedDB->PartitionDate < last) {
        TRecyclerAutoPtr<TDBFile> stream;
        stream.Hold(Borrow<TDBFile>());
        stream->SetMarket(id);
        // A stream without either source answers false and leaves streamLast at -1.
        int32_t first = -1, streamLast = -1;
        stream->ScanFirstAndLastDay(first, streamLast, lastDay, prevDay);
        if (streamLast > last) last = streamLast;
    }
    return last;
}

void InstallLastDateScan() {
    SetLastDateScan(ScanPriceFilesForLastDate);
}

void UninstallLastDateScan() {
    SetLastDateScan(LastDateScan());
}
