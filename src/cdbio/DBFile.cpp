// TDBFile: the combined stream of one market. Days before the partition date come from the
// compressed price file, days from it on from the database server's tables.
#include <algorithm>
#include <vector>

#include "DataStreams.h"
#include "UnCompDBFile.h"
#include "Util/Errors.h"
#include "factsheetdb/DbFact.h"

namespace {

int32_t StartDateOf(const MarketIdType& id) {
    return DbFact ? DbFact->GetStartDate(id) : 0;
}

} // namespace

TDBFile::TDBFile() : ScddDataStreamWithManifest(1) {
    TDBFile::Reset();
}

TDBFile::~TDBFile() {
    TDBFile::Close();
}

int32_t TDBFile::PartitionDate() {
    return UncompressedDB && UncompressedDB->UsePartition ? UncompressedDB->PartitionDate : -1;
}

void TDBFile::Stop() {
    if (Compressed.get()) Compressed->Stop();
}

void TDBFile::SetMarket(MarketIdType id) {
    Reset();
    Id = id;
    Date = -1;
    TCompressedDBFile* compressed = TakeFromRecycler<TCompressedDBFile>();
    compressed->Reset();
    Compressed.Hold(compressed);
    TUncompressedDBFile* uncompressed = TakeFromRecycler<TUncompressedDBFile>();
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
    for (StoredDay& d : scanDays_)
        d.FreeStorage();
}

bool TDBFile::Exists() {
    if (Compressed.get() && Compressed->Exists()) return true;
    return Uncompressed.get() && Uncompressed->Exists();
}

void TDBFile::ReadManifest() {
    Manifest.Reserve(0);
    if (!HasSources()) return;
    Compressed->ReadManifest();
    Uncompressed->ReadManifest();
    // Both manifests sorted by (delivery key, strike key); runs of one series fold into their
    // first entry with the earliest first and the latest last date.
    std::vector<ManifestRec> all;
    for (int i = 0; i < Compressed->Manifest.GetCount(); ++i)
        all.push_back(Compressed->Manifest[i]);
    for (int i = 0; i < Uncompressed->Manifest.GetCount(); ++i)
        all.push_back(Uncompressed->Manifest[i]);
    std::stable_sort(all.begin(), all.end(), [](const ManifestRec& a, const ManifestRec& b) {
        return a.FirstKey != b.FirstKey ? a.FirstKey < b.FirstKey : a.SecondKey < b.SecondKey;
    });
    for (size_t i = all.size(); i-- > 1;) {
        ManifestRec& left = all[i - 1];
        const ManifestRec& right = all[i];
        if (left.FirstKey != right.FirstKey || left.SecondKey != right.SecondKey) continue;
        left.FirstDay = std::min(left.FirstDay, right.FirstDay);
        left.LastDay = std::max(left.LastDay, right.LastDay);
        left.Fifth = 0;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Manifest.Reserve(static_cast<int>(all.size()));
    for (const ManifestRec& rec : all)
        Manifest.Add(rec);
}

namespace {

// The last two days of the compressed file dated before p (streamed from an absolute record
// before them); false when the file has no day before p.
bool LastCompressedDaysBefore(TCompressedDBFile& file, const MarketIdType& id, int32_t p, StoredDay& last,
                              StoredDay& prev) {
    last.MakeEmpty();
    prev.MakeEmpty();
    int32_t from = p - 1;
    for (int pass = 0; pass < 2; ++pass) {
        file.SetMarketFile(id, 0);
        file.SeekToDate(from);
        StoredDay first;
        int seen = 0;
        while (file.FetchNextDay() && file.CurrentDay().date < p) {
            prev.CopyFrom(last, false);
            last.CopyFrom(file.CurrentDay(), false);
            if (seen++ == 0) first.CopyFrom(file.CurrentDay(), false);
        }
        // One day found after an absolute record: the day before it lies before that record.
        if (seen != 1 || !file.Positioned || first.date <= 0) break;
        from = first.date - 1;
        last.MakeEmpty();
        prev.MakeEmpty();
    }
    file.SetMarketFile(id, 0);
    return last.date > 0;
}

} // namespace

bool TDBFile::ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay, StoredDay& prevDay) {
    first = last = -1;
    lastDay.MakeEmpty();
    prevDay.MakeEmpty();
    if (!HasSources()) return false;
    int32_t cFirst = -1, cLast = -1, uFirst = -1, uLast = -1;
    StoredDay& cLastDay = scanDays_[0];
    StoredDay& cPrevDay = scanDays_[1];
    StoredDay& uLastDay = scanDays_[2];
    StoredDay& uPrevDay = scanDays_[3];
    cLastDay.MakeEmpty();
    cPrevDay.MakeEmpty();
    // A compressed file that is not there cannot be opened: its scan answers false. Its last days
    // are decoded only when the answer takes them, which is only without the tables' days: with
    // them, the days from the partition date on are the tables', and the compressed days before it
    // are found by the stream's own reading (LastCompressedDaysBefore).
    const bool cOk = Compressed->ScanFirstDay(cFirst);
    const bool uOk = Uncompressed->ScanFirstAndLastDay(uFirst, uLast, uLastDay, uPrevDay);
    const int32_t p = PartitionDate();
    // The answer's last date and last two days.
    const auto answer = [&](int32_t date, const StoredDay& day, const StoredDay& dayBefore) {
        last = date;
        lastDay.CopyFrom(day, false);
        prevDay.CopyFrom(dayBefore, false);
    };
    // The answer from the compressed file's last two days before the partition date (the stream
    // never delivers its days from the partition date on); false when it has none before it.
    const auto answerCompressedBeforeP = [&] {
        StoredDay before, beforeThat;
        if (!LastCompressedDaysBefore(*Compressed.get(), Id, p, before, beforeThat)) return false;
        answer(before.date, before, beforeThat);
        return true;
    };
    if (p <= 0 || !uOk) {
        if (!cOk) return false;
        Compressed->ScanLastDays(cLast, cLastDay, cPrevDay);
        first = cFirst;
        answer(cLast, cLastDay, cPrevDay);
        return p > 0 && cLast >= p ? answerCompressedBeforeP() : true;
    }
    if (cOk) Compressed->EndScan();
    // Table days before the partition date are skipped by the stream.
    const bool tablesFromP = uLast >= p;
    if (!tablesFromP && !cOk) return false;
    const bool compressedBeforeP = cOk && cFirst < p;
    first = compressedBeforeP ? cFirst : uFirst;
    if (!compressedBeforeP && uFirst < p) {
        // The first table day on or after the partition date.
        int count = 0, fields = 0;
        int32_t date = p;
        Uncompressed->Table()->getFirstRecordSet(Id.TypeCode(), Id.number, count, fields, date);
        Uncompressed->Table()->CloseTable();
        first = count > 0 ? date : uLast;
    }
    if (!tablesFromP) return answerCompressedBeforeP();
    last = uLast;
    lastDay.CopyFrom(uLastDay, false);
    if (uPrevDay.date >= p) {
        prevDay.CopyFrom(uPrevDay, false);
    } else if (cOk) {
        // The day before the tables' first from the partition date on: the compressed file's last.
        StoredDay before, beforeThat;
        if (LastCompressedDaysBefore(*Compressed.get(), Id, p, before, beforeThat))
            prevDay.CopyFrom(before, false);
    }
    return true;
}

