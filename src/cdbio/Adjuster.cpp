/*
 * Turns stored price days into floating-point days, corrects their prices, applies commodity
 * adjustment records and rounds to ticks; for stocks it also works out factors from a list of
 * split and dividend records. Open comes first: it picks the price formats and switches for one
 * market and loads its records. The Convert methods then read stored contracts with those formats,
 * and DoAdjustmentsAndTickRounding changes a converted day in place. Stock formats, lists and
 * factors are held by member number within the market's block, while other markets use one format
 * and one flat record table.
 */
#include "Adjuster.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "PriceFileFormat.h"
#include "Util/Decimal.h"
#include "Util/FileUtil.h"
#include "Util/PortfolioDescription.h"
#include "Util/RandomRound.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/FactField.h"
#include "factsheetdb/TextLines.h"

namespace {

// The missing price is a marker compared exactly, so arithmetic has to skip it: once scaled or
// shifted it would no longer match and would pass for a real price.
inline bool Missing(double price) {
    return price == kMissingDoublePrice;
}
// Both prices present.
inline bool Present(double a, double b) {
    return !Missing(a) && !Missing(b);
}

bool InNumberList(int n, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

// The commodity markets whose stored prices carry the tick in the last digit (x 10 with a 0.05 fix).
bool IsTickCorrectedMarket(int n) {
    return (n >= 2011 && n <= 2019) || n == 2021 || (n >= 2050 && n <= 2057) || (n >= 2060 && n <= 2069) ||
           (n >= 2080 && n <= 2089) || (n >= 2091 && n <= 2098);
}

// Market 174 stored its prices in hundredths (cvf 2) until it went over to 32nds (cvf -3) with the
// June 1998 contract on 11 May 1998: the records stored before then are read again as 32nds.
bool StoredHundredthsBeforeThirtySeconds(int n) {
    return n == 174;
}
constexpr int32_t kFirstThirtySecondsDelivery = 199806;
constexpr int32_t kThirtySecondsSince = 19980511;

// Markets 141 and 269 quote their deferred contracts in steps of 0.005 but store them finer: with
// ForceToTick every contract after the nearest dated one is rounded to that step.
bool DeferredContractsTradeInHalfCents(int n) {
    return n == 141 || n == 269;
}

// The last resort of MemberRecord and ContractTick, used when neither the member's slot nor slot 0
// holds a record.
ConversionFactorInfo Cvf2Default() {
    ConversionFactorInfo info;
    info.cvf = 2;
    info.unitsPerPoint = 100.0;
    info.secondUnits = 0.0;
    info.fractionalStep = 0;
    return info;
}

// A whole number of the adjustment file or the factsheet, held within 32 bits: a number beyond them
// saturates and never wraps into another value (another market, another date).
int32_t DecimalField(const CString& text) {
    return factsheet_text::LeadingNumber(text.c_str());
}

// Rounds a price to 0.005 through thousandths; the missing price stays.
double RoundToHalfCent(double price) {
    if (Missing(price)) return price;
    const int64_t p = DoubleToPointsSaturated(3, price);
    // Times ten, a step of 0.005 is 50 units and 25 is half a step. 1.234 is 1234 points, then
    // 12340 + 25 = 12365, which the division cuts to 247 steps = 12350, so 1235 points or 1.235.
    const int64_t r = (p * 10 + 25) / 50 * 50 / 10;
    return static_cast<double>(r) * 0.001;
}

} // namespace

// Marks an empty slot. MemberRecord and ContractTick ask IsSet before they use a slot, and fall
// back when it is empty.
ConversionFactorInfo Adjuster::Unset() {
    ConversionFactorInfo info;
    info.cvf = -100;
    return info;
}

Adjuster::Adjuster() {
    MarketTick = Unset();
    OptionTick = Unset();
    for (int m = 0; m < kStockBlockSize; ++m) {
        SlotTick[m] = Unset();
        PreSwitch[m] = Unset();
        // With -1 no date lies before the switch, so MemberRecord uses the current format for this
        // member.
        SwitchDate[m] = -1;
    }
}

Adjuster::~Adjuster() {
    // WorkOutDividendRatios returns its stream itself when it finishes, but its exception for an
    // invalid delivery month leaves the stream held until here or until the next run.
    Stream.GiveBack();
}

void Adjuster::StopHeldStream() {
    if (Stream.get()) Stream->Stop();
}

// ---- market set-up -------------------------------------------------------------------------------

bool Adjuster::Open(const MarketIdType& id, int32_t firstDate, int32_t lastDate, int wholeBlock,
                    const CString& suiteFolder, int skipAdjustments, PortfolioDescription* choices) {
    // The order matters: SetupMarket sets AdjustmentsOn afresh, so skipAdjustments can only switch
    // it off afterwards, and the loading step reads the flag and the market stored here. With the
    // flag off, that step still clears the records of the previous market.
    SetupMarket(id, wholeBlock, firstDate, choices);
    if (skipAdjustments) AdjustmentsOn = 0;
    return LoadCommodityAdjustments(suiteFolder, firstDate, lastDate, wholeBlock, choices);
}

void Adjuster::StoreMarket(const MarketIdType& id) {
    MarketNumber = id.number;
    MarketId1 = id;
    BlockId = MarketIdType(StockBlockBase(id.number), id.IsStock, id.IsOption);
    // The slice is the group of numbers whose stock adjustments belong together. With a divisor of
    // 1 it spans 200 numbers and stock 1260 gives 1200; with 4 it spans 50 and the same stock
    // gives 1250.
    const int slice = 200 / (StockAdjustmentSliceDivisor > 0 ? StockAdjustmentSliceDivisor : 1);
    SliceId = MarketIdType(id.number - id.number % slice, id.IsStock, id.IsOption);
}

void Adjuster::FillMember(int member, const MarketIdType& id, int32_t firstDate, bool conversionOnly) {
    DbFact->GetTickInfo(&SlotTick[member], id, false);
    SwitchDate[member] = DecimalField(DbFact->GetFact(id, fact::SwitchCvfStartDate));
    // The older format is looked up only when a switch date exists; MemberRecord uses it for days
    // before that date.
    if (SwitchDate[member] > 0)
        GetConversionFactorInfo(PreSwitch[member], DecimalField(DbFact->GetFact(id, fact::PreSwitchCvf)));
    else
        PreSwitch[member] = Unset();
    // A member set up for conversion alone keeps the defaults of SetupMarket, CoverHigh 0 and
    // StockSideIndex 1, so neither the mutual fund step nor ClampToOneTick touches it.
    if (conversionOnly) return;
    StockSideIndex[member] = IsStockSideIndexNumber(id.number) ? 1 : 0;
    // A switch on or before the first date leaves no requested day in the old format. A later one
    // sets the flag that makes NeedsAdjusting true even when no other option is on.
    if (SwitchDate[member] > 0 && SwitchDate[member] > firstDate) SwitchInRange = 1;
    CoverHigh[member] = DbFact->GetExchange(id) == "MUTUAL" ? CoverMutualFundHigh : 0;
}

void Adjuster::SetupMarket(const MarketIdType& id, int wholeBlock, int32_t firstDate,
                           PortfolioDescription* choices) {
    StoreMarket(id);
    Choices = choices;
    // All options go back to off before choices is looked at, so a null choices means no
    // adjustment, no rounding and no leftovers from the market before.
    RangeMethod = ForceToTick = UseTradeableTick = CoverMutualFundHigh = RaiseHighOnFlatDays = 0;
    AdjustmentsOn = 0;
    if (choices) {
        RangeMethod = choices->DefaultAdjustment;
        ForceToTick = choices->ForceToTick;
        UseTradeableTick = choices->UseTradeableTick;
        CoverMutualFundHigh = choices->CoverMutualFundHigh;
        RaiseHighOnFlatDays = choices->RaiseHighPriceByOneTickOnFlatDays;
        if (id.IsStock == 1) {
            AdjustmentsOn = (ApplySplits || ApplyDividends) ? 1 : 0;
            const int slice = 200 / (StockAdjustmentSliceDivisor > 0 ? StockAdjustmentSliceDivisor : 1);
            // One side index anywhere in the slice turns the range correction off for the whole
            // market, not just for that number.
            if (BlockHasStockSideIndex(SliceId.number, static_cast<short>(slice))) RangeMethod = 0;
        } else {
            AdjustmentsOn = (choices->ApplyCommodityAdjustments && id.number != 148) ? 1 : 0;
            if (id.IsOption == 0 &&
                (IsMarketNumberIn2400Or9800Block(id.number) || IsMarketNumberIn2500Or9900Block(id.number))) {
                AdjustmentsOn = 0;
                RangeMethod = 0;
            }
        }
        // A put/call series holds counts in its price fields, which range correction or tick
        // rounding would falsify. RaiseHighOnFlatDays is not cleared here, because
        // RaiseFlatDayHigh turns such series away itself.
        if (id.IsOption == 2) RangeMethod = ForceToTick = UseTradeableTick = CoverMutualFundHigh = 0;
    }
    if (id.IsOption != 0)
        DbFact->GetTickInfo(&OptionTick, MarketId1, UseTradeableTick != 0);
    else
        OptionTick = Unset();

    SwitchInRange = 0;
    for (int m = 0; m < kStockBlockSize; ++m) {
        SlotTick[m] = Unset();
        PreSwitch[m] = Unset();
        SwitchDate[m] = -1;
        CoverHigh[m] = 0;
        // The default of 1 keeps ClampToOneTick off a member until FillMember has found out what
        // it is.
        StockSideIndex[m] = 1;
    }
    // Other markets have a single format, MarketTick. Their slots stay unset, and the tick may be
    // the tradeable one, whereas FillMember asks for member formats with false.
    if (!IsNormalStock()) {
        DbFact->GetTickInfo(&MarketTick, MarketId1, UseTradeableTick != 0);
        return;
    }
    MarketTick = Unset();
    const int base = StockBlockBase(id.number);
    if (wholeBlock) {
        for (int m = kStockBlockSize - 1; m >= 0; --m)
            FillMember(m, MarketIdType(base + m, id.IsStock, id.IsOption), firstDate, false);
    } else {
        // Every member gets its own price format, so a stored block day (which holds all 50 stocks)
        // converts each stock with its own format; only the market's own member is adjusted.
        for (int m = kStockBlockSize - 1; m >= 0; --m)
            if (m != StockBlockMember(id.number))
                FillMember(m, MarketIdType(base + m, id.IsStock, id.IsOption), firstDate, true);
        // The market's own member comes last and is the one filled with false, so it alone gets
        // its side index flag, its mutual fund flag and a say in SwitchInRange.
        FillMember(StockBlockMember(id.number), MarketId1, firstDate, false);
    }
}

// ---- commodity adjustments -----------------------------------------------------------------------

bool Adjuster::ParseCommodityAdjustment(CommodityAdjustment& record, const ScalingList<CString>& fields,
                                        int& index, int version) {
    // A record is an optional type letter, four dates, a letter for the contracts it applies to
    // and a factor. The fields V, 19900101, 0, 0, 0, A, 100 multiply the volume by 100 from 1990
    // on, since a 0 date sets no limit. index is left on the first field of the next record.
    const int n = fields.GetCount();
    if (index >= n) return false;
    const char first = fields[index].c_str()[0];
    // An empty field starts with the terminating zero, which is no letter, so the record counts as
    // type P and the field is read as its first date.
    if (version > 100 && std::isalpha(static_cast<unsigned char>(first))) {
        record.type = first;
        ++index;
    } else {
        record.type = 'P';
    }
    int32_t* const ints[4] = {&record.firstDate, &record.lastDate, &record.firstDelivery,
                              &record.lastDelivery};
    for (int32_t* value : ints) {
        // A record that breaks off may be half written by now. The caller counts a record only
        // after true, so the partial one is never applied.
        if (index >= n) return false;
        *value = DecimalField(fields[index++]);
    }
    if (index >= n) return false;
    record.appliesTo = fields[index++].c_str()[0];
    if (index >= n) return false;
    double factor = 0.0;
    if (ParseLeadingDecimal(fields[index++].c_str(), factor) != DecimalStatus::Ok) factor = 0.0;
    record.factor = factor;
    return true;
}

bool Adjuster::LoadCommodityAdjustments(const CString& suiteFolder, int32_t firstDate, int32_t lastDate,
                                        int wholeBlock, PortfolioDescription* choices) {
    Choices = choices;
    // Everything is emptied before the early returns below, so an object used for a second market
    // cannot apply the records of the first. The sorted and member lists point into
    // StockAdjustments and must be cleared whenever it is.
    CommodityCount = 0;
    for (auto& list : MemberLists)
        list.clear();
    SortedAdjustments.clear();
    StockAdjustments.clear();
    if (!AdjustmentsOn) return true;
    if (MarketId1.IsStock != 0) return LoadStockAdjustments(suiteFolder, firstDate, lastDate, wholeBlock);

    CustomFile file;
    const CString path = suiteFolder + "archives/cdbadjst.adm";
    // A file that cannot be opened counts as having no adjustments, which is a success.
    if (!file.Open(path.c_str(), 0x88040)) return true;
    // A file without a version line is read as version 101, which allows type letters.
    int version = 101;
    bool firstLine = true;
    CString line;
    ScalingList<CString> fields;
    const int cvf = DbFact->GetConversionFactor(MarketId1);
    for (int lineNumber = 1;; ++lineNumber) {
        const TextLineRead read = ReadTextLine(line, file);
        if (read == TextLineRead::End) break;
        // A damaged line may be one of the market's: the file is refused as for a broken record.
        if (read == TextLineRead::HoldsNul)
            throw ScddDataStreamWithManifest::DBCorruptOrMissingError(
                CString("Invalid commodity adjustment record\n") + NulLineText(path, lineNumber), MarketId1);
        TrimTrailingWhiteSpace(line);
        // Only the very first line may carry the version; if it does not, it goes on to be read as
        // an ordinary record line.
        if (firstLine) {
            firstLine = false;
            if (std::strncmp(line.c_str(), "Version ", 8) == 0) {
                version = factsheet_text::LeadingNumber(line.c_str() + 8);
                if (version != 101) {
                    // An unknown version is no failure: the user is told and the market opens
                    // without commodity adjustments.
                    GenMessageBox(
                        "Unknown commodity Adjustment file version.\nContinuing without adjustments.");
                    CommodityCount = 0;
                    return true;
                }
                continue;
            }
        }
        // The number at the start of a line is the market. Several lines may name the same market,
        // and their records add up in the table.
        if (DecimalField(line) != MarketNumber) continue;
        fields.Clear();
        SplitByChar(line, ',', fields, false);
        // Field 0 is the market number already tested, so the records start at field 1.
        int index = 1;
        // Records follow one another on a line with nothing but commas between them;
        // ParseCommodityAdjustment moves index past each. The size test stands first in the
        // condition, so the table is not indexed beyond its end.
        while (index < fields.GetCount()) {
            // The table holds 250 records; a market with more is refused like a broken record.
            if (CommodityCount >= kCommodityTableSize ||
                !ParseCommodityAdjustment(Commodity[CommodityCount], fields, index, version))
                throw ScddDataStreamWithManifest::DBCorruptOrMissingError(
                    "Invalid commodity adjustment record", MarketId1);
            Commodity[CommodityCount].cvf = cvf;
            ++CommodityCount;
        }
    }
    return true;
}

bool Adjuster::ApplyCommodityAdjustment(const CommodityAdjustment& r, int32_t date, int32_t firstKey,
                                        double& open, double& high, double& low, double& close,
                                        double& further1, double& further2, double& volume,
                                        double& openInterest, bool special) const {
    // Both ends of a range belong to it, and a limit of 0 or less is open. The dates compare with
    // the day, the deliveries with the contract's first key.
    if (r.firstDate > 0 && date < r.firstDate) return false;
    if (r.lastDate > 0 && date > r.lastDate) return false;
    if (r.firstDelivery > 0 && firstKey < r.firstDelivery) return false;
    if (r.lastDelivery > 0 && firstKey > r.lastDelivery) return false;
    bool changed = false;
    // For price records the letter N leaves out special contracts and A leaves out ordinary ones,
    // while other letters reach both. Volume and open-interest records below do not look at the
    // letter.
    const bool pricesApply = special ? r.appliesTo != 'N' : r.appliesTo != 'A';
    if (pricesApply && (r.type == 'P' || r.type == 'B' || r.type == 'D')) {
        // P multiplies, B adds and D divides the factor by the price: with a factor of 100, a
        // price of 1.25 becomes 80.
        for (double* p : {&open, &high, &low, &close, &further1, &further2}) {
            if (Missing(*p)) continue;
            if (r.type == 'P')
                *p = r.factor * *p;
            else if (r.type == 'B')
                *p = r.factor + *p;
            else if (*p != 0.0)
                *p = r.factor / *p; // a price of 0 has no reciprocal and stays
            else
                continue;
            changed = true;
        }
    }
    // T scales the volume and the open interest, V only the volume and O only the open interest.
    if (r.type == 'T' || r.type == 'V') {
        volume = r.factor * volume;
        changed = true;
    }
    if (r.type == 'T' || r.type == 'O') {
        openInterest = r.factor * openInterest;
        changed = true;
    }
    return changed;
}

bool Adjuster::NeedsAdjusting() const {
    // DoAdjustmentsAndTickRounding skips its work on single contracts when this is false, so an
    // option that acts in AdjustAndRoundContract has to be listed here or it has no effect on its
    // own.
    if (IsNormalStock())
        return RangeMethod || CoverMutualFundHigh || ForceToTick || RaiseHighOnFlatDays || SwitchInRange ||
               (AdjustmentsOn && !SortedAdjustments.empty());
    if (IsTickCorrectedMarket(MarketNumber)) return true;
    return RangeMethod || ForceToTick || RaiseHighOnFlatDays || (AdjustmentsOn && CommodityCount > 0) ||
           StoredHundredthsBeforeThirtySeconds(MarketNumber);
}

// ---- conversion ----------------------------------------------------------------------------------

ConversionFactorInfo Adjuster::MemberRecord(int m, int32_t date) const {
    // A key that is no member number is read with the format of the market's own member, or of
    // member 0 when no market is set.
    if (m < 0 || m >= kStockBlockSize) m = MarketNumber >= 0 ? StockBlockMember(MarketNumber) : 0;
    // The switch date itself already has the new format; only earlier days take the old one.
    if (date > 0 && date < SwitchDate[m]) {
        ConversionFactorInfo r = PreSwitch[m];
        // The result can still be unset here, unlike for later days, which end at the default of
        // hundredths. ConvertDay tests for this and asks DbFact instead.
        if (!IsSet(r) && IsSet(PreSwitch[0])) r = PreSwitch[0];
        return r;
    }
    ConversionFactorInfo r = SlotTick[m];
    if (!IsSet(r) && IsSet(SlotTick[0])) r = SlotTick[0];
    if (!IsSet(r)) r = Cvf2Default();
    return r;
}

void Adjuster::ConvertDay(FloatDay& out, const StoredDay& in) {
    out.date = in.date;
    out.count = 0;
    // The count stays 0 while the records are filled and is set after the loop.
    out.Reserve(in.count, false);
    ConversionFactorInfo record = MarketTick;
    if (IsNormalStock()) DbFact->GetTickInfo(&record, MarketId1, false);
    for (int i = 0; i < in.count; ++i) {
        const SingleContractDataDayCore& c = in.records[i];
        // A stored block day holds several stocks, and each may have its own format and its own
        // switch date, so the record is chosen per contract.
        if (IsNormalStock() && c.firstKey >= 0 && c.firstKey < kStockBlockSize)
            record = MemberRecord(c.firstKey, c.date);
        // Covers a day before the switch for which no older format is known.
        if (!IsSet(record)) DbFact->GetTickInfo(&record, MarketId1, false);
        SingleContractDataDayFloatCore& o = out.records[i];
        ClearSingleContractDataDayFloatCore(o);
        DayCoreToFloatCore(o, c, record, 0);
    }
    out.count = in.count;
}

void Adjuster::ConvertDaySlot(FloatDay& out, const StoredDay& in, int member) {
    out.date = in.date;
    out.count = 0;
    // Each match overwrites record 0, so walking backwards leaves the first match in stored order.
    // A day without the member ends with a count of 0.
    for (int i = in.count; i-- > 0;) {
        const SingleContractDataDayCore& c = in.records[i];
        if (c.firstKey != member) continue;
        ConversionFactorInfo record = MarketTick;
        if (IsNormalStock())
            record = MemberRecord(c.firstKey < kStockBlockSize ? c.firstKey : StockBlockMember(MarketNumber),
                                  c.date);
        out.Reserve(1, false);
        ClearSingleContractDataDayFloatCore(out.records[0]);
        DayCoreToFloatCore(out.records[0], c, record, 0);
        out.count = 1;
    }
}

void Adjuster::ConvertDaySlots(FloatDay& out, const StoredDay& in, const int* wanted) {
    out.date = in.date;
    out.count = 0;
    out.Reserve(in.count, false);
    for (int i = in.count; i-- > 0;) {
        const int k = in.records[i].firstKey;
        // The range test has to come before wanted is indexed, since a key need not be a member
        // number. wanted must hold kStockBlockSize entries.
        if (k >= 0 && k < kStockBlockSize && wanted[k]) ConvertContract(out, in.records[i]);
    }
}

SingleContractDataDayFloatCore& Adjuster::ConvertContract(FloatDay& out, const SingleContractDataDayCore& c) {
    ConversionFactorInfo record = MarketTick;
    if (IsNormalStock()) record = MemberRecord(c.firstKey, c.date);
    // A contract with the same two keys that is already in the day is filled again, not added a
    // second time.
    SingleContractDataDayFloatCore& o = out.FindOrAddContract(c.firstKey, c.secondKey);
    DayCoreToFloatCore(o, c, record, Choices ? Choices->ForceToTick : 0);
    return o;
}

SingleContractDataDayFloatCore& Adjuster::ConvertContract(FloatDay& out, const void* contract) {
    // The pointer must be to a SingleContractDataDayCore; the cast cannot check it.
    return ConvertContract(out, *static_cast<const SingleContractDataDayCore*>(contract));
}

void Adjuster::CorrectStoredPriceFormats(FloatDay& day) const {
    if (MarketId1.IsStock != 0) return;
    if (StoredHundredthsBeforeThirtySeconds(MarketNumber)) {
        ConversionFactorInfo thirtySeconds;
        GetConversionFactorInfo(thirtySeconds, -3);
        for (int i = day.count; i-- > 0;) {
            SingleContractDataDayFloatCore& c = day.records[i];
            // Contracts delivered before June 1998 are reread on all dates. The five-months-back
            // key is no delivery date, so it is kept out here and judged by the day's date, just
            // like the June contract.
            const bool early =
                c.firstKey < kFirstThirtySecondsDelivery && c.firstKey != pricefile::kFiveMonthsBackKey;
            const bool beforeSwitch =
                (c.firstKey == kFirstThirtySecondsDelivery || c.firstKey == pricefile::kFiveMonthsBackKey) &&
                c.date < kThirtySecondsSince;
            if (!early && !beforeSwitch) continue;
            // Going back to points with 2 decimals undoes the reading as hundredths, and the same
            // points are then read as 32nds. Running this twice on a day would convert its prices
            // twice.
            for (double* p : {&c.open, &c.high, &c.low, &c.close})
                if (!Missing(*p)) *p = PointsToDouble(DoubleToPointsSaturated(2, *p), thirtySeconds, false);
            c.unadjustedClose = c.close;
        }
    }
    if (DeferredContractsTradeInHalfCents(MarketNumber) && ForceToTick && day.count > 0) {
        int32_t smallest = INT32_MAX;
        for (int i = 0; i < day.count; ++i) {
            const int32_t k = day.records[i].firstKey;
            // Undated keys must not count as the nearest delivery. If a day holds nothing else,
            // smallest stays INT32_MAX and no contract is rounded.
            if (!pricefile::IsUndatedDeliveryKey(k)) smallest = std::min(smallest, k);
        }
        for (int i = 0; i < day.count; ++i) {
            SingleContractDataDayFloatCore& c = day.records[i];
            // With deliveries 199806 and 199809, the first keeps its finer prices and the second
            // is rounded.
            if (c.firstKey <= smallest) continue;
            for (double* p : {&c.open, &c.high, &c.low, &c.close})
                *p = RoundToHalfCent(*p);
            c.unadjustedClose = c.close;
            c.further1 = RoundToHalfCent(c.further1);
            c.further2 = RoundToHalfCent(c.further2);
        }
    }
}

void Adjuster::CorrectCommodityTicks(FloatDay& day) const {
    if (MarketId1.IsStock != 0) return;
    // The seven price fields of a contract as pointers, so both corrections below treat the same
    // set in place.
    auto prices = [](SingleContractDataDayFloatCore& c) {
        return std::array<double*, 7>{&c.open,     &c.high,    &c.low, &c.close, &c.unadjustedClose,
                                      &c.further1, &c.further2};
    };
    // A put/call series holds counts in its price fields: they carry no tick to correct.
    if (IsTickCorrectedMarket(MarketNumber) && MarketId1.IsOption != 2) {
        for (int i = 0; i < day.count; ++i)
            for (double* p : prices(day.records[i])) {
                if (Missing(*p)) continue;
                // The digit must be read before the price is multiplied. 12.32 ends in 2 and
                // becomes 123.2 + 0.05 = 123.25, and 12.33 becomes 123.3 - 0.05, the same price;
                // endings 7 and 8 meet at .75 in the same way.
                const int64_t d = static_cast<int64_t>(*p * 100 + 0.5) % 10;
                *p = *p * 10;
                if (d == 2 || d == 7)
                    *p += 0.05;
                else if (d == 3 || d == 8)
                    *p -= 0.05;
            }
    }
    if (MarketId1.IsOption != 0) {
        const int cvf = DbFact->GetConversionFactor(MarketId1);
        double scale = 0, step = 0;
        // The market numbers listed here lie outside the ranges of IsTickCorrectedMarket, so no
        // price is multiplied by ten twice.
        if (cvf == 3 && InNumberList(MarketNumber, {2, 4, 5, 33})) {
            scale = 1000;
            step = 0.005;
        } else if (cvf == 4 && InNumberList(MarketNumber, {25, 26, 64, 65, 66, 74, 87, 141, 174, 352, 353,
                                                           354, 399, 404, 565})) {
            scale = 10000;
            step = 0.0005;
        }
        if (scale != 0)
            for (int i = 0; i < day.count; ++i)
                for (double* p : prices(day.records[i])) {
                    if (Missing(*p)) continue;
                    // Here the cut-off digit is always restored upwards. With a scale of 1000,
                    // 0.012 ends in 2 and becomes 0.12 + 0.005 = 0.125.
                    const int64_t d = static_cast<int64_t>(*p * scale + 0.5) % 10;
                    *p = *p * 10;
                    if (d == 2 || d == 7) *p += step;
                }
    }
}

// ---- stock splits and dividends ------------------------------------------------------------------

bool Adjuster::ReadStockAdjustmentRecords(const CString&) {
    return false;
}

bool Adjuster::ReadStockAdjustmentFile(const MarketIdType& id, const CString& folder) {
    StoreMarket(id);
    Choices = nullptr;
    AdjustmentsOn = 1;
    if (id.IsStock == 0 && id.IsOption == 0)
        RaiseAssertion(__FILE__, __LINE__, "ReadStockAdjustmentFile only for stocks");
    CommodityCount = 0;
    SortedAdjustments.clear();
    StockAdjustments.clear();
    if (!ReadStockAdjustmentRecords(folder)) return false;
    for (StockAdjustment& a : StockAdjustments)
        SortedAdjustments.push_back(&a);
    return true;
}

namespace {
// Date ascending, then offset ascending, then type descending (a split before a dividend).
bool SortedBefore(const Adjuster::StockAdjustment* a, const Adjuster::StockAdjustment* b) {
    if (a->date != b->date) return a->date < b->date;
    if (a->offset != b->offset) return a->offset < b->offset;
    // The higher type comes first, so a split (3) precedes a dividend (1 or 2) of the same stock
    // and day. WorkOutDividendRatios relies on that when it looks at the record just before a
    // dividend.
    return a->type > b->type;
}
} // namespace

bool Adjuster::LoadStockAdjustments(const CString& suiteFolder, int32_t firstDate, int32_t lastDate,
                                    int wholeBlock) {
    ReadStockAdjustmentRecords(suiteFolder + "archives/");
    SortedAdjustments.clear();
    SortedAdjustments.reserve(StockAdjustments.size());
    // The lists hold addresses of elements of StockAdjustments, so that vector must not grow or be
    // reordered from here on.
    for (size_t i = StockAdjustments.size(); i-- > 0;) {
        StockAdjustment& a = StockAdjustments[i];
        // Offsets count from the start of the slice: slice 1200 and offset 60 give stock 1260. A
        // slice can be wider than a block, so records of other blocks are dropped next.
        const int n = SliceId.number + a.offset;
        a.member = static_cast<int16_t>(StockBlockMember(n));
        if (StockBlockBase(n) != StockBlockBase(BlockId.number)) continue;
        if (!wholeBlock && n != MarketNumber) continue;
        // StockAdjustPrices uses only records dated after the day it adjusts, so a record from
        // before the first date can affect no requested day. A first date below 1 sets no limit.
        if (firstDate >= 1 && firstDate > a.date) continue;
        bool taken = false;
        // Type 1 is taken whatever its date; types 2 and 3 dated after the end are taken only when
        // their keep option is set.
        if (a.type == 1) {
            taken = true;
        } else if (a.type == 2 || a.type == 3) {
            const bool keepLate = a.type == 2 ? KeepLateDividends : KeepLateSplits;
            // Without a last date, the end is the last date of the stock's own data.
            const int32_t until =
                lastDate < 1 ? DbFact->GetLastDate(MarketIdType(n, MarketId1.IsStock, MarketId1.IsOption))
                             : lastDate;
            taken = keepLate || a.date <= until;
        } else {
            throw ScddDataStreamWithManifest::DBCorruptOrMissingError("Unknown stock adjustment type",
                                                                      SliceId);
        }
        if (taken) SortedAdjustments.push_back(&a);
    }
    std::stable_sort(SortedAdjustments.begin(), SortedAdjustments.end(), SortedBefore);
    if (!SortedAdjustments.empty()) {
        // A ratio of 1 changes nothing, so a dividend for which WorkOutDividendRatios finds no
        // usable close has no proportional effect.
        for (StockAdjustment* a : SortedAdjustments)
            a->dividendRatio = 1.0;
        if (ProportionalDividends && BlockId.IsStock == 1 && BlockId.IsOption == 0)
            WorkOutDividendRatios(firstDate, lastDate);
    }
    for (auto& list : MemberLists)
        list.clear();
    // Walking the ascending list backwards puts the newest record first in each member list.
    // Accumulate, the trimming below and StockAdjustPrices all depend on that order.
    for (size_t i = SortedAdjustments.size(); i-- > 0;)
        MemberLists[SortedAdjustments[i]->member].push_back(SortedAdjustments[i]);
    for (int m = 0; m < kStockBlockSize; ++m) {
        Accumulate(MemberLists[m], m);
        MemberCurrent[m] = static_cast<int32_t>(MemberLists[m].size()) - 1;
    }
    // Trimming must follow Accumulate. The factors of the records that stay already include the
    // later ones, so the newest can go. With a last date of 20200601 and records of 20210101,
    // 20200901 and 20200301, only the first is erased.
    if (lastDate > 0) {
        for (int m = 0; m < kStockBlockSize; ++m) {
            auto& list = MemberLists[m];
            for (size_t j = list.size(); j-- > 0;) {
                if (list[j]->date <= lastDate) continue;
                // list[j] is the oldest record dated after the last date: it and the older ones stay.
                list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(j));
                MemberCurrent[m] = static_cast<int32_t>(list.size()) - 1;
                break;
            }
        }
    }
    return true;
}

