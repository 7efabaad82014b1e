#include "PortfolioDescription.h"

#include "Errors.h"
#include "Settings.h"

namespace {

using PD = PortfolioDescription;
using Accessor = int32_t (TSettings::*)();

// Fields filled from a settings accessor; a 16-bit field keeps the low 16 bits.
struct AccessorField {
    int32_t PD::*field;
    Accessor get;
};
struct AccessorField16 {
    int16_t PD::*field;
    Accessor get;
};
// Fields read directly from the settings file.
struct KeyField {
    int32_t PD::*field;
    const char* section;
    const char* key;
    int32_t def;
    bool isBool;
};

const AccessorField kAccessorFields[] = {
    {&PD::SymbolizeFutureDirectory, &TSettings::GetSymbolizeFutureDirectory},
    {&PD::UseSymbolLinks, &TSettings::GetUseSymbolLinks},
    {&PD::TradeStationCompatible, &TSettings::GetTradeStationCompatible},
    {&PD::DeleteExpiringNFG, &TSettings::GetDeleteExpiringNFG},
    {&PD::AddCashPrices, &TSettings::GetAddCashPrices},
    {&PD::UseSpotPrice, &TSettings::GetUseSpotPrice},
    {&PD::AddLastPrices, &TSettings::GetAddLastPrices},
    {&PD::IncludeSaturdays, &TSettings::GetIncludeSaturdays},
    {&PD::IncludeSundays, &TSettings::GetIncludeSundays},
    {&PD::RaiseNegBackAdjustSeries, &TSettings::GetRaiseNegBackAdjustSeries},
    {&PD::UseAlterBackAdjust, &TSettings::GetUseAlterBackAdjust},
    {&PD::SkipTotalVolumeAndTotalOpenInterest, &TSettings::GetSkipTotalVolumeAndTotalOpenInterest},
    {&PD::AppendAggregateFiles, &TSettings::GetAppendAggregateFiles},
    {&PD::ApplyCommodityAdjustments, &TSettings::GetApplyCommodityAdjustments},
    {&PD::ApplyCommodityAdjustmentsToUnadjustedClose,
     &TSettings::GetApplyCommodityAdjustmentsToUnadjustedClose},
    {&PD::ApplyStockSplits, &TSettings::GetApplyStockSplits},
    {&PD::ApplyStockDivCap, &TSettings::GetApplyStockDivCap},
    {&PD::Use2CharSymbol, &TSettings::GetUse2CharSymbol},
    {&PD::UseExchangeSymbol, &TSettings::GetUseExchangeSymbol},
    {&PD::P2D, &TSettings::GetP2D},
    {&PD::ForceToTick, &TSettings::GetForceToTick},
    {&PD::UseTradeableTick, &TSettings::GetUseTradeableTick},
    {&PD::CoverMutualFundHigh, &TSettings::GetCoverMutualFundHigh},
    {&PD::AggregateDateAsLastRecord, &TSettings::GetAggregateDateAsLastRecord},
    {&PD::AggregateDateAsLastDayOfPeriod, &TSettings::GetAggregateDateAsLastDayOfPeriod},
    {&PD::AggregateDateAsLastTradingDayOfPeriod, &TSettings::GetAggregateDateAsLastTradingDayOfPeriod},
    {&PD::AggregateDayOfWeekAs, &TSettings::GetAggregateDayOfWeekAs},
    {&PD::HasHeaderLine, &TSettings::GetHasHeaderLine},
    {&PD::HasMarketSpecFile, &TSettings::GetHasMarketSpecFile},
    {&PD::IncludeHolidays, &TSettings::GetIncludeHolidays},
    {&PD::HasHeaderDescriptionLine, &TSettings::GetHasHeaderDescriptionLine},
    {&PD::UsePreviousData, &TSettings::GetUsePreviousData},
    {&PD::TreatHolidayByCloseOnly, &TSettings::GetTreatHolidayByCloseOnly},
    {&PD::AsciiFilesHavePostProcessChar, &TSettings::GetAsciiFilesHavePostProcessChar},
    {&PD::IncludeWeekends, &TSettings::GetIncludeWeekends},
    {&PD::UsePreviousWeekdayData, &TSettings::GetUsePreviousWeekdayData},
    {&PD::TreatWeekendByCloseOnly, &TSettings::GetTreatWeekendByCloseOnly},
    {&PD::UseQrxnumInsteadOfSymbolForStocks, &TSettings::GetUseQrxnumInsteadOfSymbolForStocks},
    {&PD::CsvFormColumns, &TSettings::GetCsvFormColumns},
    {&PD::CsvHasFinalLineFeed, &TSettings::GetCsvHasFinalLineFeed},
    {&PD::UseContractInsteadOfTotalVOI, &TSettings::GetUseContractInsteadOfTotalVOI},
    {&PD::Enable999FilesPerDirectory, &TSettings::GetEnable999FilesPerDirectory},
    {&PD::UseQRXExtendedFilenames, &TSettings::GetUseQRXExtendedFilenames},
    {&PD::CopyContractVOIToTotal, &TSettings::GetCopyContractVOIToTotal},
    {&PD::CopyTotalVOIToContract, &TSettings::GetCopyTotalVOIToContract},
    {&PD::DisplayDecimalsWithMaximalPrecision, &TSettings::GetDisplayDecimalsWithMaximalPrecision},
    {&PD::PRN, &TSettings::GetPRN},
    {&PD::TXT, &TSettings::GetTXT},
    {&PD::TSV, &TSettings::GetTSV},
    {&PD::DisplayFieldsWithQuotes, &TSettings::GetDisplayFieldsWithQuotes},
    {&PD::ExcelFile_UseDateFormat, &TSettings::GetExcelFile_UseDateFormat},
    {&PD::ExcelFile_UseExpiryDateFormat, &TSettings::GetExcelFile_UseExpiryDateFormat},
    {&PD::ExcelFile_UseXLSX_Format, &TSettings::GetExcelFile_UseXLSX_Format},
    {&PD::DelayStartDateByVolume, &TSettings::GetDelayStartDateByVolume},
};

const AccessorField16 kAccessorFields16[] = {
    {&PD::AggregateVolAs, &TSettings::GetAggregateVolAs},
    {&PD::AggregateOiAs, &TSettings::GetAggregateOiAs},
    {&PD::AggregateCashAs, &TSettings::GetAggregateCashAs},
    {&PD::PropStockAdjustments, &TSettings::GetPropStockAdjustments},
    {&PD::PropStockVolumeAdjustments, &TSettings::GetPropStockVolumeAdjustments},
    {&PD::MultiplyVolumeLots, &TSettings::GetMultiplyVolumeLots},
    {&PD::AggregateLastDateAsAvailable, &TSettings::GetAggregateLastDateAsAvailable},
    {&PD::DefaultAdjustment, &TSettings::GetDefaultAdjustment},
    {&PD::QRXMFormatCascadeMethod, &TSettings::GetQRXMFormatCascadeMethod},
    {&PD::QRXFormatCascadeMethod, &TSettings::GetQRXFormatCascadeMethod},
    {&PD::ExtendedRecordCount, &TSettings::GetExtendedRecordCount},
    {&PD::MaximumFilledGapSize, &TSettings::GetMaximumFilledGapSize},
    {&PD::ReuseQRXQRXMSlot, &TSettings::GetReuseQRXQRXMSlot},
    {&PD::RaiseHighPriceByOneTickOnFlatDays, &TSettings::GetRaiseHighPriceByOneTickOnFlatDays},
};

const KeyField kKeyFields[] = {
    {&PD::DateFormat, "Settings", "DateFormat", 0, false},
    {&PD::DateFormatSeparator, "Settings", "DateFormatSeparator", 0, false},
    {&PD::FractionalDelineator, "Settings", "FractionalDelineator", 0, false},
    {&PD::FillInPutCallRatios, "Settings", "FillInPutCallRatios", 0, true},
    {&PD::MinMetricHistoryID, "Settings", "MinMetricHistoryID", 2, false},
    {&PD::TransferFloorOpenToElectronic, "Settings", "TransferFloorOpenToElectronic", 0, true},
    {&PD::ApplySplitWhenReported, "Settings", "ApplySplitWhenReported", 0, true},
    {&PD::ApplyDividendWhenReported, "Settings", "ApplyDividendWhenReported", 0, true},
    {&PD::Use3CharSymbol, "Settings", "Use3CharSymbol", 1, true},
    {&PD::RestrictSpecialStockColumns, "Settings", "RestrictSpecialStockColumns", 1, true},
    {&PD::UseStandardASCII, "Settings", "UseStandardASCII", 0, true},
    {&PD::UseStockInfoFile, "Settings", "UseStockInfoFile", 0, true},
    {&PD::skipCashDayMonthCheck, "Settings", kSkipCashDayMonthKey, 0, true},
    {&PD::UseUpperCaseExtension, "Settings", "UseUpperCaseExtension", 0, true},
    {&PD::QRX_QRXM_Metastock_HandleHolidayAs, "Settings", "QRX_QRXM_Metastock_HandleHolidayAs", 0, false},
    {&PD::SkipExcelCorrections, "Settings", "SkipExcelCorrections", 0, true},
    {&PD::AppendHolidayRecords, "Settings", "AppendHolidayRecords", 0, true},
    {&PD::QuarterlyMonthsIndex, "Settings", "QuarterlyMonthsIndex", 0, false},
    {&PD::SemiannualMonthsIndex, "Settings", "SemiannualMonthsIndex", 0, false},
    {&PD::YearlyMonthIndex, "Settings", "YearlyMonthIndex", 0, false},
    {&PD::QRXMFormatAddContinuousDataSeriesName, "Settings", "QRXMFormatAddContinuousDataSeriesName", 0,
     true},
    {&PD::ActivelyManageDaily, "PortfolioManager", "ActivelyManageDaily", 1, true},
};

} // namespace

