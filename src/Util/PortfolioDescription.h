#pragma once
// PortfolioDescription: the choices that say how a market's price history is prepared and written
// out (holidays and weekends, adjustments, tick rounding, aggregation, symbols, file names and
// export formats). LoadPortfolioDefaults fills one from the suite's settings; the fields it does
// not name belong to the code that reads them and keep their values across a load.
#include <cstdint>

#include "CString.h"
#include "ScalingList.h"

// The tarnwick.ini key of skipCashDayMonthCheck, spelled as the suite's other programs read and
// write it (so the text of the key must stay as it is).
inline constexpr const char* kSkipCashDayMonthKey = "skipCashDyDmSpecification";

class PortfolioDescription {
public:
    PortfolioDescription() = default;
    ~PortfolioDescription() = default;

    CString Text1; // emptied when the loader clears
    CString Text2; // emptied when the loader clears
    CString GenericFilename;
    int32_t Number1 = 0; // -1 when the loader clears
    int32_t Number2 = 0; // -1 when the loader clears
    int32_t DateFormat = 0;
    int32_t DateFormatSeparator = 0;
    int32_t Number3 = 0; // -1 when the loader clears
    int32_t Number4 = 0; // -1 when the loader clears
    int32_t FractionalDelineator = 0;
    int32_t Number5 = 0; // always 0
    int32_t SymbolizeFutureDirectory = 0;
    int32_t UseSymbolLinks = 0;
    int32_t TradeStationCompatible = 0;
    int32_t DeleteExpiringNFG = 0;
    int32_t AddCashPrices = 0;
    int32_t UseSpotPrice = 0;
    int32_t AddLastPrices = 0;
    int32_t IncludeSaturdays = 0;
    int32_t IncludeSundays = 0;
    int32_t RaiseNegBackAdjustSeries = 0;
    int32_t FillInPutCallRatios = 0;
    int32_t UseAlterBackAdjust = 0;
    int32_t SkipTotalVolumeAndTotalOpenInterest = 0;
    int32_t Number6 = 0; // always 0
    int32_t AppendAggregateFiles = 0;
    int32_t MinMetricHistoryID = 0;
    int16_t AggregateVolAs = 0;
    int16_t AggregateOiAs = 0;
    int16_t AggregateCashAs = 0;
    int32_t ApplyCommodityAdjustments = 0;
    int32_t ApplyCommodityAdjustmentsToUnadjustedClose = 0;
    int32_t TransferFloorOpenToElectronic = 0;
    int32_t ApplyStockSplits = 0;
    int32_t ApplyStockDivCap = 0;
    int16_t PropStockAdjustments = 0;
    int16_t PropStockVolumeAdjustments = 0;
    int16_t MultiplyVolumeLots = 0;
    int32_t ApplySplitWhenReported = 0;
    int32_t ApplyDividendWhenReported = 0;
    int16_t AggregateLastDateAsAvailable = 0;
    int32_t Use2CharSymbol = 0;
    int32_t Use3CharSymbol = 0;
    int32_t UseExchangeSymbol = 0;
    int32_t P2D = 0;
    int32_t RestrictSpecialStockColumns = 0;
    int32_t UseStandardASCII = 0;
    int32_t UseStockInfoFile = 0;
    int32_t skipCashDayMonthCheck = 0; // read from kSkipCashDayMonthKey
    int32_t UseUpperCaseExtension = 0;
    CString Text3;                  // not set by the loader
    CString Text4;                  // not set by the loader
    ScalingList<CString> TextList1; // not set by the loader
    ScalingList<CString> TextList2; // not set by the loader
    int16_t DefaultAdjustment = 0;
    int32_t ForceToTick = 0;
    int32_t UseTradeableTick = 0;
    int32_t CoverMutualFundHigh = 0;
    int32_t AggregateDateAsLastRecord = 0;
    int32_t AggregateDateAsLastDayOfPeriod = 0;
    int32_t AggregateDateAsLastTradingDayOfPeriod = 0;
    int32_t AggregateDayOfWeekAs = 0;
    int32_t HasHeaderLine = 0;
    int32_t HasMarketSpecFile = 0;
    int32_t IncludeHolidays = 0;
    int32_t HasHeaderDescriptionLine = 0;
    int32_t UsePreviousData = 0;
    int32_t TreatHolidayByCloseOnly = 0;
    int32_t AsciiFilesHavePostProcessChar = 0;
    int32_t IncludeWeekends = 0;
    int32_t UsePreviousWeekdayData = 0;
    int32_t TreatWeekendByCloseOnly = 0;
    int32_t QRX_QRXM_Metastock_HandleHolidayAs = 0;
    int32_t UseQrxnumInsteadOfSymbolForStocks = 0;
    int32_t CsvFormColumns = 0;
    int32_t CsvHasFinalLineFeed = 0;
    int32_t SkipExcelCorrections = 0;
    int32_t AppendHolidayRecords = 0;
    int32_t QuarterlyMonthsIndex = 0;
    int32_t SemiannualMonthsIndex = 0;
    int32_t YearlyMonthIndex = 0;
    CString ColumnMask;
    CString FilenameMask;
    CString Text5; // always "None"
    int16_t QRXMFormatCascadeMethod = 0;
    int16_t QRXFormatCascadeMethod = 0;
    int32_t UseContractInsteadOfTotalVOI = 0;
    int32_t QRXMFormatAddContinuousDataSeriesName = 0;
    int32_t Enable999FilesPerDirectory = 0;
    int32_t UseQRXExtendedFilenames = 0;
    int32_t CopyContractVOIToTotal = 0;
    int32_t CopyTotalVOIToContract = 0;
    int16_t ExtendedRecordCount = 0;
    int32_t DisplayDecimalsWithMaximalPrecision = 0;
    int32_t PRN = 0;
    int32_t TXT = 0;
    int32_t TSV = 0;
    int32_t DisplayFieldsWithQuotes = 0;
    int32_t ExcelFile_UseDateFormat = 0;
    int32_t ExcelFile_UseExpiryDateFormat = 0;
    int32_t ExcelFile_UseXLSX_Format = 0;
    int32_t DelayStartDateByVolume = 0;
    int32_t Number7 = 0;  // not set by the loader
    int32_t Number8 = 0;  // always 1
    int32_t Number9 = 0;  // always 1
    int32_t Number10 = 0; // always 0
    int32_t Number11 = 0; // always 0
    int32_t ActivelyManageDaily = 0;
    uint8_t Flag = 0; // always 1
    int16_t MaximumFilledGapSize = 0;
    int16_t ReuseQRXQRXMSlot = 0;
    int16_t RaiseHighPriceByOneTickOnFlatDays = 0;
};

// Fills the choices from the settings (GlobalSettings), each key read once. With clear, the first
// and second texts are emptied and the first to fourth numbers set to -1 first.
void LoadPortfolioDefaults(PortfolioDescription& portfolio, bool clear);
inline void LoadPortfolioDefaults(PortfolioDescription* portfolio, bool clear) {
    LoadPortfolioDefaults(*portfolio, clear);
}