void Adjuster::WorkOutDividendRatios(int32_t firstDate, int32_t lastDate) {
    // Returns a stream that an earlier run left held when it ended with an exception.
    Stream.GiveBack();
    TDBFile* stream = TakeFromRecycler<TDBFile>();
    stream->Reset();
    // Holding the stream lets StopHeldStream reach it while the days are being read.
    Stream.Hold(stream);
    if (GlobalSettings) GlobalSettings->SetAccessingLastPrice(true);
    stream->SetMarket(BlockId);
    if (GlobalSettings) GlobalSettings->SetAccessingLastPrice(false);
    if (!stream->Exists()) {
        Stream.GiveBack();
        throw ScddDataStreamWithManifest::DBCorruptOrMissingError(
            "Cannot proportional adjust a series which doesn't exist", BlockId);
    }
    stream->SeekToDate(firstDate, lastDate);
    int32_t lastClose[kStockBlockSize] = {};
    size_t i = 0;
    const size_t n = SortedAdjustments.size();
    // Days and records are walked side by side, both in date order. The records up to a day are
    // handled before that day's closes are stored, so lastClose is still the close of an earlier
    // day. Records after the last day read keep a ratio of 1.
    while (i < n) {
        if (!stream->FetchNextDay()) break;
        const StoredDay& day = stream->CurrentDay();
        for (; i < n && SortedAdjustments[i]->date <= day.date; ++i) {
            StockAdjustment& a = *SortedAdjustments[i];
            // Without an earlier close there is nothing to measure a dividend against, and a split
            // needs no ratio.
            if (lastClose[a.member] <= 0 || a.type == 3) continue;
            const ConversionFactorInfo record = MemberRecord(a.member, a.date);
            const double c = ScalePoints(record, lastClose[a.member]) / record.unitsPerPoint;
            // Amounts are stored in thousandths, so 500 is 0.50.
            double d = 0.001 * a.amount;
            if (i > 0) {
                const StockAdjustment& before = *SortedAdjustments[i - 1];
                // The close is from before the split but the dividend is per new share, so it is
                // converted to old shares. With a split of 1/2, a dividend of 0.50 counts as 1.00,
                // and a close of 50 gives (50 - 1) / 50 = 0.98.
                if (before.date == a.date && before.type == 3 && before.denominator != 0)
                    d = d / (static_cast<double>(before.numerator) / before.denominator);
            }
            // A dividend larger than the close is ignored, which makes the ratio 1. One that uses
            // up the whole close would give 0 and wipe out all earlier prices, so that ratio is
            // set to 1 too.
            if (c < d - 0.000001) d = 0;
            double ratio = (c - d) / c;
            if (ratio < 0.000001) ratio = 1.0;
            a.dividendRatio = ratio;
        }
        for (int j = 0; j < day.count; ++j) {
            const int k = day.records[j].firstKey;
            if (k < 0 || k >= kStockBlockSize) {
                // i equals n once the last record is done, so it is held to the last valid index
                // for the message.
                const StockAdjustment& current = *SortedAdjustments[std::min(i, n - 1)];
                throw ScddDataStreamWithManifest::DBCorruptOrMissingError(
                    "Invalid delivery month in stock file ",
                    MarketIdType(BlockId.number + current.offset, BlockId.IsStock, BlockId.IsOption));
            }
            // Closes are kept as stored points and converted only when a dividend needs them.
            lastClose[k] = day.records[j].close;
        }
    }
    Stream.GiveBack();
}

