// The price streams' base operations and the pools' globals.
#include "DataStreams.h"

UncompressedDBInterface* UncompressedDB = nullptr;
int32_t StockAdjustmentSliceDivisor = 1;

TRecycler<TCompressedDBFile>* TCompressedDBFile::Recycler = nullptr;
TRecycler<TUncompressedDBFile>* TUncompressedDBFile::Recycler = nullptr;
TRecycler<TDBFile>* TDBFile::Recycler = nullptr;

ScddDataStreamWithManifest::ScddDataStreamWithManifest(int32_t bufferCount) : DataStream(bufferCount) {
    Manifest.SetBitwiseCopy(1);
    Manifest.SetExactSize(1);
}

ScddDataStreamWithManifest::~ScddDataStreamWithManifest() {
    BaseClose();
}

void ScddDataStreamWithManifest::SetMarket(MarketIdType id) {
    Reset();
    Id = id;
    Date = -1;
}

void ScddDataStreamWithManifest::Reset() {
    Manifest.Reserve(0);
    Date = -1;
    Id = MarketIdType();
    State = 0;
}

void ScddDataStreamWithManifest::Close() {
    Reset();
    FreeManifestStorage();
}

void ScddDataStreamWithManifest::FreeManifestStorage() {
    ScalingList<ManifestRec> empty;
    Manifest.SwapStorage(empty);
}

// The class's own close, as the destructor runs it (the derived parts are gone by then).
void ScddDataStreamWithManifest::BaseClose() {
    ScddDataStreamWithManifest::Reset();
    FreeManifestStorage();
}

bool IsMarketNumberIn2400Or9800Block(int number) {
    return (number >= 2400 && number <= 2499) || (number >= 9800 && number <= 9899);
}

bool IsMarketNumberIn2500Or9900Block(int number) {
    return (number >= 2500 && number <= 2599) || (number >= 9900 && number <= 9999);
}
