/*
 * Merges one market's stored days with four lists of user records in date order. Open must succeed
 * first: it settles the date range, loads the lists and opens the combined stream and the Adjuster
 * over it. FetchNextDay then takes the earliest date still held by a source, builds that day,
 * moves the sources on that date past it and filters the result. State (0 not begun, 1 reading, 2
 * ended), the four list positions and Combined carry the progress between calls.
 * ScanFirstAndLastDay is the other way in, for a stream not yet read.
 */
#include "adjdtstr.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include "PriceFileFormat.h"
#include "Util/Dates.h"
#include "Util/Errors.h"
#include "Util/PortfolioDescription.h"
#include "Util/Settings.h"
#include "factsheetdb/DbFact.h"

AdjustedDataStream::AdjustedDataStream() : DataStream<SingleContractDataDayFloatCore>(1) {}

AdjustedDataStream::~AdjustedDataStream() {
    Combined.GiveBack();
}

// State 2 lets NextDate report the end as soon as no list record is left, even while Combined is
// still held.
void AdjustedDataStream::Stop() {
    if (Combined.get()) Combined->Stop();
    Adjust.StopHeldStream();
    State = 2;
}

bool AdjustedDataStream::Open(const MarketIdType& id, const CString& suiteFolder, int includeUndated,
                              const int16_t* monthFlags, int firstDate, int lastDate, int allowAdjustments,
                              int wholeBlock, PortfolioDescription* choices, int skipAdjustments,
                              int ignoreReasons, int ignoreEdits, int ignoreErrors, int ignoreSnapQuotes) {
    IncludeUndated = includeUndated;
    Id = id;
    // The shift by one lets the last two digits of a delivery key index the array: January,
    // monthFlags[0], lands in MonthFlags[1].
    for (int m = 1; m <= 12; ++m)
        MonthFlags[m] = monthFlags ? monthFlags[m - 1] : 1;
    FirstDate = firstDate;
    LastDate = lastDate;
    WholeBlock = wholeBlock;
    OnlyUndated = 1;
    Stopped = 0;
    // A whole-block request counts only for plain stocks. PlainStock reads Id, so Id must be set
    // before this line.
    if (!PlainStock()) wholeBlock = 0;
    if (!choices) RaiseAssertion(__FILE__, __LINE__, "Reading adjusted data without a portfolio description");
    IncludeSaturdays = choices->IncludeSaturdays;
    IncludeSundays = choices->IncludeSundays;
    IgnoreReasons = ignoreReasons;
    IgnoreEdits = ignoreEdits;
    IgnoreErrors = ignoreErrors;
    IgnoreSnapQuotes = ignoreSnapQuotes;

    bool anyOn = false;
    if (wholeBlock) {
        // A negative GroupMember tells PrepareDay and FinishStockDay that the whole block is
        // wanted, not one stock.
        GroupMember = -1;
        int32_t earliest = INT32_MAX, latest = INT32_MIN;
        for (int k = kStockBlockSize - 1; k >= 0; --k) {
            const MarketIdType member(StockBlockBase(id.number) + k, id.IsStock, id.IsOption);
            MemberFirstDate[k] = MemberLastDate[k] = -1;
            MemberOn[k] = 0;
            if (!DbFact->IsEmpty(member)) {
                MemberFirstDate[k] = firstDate;
                MemberLastDate[k] = lastDate;
                MemberOn[k] = 1;
                anyOn = true;
                earliest = std::min(earliest, MemberFirstDate[k]);
                latest = std::max(latest, MemberLastDate[k]);
            }
        }
        if (anyOn) {
            firstDate = earliest;
            lastDate = latest < 1 ? -1 : latest;
        }
    } else {
        GroupMember = StockBlockMember(id.number);
    }
    // A 0 from the caller leaves the choice to the global settings. Only the local copies change,
    // and they decide what is loaded; the fields keep the caller's values.
    if (ignoreEdits == 0 && GlobalSettings) ignoreEdits = GlobalSettings->GetIgnoreUserEdits();
    if (ignoreReasons == 0 && GlobalSettings) ignoreReasons = GlobalSettings->GetIgnoreReason();
    if (ignoreSnapQuotes == 0 && GlobalSettings) ignoreSnapQuotes = GlobalSettings->GetIgnoreSnapQuote();
    if (id.IsStock == 0 && id.IsOption == 0 &&
        (IsMarketNumberIn2400Or9800Block(id.number) || IsMarketNumberIn2500Or9900Block(id.number)))
        IncludeSaturdays = 1;
    if (allowAdjustments == 0 && id.IsOption != 1) skipAdjustments = 1;
    CurrentBuffer = 0;
    Counter = 0;
    Combined.GiveBack();

    if (wholeBlock ? !anyOn : DbFact->IsEmpty(id)) return false;

    struct ListSwitch {
        MCDDUserEditList& list;
        int ignore, kind;
    };
    const ListSwitch lists[] = {{ErrorList, ignoreErrors, 0},
                                {EditList, ignoreEdits, 1},
                                {ReasonList, ignoreReasons, 2},
                                {SnapQuoteList, ignoreSnapQuotes, 3}};
    for (const ListSwitch& s : lists) {
        if (s.ignore) {
            s.list.Empty();
            continue;
        }
        if (s.kind == 1) s.list.AcceptMarked = false;
        s.list.LoadAll(id, firstDate, lastDate, wholeBlock, s.kind);
    }
    ErrorPosition = EditPosition = ReasonPosition = SnapQuotePosition = 0;

    // A recycled TDBFile may have served another market, so it is reset before use. Combined holds
    // it before the first return below, so a failed Open still leaves it owned.
    TDBFile* combined = TakeFromRecycler<TDBFile>();
    combined->Reset();
    Combined.Hold(combined);
    combined->SetMarket(id);
    if (!combined->Exists()) {
        combined->SetMarket(id);
        if (!combined->Exists()) return false;
    }
    combined->SeekToDate(firstDate, lastDate, wholeBlock);
    if (!Adjust.Open(id, firstDate, lastDate, wholeBlock, suiteFolder, skipAdjustments, choices))
        return false;
    FirstDate = firstDate;
    LastDate = lastDate;
    NeedsAdjusting = Adjust.NeedsAdjusting() ? 1 : 0;
    return true;
}