void Adjuster::Accumulate(std::vector<StockAdjustment*>& list, int member) {
    // Each record gets the combined effect of itself and all newer ones, so StockAdjustPrices
    // needs just one record per day. The list is newest first, so j running down to 0 moves
    // forward in time.
    for (size_t k = list.size(); k-- > 0;) {
        double proportional = 1.0, split = 1.0, dividend = 0.0, back = 0.0;
        for (size_t j = k + 1; j-- > 0;) {
            const StockAdjustment& a = *list[j];
            if (a.type == 1 || a.type == 2) {
                // splitFactor and backOffset are gathered whatever the options say, while
                // proportionalFactor and dividendOffset follow ApplySplits and ApplyDividends.
                back -= 0.001 * a.amount;
                if (ApplyDividends) {
                    if (ProportionalDividends)
                        proportional *= a.dividendRatio;
                    else
                        dividend -= 0.001 * a.amount;
                }
            } else if (a.type == 3) {
                const double r = static_cast<double>(a.numerator) / a.denominator;
                split *= r;
                back *= r;
                // A split also scales the dividends before it. A dividend of 0.50 followed by a
                // split of 1/2 gives the factor 0.5 and the offset -0.25, so 40.00 becomes 19.75,
                // the same as (40.00 - 0.50) / 2.
                if (ApplySplits) {
                    proportional *= r;
                    dividend *= r;
                }
            } else {
                throw ScddDataStreamWithManifest::DBCorruptOrMissingError(
                    "Uuknown adjustment type",
                    MarketIdType(BlockId.number + member, BlockId.IsStock, BlockId.IsOption));
            }
        }
        StockAdjustment& a = *list[k];
        a.proportionalFactor = proportional;
        a.splitFactor = split;
        a.dividendOffset = dividend;
        a.backOffset = back;
    }
}

