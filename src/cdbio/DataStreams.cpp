// The price streams' base operations and the pools' globals. The reading of the compressed price
// files and of the server's tables belongs to the price history readers; until they are built here
// the sources report no days and no data.
#include "DataStreams.h"

UncompressedDBInterface* UncompressedDB = nullptr;
int32_t StockAdjustmentSliceDivisor = 1;

TRecycler<TCompressedDBFile>* TCompressedDBFile::Recycler = nullptr;
TRecycler<TUncompressedDBFile>* TUncompressedDBFile::Recycler = nullptr;
TRecycler<TDBFile>* TDBFile::Recycler = nullptr;

// ScddDataStreamWithManifest

ScddDataStreamWithManifest::ScddDataStreamWithManifest(int32_t bufferCount) : DataStream(bufferCount) {
    Manifest.SetBitwiseCopy(1);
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

// TCompressedDBFile

TCompressedDBFile::TCompressedDBFile() : ScddDataStreamWithManifest(2) {}
TCompressedDBFile::~TCompressedDBFile() = default;

void TCompressedDBFile::SetMarketFile(MarketIdType id, int) {
    Reset();
    Id = id;
}

void TCompressedDBFile::ReadManifest() {
    Manifest.Reserve(0);
}

void TCompressedDBFile::Reset() {
    ScddDataStreamWithManifest::Reset();
    StopFlag = false;
}

bool TCompressedDBFile::Exists() {
    return false;
}

void TCompressedDBFile::Stop() {
    StopFlag = true;
    State = 2;
}

// TUncompressedDBFile

TUncompressedDBFile::TUncompressedDBFile() : ScddDataStreamWithManifest(1) {}
TUncompressedDBFile::~TUncompressedDBFile() = default;

void TUncompressedDBFile::ReadManifest() {
    Manifest.Reserve(0);
}

void TUncompressedDBFile::Reset() {
    ScddDataStreamWithManifest::Reset();
}

bool TUncompressedDBFile::Exists() {
    if (!UncompressedDB || !UncompressedDB->UsePartition) return false;
    return false;
}

// TDBFile

TDBFile::TDBFile() : ScddDataStreamWithManifest(1) {
    ScddDataStreamWithManifest::Reset();
    TDBFile::Reset();
}

TDBFile::~TDBFile() {
    TDBFile::Close();
}

void TDBFile::Stop() {
    if (Compressed.get()) Compressed->Stop();
}

void TDBFile::ReadManifest() {
    Manifest.Reserve(0);
    if (Compressed.get()) Compressed->ReadManifest();
    if (Uncompressed.get()) Uncompressed->ReadManifest();
}

void TDBFile::SetMarket(MarketIdType id) {
    Reset();
    Id = id;
    Date = -1;
    TCompressedDBFile* compressed = TCompressedDBFile::Recycler->Take();
    compressed->Reset();
    Compressed.Hold(compressed);
    TUncompressedDBFile* uncompressed = TUncompressedDBFile::Recycler->Take();
    uncompressed->Reset();
    Uncompressed.Hold(uncompressed);
    Compressed->SetMarketFile(id, 0);
    Uncompressed->SetMarket(id);
    CompressedInUse = -1;
    UncompressedInUse = -1;
    SeekDate = 0;
}

void TDBFile::Reset() {
    ScddDataStreamWithManifest::Reset();
    Compressed.GiveBack();
    Uncompressed.GiveBack();
}

void TDBFile::Close() {
    Reset();
    FreeManifestStorage();
}

bool TDBFile::Exists() {
    if (Compressed.get() && Compressed->Exists()) return true;
    return Uncompressed.get() && Uncompressed->Exists();
}

bool TDBFile::FetchNextDay() {
    State = 2;
    return false;
}
