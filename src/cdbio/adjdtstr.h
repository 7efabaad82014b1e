#pragma once
// AdjustedDataStream: one market's daily history as prepared days, oldest first: the stored days of
// the combined stream, corrected by the user's four edit lists, converted to double prices,
// adjusted and rounded by the Adjuster, reduced to the stock itself for a stock, and filtered by
// delivery month and weekday. GetFirstAndLastDay gives a market's first and last date with its last
// prepared day and the day before it, without reading the history day by day.
#include <array>
#include <cstdint>

#include "Adjuster.h"
#include "DataStreams.h"
#include "UserEditList.h"

class PortfolioDescription;

class AdjustedDataStream : public DataStream<SingleContractDataDayFloatCore> {
public:
    using FloatDay = MultiContractDataDay<SingleContractDataDayFloatCore>;

    AdjustedDataStream();
    ~AdjustedDataStream() override;

    // Prepares the stream; true when it can be read. monthFlags (may be null: every month) holds 12
    // values, January first. Dates are yyyymmdd, or -1 for open.
    bool Open(const MarketIdType& id, const CString& suiteFolder, int includeUndated,
              const int16_t* monthFlags, int firstDate, int lastDate, int allowAdjustments, int wholeBlock,
              PortfolioDescription* choices, int skipAdjustments, int ignoreReasons, int ignoreEdits,
              int ignoreErrors, int ignoreSnapQuotes);
    bool ReadNextDay() override { return FetchNextDay(); }
    // The next day holding at least one contract into Days[0]; false at the end.
    bool FetchNextDay();
    void Stop() override;

    // On an open stream not yet read: the market's stored first and last dates, its last prepared
    // day (lastDay) and the day before it (previousDay).
    bool ScanFirstAndLastDay(int* firstDay, int* lastDay, FloatDay* lastRecord, FloatDay* previousRecord);
    bool BuildFirstAndLastDays(FloatDay* lastRecord, FloatDay* previousRecord, const StoredDay& storedLast,
                               const StoredDay& storedPrevious);
    // Opens a stream over the market's whole history with the user-edit lists off and scans it; -1
    // and empty days (date -1) when the market cannot be opened.
    static void GetFirstAndLastDay(const MarketIdType& id, int* firstDay, int* lastDay, FloatDay* lastRecord,
                                   FloatDay* previousRecord, PortfolioDescription* choices,
                                   int allowAdjustments, int skipAdjustments);

    const FloatDay& Day() const { return Days[0]; }

    MCDDUserEditList ErrorList, EditList, ReasonList, SnapQuoteList;
    MarketIdType Id{-1, -1, -1};
    int32_t WholeBlock = 0;
    int32_t IncludeSaturdays = 0, IncludeSundays = 0;
    int32_t IgnoreReasons = 0, IgnoreEdits = 0, IgnoreErrors = 0, IgnoreSnapQuotes = 0;
    int32_t GroupMember = -1;
    int32_t MemberFirstDate[kStockBlockSize] = {}, MemberLastDate[kStockBlockSize] = {},
            MemberOn[kStockBlockSize] = {};
    int32_t IncludeUndated = 0;
    int16_t MonthFlags[13] = {}; // 1..12: January to December
    int32_t FirstDate = -1, LastDate = -1;
    int32_t OnlyUndated = 1;
    int32_t ReasonPosition = 0, EditPosition = 0, ErrorPosition = 0, SnapQuotePosition = 0;
    int32_t Stopped = 0;
    Adjuster Adjust;
    TRecyclerAutoPtr<TDBFile> Combined;
    int32_t NeedsAdjusting = 0;

private:
    // A user-edit list and the stream's place in it.
    struct ListPosition {
        MCDDUserEditList& list;
        int32_t& at;
    };

    bool PlainStock() const { return Id.IsStock == 1 && Id.IsOption == 0; }
    // The lists applied before the adjustments (errors, reasons, snap quotes), in that order.
    std::array<ListPosition, 3> CorrectionLists();
    // The first read: the combined stream and the lists moved to the first date.
    void StartReading();
    // The date of the next day to prepare: the earliest of the combined stream's day and the lists'
    // next records. False at the end: the lists used up once the stream has ended, nothing left, or
    // past the last date.
    bool NextDate(int32_t& d);
    // Day d as the stored day (when the combined stream holds d) converted, the corrections dated d
    // applied, adjusted and rounded, and the user's edits dated d applied.
    void PrepareDay(FloatDay& day, int32_t d, bool combinedOnD);
    // A stock day: the block members asked for (or the stock itself under the undated key), each
    // total its own volume and open interest.
    void FinishStockDay(FloatDay& day, int32_t d) const;
    void KeepWantedMembers(FloatDay& day) const;
    void KeepGroupMember(FloatDay& day, int32_t d) const;
    // A day of contracts: further prices, the day's totals, then the wanted delivery months.
    void FinishContractsDay(FloatDay& day, int32_t d);
    void KeepWantedDeliveries(FloatDay& day, int32_t d) const;
    // Empties a Saturday or Sunday the stream leaves out.
    void DropUnwantedWeekday(FloatDay& day, int32_t d) const;
    void EndCombined();
    // Applies one error, reason or snap-quote record to day (dated D).
    void ApplyRecord(FloatDay& day, const MCDDUserEditListRec& record);
    void ApplyEdit(FloatDay& day, const MCDDUserEditListRec& record);
    static void KeepDatedOn(FloatDay& day, int32_t date);
    void SkipBefore(int32_t date);
};