bool Adjuster::StockAdjustPrices(int member, int32_t date, double& open, double& high, double& low,
                                 double& close, double& further1, double& further2, double& volume,
                                 double& openInterest, double& strike) {
    if (member < 0 || member >= kStockBlockSize)
        RaiseAssertion(__FILE__, __LINE__, CString("Invalid tGroupMember ") + LongToCString(member));
    const auto& list = MemberLists[member];
    int index = static_cast<int>(list.size()) - 1;
    MemberCurrent[member] = index;
    if (index < 0) return false;
    // The search starts at the oldest record and stops at the first one dated after the day. A
    // record of the day itself is passed over, since that day's prices already reflect it; when
    // none is later, the prices stay as they are.
    while (index >= 0 && list[index]->date <= date)
        --index;
    if (index < 0) return false;
    const StockAdjustment& a = *list[index];
    auto adjust = [&](double& p, double factor, double offset) {
        if (!Missing(p)) p = p * factor + offset;
    };
    for (double* p : {&open, &high, &low, &close})
        adjust(*p, a.proportionalFactor, a.dividendOffset);
    // Volume moves against the price: a factor of 0.5 turns 1000 shares into 2000.
    volume = RoundToInt(volume / (ProportionalVolume ? a.proportionalFactor : a.splitFactor));
    // A strike other than 0 marks an option, whose further prices are adjusted like its other
    // prices. For a stock, further price 1 takes the splits alone and further price 2 the splits
    // and dividends, whatever options are set.
    if (strike != 0) {
        adjust(further1, a.proportionalFactor, a.dividendOffset);
        adjust(further2, a.proportionalFactor, a.dividendOffset);
        openInterest = openInterest / a.splitFactor;
        strike = strike * a.splitFactor;
    } else {
        adjust(further1, a.splitFactor, 0.0);
        adjust(further2, a.splitFactor, a.backOffset);
    }
    return true;
}

