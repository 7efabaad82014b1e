#pragma once
// Adjuster: turns one market's stored days (integer points) into the days the adjusted stream hands
// out. It converts prices to doubles with the right price format per contract, corrects two old
// stored formats and the tick quirks of a few markets, applies the commodity adjustments of
// archives/cdbadjst.adm or a stock's splits and dividends, corrects closes outside the day's range,
// and rounds prices to the tick.
//
// A price of -2147483648.0 is a missing price: no adjustment, correction or clamp changes it, and it
// never takes part in changing another price.
#include <cstdint>
#include <vector>

#include "DataStreams.h"
#include "Recycler.h"
#include "Util/CString.h"
#include "Util/PriceConversion.h"
#include "factsheetdb/MarketId.h"
#include "factsheetdb/MetaFileError.h"

class PortfolioDescription;

class Adjuster {
public:
    // The error of a corrupt or missing suite meta file (the user-edit files among them).
    using ECorruptOrMissingMetaFileError = ::ECorruptOrMissingMetaFileError;
    using FloatDay = MultiContractDataDay<SingleContractDataDayFloatCore>;

    enum CloseOutOfRangeAdjustmentMethod { LeaveAlone = 0, CompromiseHighLow = 1, CompromiseClose = 2 };

    // One record of the commodity adjustment file.
    struct CommodityAdjustment {
        int32_t firstDate = 0;     // yyyymmdd; 0 or below: open
        int32_t lastDate = 0;      // yyyymmdd; 0 or below: open
        int32_t firstDelivery = 0; // first key; 0 or below: open
        int32_t lastDelivery = 0;  // first key; 0 or below: open
        double factor = 0.0;
        char appliesTo = 0; // 'A': only the special contracts, 'N': only the others
        int32_t type = 'P'; // P B D T V O
        int32_t cvf = 0;    // the market's conversion factor
    };
    static constexpr int kCommodityTableSize = 250;

    // One split or dividend of a stock.
    struct StockAdjustment {
        int16_t member = 0; // group member, set when selected
        int16_t offset = 0; // the stock's number is slice base + offset
        int32_t date = 0;   // yyyymmdd, the day from which it is in effect
        int32_t type = 0;   // 1, 2 dividends, 3 split
        int32_t amount = 0; // dividend in thousandths
        int32_t numerator = 0;
        int32_t denominator = 0;
        double dividendRatio = 1.0;
        double proportionalFactor = 1.0;
        double splitFactor = 1.0;
        double dividendOffset = 0.0;
        double backOffset = 0.0;
    };

    Adjuster();
    virtual ~Adjuster();
    Adjuster(const Adjuster&) = delete;
    Adjuster& operator=(const Adjuster&) = delete;

    // Prepares the market (dates yyyymmdd or -1 for open); false makes the stream's Open fail.
    bool Open(const MarketIdType& id, int32_t firstDate, int32_t lastDate, int wholeBlock,
              const CString& suiteFolder, int skipAdjustments, PortfolioDescription* choices);
    // The market, its choices and the price formats of its contracts (of its block for a stock).
    void SetupMarket(const MarketIdType& id, int wholeBlock, int32_t firstDate,
                     PortfolioDescription* choices);
    bool LoadCommodityAdjustments(const CString& suiteFolder, int32_t firstDate, int32_t lastDate,
                                  int wholeBlock, PortfolioDescription* choices);
    // Whether a day of the market can change at all.
    bool NeedsAdjusting() const;
    // Reads one record from fields[index...]; false when a field is missing.
    static bool ParseCommodityAdjustment(CommodityAdjustment& record, const ScalingList<CString>& fields,
                                         int& index, int version);
    bool ApplyCommodityAdjustment(const CommodityAdjustment& record, int32_t date, int32_t firstKey,
                                  double& open, double& high, double& low, double& close, double& further1,
                                  double& further2, double& volume, double& openInterest, bool special) const;

    // Conversion of stored days.
    void ConvertDay(FloatDay& out, const StoredDay& in);
    void ConvertDaySlot(FloatDay& out, const StoredDay& in, int member);
    void ConvertDaySlots(FloatDay& out, const StoredDay& in, const int* wanted);
    SingleContractDataDayFloatCore& ConvertContract(FloatDay& out, const SingleContractDataDayCore& contract);
    SingleContractDataDayFloatCore& ConvertContract(FloatDay& out, const void* contract);
    void CorrectStoredPriceFormats(FloatDay& day) const;
    void CorrectCommodityTicks(FloatDay& day) const;

    // Stock splits and dividends.
    bool ReadStockAdjustmentFile(const MarketIdType& id, const CString& folder);
    bool StockAdjustPrices(int member, int32_t date, double& open, double& high, double& low, double& close,
                           double& further1, double& further2, double& volume, double& openInterest,
                           double& strike);

    // Finishes one converted day in place.
    void DoAdjustmentsAndTickRounding(FloatDay& day);

    // Gives a held price stream a stop.
    void StopHeldStream();

