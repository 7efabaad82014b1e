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
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "BitReader.h"
#include "PriceFileError.h"
#include "PriceFileFormat.h"
#include "Recycler.h"
#include "Util/Assert.h"
#include "Util/CString.h"
#include "Util/Errors.h"
#include "Util/ScalingList.h"
#include "factsheetdb/MarketId.h"
#include "platform/Files.h"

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

// All contracts of one market on one day, sorted by (first key, second key). The day owns its
// storage, records, of capacity slots; the first count of them are the day's contracts.
template <typename T> class MultiContractDataDay {
public:
    MultiContractDataDay() = default;
    // A copy holds exactly the other day's contracts.
    MultiContractDataDay(const MultiContractDataDay& other) { CopyFrom(other, true); }
    MultiContractDataDay& operator=(const MultiContractDataDay& other) {
        if (this != &other) CopyFrom(other, true);
        return *this;
    }
    virtual ~MultiContractDataDay() = default;

    // Room for n records (n x 144 / 100 + 10 when not exact); n below the count shortens the day.
    // Reserve(0, false) empties a day and keeps its capacity.
    void Reserve(int n, bool exact) {
        KOVA_ASSERT(CountWithinCapacity());
        if (n < count) count = n < 0 ? 0 : n;
        if (capacity < n) Grow(n, exact);
    }

    // The growth itself, kept out of Reserve so that the check every day makes stays small.
    [[gnu::noinline]] void Grow(int n, bool exact) {
        const int newCapacity = exact ? n : static_cast<int>(static_cast<int64_t>(n) * 144 / 100) + 10;
        std::vector<T> grown(static_cast<size_t>(newCapacity));
        std::copy_n(records.begin(), count, grown.begin());
        records.swap(grown);
        capacity = newCapacity;
    }

    void CopyFrom(const MultiContractDataDay& other, bool exact) {
        KOVA_ASSERT(other.CountWithinCapacity());
        count = 0;
        Reserve(other.count, exact);
        count = other.count;
        date = other.date;
        std::copy_n(other.records.begin(), count, records.begin());
    }

    // The index of the record with these keys, -1 when the day has none.
    int FindContract(int32_t firstKey, int32_t secondKey) const {
        KOVA_ASSERT(CountWithinCapacity());
        for (int i = 0; i < count; ++i)
            if (records[i].firstKey == firstKey && records[i].secondKey == secondKey) return i;
        return -1;
    }
    // The record with these keys, added in key order (initialised as missing, date -1) when the day
    // has none. For days of converted prices.
    T& FindOrAddContract(int32_t firstKey, int32_t secondKey) {
        KOVA_ASSERT(CountWithinCapacity());
        int place = count;
        while (place > 0 &&
               (records[place - 1].firstKey > firstKey ||
                (records[place - 1].firstKey == firstKey && records[place - 1].secondKey > secondKey)))
            --place;
        if (place > 0 && records[place - 1].firstKey == firstKey && records[place - 1].secondKey == secondKey)
            return records[place - 1];
        if (count >= capacity) Reserve(count + 1, false);
        for (int i = count; i > place; --i)
            records[i] = records[i - 1];
        ++count;
        InitSingleContractDataDayFloatCore(records[place]);
        records[place].date = -1;
        records[place].firstKey = firstKey;
        records[place].secondKey = secondKey;
        return records[place];
    }
    // Keeps the records dated above 0, in their order.
    void RemoveDroppedContracts() {
        KOVA_ASSERT(CountWithinCapacity());
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (records[i].date > 0) {
                if (kept != i) records[kept] = records[i];
                ++kept;
            }
        count = kept;
    }
    // Gives the records' storage back; the day is empty.
    void FreeStorage() {
        std::vector<T>().swap(records);
        capacity = 0;
        MakeEmpty();
    }
    // No date and no records (the storage is kept).
    void MakeEmpty() {
        date = -1;
        count = 0;
    }
    // The count fits the storage (callers set the count directly to shorten a day).
    bool CountWithinCapacity() const {
        return count >= 0 && count <= capacity && static_cast<size_t>(capacity) == records.size();
    }

    int32_t capacity = 0; // the size of records, changed only by Reserve and FreeStorage
    int32_t date = -1;    // yyyymmdd; -1 when the day is empty or dropped
    std::vector<T> records;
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
    using DBCorruptOrMissingError = PriceDataCorruptOrMissingError;

    explicit ScddDataStreamWithManifest(int32_t bufferCount);
    ~ScddDataStreamWithManifest() override;

    virtual void ReadManifest() = 0;
    virtual void SetMarket(MarketIdType id);
    virtual void Reset();
    virtual void Close();
    virtual bool Exists() = 0;

    ScalingList<ManifestRec> Manifest;
    MarketIdType Id;
    int32_t Date = -1; // the contract filter: a delivery key, -1 for every contract

protected:
    void FreeManifestStorage();
    void BaseClose();
};