// ---- adjustments and tick rounding ---------------------------------------------------------------

void Adjuster::ApplyCommodityRecords(double& o, double& h, double& l, double& c, double& f1, double& f2,
                                     double& v, double& oi, int32_t date, int32_t firstKey, bool special,
                                     double* further1, bool& changed) const {
    // Records run from the last in the table to the first, each working on the result of the one
    // before, so their order counts. With P 2 stored ahead of B 1, a price of 10 becomes 11 and
    // then 22.
    for (int r = CommodityCount; r-- > 0;) {
        if (ApplyCommodityAdjustment(Commodity[r], date, firstKey, o, h, l, c, f1, f2, v, oi, special))
            changed = true;
        // The copy goes to further price 1 itself, also when the unadjusted close was adjusted in its
        // place: the unadjusted close keeps its own adjusted value.
        if (further1) *further1 = f2;
    }
}

// The steps below are inline: each serves one caller on the reading path, which keeps them in it.
inline void Adjuster::CorrectStoredData(FloatDay& day) const {
    // Choices->P2D has market 174 reread even when adjustments are off. The tick correction below
    // depends on no option.
    if ((AdjustmentsOn && MarketId1.IsStock == 0) ||
        (StoredHundredthsBeforeThirtySeconds(MarketNumber) && Choices && Choices->P2D))
        CorrectStoredPriceFormats(day);
    if (MarketId1.IsStock == 0) CorrectCommodityTicks(day);
}