// The stop flag has to be read before GiveBack ends this stream's hold on the object. Stopped then
// makes FetchNextDay return false without passing on the day just built.
void AdjustedDataStream::EndCombined() {
    TDBFile* combined = Combined.get();
    if (combined && combined->Compressed.get() && combined->Compressed->StopFlag) Stopped = 1;
    Combined.GiveBack();
}

// ListPosition holds references, so advancing p.at moves the stream's own position fields although
// p is const. The lists must be in ascending date order, because the scan halts at the first
// record that is not older than date.
void AdjustedDataStream::SkipBefore(int32_t date) {
    for (const ListPosition& p :
         {ListPosition{ErrorList, ErrorPosition}, ListPosition{EditList, EditPosition},
          ListPosition{ReasonList, ReasonPosition}, ListPosition{SnapQuoteList, SnapQuotePosition}})
        while (p.at < p.list.GetCount() && p.list[p.at].stored.date < date)
            ++p.at;
}

// Compacts the day in place, keeping the order of the contracts that stay. Contracts marked -1 go,
// and so do those carrying a different date from the one given.
void AdjustedDataStream::KeepDatedOn(FloatDay& day, int32_t date) {
    int kept = 0;
    for (int i = 0; i < day.count; ++i)
        if (day.records[i].date == date) {
            if (kept != i) day.records[kept] = day.records[i];
            ++kept;
        }
    day.count = kept;
}

void AdjustedDataStream::ApplyRecord(FloatDay& day, const MCDDUserEditListRec& record) {
    const int i = day.FindContract(record.stored.firstKey, record.stored.secondKey);
    if (record.deleteFlag) {
        if (i >= 0) {
            day.records[i].date = -1;
            KeepDatedOn(day, day.date);
        }
    } else {
        Adjust.ConvertContract(day, static_cast<const void*>(&record.stored));
    }
}