class UncompressedDBObject;
using StoredDay = MultiContractDataDay<SingleContractDataDayCore>;

// The contracts of one day by their keys, for look-ups that answer as the day's FindContract does
// (the first record with both keys, -1 when none) in logarithmic time. A day in strictly ascending
// key order (every day of a sound file) is searched as it stands; any other through its record
// numbers sorted by keys, equal keys in record order.
class DayKeyIndex {
public:
    // Indexes the day, which must not change while the index is used.
    void Build(const StoredDay& day);
    int Find(int32_t firstKey, int32_t secondKey) const;

private:
    const StoredDay* day_ = nullptr;
    bool inOrder_ = true;
    std::vector<int> order_;
};

// The stream over one market's compressed price file: its manifest, its first and last days, a
// position by date over the chain of absolute records, and its days in file order.
class TCompressedDBFile : public ScddDataStreamWithManifest {
public:
    TCompressedDBFile();
    ~TCompressedDBFile() override;

    bool ReadNextDay() override { return FetchNextDay(); }
    void Stop() override;
    void ReadManifest() override;
    void Reset() override;
    void Close() override;
    bool Exists() override;
    // Stores the market and builds its file's path (sqlVariant: the SQL folder); opens no file.
    virtual void SetMarketFile(MarketIdType id, int sqlVariant);

    // The file's first and last dates with its last day and the day before it; false (dates -1)
    // when the file cannot be opened or holds no day.
    bool ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay, StoredDay& prevDay);
    // The scan in two steps, for a caller that may not need the last days. ScanFirstDay opens the
    // file, checks its header and reads its first day's date from the record's day fields (first);
    // false (first -1) as the whole scan answers false, and the file stays open after true.
    // ScanLastDays then decodes the first day whole and gives the last day and the day before it as
    // the whole scan does, and closes the file; a caller that does not want them calls EndScan.
    bool ScanFirstDay(int32_t& first);
    void ScanLastDays(int32_t& last, StoredDay& lastDay, StoredDay& prevDay);
    void EndScan() { CloseFile(); }
    // Positions the stream at the latest absolute record dated on or before date (date <= 0: the
    // first day); the caller skips the days before the date.
    void SeekToDate(int32_t date);
    // The next day into the current buffer; false at the end.
    bool FetchNextDay();

    const StoredDay& CurrentDay() const { return Days[CurrentBuffer]; }
    const CString& FilePath() const { return Path; }

    bool BlockFile = false;  // a plain stock: the file holds a block of 50 stocks
    bool OptionFile = false; // IsOption 1
    bool Positioned = false;
    bool StopFlag = false;
    CString Path;
    // How the file is read. The scan and the manifest read it with plain reads through a window of
    // this many bytes, so that a file no larger is read whole with one read; the forward reading
    // and the seek map it unless told not to. Both ways give the same days and the same errors.
    int64_t PlainReadWindow = 65536;
    bool MapWhenStreaming = true;

    static TRecycler<TCompressedDBFile>* Recycler;