    static bool IsSet(const ConversionFactorInfo& info) { return info.cvf >= -9 && info.cvf <= 8; }
    static ConversionFactorInfo Unset();
    bool IsNormalStock() const { return MarketId1.IsStock == 1 && MarketId1.IsOption == 0; }
    // The conversion record of a contract of member m dated date (member-0 and cvf 2 fallbacks).
    ConversionFactorInfo MemberRecord(int member, int32_t date) const;

protected:
    // Fills StockAdjustments from the stock adjustment files; this system has no reader for them,
    // so nothing is added and the step reports failure.
    virtual bool ReadStockAdjustmentRecords(const CString& folder);

    // The state stands in the order the reading path has always had it in memory.
private:
    // The tests look at the state the steps leave and set up formats the fixtures do not give.
    friend class AdjusterState;

    // Fixed choices (not taken from the data-preparation choices).
    int32_t ApplySplits = 1;
    int32_t ApplyDividends = 1;
    int32_t ProportionalDividends = 1;
    int32_t ProportionalVolume = 0;
    int32_t KeepLateSplits = 0;
    int32_t KeepLateDividends = 0;

    // The data-preparation choices of this reading (SetupMarket) and whether adjustments apply.
    PortfolioDescription* Choices = nullptr;
    int32_t AdjustmentsOn = 0;

    // The market's commodity adjustment records (LoadCommodityAdjustments).
    CommodityAdjustment Commodity[kCommodityTableSize];
    int32_t CommodityCount = 0;

protected:
    // The stock's splits and dividends as read (owns the records).
    std::vector<StockAdjustment> StockAdjustments;

private:
    // The ones chosen and accumulated (LoadStockAdjustments); splits and dividends read them.
    std::vector<StockAdjustment*> SortedAdjustments;            // by date, offset, type descending
    std::vector<StockAdjustment*> MemberLists[kStockBlockSize]; // each latest first
    int32_t MemberCurrent[kStockBlockSize] = {};

    // What SetupMarket takes from the choices; the corrections and the rounding of each day read it.
    int32_t RangeMethod = 0;
    int32_t ForceToTick = 0;
    int32_t UseTradeableTick = 0;
    int32_t CoverMutualFundHigh = 0;
    int32_t RaiseHighOnFlatDays = 0;

    // Borrowed while WorkOutDividendRatios reads the closes.
    TRecyclerAutoPtr<TDBFile> Stream;

    // The market (StoreMarket): its number and id, its block of 50 and its adjustment slice.
    int32_t MarketNumber = -1;
    MarketIdType MarketId1{-1, -1, -1};
    MarketIdType BlockId{-1, -1, -1};
    MarketIdType SliceId{-1, -1, -1};

    // The price formats (SetupMarket, FillMember): the market's, each block member's with its
    // format switch, the option's; conversion and tick rounding read them. A block member's
    // index flag and mutual-fund high cover come with its format.
    ConversionFactorInfo MarketTick;
    ConversionFactorInfo SlotTick[kStockBlockSize];
    int32_t SwitchDate[kStockBlockSize] = {};
    ConversionFactorInfo PreSwitch[kStockBlockSize];
    ConversionFactorInfo OptionTick;
    uint8_t StockSideIndex[kStockBlockSize] = {};
    int32_t CoverHigh[kStockBlockSize] = {};
    int32_t SwitchInRange = 0;

    void StoreMarket(const MarketIdType& id);
    void FillMember(int member, const MarketIdType& id, int32_t firstDate, bool wholeBlock);
    bool LoadStockAdjustments(const CString& suiteFolder, int32_t firstDate, int32_t lastDate,
                              int wholeBlock);
    void WorkOutDividendRatios(int32_t firstDate, int32_t lastDate);
    void Accumulate(std::vector<StockAdjustment*>& list, int member);
    // The steps of DoAdjustmentsAndTickRounding. Corrections of the stored data (old price formats,
    // tick quirks), before anything else.
    void CorrectStoredData(FloatDay& day) const;
    // A mutual fund's high is its close.
    void CoverMutualFundHighs(FloatDay& day) const;
    // Opens and closes outside the day's range, as the range method says.
    void CorrectOutOfRange(FloatDay& day) const;
    // Adjusts, rounds and clamps one contract.
    void AdjustAndRoundContract(SingleContractDataDayFloatCore& c);
    // The tick a contract rounds to; special: an undated or put/call contract; changed set where a
    // stock's stored format differs from its tick.
    ConversionFactorInfo ContractTick(const SingleContractDataDayFloatCore& c, bool& special,
                                      bool& changed) const;
    // The splits and dividends or the commodity adjustments; a stock's adjusted prices are not clamped.
    void ApplyAdjustments(SingleContractDataDayFloatCore& c, bool special, bool& changed, bool& clampAllowed);
    void AdjustPutCallCounts(SingleContractDataDayFloatCore& c, bool special, bool& changed);
    void RoundToTick(SingleContractDataDayFloatCore& c, const ConversionFactorInfo& tick) const;
    // A flat day's high one tick (of t units per point) above its close; true when raised.
    bool RaiseFlatDayHigh(SingleContractDataDayFloatCore& c, double t) const;
    // A changed stock price below one tick of its member's format becomes one tick.
    void ClampToOneTick(SingleContractDataDayFloatCore& c) const;
    void ApplyCommodityRecords(double& o, double& h, double& l, double& c, double& f1, double& f2, double& v,
                               double& oi, int32_t date, int32_t firstKey, bool special, double* further1,
                               bool& changed) const;
};