// Unlike ApplyRecord, this leaves alone a contract present under another date. A delete converts
// the record first and then drops the contract it got back, so the contract is gone whether or not
// the day had it.
void AdjustedDataStream::ApplyEdit(FloatDay& day, const MCDDUserEditListRec& record) {
    const int i = day.FindContract(record.stored.firstKey, record.stored.secondKey);
    if (i >= 0 && day.records[i].date != day.date) return; // already dropped
    SingleContractDataDayFloatCore& c = Adjust.ConvertContract(day, static_cast<const void*>(&record.stored));
    if (record.deleteFlag) {
        c.date = -1;
        KeepDatedOn(day, day.date);
    }
}

// ---- reading forward -----------------------------------------------------------------------------

// The steps below are inline: each serves one caller on the reading path, which keeps them in it.
inline std::array<AdjustedDataStream::ListPosition, 3> AdjustedDataStream::CorrectionLists() {
    return {ListPosition{ErrorList, ErrorPosition}, ListPosition{ReasonList, ReasonPosition},
            ListPosition{SnapQuoteList, SnapQuotePosition}};
}

// Days before FirstDate are read and thrown away; with FirstDate -1 the first stored day is
// accepted. If the stream runs out here, list records can still yield days unless Stopped was set.
inline void AdjustedDataStream::StartReading() {
    State = 1;
    if (Combined.get()) {
        for (;;) {
            if (!Combined->FetchNextDay()) {
                EndCombined();
                break;
            }
            if (Combined->CurrentDay().date >= FirstDate) break;
        }
    }
    if (!Combined.get()) State = 2;
    SkipBefore(FirstDate);
}

inline bool AdjustedDataStream::NextDate(int32_t& d) {
    bool hasCandidate = false, listsLeft = false;
    d = INT32_MAX;
    if (Combined.get()) {
        d = Combined->CurrentDay().date;
        hasCandidate = true;
    }
    auto consider = [&](const ListPosition& p) {
        if (p.at >= p.list.GetCount()) return;
        d = std::min(d, p.list[p.at].stored.date);
        hasCandidate = listsLeft = true;
    };
    for (const ListPosition& p : CorrectionLists())
        consider(p);
    consider(ListPosition{EditList, EditPosition});
    // State 2 alone does not end the reading, because records dated after the last stored day make
    // days of their own. If the stored days end at 20240105 and an error record is dated 20240108,
    // d is 20240108.
    if (!listsLeft && State == 2) return false;
    if (!hasCandidate) {
        State = 2;
        return false;
    }
    return !(LastDate > 0 && LastDate < d);
}

// The order matters: corrections go in before DoAdjustmentsAndTickRounding and are adjusted with
// the stored prices, while user edits come after it and do not pass through it. Each loop also
// moves its list beyond d, which lets NextDate go on to a later date.
inline void AdjustedDataStream::PrepareDay(FloatDay& day, int32_t d, bool combinedOnD) {
    if (combinedOnD) {
        const StoredDay& stored = Combined->CurrentDay();
        if (PlainStock() && GroupMember < 0)
            Adjust.ConvertDaySlots(day, stored, MemberOn);
        else if (PlainStock())
            Adjust.ConvertDaySlot(day, stored, GroupMember);
        else
            Adjust.ConvertDay(day, stored);
    } else {
        day.MakeEmpty();
    }
    // KeepDatedOn and ApplyEdit compare contract dates with day.date, so it must be set before the
    // records are applied.
    day.date = d;
    for (const ListPosition& p : CorrectionLists())
        for (; p.at < p.list.GetCount() && p.list[p.at].stored.date == d; ++p.at)
            ApplyRecord(day, p.list[p.at]);
    Adjust.DoAdjustmentsAndTickRounding(day);
    for (; EditPosition < EditList.GetCount() && EditList[EditPosition].stored.date == d; ++EditPosition)
        ApplyEdit(day, EditList[EditPosition]);
}

inline void AdjustedDataStream::KeepWantedMembers(FloatDay& day) const {
    bool any = false;
    // Unwanted members are only marked here and removed together after the loop, so the indexes
    // stay valid while it runs. A member date limit of 0 or less sets no limit.
    for (int i = day.count; i-- > 0;) {
        SingleContractDataDayFloatCore& c = day.records[i];
        if (c.date < 0) {
            any = true;
            continue;
        }
        const int k = c.firstKey;
        if (k < 0 || k >= kStockBlockSize || !MemberOn[k] ||
            (MemberFirstDate[k] > 0 && c.date < MemberFirstDate[k]) ||
            (MemberLastDate[k] > 0 && c.date > MemberLastDate[k])) {
            c.date = -1;
            any = true;
        }
    }
    if (any) day.RemoveDroppedContracts();
}