void LoadPortfolioDefaults(PortfolioDescription& p, bool clear) {
    if (!GlobalSettings || !GlobalSettings->IniFile)
        RaiseAssertion(__FILE__, __LINE__,
                       "settings options must be set before LoadPortfolioDefaults can be called");
    TSettings& s = *GlobalSettings;
    if (clear) {
        p.Text1.Empty();
        p.Text2.Empty();
        p.Number1 = p.Number2 = p.Number3 = p.Number4 = -1;
    }
    p.GenericFilename = s.GetGenericFilename();
    p.ColumnMask = s.GetColumnMask();
    p.FilenameMask = s.GetFilenameMask();
    p.Text5 = "None";
    for (const AccessorField& f : kAccessorFields)
        p.*f.field = (s.*f.get)();
    for (const AccessorField16& f : kAccessorFields16)
        p.*f.field = int16_t(uint16_t(uint32_t((s.*f.get)()) & 0xFFFF));
    for (const KeyField& f : kKeyFields) {
        if (f.isBool)
            p.*f.field = s.IniFile->ReadBool(f.section, f.key, f.def != 0) ? 1 : 0;
        else
            p.*f.field = s.IniFile->ReadInteger(f.section, f.key, f.def);
    }
    p.Number5 = 0;
    p.Number6 = 0;
    p.Number8 = 1;
    p.Number9 = 1;
    p.Number10 = 0;
    p.Number11 = 0;
    p.Flag = 1;
}