void TDBFile::SeekToDate(int32_t startDate, int32_t endDate, int) {
    SeekDate = startDate;
    if (!HasSources()) return;
    const int32_t p = PartitionDate();
    if (p > 0) {
        Uncompressed->SeekToDate(startDate, endDate);
        if (Uncompressed->Exists() && startDate >= p) return;
    }
    Compressed->SeekToDate(startDate);
}

template <typename Source> bool TDBFile::StartSource(Source& source, int32_t& inUse) {
    if (source.FetchNextDay()) return true;
    inUse = 0;
    // Only the compressed source can be stopped (Stop reaches no other), so its flag is the one
    // tested whichever source came up empty: a stop while the tables were read ends them too.
    if (!Compressed->StopFlag) return true;
    Compressed->Reset();
    Uncompressed->Reset();
    return false;
}

bool TDBFile::FetchNextDay() {
    // Without a market (SetMarket) there is nothing to read.
    if (!HasSources()) {
        State = 2;
        return false;
    }
    const int32_t p = PartitionDate();
    if (State == 0) {
        State = 1;
        CompressedInUse = 1;
        if (p > 0) {
            int32_t s = StartDateOf(Id);
            if (Id.IsStock == 1 && Id.IsOption == 0 && SeekDate < p) {
                for (int k = 1; k <= kStockBlockSize; ++k) {
                    const int32_t other = StartDateOf(MarketIdType(Id.number + k, Id.IsStock, Id.IsOption));
                    if (other > 0 && (s <= 0 || other < s)) s = other;
                }
            }
            if (s >= p || SeekDate >= p || !Compressed->Exists()) CompressedInUse = 0;
        }
        if (CompressedInUse && !StartSource(*Compressed.get(), CompressedInUse)) return false;
        UncompressedInUse = 0;
        if (UncompressedDB && UncompressedDB->UsePartition) {
            UncompressedInUse = 1;
            if (!StartSource(*Uncompressed.get(), UncompressedInUse)) return false;
        }
        CurrentBuffer = 0;
        Counter = 0;
    }
    if (State == 2) {
        Counter -= 1;
        return Counter >= 0;
    }
    int32_t c = CompressedInUse ? Compressed->CurrentDay().date : -1;
    while (UncompressedInUse && Uncompressed->CurrentDay().date < p)
        UncompressedInUse = Uncompressed->FetchNextDay() ? 1 : 0;
    const int32_t u = UncompressedInUse ? Uncompressed->CurrentDay().date : -1;
    int32_t d = c >= 1 ? c : u;
    if (p > 0 && d >= p) {
        c = -1;
        CompressedInUse = 0;
        d = u;
    }
    if (CompressedInUse && d == c) {
        Days[0].CopyFrom(Compressed->CurrentDay(), true);
        CompressedInUse = Compressed->FetchNextDay() ? 1 : 0;
    }
    if (UncompressedInUse && d == u) {
        Days[0].CopyFrom(Uncompressed->CurrentDay(), true);
        UncompressedInUse = Uncompressed->FetchNextDay() ? 1 : 0;
    }
    if (!CompressedInUse && !UncompressedInUse) State = 2;
    return d > 0;
}