inline void AdjustedDataStream::KeepGroupMember(FloatDay& day, int32_t d) const {
    int found = -1;
    for (int i = 0; i < day.count; ++i)
        if (day.records[i].firstKey == GroupMember) found = i;
    if (found < 0) {
        day.count = 0;
    } else if (day.count == 1) {
        day.records[0].firstKey = pricefile::kFiveMonthsBackKey;
    } else {
        // The record is copied out first, because its slot may be reused once the day is emptied
        // and a contract is added.
        const SingleContractDataDayFloatCore kept = day.records[found];
        day.count = 0;
        SingleContractDataDayFloatCore& c =
            day.FindOrAddContract(pricefile::kFiveMonthsBackKey, kept.secondKey);
        c = kept;
        // The copy brought the old block slot with it, so the key has to be set again.
        c.firstKey = pricefile::kFiveMonthsBackKey;
    }
    day.date = d;
}

inline void AdjustedDataStream::FinishStockDay(FloatDay& day, int32_t d) const {
    if (GroupMember < 0)
        KeepWantedMembers(day);
    else
        KeepGroupMember(day, d);
    for (int i = 0; i < day.count; ++i) {
        day.records[i].totalVolume = day.records[i].volume;
        day.records[i].totalOpenInterest = day.records[i].openInterest;
    }
}

// Totals are summed before KeepWantedDeliveries runs, so months left out still count. With volumes
// of 100 for March and 50 for June and only March wanted, the March record ends with totalVolume
// 150.
inline void AdjustedDataStream::FinishContractsDay(FloatDay& day, int32_t d) {
    int64_t volume = 0, openInterest = 0;
    for (int i = day.count; i-- > 0;) {
        SingleContractDataDayFloatCore& c = day.records[i];
        if (Id.IsOption != 1) c.further1 = c.further2 = c.close;
        if (!pricefile::IsUndatedDeliveryKey(c.firstKey)) OnlyUndated = 0;
        volume += c.volume;
        openInterest += c.openInterest;
    }
    for (int i = 0; i < day.count; ++i) {
        day.records[i].totalVolume = static_cast<int32_t>(volume);
        day.records[i].totalOpenInterest = static_cast<int32_t>(openInterest);
    }
    KeepWantedDeliveries(day, d);
}

inline void AdjustedDataStream::KeepWantedDeliveries(FloatDay& day, int32_t d) const {
    int kept = 0;
    for (int i = 0; i < day.count; ++i) {
        const SingleContractDataDayFloatCore& c = day.records[i];
        const bool undated = pricefile::IsUndatedDeliveryKey(c.firstKey);
        const int month = c.firstKey % 100;
        // A key of 202403 gives month 3 and asks MonthFlags[3]; undated keys depend on
        // IncludeUndated alone.
        const bool keep = c.date == d && (undated ? IncludeUndated != 0
                                                  : month >= 1 && month <= 12 && MonthFlags[month] != 0);
        if (keep) {
            if (kept != i) day.records[kept] = day.records[i];
            ++kept;
        }
    }
    day.count = kept;
}

inline void AdjustedDataStream::DropUnwantedWeekday(FloatDay& day, int32_t d) const {
    NDateTime when;
    when.SetByYearMnDy(d);
    // A Julian remainder of 5 gives 6 % 7 + 1 = 7, Saturday; a remainder of 6 gives 0 + 1 = 1,
    // Sunday.
    const int weekday = (when.GetJulian() + 1) % 7 + 1; // 1 Sunday .. 7 Saturday
    if (!IncludeSaturdays && day.count > 0 && weekday == 7) day.MakeEmpty();
    if (!IncludeSundays && day.count > 0 && weekday == 1) day.MakeEmpty();
}

