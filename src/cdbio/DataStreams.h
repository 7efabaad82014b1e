#pragma once
// The price streams' class tree: read-forward streams of a market's days, the container of one day,
// the combined stream TDBFile over its two sources (the compressed price files and the database
// server's tables), the pools the stream objects are borrowed from, and the description of the
// partitioned price database.
//
//   DataStream<SingleContractDataDayCore>        stored days (integer prices)
//     ScddDataStreamWithManifest                 + market id, manifest, file operations
//       TDBFile                                  combined stream over the two sources
//       TCompressedDBFile                        compressed price file of a market
//       TUncompressedDBFile                      database server's tables of a market
//   DataStream<SingleContractDataDayFloatCore>   converted days (double prices)
#include <cstdint>

#include "Recycler.h"
#include "Util/CString.h"
#include "Util/Errors.h"
#include "Util/ScalingList.h"
#include "factsheetdb/MarketId.h"

#include "Util/DayRecords.h"

// The description of the partitioned price database: days before the partition date come from the
// compressed price files, days from it on from the database server's tables, and only while the
// use-partition flag is set.
class UncompressedDBInterface {
public:
    UncompressedDBInterface() = default;
    virtual ~UncompressedDBInterface() = default;

    int32_t PartitionDate = -1; // yyyymmdd; -1 until set
    bool UsePartition = false;
};

// The one description; null when the partitioned database is not in use (which the streams read as
// not in use).
extern UncompressedDBInterface* UncompressedDB;

// 4 when the suite's stock adjustment files have been sliced, else 1.
extern int32_t StockAdjustmentSliceDivisor;

// All contracts of one market on one day, sorted by (first key, second key).
template <typename T> class MultiContractDataDay {
public:
    MultiContractDataDay() = default;
    MultiContractDataDay(const MultiContractDataDay& other) { CopyFrom(other, true); }
    MultiContractDataDay& operator=(const MultiContractDataDay& other) {
        if (this != &other) CopyFrom(other, true);
        return *this;
    }
    virtual ~MultiContractDataDay() { delete[] records; }

    // Room for n records (n x 144 / 100 + 10 when not exact); n below the count shortens the day.
    // Reserve(0, false) empties a day and keeps its capacity.
    void Reserve(int n, bool exact) {
        if (n < count) count = n < 0 ? 0 : n;
        if (capacity >= n) return;
        const int newCapacity = exact ? n : static_cast<int>(static_cast<int64_t>(n) * 144 / 100) + 10;
        T* grown = new T[newCapacity];
        for (int i = count; i-- > 0;)
            grown[i] = records[i];
        delete[] records;
        records = grown;
        capacity = newCapacity;
    }

    void CopyFrom(const MultiContractDataDay& other, bool exact) {
        count = 0;
        Reserve(other.count, exact);
        count = other.count;
        date = other.date;
        for (int i = count; i-- > 0;)
            records[i] = other.records[i];
    }

    int32_t capacity = 0;
    int32_t date = -1; // yyyymmdd; -1 when the day is empty or dropped
    T* records = nullptr;
    int32_t count = 0;
};

// A read-forward stream of days.
template <typename T> class DataStream {
public:
    explicit DataStream(int32_t bufferCount) : BufferCount(bufferCount) {
        Days.SetExactSize(1);
        Days.Reserve(bufferCount);
        for (int i = 0; i < bufferCount; ++i)
            Days.Add(MultiContractDataDay<T>());
    }
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Reads the next day into the current buffer; false at the end. The base has no days.
    virtual bool ReadNextDay() { return false; }
    virtual ~DataStream() = default;
    // Ends the stream: later reads find no day.
    virtual void Stop() { State = 2; }

    int32_t State = 0; // 0 not yet read, 1 reading, 2 ended
    ScalingList<MultiContractDataDay<T>> Days;
    int32_t BufferCount;
    int32_t CurrentBuffer = -1;
    int32_t Counter = 0;
};

// One contract of a stream's manifest.
struct ManifestRec {
    int32_t FirstKey = 0;
    int32_t SecondKey = 0;
    int32_t FirstDay = 0; // yyyymmdd
    int32_t LastDay = 0;  // yyyymmdd
    int32_t Fifth = 0;    // the source's own value; 0 after a merge
};

class ScddDataStreamWithManifest : public DataStream<SingleContractDataDayCore> {
public:
    // The error a price stream raises when a market's price data is corrupt or missing.
    class DBCorruptOrMissingError : public EErrort {
    public:
        DBCorruptOrMissingError(const CString& message, const MarketIdType& id) : EErrort(message), Id(id) {}
        DBCorruptOrMissingError(const char* message, const MarketIdType& id) : EErrort(message), Id(id) {}
        DBCorruptOrMissingError(const DBCorruptOrMissingError&) = default;
        ~DBCorruptOrMissingError() override = default;
        MarketIdType Id;
    };

    explicit ScddDataStreamWithManifest(int32_t bufferCount);
    ~ScddDataStreamWithManifest() override;

    virtual void ReadManifest() = 0;
    virtual void SetMarket(MarketIdType id);
    virtual void Reset();
    virtual void Close();
    virtual bool Exists() = 0;

    ScalingList<ManifestRec> Manifest;
    MarketIdType Id;
    int32_t Date = -1;

protected:
    void FreeManifestStorage();
    void BaseClose();
};

class TCompressedDBFile : public ScddDataStreamWithManifest {
public:
    TCompressedDBFile();
    ~TCompressedDBFile() override;

    // Stores the market for the price file reader; opens no file.
    virtual void SetMarketFile(MarketIdType id, int flag);
    void ReadManifest() override;
    void Reset() override;
    bool Exists() override;
    void Stop() override;

    bool StopFlag = false;

    static TRecycler<TCompressedDBFile>* Recycler;
};

class TUncompressedDBFile : public ScddDataStreamWithManifest {
public:
    TUncompressedDBFile();
    ~TUncompressedDBFile() override;

    void ReadManifest() override;
    void Reset() override;
    // False while the partitioned database is not in use.
    bool Exists() override;

    static TRecycler<TUncompressedDBFile>* Recycler;
};

// The combined stream of one market over its two sources, joined at the partition date.
class TDBFile : public ScddDataStreamWithManifest {
public:
    TDBFile();
    ~TDBFile() override;

    bool ReadNextDay() override { return FetchNextDay(); }
    void Stop() override;
    void ReadManifest() override;
    void SetMarket(MarketIdType id) override;
    void Reset() override;
    void Close() override;
    bool Exists() override;

    // The next day of the market; false at the end.
    bool FetchNextDay();

    TRecyclerAutoPtr<TCompressedDBFile> Compressed;
    int32_t CompressedInUse = -1;
    TRecyclerAutoPtr<TUncompressedDBFile> Uncompressed;
    int32_t UncompressedInUse = -1;
    uint8_t Flag = 0;
    int32_t SeekDate = 0;

    static TRecycler<TDBFile>* Recycler;
};
