// The price streams' base operations and the pools' globals.
#include "DataStreams.h"

#include <algorithm>
#include <numeric>

// Gives the price streams their common market state and handles fast contract look-up within one
// day. SetMarket clears a stream before it stores the new id, while Close also gives back the
// manifest's storage. DayKeyIndex works in two steps: Build checks or sorts the day's keys, then
// Find searches by halving. It keeps a pointer to the day, so that day must outlive it unchanged.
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
    // Must come before the id is stored, since Reset blanks Id; being virtual, it also runs a
    // derived stream's own reset.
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

namespace {

// Strict order, first key deciding: (5, 9) comes before (6, 0), and equal pairs are not before
// each other.
bool KeysBefore(const SingleContractDataDayCore& c, int32_t firstKey, int32_t secondKey) {
    return c.firstKey < firstKey || (c.firstKey == firstKey && c.secondKey < secondKey);
}

} // namespace

void DayKeyIndex::Build(const StoredDay& day) {
    day_ = &day;
    inOrder_ = true;
    for (int i = 1; i < day.count && inOrder_; ++i) {
        const SingleContractDataDayCore& c = day.records[i];
        // Equal neighbours also end the in-order case, so duplicates take the sorted route.
        inOrder_ = KeysBefore(day.records[i - 1], c.firstKey, c.secondKey);
    }
    if (inOrder_) return;
    order_.resize(static_cast<size_t>(day.count));
    std::iota(order_.begin(), order_.end(), 0);
    // Stability keeps equal keys in record order: keys 7, 3, 7 give order_ 1, 0, 2, so a search
    // for 7 finds record 0, as FindContract would.
    std::stable_sort(order_.begin(), order_.end(), [&day](int a, int b) {
        return KeysBefore(day.records[a], day.records[b].firstKey, day.records[b].secondKey);
    });
}

int DayKeyIndex::Find(int32_t firstKey, int32_t secondKey) const {
    if (!day_ || day_->count == 0) return -1;
    const SingleContractDataDayCore* records = day_->records.data();
    auto matches = [&](int i) {
        return records[i].firstKey == firstKey && records[i].secondKey == secondKey;
    };
    if (inOrder_) {
        const SingleContractDataDayCore* at =
            std::lower_bound(records, records + day_->count, 0, [&](const SingleContractDataDayCore& c, int) {
                return KeysBefore(c, firstKey, secondKey);
            });
        const int i = static_cast<int>(at - records);
        // The search stops at the first key not before the wanted one, which may be a later key or
        // the end.
        return i < day_->count && matches(i) ? i : -1;
    }
    const auto at = std::lower_bound(order_.begin(), order_.end(), 0,
                                     [&](int i, int) { return KeysBefore(records[i], firstKey, secondKey); });
    return at != order_.end() && matches(*at) ? *at : -1;
}