bool AdjustedDataStream::FetchNextDay() {
    FloatDay& day = Days[0];
    if (State == 0) StartReading();
    day.MakeEmpty();
    for (;;) {
        int32_t d = 0;
        if (!NextDate(d)) return false;
        const bool combinedOnD = Combined.get() && Combined->CurrentDay().date == d;
        PrepareDay(day, d, combinedOnD);
        // Combined moves on only after PrepareDay has used its current day, since the fetch
        // replaces it.
        if (combinedOnD && !Combined->FetchNextDay()) EndCombined();
        if (Stopped) return false;
        if (PlainStock())
            FinishStockDay(day, d);
        else
            FinishContractsDay(day, d);
        DropUnwantedWeekday(day, d);
        if (day.count > 0) return true;
    }
}

// ---- first and last day --------------------------------------------------------------------------

bool AdjustedDataStream::ScanFirstAndLastDay(int* firstDay, int* lastDay, FloatDay* lastRecord,
                                             FloatDay* previousRecord) {
    lastRecord->MakeEmpty();
    if (State != 0) RaiseAssertion(__FILE__, __LINE__, "trying to scan already opened database");
    StoredDay storedLast, storedPrevious;
    // Both dates come from the stored days alone, so list records do not change them. Without a
    // combined stream the caller's values are left as they were.
    if (Combined.get()) {
        int32_t first = -1, last = -1;
        if (!Combined->ScanFirstAndLastDay(first, last, storedLast, storedPrevious))
            RaiseAssertion(__FILE__, __LINE__, "unable to read current database to get first and last day");
        *firstDay = first;
        *lastDay = last;
    }
    return BuildFirstAndLastDays(lastRecord, previousRecord, storedLast, storedPrevious);
}

// Takes two days through the sequence of PrepareDay: corrections, adjusting and rounding, then
// edits. The month, weekday and totals steps of FetchNextDay are not part of this path.
bool AdjustedDataStream::BuildFirstAndLastDays(FloatDay* lastRecord, FloatDay* previousRecord,
                                               const StoredDay& storedLast, const StoredDay& storedPrevious) {
    Adjust.ConvertDay(*lastRecord, storedLast);
    Adjust.ConvertDay(*previousRecord, storedPrevious);
    FirstDate = previousRecord->date >= 0 ? previousRecord->date : lastRecord->date;
    SkipBefore(FirstDate);
    // User-edit records dated on either day change that day as the stream's reading would.
    auto apply = [&](MCDDUserEditList& list, int32_t& at, bool edit) {
        // A local index walks the list, so the position fields stay where SkipBefore left them.
        // The rest of the list is compared with both days, and an undated day takes no records.
        for (int i = at; i < list.GetCount(); ++i) {
            const MCDDUserEditListRec& r = list[i];
            for (FloatDay* day : {lastRecord, previousRecord})
                if (day->date > 0 && r.stored.date == day->date)
                    edit ? ApplyEdit(*day, r) : ApplyRecord(*day, r);
        }
    };
    apply(ErrorList, ErrorPosition, false);
    apply(ReasonList, ReasonPosition, false);
    apply(SnapQuoteList, SnapQuotePosition, false);
    if (previousRecord->date > 0) Adjust.DoAdjustmentsAndTickRounding(*previousRecord);
    Adjust.DoAdjustmentsAndTickRounding(*lastRecord);
    apply(EditList, EditPosition, true);
    previousRecord->RemoveDroppedContracts();
    lastRecord->RemoveDroppedContracts();
    return true;
}

void AdjustedDataStream::GetFirstAndLastDay(const MarketIdType& id, int* firstDay, int* lastDay,
                                            FloatDay* lastRecord, FloatDay* previousRecord,
                                            PortfolioDescription* choices, int allowAdjustments,
                                            int skipAdjustments) {
    *firstDay = *lastDay = -1;
    lastRecord->MakeEmpty();
    previousRecord->MakeEmpty();
    auto stream = std::make_unique<AdjustedDataStream>();
    // The four trailing ones empty the lists, so BuildFirstAndLastDays finds no records to apply
    // here.
    if (stream->Open(id, GetTarnwickDirectory(), 1, nullptr, -1, -1, allowAdjustments, 0, choices,
                     skipAdjustments, 1, 1, 1, 1))
        stream->ScanFirstAndLastDay(firstDay, lastDay, lastRecord, previousRecord);
}