inline void Adjuster::CoverMutualFundHighs(FloatDay& day) const {
    for (int i = 0; i < day.count; ++i) {
        SingleContractDataDayFloatCore& c = day.records[i];
        const int k = c.firstKey;
        // The close replaces the high outright, also when that lowers it.
        if (k >= 0 && k < kStockBlockSize && CoverHigh[k] != 0 && Present(c.high, c.close)) c.high = c.close;
    }
}

inline void Adjuster::CorrectOutOfRange(FloatDay& day) const {
    for (int i = day.count; i-- > 0;) {
        SingleContractDataDayFloatCore& c = day.records[i];
        // A missing price cannot put a contract out of range, as both prices of a comparison must
        // be present.
        const bool closeOut =
            (Present(c.close, c.high) && c.close > c.high) || (Present(c.close, c.low) && c.close < c.low);
        const bool openOut = RangeMethod == 1 && ((Present(c.open, c.high) && c.open > c.high) ||
                                                  (Present(c.open, c.low) && c.open < c.low));
        if (!closeOut && !openOut) continue;
        // The range is widened to take in the close and then the open: with a high of 10, a low of
        // 9, a close of 10.5 and an open of 8.8 it becomes 8.8 to 10.5.
        if (RangeMethod == CompromiseHighLow) {
            if (Present(c.high, c.close) && c.high < c.close) c.high = c.close;
            if (Present(c.close, c.low) && c.close < c.low) c.low = c.close;
            if (Present(c.high, c.open) && c.high < c.open) c.high = c.open;
            if (Present(c.open, c.low) && c.open < c.low) c.low = c.open;
        } else if (RangeMethod == CompromiseClose) {
            // Here the range stands and the close moves to its nearer end, so 10.5 under a high of
            // 10 becomes 10. The open is left as it is.
            if (Present(c.high, c.close) && c.high < c.close) c.close = c.high;
            if (Present(c.close, c.low) && c.close < c.low) c.close = c.low;
        } else {
            RaiseAssertion(__FILE__, __LINE__,
                           "unknown CloseOutOfRangeAdjustmentMethod value in "
                           "Adjuster::DoAdjustmentsAndTickRounding");
        }
    }
}

