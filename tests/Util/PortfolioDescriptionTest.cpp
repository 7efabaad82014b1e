// Loading the data-preparation choices from the settings.
#include "Util/PortfolioDescription.h"
#include "Util/Settings.h"
#include "support/TempSuite.h"

#include <gtest/gtest.h>

namespace {

class PortfolioTest : public ::testing::Test {
protected:
    TempSuite suite;
    void SetUp() override { suite.StartSettings(); }
};

TEST_F(PortfolioTest, WithoutSettingsEveryFieldHoldsItsDefault) {
    suite.RemoveFile("tarnwick.ini");
    PortfolioDescription p;
    LoadPortfolioDefaults(p, true);
    struct Number {
        const char* name;
        int32_t actual, expected;
    } numbers[] = {
        {"Number1", p.Number1, -1},
        {"Number2", p.Number2, -1},
        {"DateFormat", p.DateFormat, 0},
        {"DateFormatSeparator", p.DateFormatSeparator, 0},
        {"Number3", p.Number3, -1},
        {"Number4", p.Number4, -1},
        {"FractionalDelineator", p.FractionalDelineator, 0},
        {"Number5", p.Number5, 0},
        {"SymbolizeFutureDirectory", p.SymbolizeFutureDirectory, 0},
        {"UseSymbolLinks", p.UseSymbolLinks, 1},
        {"TradeStationCompatible", p.TradeStationCompatible, 0},
        {"DeleteExpiringNFG", p.DeleteExpiringNFG, 0},
        {"AddCashPrices", p.AddCashPrices, 1},
        {"UseSpotPrice", p.UseSpotPrice, 1},
        {"AddLastPrices", p.AddLastPrices, 0},
        {"IncludeSaturdays", p.IncludeSaturdays, 0},
        {"IncludeSundays", p.IncludeSundays, 1},
        {"RaiseNegBackAdjustSeries", p.RaiseNegBackAdjustSeries, 0},
        {"FillInPutCallRatios", p.FillInPutCallRatios, 0},
        {"UseAlterBackAdjust", p.UseAlterBackAdjust, 1},
        {"SkipTotalVolumeAndTotalOpenInterest", p.SkipTotalVolumeAndTotalOpenInterest, 0},
        {"Number6", p.Number6, 0},
        {"AppendAggregateFiles", p.AppendAggregateFiles, 1},
        {"MinMetricHistoryID", p.MinMetricHistoryID, 2},
        {"AggregateVolAs", p.AggregateVolAs, 3},
        {"AggregateOiAs", p.AggregateOiAs, 3},
        {"AggregateCashAs", p.AggregateCashAs, 3},
        {"ApplyCommodityAdjustments", p.ApplyCommodityAdjustments, 1},
        {"ApplyCommodityAdjustmentsToUnadjustedClose", p.ApplyCommodityAdjustmentsToUnadjustedClose, 0},
        {"TransferFloorOpenToElectronic", p.TransferFloorOpenToElectronic, 0},
        {"ApplyStockSplits", p.ApplyStockSplits, 1},
        {"ApplyStockDivCap", p.ApplyStockDivCap, 1},
        {"PropStockAdjustments", p.PropStockAdjustments, 1},
        {"PropStockVolumeAdjustments", p.PropStockVolumeAdjustments, 0},
        {"MultiplyVolumeLots", p.MultiplyVolumeLots, 0},
        {"ApplySplitWhenReported", p.ApplySplitWhenReported, 0},
        {"ApplyDividendWhenReported", p.ApplyDividendWhenReported, 0},
        {"AggregateLastDateAsAvailable", p.AggregateLastDateAsAvailable, 0},
        {"Use2CharSymbol", p.Use2CharSymbol, 0},
        {"Use3CharSymbol", p.Use3CharSymbol, 1},
        {"UseExchangeSymbol", p.UseExchangeSymbol, 0},
        {"P2D", p.P2D, 1},
        {"RestrictSpecialStockColumns", p.RestrictSpecialStockColumns, 1},
        {"UseStandardASCII", p.UseStandardASCII, 0},
        {"UseStockInfoFile", p.UseStockInfoFile, 0},
        {kSkipCashDayMonthKey, p.skipCashDayMonthCheck, 0},
        {"UseUpperCaseExtension", p.UseUpperCaseExtension, 0},
        {"DefaultAdjustment", p.DefaultAdjustment, 0},
        {"ForceToTick", p.ForceToTick, 0},
        {"UseTradeableTick", p.UseTradeableTick, 0},
        {"CoverMutualFundHigh", p.CoverMutualFundHigh, 1},
        {"AggregateDateAsLastRecord", p.AggregateDateAsLastRecord, 1},
        {"AggregateDateAsLastDayOfPeriod", p.AggregateDateAsLastDayOfPeriod, 1},
        {"AggregateDateAsLastTradingDayOfPeriod", p.AggregateDateAsLastTradingDayOfPeriod, 0},
        {"AggregateDayOfWeekAs", p.AggregateDayOfWeekAs, 6},
        {"HasHeaderLine", p.HasHeaderLine, 0},
        {"HasMarketSpecFile", p.HasMarketSpecFile, 0},
        {"IncludeHolidays", p.IncludeHolidays, 0},
        {"HasHeaderDescriptionLine", p.HasHeaderDescriptionLine, 0},
        {"UsePreviousData", p.UsePreviousData, 0},
        {"TreatHolidayByCloseOnly", p.TreatHolidayByCloseOnly, 0},
        {"AsciiFilesHavePostProcessChar", p.AsciiFilesHavePostProcessChar, 0},
        {"IncludeWeekends", p.IncludeWeekends, 0},
        {"UsePreviousWeekdayData", p.UsePreviousWeekdayData, 0},
        {"TreatWeekendByCloseOnly", p.TreatWeekendByCloseOnly, 0},
        {"QRX_QRXM_Metastock_HandleHolidayAs", p.QRX_QRXM_Metastock_HandleHolidayAs, 0},
        {"UseQrxnumInsteadOfSymbolForStocks", p.UseQrxnumInsteadOfSymbolForStocks, 0},
        {"CsvFormColumns", p.CsvFormColumns, 0},
        {"CsvHasFinalLineFeed", p.CsvHasFinalLineFeed, 1},
        {"SkipExcelCorrections", p.SkipExcelCorrections, 0},
        {"AppendHolidayRecords", p.AppendHolidayRecords, 0},
        {"QuarterlyMonthsIndex", p.QuarterlyMonthsIndex, 0},
        {"SemiannualMonthsIndex", p.SemiannualMonthsIndex, 0},
        {"YearlyMonthIndex", p.YearlyMonthIndex, 0},
        {"QRXMFormatCascadeMethod", p.QRXMFormatCascadeMethod, 1},
        {"QRXFormatCascadeMethod", p.QRXFormatCascadeMethod, 1},
        {"UseContractInsteadOfTotalVOI", p.UseContractInsteadOfTotalVOI, 0},
        {"QRXMFormatAddContinuousDataSeriesName", p.QRXMFormatAddContinuousDataSeriesName, 0},
        {"Enable999FilesPerDirectory", p.Enable999FilesPerDirectory, 1},
        {"UseQRXExtendedFilenames", p.UseQRXExtendedFilenames, 0},
        {"CopyContractVOIToTotal", p.CopyContractVOIToTotal, 0},
        {"CopyTotalVOIToContract", p.CopyTotalVOIToContract, 0},
        {"ExtendedRecordCount", p.ExtendedRecordCount, 7},
        {"DisplayDecimalsWithMaximalPrecision", p.DisplayDecimalsWithMaximalPrecision, 1},
        {"PRN", p.PRN, 0},
        {"TXT", p.TXT, 0},
        {"TSV", p.TSV, 0},
        {"DisplayFieldsWithQuotes", p.DisplayFieldsWithQuotes, 1},
        {"ExcelFile_UseDateFormat", p.ExcelFile_UseDateFormat, 1},
        {"ExcelFile_UseExpiryDateFormat", p.ExcelFile_UseExpiryDateFormat, 1},
        {"ExcelFile_UseXLSX_Format", p.ExcelFile_UseXLSX_Format, 1},
        {"DelayStartDateByVolume", p.DelayStartDateByVolume, 0},
        {"Number8", p.Number8, 1},
        {"Number9", p.Number9, 1},
        {"Number10", p.Number10, 0},
        {"Number11", p.Number11, 0},
        {"ActivelyManageDaily", p.ActivelyManageDaily, 1},
        {"Flag", p.Flag, 1},
        {"MaximumFilledGapSize", p.MaximumFilledGapSize, 25},
        {"ReuseQRXQRXMSlot", p.ReuseQRXQRXMSlot, 1},
        {"RaiseHighPriceByOneTickOnFlatDays", p.RaiseHighPriceByOneTickOnFlatDays, 0},
    };
    for (const Number& n : numbers)
        EXPECT_EQ(n.actual, n.expected) << n.name;
    EXPECT_EQ(p.GenericFilename.str(), "");
    EXPECT_EQ(p.ColumnMask.str(), "DNXOHLCviVI");
    EXPECT_EQ(p.FilenameMask.str(), "SCYA");
    EXPECT_EQ(p.Text5.str(), "None");
}

TEST_F(PortfolioTest, ReadsTheSettingsFileAndCutsSixteenBitFields) {
    suite.WriteIni(
        "[Settings]\r\nAggregateVolAs=65539\r\nMaximumFilledGapSize=65536\r\nIncludeSaturdays=1\r\n"
        "UnitAdjust=0\r\nUse3CharSymbol=0\r\nFillInPutCallRatios=5\r\nMinMetricHistoryID=70000\r\n"
        "GenericFilename=out.csv\r\nFilenameMask=RSCY\r\n"
        "[portfoliomanager]\r\nActivelyManageDaily=0\r\n[QRX FORMAT]\r\nExtendedRecordCount=65545\r\n");
    PortfolioDescription p;
    LoadPortfolioDefaults(&p, true);
    EXPECT_EQ(p.AggregateVolAs, 3);
    EXPECT_EQ(p.MaximumFilledGapSize, 0);
    EXPECT_EQ(p.ExtendedRecordCount, 9);
    EXPECT_EQ(p.IncludeSaturdays, 1);
    EXPECT_EQ(p.ApplyStockSplits, 0); // chained from UnitAdjust
    EXPECT_EQ(p.ApplyCommodityAdjustments, 0);
    EXPECT_EQ(p.Use3CharSymbol, 0);
    EXPECT_EQ(p.FillInPutCallRatios, 1); // a boolean key holds 1 or 0
    EXPECT_EQ(p.MinMetricHistoryID, 70000);
    EXPECT_EQ(p.ActivelyManageDaily, 0);
    EXPECT_EQ(p.GenericFilename.str(), "out.csv");
    EXPECT_EQ(p.FilenameMask.str(), "SCY");
}

TEST_F(PortfolioTest, ClearOnlyTouchesTheNamesAndTheFirstFourNumbers) {
    PortfolioDescription p;
    p.Text1 = "one";
    p.Text2 = "two";
    p.Text3 = "three";
    p.Text4 = "four";
    p.TextList1.Add("a");
    p.TextList2.Add("b");
    p.Number1 = p.Number2 = p.Number3 = p.Number4 = 9;
    p.Number7 = 77;
    p.GenericFilename = "kept?";
    LoadPortfolioDefaults(p, false);
    EXPECT_EQ(p.Text1.str(), "one");
    EXPECT_EQ(p.Text2.str(), "two");
    EXPECT_EQ(p.Number1 + p.Number2 + p.Number3 + p.Number4, 36);
    EXPECT_EQ(p.GenericFilename.str(), ""); // set whatever clear says
    LoadPortfolioDefaults(p, true);
    EXPECT_EQ(p.Text1.str(), "");
    EXPECT_EQ(p.Text2.str(), "");
    EXPECT_EQ(p.Number1, -1);
    EXPECT_EQ(p.Number4, -1);
    // Never set by the loader.
    EXPECT_EQ(p.Text3.str(), "three");
    EXPECT_EQ(p.Text4.str(), "four");
    EXPECT_EQ(p.TextList1.GetCount(), 1);
    EXPECT_EQ(p.TextList2.GetCount(), 1);
    EXPECT_EQ(p.Number7, 77);
}

TEST_F(PortfolioTest, ALoadFollowsTheFileAsItIsNow) {
    PortfolioDescription a, b;
    LoadPortfolioDefaults(a, true);
    EXPECT_EQ(a.IncludeSundays, 1);
    suite.SetIni("Settings", "IncludeSundays", "0");
    LoadPortfolioDefaults(b, true);
    EXPECT_EQ(b.IncludeSundays, 0);
}

} // namespace