private:
    void CloseFile();
    bool OpenFile();
    void OpenBitReader(bool mapped);
    // Reads and checks the header; incompleteMessage starts the error for an unfinished file.
    void ReadHeader(const char* incompleteMessage);
    // The file's path as this system opened it, for the messages that name it: Path keeps the
    // suite's relative form ("archives\C\N\..." behind the suite folder), the system opens it
    // with '/' separators and each component as its folder spells it.
    CString OpenedPath() const;
    // "File corrupt: " + the path opened; the debug stream gets the check that failed and its
    // file offset.
    [[noreturn]] void Corrupt(const char* check, int64_t offset) const;
    int64_t FileSeek(int64_t offset, int whence);
    int64_t Position() const;
    // Reads one record's raw values into raw_: the absolute flag, the day's fields, then each
    // contract's width classes and fields (contracts the filter drops are skipped); *absolute gets
    // the flag. reference is the day the record may be relative to (for the contract filter's
    // running keys).
    void ReadRawRecord(const StoredDay* reference, bool& absolute);
    class ContractFilter;
    // The day's fields of a record whose absolute flag was read: its stored date (returned) and its
    // contract count.
    int32_t ReadDayFields(bool absolute, int32_t& count);
    // A record at start may hold count contracts: not negative, and no more than the bits left hold.
    void CheckContractCount(int32_t count, int64_t start) const;
    // A day record's date from its day fields as DecodeRecord makes it (reference: the day a relative
    // record's date is added to; null for an absolute record).
    int32_t DayDate(int32_t rawDate, const StoredDay* reference) const;
    // The month count of the record's real date, which the contract filter's delivery keys count
    // from (0 in a block file, whose keys are member numbers).
    int32_t FilterDayMonths(int32_t rawDate, bool absolute, const StoredDay* reference) const;
    // One contract's width classes and fields into c; false when the filter (null: none) drops it.
    bool ReadContract(SingleContractDataDayCore& c, int32_t rawDate, ContractFilter* filter);
    // Decodes the record at the position into target, relative to reference when not absolute.
    void DecodeRecord(StoredDay& target, const StoredDay& reference);
    // The record at the position as a delivered day: a tail record that other records follow is
    // read past and the record after it decoded in its place.
    void DecodeDelivered(int k);
    // The start of the absolute record at offset: its date and back pointer.
    void ReadAbsoluteStart(int64_t offset, int32_t& date, int32_t& back);
    // The day a streaming reader holds when it reaches the tail record (empty when the tail is the
    // first record), into out; uses scratch days 0 to 2.
    void DayBeforeTail(int64_t tail, StoredDay& out);
    // The previous day held by the tail record (raw in raw_) resolved against the last day.
    void ResolveTail(const StoredDay& raw, bool absolute, const StoredDay& lastDay, StoredDay& out) const;
    // No file's groups (every groups_ entry -1).
    void ClearGroups();

    platform::File file_;
    std::optional<TBitReader> reader_; // in place: one is made for every file
    std::vector<uint8_t> window_;      // the bytes of plain reads, kept from file to file
    std::unique_ptr<pricefile::Header> header_;
    int groups_[16];
    // The groups with a leading descriptor (groups_[g] >= 0) and the contract slots that are not
    // blank, in order: the ones a contract's decoding visits. Kept with groups_ and the header.
    int8_t usedGroups_[16];
    int usedGroupCount_ = 0;
    int8_t usedSlots_[16];
    int usedSlotCount_ = 0;
    // The contract field each used slot's letter names (null for letters that name none), by the
    // slot's place in usedSlots_: found once with the header, not at every contract.
    int32_t SingleContractDataDayCore::*usedFields_[16] = {};
    int64_t minContractBits_ = 0;
    // Whether the contract slots carry a bid and an ask.
    bool carriesBid_ = false, carriesAsk_ = false;
    // The layout ReadHeader decoded last, by its descriptor bytes, once it passed the header's
    // checks: the group table and the used groups, slots and fields above are that layout's.
    bool layoutKnown_ = false;
    uint8_t layoutBytes_[pricefile::kDescriptorsBytes] = {};
    int layoutGroups_[16] = {};
    int layoutGroupCount_ = 0;
    StoredDay raw_;
    StoredDay scratch_[5];
    DayKeyIndex referenceKeys_;
};

// The stream of one market over the database server's tables (from the partition date on).
class TUncompressedDBFile : public ScddDataStreamWithManifest {
public:
    TUncompressedDBFile();
    ~TUncompressedDBFile() override;

    void ReadManifest() override;
    void SetMarket(MarketIdType id) override;
    void Reset() override;
    void Close() override;
    // False while the partitioned database is not in use.
    bool Exists() override;

    bool ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay, StoredDay& prevDay);
    void SeekToDate(int32_t startDate, int32_t endDate);
    bool FetchNextDay();

    const StoredDay& CurrentDay() const { return Days[0]; }
    UncompressedDBObject* Table() const { return table_.get(); }

    static TRecycler<TUncompressedDBFile>* Recycler;

private:
    static bool PartitionOn();
    void DestroyTable();
    int TypeCode() const { return Id.TypeCode(); }

    std::unique_ptr<UncompressedDBObject> table_;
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

    // The market's first and last dates across both sources with its last day and the day before.
    bool ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay, StoredDay& prevDay);
    // Starts the following days at startDate (the third argument is not used).
    void SeekToDate(int32_t startDate, int32_t endDate, int unused = 0);
    // The next day of the market; false at the end.
    bool FetchNextDay();

    const StoredDay& CurrentDay() const { return Days[0]; }
    // yyyymmdd, or -1 when the database is not partitioned.
    static int32_t PartitionDate();

    bool HasSources() const { return Compressed.get() && Uncompressed.get(); }

    TRecyclerAutoPtr<TCompressedDBFile> Compressed;
    int32_t CompressedInUse = -1;
    TRecyclerAutoPtr<TUncompressedDBFile> Uncompressed;
    int32_t UncompressedInUse = -1;
    int32_t SeekDate = 0;

    static TRecycler<TDBFile>* Recycler;

private:
    // The first day of a source at the start of the stream; an empty source is no longer in use
    // (inUse 0). False when the stream was stopped: both sources are reset and the stream ends.
    template <typename Source> bool StartSource(Source& source, int32_t& inUse);
    // The sources' days in ScanFirstAndLastDay, kept from market to market with their storage.
    StoredDay scanDays_[4];
};

// The market-number blocks the factsheet and the adjuster treat apart (bounds included).
bool IsMarketNumberIn2400Or9800Block(int number);
bool IsMarketNumberIn2500Or9900Block(int number);