// Picks the record whose units serve for rounding, and reports in special which price records may
// apply. The caller starts both flags at false, and they are only ever raised here.
inline ConversionFactorInfo Adjuster::ContractTick(const SingleContractDataDayFloatCore& c, bool& special,
                                                   bool& changed) const {
    ConversionFactorInfo tick;
    if (MarketId1.IsStock != 0 && MarketId1.IsStock != 1)
        RaiseAssertion(__FILE__, __LINE__, "unknown MarketId1.IsStock");
    if (MarketId1.IsOption == 0 && MarketId1.IsStock == 1) {
        const int m =
            c.firstKey >= 0 && c.firstKey < kStockBlockSize ? c.firstKey : StockBlockMember(MarketNumber);
        const ConversionFactorInfo conversion = MemberRecord(m, c.date);
        tick = SlotTick[m];
        if (!IsSet(tick) && IsSet(SlotTick[0])) tick = SlotTick[0];
        if (!IsSet(tick)) tick = Cvf2Default();
        // The day was read in an older format than the one it is rounded to. That counts as a
        // change, so ClampToOneTick may run even if nothing else alters the contract.
        if (conversion.cvf != tick.cvf) changed = true;
    } else if (MarketId1.IsOption == 0) {
        tick = MarketTick;
        special = pricefile::IsUndatedDeliveryKey(c.firstKey);
    } else if (MarketId1.IsOption == 1) {
        tick = OptionTick;
        special = pricefile::IsUndatedDeliveryKey(c.firstKey);
    } else if (MarketId1.IsOption == 2) {
        GetConversionFactorInfo(tick, 0);
        special = true;
    } else {
        RaiseAssertion(__FILE__, __LINE__, "unknown MarketId1.IsOption");
    }
    return tick;
}

inline void Adjuster::AdjustPutCallCounts(SingleContractDataDayFloatCore& c, bool special, bool& changed) {
    // A put/call day holds two volumes and two open interests in its four price fields.
    double* const pairs[2][2] = {{&c.open, &c.low}, {&c.high, &c.close}};
    // Each pass handles one volume with its open interest: open with low, then high with close.
    for (auto& pair : pairs) {
        double volume = *pair[0], openInterest = *pair[1];
        if (MarketId1.IsStock == 1) {
            // The price arguments are throwaway copies, so the counts in those fields are not
            // scaled as if they were prices.
            double s1 = c.open, s2 = c.high, s3 = c.low, s4 = c.close, noStrike = 0.0;
            if (StockAdjustPrices(StockBlockMember(MarketNumber), c.date, s1, s2, s3, s4, c.further1,
                                  c.further2, volume, openInterest, noStrike))
                changed = true;
        } else {
            // The price fields hold the counts: price records work on copies, so only the volume and
            // open-interest records change a count.
            double s1 = c.open, s2 = c.high, s3 = c.low, s4 = c.close, s5 = c.further1, s6 = c.further2;
            ApplyCommodityRecords(s1, s2, s3, s4, s5, s6, volume, openInterest, c.date, c.firstKey, special,
                                  nullptr, changed);
        }
        *pair[0] = volume;
        *pair[1] = openInterest;
    }
}

inline void Adjuster::ApplyAdjustments(SingleContractDataDayFloatCore& c, bool special, bool& changed,
                                       bool& clampAllowed) {
    // The counts live in the price fields, so the contract's own volume and open interest are left
    // alone.
    if (MarketId1.IsOption == 2) {
        AdjustPutCallCounts(c, special, changed);
        return;
    }
    double volume = c.volume, openInterest = c.openInterest;
    if (MarketId1.IsStock == 1) {
        // The strike tells StockAdjustPrices that the contract is an option; for a stock it is 0.
        double strike = MarketId1.IsOption == 1 ? static_cast<double>(c.secondKey) : 0.0;
        // The first key of a stock is its member number. An option's is not, so the market's own
        // member is used.
        const int member = MarketId1.IsOption == 0 ? c.firstKey : StockBlockMember(MarketNumber);
        if (StockAdjustPrices(member, c.date, c.open, c.high, c.low, c.close, c.further1, c.further2, volume,
                              openInterest, strike))
            changed = true;
        // A stock price that adjustment has pushed below one tick stays that low. This holds even
        // when no record applied to the day.
        clampAllowed = false;
    } else if (MarketId1.IsOption == 0) {
        const bool toUnadjusted = Choices && Choices->ApplyCommodityAdjustmentsToUnadjustedClose;
        ApplyCommodityRecords(c.open, c.high, c.low, c.close, toUnadjusted ? c.unadjustedClose : c.further1,
                              c.further2, volume, openInterest, c.date, c.firstKey, special, &c.further1,
                              changed);
    } else {
        ApplyCommodityRecords(c.open, c.high, c.low, c.close, c.further1, c.further2, volume, openInterest,
                              c.date, c.firstKey, special, nullptr, changed);
    }
    // The sums above run in double, so several commodity records in a row do not each round the
    // counts.
    c.volume = RoundToInt(volume);
    c.openInterest = RoundToInt(openInterest);
}

inline void Adjuster::RoundToTick(SingleContractDataDayFloatCore& c, const ConversionFactorInfo& tick) const {
    // t is the number of steps in one point: with 4, a price of 10.30 is 41.2 steps, rounds to 41
    // and gives 10.25. The caller makes sure that t is above 0.
    const double t = tick.unitsPerPoint;
    for (double* p : {&c.open, &c.high, &c.low})
        if (!Missing(*p)) *p = RoundHalfAwayFromZero(*p * t) / t;
    // The close may have a step of its own, given by secondUnits when that is above 0.
    const double tc = tick.secondUnits > 0 ? tick.secondUnits : t;
    if (!Missing(c.close)) c.close = RoundHalfAwayFromZero(c.close * tc) / tc;
    if (MarketId1.IsOption == 1) {
        for (double* p : {&c.further1, &c.further2})
            if (!Missing(*p)) *p = RoundHalfAwayFromZero(*p * t) / t;
    } else {
        // Unless the contract is an option, both further prices become the rounded close, which
        // discards any adjustment made to them before.
        c.further1 = c.further2 = c.close;
        c.secondKey = 0;
    }
}

inline bool Adjuster::RaiseFlatDayHigh(SingleContractDataDayFloatCore& c, double t) const {
    // The four price fields of a put/call series are counts, not a day's range.
    if (MarketId1.IsOption == 2) return false;
    // Flat means that high and low lie less than one tick apart. With 100 steps a point, a day at
    // 5.00 throughout gets a high of 5.01, one tick above the close.
    if (!(RaiseHighOnFlatDays && t > 0 && Present(c.high, c.low) && !Missing(c.close) &&
          std::fabs(c.high - c.low) * t < 1.0))
        return false;
    c.high = c.close + 1.0 / t;
    return true;
}

inline void Adjuster::ClampToOneTick(SingleContractDataDayFloatCore& c) const {
    const int k = c.firstKey;
    // Only ordinary stocks are lifted; side indexes, and members whose kind was never looked up,
    // keep their values.
    if (!IsNormalStock() || k < 0 || k >= kStockBlockSize || StockSideIndex[k]) return;
    // The tick is that of the format the day was stored in, which can differ from the one used for
    // rounding.
    const double u = MemberRecord(k, c.date).unitsPerPoint;
    double lowest = 0;
    bool any = false;
    // The further prices have no part in finding the lowest price, but they are lifted with the
    // others once the clamp applies.
    for (double p : {c.open, c.high, c.low, c.close})
        if (!Missing(p)) {
            lowest = any ? std::min(lowest, p) : p;
            any = true;
        }
    if (!(any && u > 0 && lowest * u < 1.0)) return;
    // With 100 units a point, a low of 0.004 becomes 0.01.
    const double oneTick = 1.0 / u;
    for (double* p : {&c.open, &c.high, &c.low, &c.close, &c.further1, &c.further2})
        if (!Missing(*p) && *p < oneTick) *p = oneTick;
}

inline void Adjuster::AdjustAndRoundContract(SingleContractDataDayFloatCore& c) {
    bool changed = false, special = false, clampAllowed = true;
    // The tick comes first because special steers the adjustments. Rounding must follow them,
    // since a factor can leave a price between ticks, and the flat-day test then sees the rounded
    // high and low.
    const ConversionFactorInfo tick = ContractTick(c, special, changed);
    if (AdjustmentsOn) ApplyAdjustments(c, special, changed, clampAllowed);
    const double t = tick.unitsPerPoint;
    if (ForceToTick && t > 0) {
        RoundToTick(c, tick);
        changed = true;
    }
    if (RaiseFlatDayHigh(c, t)) changed = true;
    // ApplyAdjustments clears clampAllowed for stocks, and the clamp serves stocks only, so it
    // takes effect just when adjustments are off.
    if (changed && clampAllowed) ClampToOneTick(c);
}

void Adjuster::DoAdjustmentsAndTickRounding(FloatDay& day) {
    // Stored formats and ticks are put right first, so that the range test compares real prices.
    // Calling this twice on the same day would apply the corrections twice.
    CorrectStoredData(day);
    // This runs before the range test, which would otherwise judge the close against a high that
    // is about to be replaced.
    if (IsNormalStock() && Choices && Choices->CoverMutualFundHigh) CoverMutualFundHighs(day);
    if (RangeMethod != 0) CorrectOutOfRange(day);
    if (!NeedsAdjusting()) return;
    // A side index gets the steps above but no adjustment, rounding or clamping.
    if (IsNormalStock() && IsStockSideIndexNumber(MarketNumber)) return;
    for (int i = day.count; i-- > 0;)
        AdjustAndRoundContract(day.records[i]);
}
