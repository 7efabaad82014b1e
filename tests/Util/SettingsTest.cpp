// The settings: every accessor's section, key, default and width, the chained defaults and special
// rules, the collect date, the index logs and the finding of the suite folder through rq.ini.
#include "Util/Settings.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/TempSuite.h"

#include <gtest/gtest.h>

#include "support/Raised.h"
#include <string>
#include <vector>

namespace {

// The argument is taken by value, so the caller's text stays as it is. toupper has no defined
// result for a negative char, so the text passed in has to be plain ASCII, as the section and key
// names of the table are.
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(toupper(c));
    return s;
}

// Fixture for tests that need a started suite. settings_ points at the object whose reference
// StartSettings returned, so the fixture does not delete it, and the pointer is good for as long
// as suite lives. The folder tests further down use plain TEST and build their own TSettings,
// because they check how starting and ending work.
class SettingsTest : public ::testing::Test {
protected:
    TempSuite suite;
    TSettings* settings_ = nullptr;
    void SetUp() override { settings_ = &suite.StartSettings(); }
};

using Getter = int32_t (TSettings::*)();
// One row for each getter. name is used in failure traces, def is what the getter returns when the
// key is absent, and width says how the number is cut: 32 returns it whole, 16 keeps the low 16
// bits as a signed number, and 0 marks a getter with its own rule, which is tried with a small
// value instead.
struct IntAccessor {
    const char* name;
    Getter get;
    const char* section;
    const char* key;
    int32_t def;
    int width;
};

// Written from the settings table of the suite, independently of the accessor list in the code.
const IntAccessor kIntAccessors[] = {
    {"IncludeHolidays", &TSettings::GetIncludeHolidays, "Settings", "IncludeHolidays", 0, 32},
    {"UsePreviousData", &TSettings::GetUsePreviousData, "Settings", "UsePreviousData", 0, 32},
    {"TreatHolidayByCloseOnly", &TSettings::GetTreatHolidayByCloseOnly, "Settings", "TreatHolidayByCloseOnly",
     0, 32},
    {"IncludeWeekends", &TSettings::GetIncludeWeekends, "Settings", "IncludeWeekends", 0, 32},
    {"UsePreviousWeekdayData", &TSettings::GetUsePreviousWeekdayData, "Settings", "UsePreviousWeekdayData", 0,
     32},
    {"TreatWeekendByCloseOnly", &TSettings::GetTreatWeekendByCloseOnly, "Settings", "TreatWeekendByCloseOnly",
     0, 32},
    {"UseSymbolLinks", &TSettings::GetUseSymbolLinks, "Settings", "UseSymbolLinks", 1, 32},
    {"P2D", &TSettings::GetP2D, "Settings", "P2D", 1, 32},
    {"AddCashPrices", &TSettings::GetAddCashPrices, "Settings", "AddCashPrices", 1, 32},
    {"UseSpotPrice", &TSettings::GetUseSpotPrice, "Settings", "UseSpotPrice", 1, 32},
    {"AddLastPrices", &TSettings::GetAddLastPrices, "Settings", "AddLastPrices", 0, 32},
    {"SkipTotal", &TSettings::GetSkipTotalVolumeAndTotalOpenInterest, "Settings",
     "SkipTotalVolumeAndTotalOpenInterest", 0, 32},
    {"IncludeSaturdays", &TSettings::GetIncludeSaturdays, "Settings", "IncludeSaturdays", 0, 32},
    {"IncludeSundays", &TSettings::GetIncludeSundays, "Settings", "IncludeSundays", 1, 32},
    {"AppendAggregateFiles", &TSettings::GetAppendAggregateFiles, "Settings", "AppendAggregateFiles", 1, 32},
    {"ApplyCommodityAdjustmentsToUnadjustedClose", &TSettings::GetApplyCommodityAdjustmentsToUnadjustedClose,
     "Settings", "ApplyCommodityAdjustmentsToUnadjustedClose", 0, 32},
    {"RaiseNegBackAdjustSeries", &TSettings::GetRaiseNegBackAdjustSeries, "Settings",
     "RaiseNegBackAdjustSeries", 0, 32},
    {"UseExchangeSymbol", &TSettings::GetUseExchangeSymbol, "Settings", "UseExchangeSymbol", 0, 32},
    {"ForceToTick", &TSettings::GetForceToTick, "Settings", "ForceToTick", 0, 32},
    {"UseTradeableTick", &TSettings::GetUseTradeableTick, "Settings", "UseTradeableTick", 0, 32},
    {"TXT", &TSettings::GetTXT, "Settings", "TXT", 0, 32},
    {"TSV", &TSettings::GetTSV, "Settings", "TSV", 0, 32},
    {"PRN", &TSettings::GetPRN, "Settings", "PRN", 0, 32},
    {"MaximumFilledGapSize", &TSettings::GetMaximumFilledGapSize, "Settings", "MaximumFilledGapSize", 25, 32},
    {"ReuseQRXQRXMSlot", &TSettings::GetReuseQRXQRXMSlot, "Settings", "ReuseQRXQRXMSlot", 1, 32},
    {"RaiseHighPriceByOneTickOnFlatDays", &TSettings::GetRaiseHighPriceByOneTickOnFlatDays, "Settings",
     "RaiseHighPriceByOneTickOnFlatDays", 0, 32},
    {"DelayStartDateByVolume", &TSettings::GetDelayStartDateByVolume, "Settings", "DelayStartDateByVolume", 0,
     32},
    {"DefaultFactsheetSortOrder", &TSettings::GetDefaultFactsheetSortOrder, "Settings",
     "DefaultFactsheetSortOrder", 1, 16},
    {"PropStockAdjustments", &TSettings::GetPropStockAdjustments, "Settings", "PropStockAdjustments", 1, 16},
    {"PropStockVolumeAdjustments", &TSettings::GetPropStockVolumeAdjustments, "Settings",
     "PropStockVolumeAdjustments", 0, 16},
    {"MultiplyVolumeLots", &TSettings::GetMultiplyVolumeLots, "Settings", "MultiplyVolumeLots", 0, 16},
    {"AggregateLastDateAsAvailable", &TSettings::GetAggregateLastDateAsAvailable, "Settings",
     "AggregateLastDateAsAvailable", 0, 16},
    {"DefaultAdjustment", &TSettings::GetDefaultAdjustment, "Settings", "DefaultAdjustment", 0, 16},
    {"DeleteExpiringNFG", &TSettings::GetDeleteExpiringNFG, "Settings", "DeleteExpiringNFG", 0, 32},
    {"SymbolizeFutureDirectory", &TSettings::GetSymbolizeFutureDirectory, "Settings",
     "SymbolizeFutureDirectory", 0, 32},
    {"TradeStationCompatible", &TSettings::GetTradeStationCompatible, "Settings", "TradeStationCompatible", 0,
     32},
    {"CoverMutualFundHigh", &TSettings::GetCoverMutualFundHigh, "Settings", "CoverMutualFundHigh", 1, 32},
    {"AggregateDateAsLastDayOfPeriod", &TSettings::GetAggregateDateAsLastDayOfPeriod, "Settings",
     "AggregateDateAsLastDayOfPeriod", 1, 32},
    {"AggregateDateAsLastTradingDayOfPeriod", &TSettings::GetAggregateDateAsLastTradingDayOfPeriod,
     "Settings", "AggregateDateAsLastTradingDayOfPeriod", 0, 32},
    {"AggregateDateAsLastRecord", &TSettings::GetAggregateDateAsLastRecord, "Settings",
     "AggregateDateAsLastRecord", 1, 32},
    {"AggregateDayOfWeekAs", &TSettings::GetAggregateDayOfWeekAs, "Settings", "AggregateDayOfWeekAs", 6, 32},
    {"IncludeInactiveStocks", &TSettings::GetIncludeInactiveStocks, "Settings", "IncludeInactiveStocks", 0,
     32},
    {"IncludeLastPrice", &TSettings::GetIncludeLastPrice, "Settings", "IncludeLastPrice", 0, 32},
    {"IncludeInactiveFutures", &TSettings::GetIncludeInactiveFutures, "Settings", "IncludeInactiveFutures", 0,
     32},
    {"SortFactsheetByName", &TSettings::GetSortFactsheetByName, "Settings", "SortFactsheetByName", 1, 32},
    {"IgnoreUserEdits", &TSettings::GetIgnoreUserEdits, "Settings", "IgnoreUserEdits", 0, 32},
    {"CsvFormColumns", &TSettings::GetCsvFormColumns, "Settings", "CsvFormColumns", 0, 32},
    {"CsvHasFinalLineFeed", &TSettings::GetCsvHasFinalLineFeed, "Settings", "CsvHasFinalLineFeed", 1, 32},
    {"AggregateVolAs", &TSettings::GetAggregateVolAs, "Settings", "AggregateVolAs", 3, 32},
    {"AggregateOiAs", &TSettings::GetAggregateOiAs, "Settings", "AggregateOiAs", 3, 32},
    {"AggregateCashAs", &TSettings::GetAggregateCashAs, "Settings", "AggregateCashAs", 3, 32},
    {"QRXMFormatCascadeMethod", &TSettings::GetQRXMFormatCascadeMethod, "Settings", "QRXMFormatCascadeMethod",
     1, 32},
    {"QRXFormatCascadeMethod", &TSettings::GetQRXFormatCascadeMethod, "Settings", "QRXFormatCascadeMethod", 1,
     32},
    {"ExtendedRecordCount", &TSettings::GetExtendedRecordCount, "QRX format", "ExtendedRecordCount", 7, 32},
    {"CopyContractVOIToTotal", &TSettings::GetCopyContractVOIToTotal, "QRX format", "CopyContractVOIToTotal",
     0, 32},
    {"CopyTotalVOIToContract", &TSettings::GetCopyTotalVOIToContract, "QRX format", "CopyTotalVOIToContract",
     0, 32},
    {"Enable999FilesPerDirectory", &TSettings::GetEnable999FilesPerDirectory, "QRX format",
     "Enable999FilesPerDirectory", 1, 32},
    {"UseQRXExtendedFilenames", &TSettings::GetUseQRXExtendedFilenames, "QRX format",
     "UseQRXExtendedFilenames", 0, 32},
    {"DisplayDecimalsWithMaximalPrecision", &TSettings::GetDisplayDecimalsWithMaximalPrecision,
     "Ascii format", "DisplayDecimalsWithMaximalPrecision", 1, 32},
    {"DisplayFieldsWithQuotes", &TSettings::GetDisplayFieldsWithQuotes, "Ascii format",
     "DisplayFieldsWithQuotes", 1, 32},
    {"ExcelFile_UseDateFormat", &TSettings::GetExcelFile_UseDateFormat, "Ascii format",
     "ExcelFile_UseDateFormat", 1, 32},
    {"ExcelFile_UseXLSX_Format", &TSettings::GetExcelFile_UseXLSX_Format, "Ascii format",
     "ExcelFile_UseXLSX_Format", 1, 32},
    {"ExcelFile_UseExpiryDateFormat", &TSettings::GetExcelFile_UseExpiryDateFormat, "Ascii format",
     "ExcelFile_UseExpiryDateFormat", 1, 32},
    {"HasHeaderLine", &TSettings::GetHasHeaderLine, "ASCII format", "HasHeaderLine", 0, 32},
    {"HasHeaderDescriptionLine", &TSettings::GetHasHeaderDescriptionLine, "ASCII format",
     "HasHeaderDescriptionLine", 0, 32},
    {"AsciiFilesHavePostProcessChar", &TSettings::GetAsciiFilesHavePostProcessChar, "ASCII format",
     "AsciiFilesHavePostProcessChar", 0, 32},
    {"HasMarketSpecFile", &TSettings::GetHasMarketSpecFile, "ASCII format", "HasMarketSpecFile", 0, 32},
    {"UseContractInsteadOfTotalVOI", &TSettings::GetUseContractInsteadOfTotalVOI, "MS format",
     "UseContractInsteadOfTotalVOI", 0, 32},
    {"HaveStockAdjustmentFilesBeenSliced", &TSettings::GetHaveStockAdjustmentFilesBeenSliced, "Distribution",
     "HaveStockAdjustmentFilesBeenSliced", 0, 32},
    {"UseQrxnumInsteadOfSymbolForStocks", &TSettings::GetUseQrxnumInsteadOfSymbolForStocks, "Charting",
     "UseQrxnumInsteadOfSymbolForStocks", 0, 32},
    // Special and chained ones, checked here for their section, key and default only.
    {"DefaultMarketType", &TSettings::GetDefaultMarketType, "Settings", "DefaultMarketType", 1, 0},
    {"ApplyStockSplits", &TSettings::GetApplyStockSplits, "Settings", "ApplyStockSplits", 1, 0},
    {"ApplyStockDivCap", &TSettings::GetApplyStockDivCap, "Settings", "ApplyStockDivCap", 1, 0},
    {"ApplyCommodityAdjustments", &TSettings::GetApplyCommodityAdjustments, "Settings",
     "ApplyCommodityAdjustments", 1, 0},
    {"Use2CharSymbol", &TSettings::GetUse2CharSymbol, "Settings", "Use2CharSymbol", 0, 0},
};

// Each row rewrites the whole settings file several times and reads through the same TSettings
// object, so the test also depends on the getters noticing a changed file. A value kept from an
// earlier step would fail the next one.
TEST_F(SettingsTest, EveryIntegerAccessorReadsItsSectionKeyDefaultAndWidth) {
    for (const IntAccessor& a : kIntAccessors) {
        // Without the trace a failure would give the numbers but not the accessor, since the
        // expectations are shared by the whole table.
        SCOPED_TRACE(a.name);
        TSettings& settings = *settings_;
        auto read = [&] { return (settings.*a.get)(); };
        suite.WriteIni("");
        EXPECT_EQ(read(), a.def) << "empty file";
        // The key in other sections is not this setting.
        suite.WriteIni(std::string("[Decoy]\r\n") + a.key + "=2\r\n[Settings]\r\nUnrelated=2\r\n");
        // No row has 2 as its default, so an accessor that took the key from the decoy section
        // would give itself away. The Settings section is present but lacks the key, which also
        // has to give the default.
        EXPECT_EQ(read(), a.def) << "key in another section";
        // Section and key spelled in another case; 65539 keeps 3 in a 16-bit accessor.
        const std::string section = Upper(a.section), key = Upper(a.key);
        // The value 2 suits these rows: it differs from their defaults of 0 and 1, and it is the
        // highest value DefaultMarketType accepts. The 65539 used for the others would come out
        // there as the default 1.
        if (a.width == 0) {
            suite.WriteIni("[" + section + "]\r\n" + key + "=2\r\n");
            EXPECT_EQ(read(), 2);
        } else {
            suite.WriteIni("[" + section + "]\r\n" + key + "=65539\r\n");
            EXPECT_EQ(read(), a.width == 16 ? 3 : 65539);
            // A negative number checks the sign as well. -65535 is -65536 + 1, so its low 16 bits
            // hold 1, while a 32-bit accessor must return the whole negative number.
            suite.WriteIni("[" + section + "]\r\n" + key + "=-65535\r\n");
            EXPECT_EQ(read(), a.width == 16 ? 1 : -65535);
        }
    }
}

TEST_F(SettingsTest, TheTwoSpellingsOfTheAsciiSectionAreOneSection) {
    // Both values are the opposite of the defaults, 0 for HasHeaderLine and 1 for
    // DisplayFieldsWithQuotes. An accessor that missed the section because of its spelling would
    // therefore fail.
    suite.WriteIni("[ascii FORMAT]\r\nHasHeaderLine=1\r\nDisplayFieldsWithQuotes=0\r\n");
    EXPECT_EQ(settings_->GetHasHeaderLine(), 1);           // named "ASCII format"
    EXPECT_EQ(settings_->GetDisplayFieldsWithQuotes(), 0); // named "Ascii format"
}

// The limits can be counted from the rows: GenericFilename keeps 31 characters, the 26 letters and
// 01234, while ColumnMask and FilenameMask keep 24. The R is dropped just at the front and just as
// a capital, so SCYAR and rSCYA stay whole, and a mask of R alone becomes empty rather than
// falling back to the default SCYA.
TEST_F(SettingsTest, TextAccessorsCutToTheirLengthAndFilenameMaskDropsALeadingR) {
    struct Case {
        const char* ini;
        CString (TSettings::*get)();
        const char* expected;
    } cases[] = {
        {"", &TSettings::GetGenericFilename, ""},
        {"", &TSettings::GetColumnMask, "DNXOHLCviVI"},
        {"", &TSettings::GetFilenameMask, "SCYA"},
        {"GenericFilename=abcdefghijklmnopqrstuvwxyz0123456789", &TSettings::GetGenericFilename,
         "abcdefghijklmnopqrstuvwxyz01234"},
        {"columnmask=DNXOHLCviVIDNXOHLCviVIDNXOHLCviVI", &TSettings::GetColumnMask,
         "DNXOHLCviVIDNXOHLCviVIDN"},
        {"FilenameMask=RSCYA", &TSettings::GetFilenameMask, "SCYA"},
        {"FilenameMask=SCYAR", &TSettings::GetFilenameMask, "SCYAR"},
        {"FilenameMask=rSCYA", &TSettings::GetFilenameMask, "rSCYA"},
        {"FilenameMask=ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", &TSettings::GetFilenameMask,
         "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"FilenameMask=R", &TSettings::GetFilenameMask, ""},
    };
    TSettings& settings = *settings_;
    for (const Case& c : cases) {
        // An empty ini text leaves the section without keys, which is how the first three rows
        // reach the defaults.
        suite.WriteIni(std::string("[Settings]\r\n") + c.ini + "\r\n");
        const CString value = (settings.*c.get)();
        EXPECT_EQ(value.str(), c.expected) << c.ini;
    }
}

// A missing key takes its default from a more general one. UnitAdjust, itself 1 by default, feeds
// ApplyStockAdjustments and ApplyHistoricalAdjustments. The first of these feeds the splits and
// divCap columns, the second feeds commodity. SymbolMerge feeds Use2CharSymbol in the same way. A
// key that is present wins over the whole chain above it.
TEST_F(SettingsTest, ChainedDefaults) {
    struct Case {
        const char* ini;
        int32_t splits, divCap, commodity, twoChar;
    } cases[] = {
        {"", 1, 1, 1, 0},
        {"UnitAdjust=0", 0, 0, 0, 0},
        {"UnitAdjust=1\r\nApplyStockAdjustments=0", 0, 0, 1, 0},
        {"UnitAdjust=0\r\nApplyStockAdjustments=0\r\nApplyStockSplits=1", 1, 0, 0, 0},
        {"UnitAdjust=0\r\nApplyHistoricalAdjustments=1", 0, 0, 1, 0},
        {"ApplyHistoricalAdjustments=0\r\nApplyCommodityAdjustments=1", 1, 1, 1, 0},
        {"ApplyStockAdjustments=0\r\nApplyStockDivCap=1", 0, 1, 1, 0},
        {"SymbolMerge=1", 1, 1, 1, 1},
        {"SymbolMerge=1\r\nUse2CharSymbol=0", 1, 1, 1, 0},
    };
    // Take the row with UnitAdjust=0, ApplyStockAdjustments=0 and ApplyStockSplits=1. Splits has
    // its own key and gives 1, divCap falls back to ApplyStockAdjustments and gives 0, and
    // commodity finds neither its own key nor the historical one and ends at UnitAdjust, 0.
    for (const Case& c : cases) {
        suite.WriteIni(std::string("[Settings]\r\n") + c.ini + "\r\n");
        EXPECT_EQ(settings_->GetApplyStockSplits(), c.splits) << c.ini;
        EXPECT_EQ(settings_->GetApplyStockDivCap(), c.divCap) << c.ini;
        EXPECT_EQ(settings_->GetApplyCommodityAdjustments(), c.commodity) << c.ini;
        EXPECT_EQ(settings_->GetUse2CharSymbol(), c.twoChar) << c.ini;
    }
}

// The valid types are 0 to 2, and anything else becomes 1 both on reading and on writing. On
// reading the number is cut to 16 bits before the range is checked: 65538 turns into 2 and 65536
// into 0, both accepted, while 3, -1 and the unreadable x give 1.
TEST_F(SettingsTest, DefaultMarketTypeReadAndWrite) {
    struct Read {
        const char* value;
        int32_t expected;
    } reads[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 1}, {"-1", 1}, {"65538", 2}, {"65536", 0}, {"x", 1}};
    for (const Read& r : reads) {
        suite.WriteIni(std::string("[Settings]\r\nDefaultMarketType=") + r.value + "\r\n");
        EXPECT_EQ(settings_->GetDefaultMarketType(), r.expected) << r.value;
    }
    struct Write {
        int value;
        const char* stored;
    } writes[] = {{5, "1"}, {-1, "1"}, {0, "0"}, {2, "2"}, {3, "1"}};
    for (const Write& w : writes) {
        settings_->SetDefaultMarketType(w.value);
        // The stored text is read through IniFile and not through the getter, because the getter
        // would turn a wrongly stored 5 into 1 and hide it. The question mark would show that no
        // key was written.
        EXPECT_EQ(settings_->IniFile->ReadString("Settings", "DefaultMarketType", "?").str(), w.stored)
            << w.value;
    }
}

TEST_F(SettingsTest, WriteAccessorsWriteAtOnceAndKeepOtherLines) {
    // The file starts with a comment line, a setting that is not touched and a second section, so
    // that the comparison below can show that a write leaves its surroundings alone.
    suite.WriteIni("; the suite's own settings\r\n[Settings]\r\nIncludeSundays=0\r\n[Other]\r\nKeep=me\r\n");
    settings_->SetIncludeInactiveStocks(true);
    settings_->SetIncludeLastPrice(false);
    settings_->SetIncludeInactiveFutures(true);
    settings_->SetAccessingLastPrice(true);
    settings_->SetDefaultFactsheetSortOrder(-3);
    settings_->SetCollectDate(20240105);
    // The comparison is byte for byte, so it fixes the layout too. New keys go to the end of their
    // own section in the order of the calls, ahead of [Other], and the missing COLLECT section is
    // added at the end of the file. Booleans are stored as 1 and 0.
    EXPECT_EQ(suite.ReadFile("tarnwick.ini"),
              "; the suite's own settings\r\n[Settings]\r\nIncludeSundays=0\r\n"
              "IncludeInactiveStocks=1\r\nIncludeLastPrice=0\r\n"
              "IncludeInactiveFutures=1\r\nAccessingLastPrice=1\r\n"
              "DefaultFactsheetSortOrder=-3\r\n[Other]\r\nKeep=me\r\n"
              "[COLLECT]\r\nDATE=20240105\r\n");
    EXPECT_EQ(settings_->GetIncludeInactiveStocks(), 1);
    // The value has to survive the 16-bit reading with its sign: -3 comes back as -3 and not as
    // 65533.
    EXPECT_EQ(settings_->GetDefaultFactsheetSortOrder(), -3);
    EXPECT_EQ(settings_->GetCollectDate(), 20240105);

    // A write that cannot reach the file says why, and the file stays as it was.
    const std::string before = suite.ReadFile("tarnwick.ini");
    // The fault makes the replacement of the file fail at its Sync stage with EACCES. The setter
    // must pass this on as an exception that names the path and the system's reason, since the
    // caller would otherwise take the value as stored.
    platform::SetReplaceFault({platform::ReplaceStage::Sync, EACCES, 0});
    EXPECT_EQ(RaisedMessage([&] { settings_->SetIncludeLastPrice(true); }),
              "Unable to write to " + settings_->IniPath.str() + ": " + platform::ErrorText(EACCES));
    // The fault is not bound to a scope, so it is cleared by hand before the test goes on.
    platform::SetReplaceFault({});
    EXPECT_EQ(suite.ReadFile("tarnwick.ini"), before);
}

TEST_F(SettingsTest, TheWritesOfABatchReachTheFileTogetherAtTheEndOfItsScope) {
    const std::string start = "[Settings]\r\nIncludeSundays=0\r\n";
    suite.WriteIni(start);
    TIniFile& ini = *settings_->IniFile;
    {
        // From here until the closing brace the writes are held back. The batch is given the same
        // TIniFile that the setters use, which is why it also catches writes made through
        // settings_.
        TIniWriteBatch batch(ini);
        settings_->SetDefaultMarketType(2);
        settings_->SetDefaultFactsheetSortOrder(-3);
        ini.WriteInteger("Factsheet", "Columns", 5);
        // The disk still holds the old text, yet the getter in the next line already returns 2.
        // Code inside a batch can thus read back what it has just written, while a reader of the
        // file sees none of it.
        EXPECT_EQ(suite.ReadFile("tarnwick.ini"), start);
        EXPECT_EQ(settings_->GetDefaultMarketType(), 2);
    }
    const std::string written = "[Settings]\r\nIncludeSundays=0\r\nDefaultMarketType=2\r\n"
                                "DefaultFactsheetSortOrder=-3\r\n[Factsheet]\r\nColumns=5\r\n";
    // Writes through the setters and direct writes through ini end up in one text, in the order
    // they were made, with the new Factsheet section after the existing one.
    EXPECT_EQ(suite.ReadFile("tarnwick.ini"), written);

    // A failed replacement: the end of the scope raises, the file stays as it was.
    const std::string unable =
        "Unable to write to " + settings_->IniPath.str() + ": " + platform::ErrorText(EIO);
    platform::SetReplaceFault({platform::ReplaceStage::Sync, EIO, 0});
    // The batch is written when its scope ends, so the error leaves from a destructor. C++
    // destructors are noexcept by default and would end the program here, so that of
    // TIniWriteBatch has to be declared as one that may throw.
    EXPECT_EQ(RaisedMessage([&] {
                  TIniWriteBatch batch(ini);
                  ini.WriteInteger("Factsheet", "Columns", 6);
              }),
              unable);
    platform::SetReplaceFault({});
    // Columns is still 5 in the file. The 6 was lost with the failed batch.
    EXPECT_EQ(suite.ReadFile("tarnwick.ini"), written);

    // A scope left by an exception: the writes before it still reach the file, and the exception is
    // the one that arrives, also when the batch then cannot be written.
    EXPECT_EQ(RaisedMessage([&] {
                  TIniWriteBatch batch(ini);
                  ini.WriteInteger("Factsheet", "Columns", 7);
                  // A line break inside a value would split it into two lines of the file, so this
                  // write is refused with EINVAL. The exception then leaves the scope while the 7
                  // is still waiting.
                  ini.WriteString("Factsheet", "Bad", "two\nlines");
              }),
              "Unable to write to " + settings_->IniPath.str() + ": " + platform::ErrorText(EINVAL));
    // The 7 written ahead of the refused value was saved while the exception was passing through.
    EXPECT_EQ(ini.ReadInteger("Factsheet", "Columns", 0), 7);
    // Now two things go wrong at once: the code in the scope raises, and the write at its end
    // finds no space. A second exception thrown from a destructor during unwinding would call
    // terminate, so the batch has to keep its own failure to itself.
    platform::SetReplaceFault({platform::ReplaceStage::Write, ENOSPC, 0});
    EXPECT_EQ(RaisedMessage([&] {
                  TIniWriteBatch batch(ini);
                  ini.WriteInteger("Factsheet", "Columns", 8);
                  RaiseError("the column widths are not known");
              }),
              "the column widths are not known");
    platform::SetReplaceFault({});
    // The 8 did not reach the file, and it is not left behind as a pending value either. The read
    // gives the 7 of the last batch that was written.
    EXPECT_EQ(ini.ReadInteger("Factsheet", "Columns", 0), 7);
}

TEST_F(SettingsTest, AChangeByAnotherProgramIsSeenAtTheNextRead) {
    suite.SetIni("Settings", "IncludeSundays", "0");
    EXPECT_EQ(settings_->GetIncludeSundays(), 0);
    suite.SetIni("Settings", "IncludeSundays", "1");
    // The same getter is called on both sides of the change, so a value remembered from the first
    // read would give 0 again.
    EXPECT_EQ(settings_->GetIncludeSundays(), 1);
}

// These options are constants by now. The fields are checked first, then the getters.
TEST_F(SettingsTest, FixedValues) {
    EXPECT_EQ(settings_->UseMMDBReadWhenPossible2, 1);
    EXPECT_EQ(settings_->AvoidLazyCacheWrites, 0);
    EXPECT_EQ(settings_->ForceFSFlushBetweenUpdates, 0);
    EXPECT_EQ(settings_->DontBotherFlushing, 1);
    EXPECT_EQ(settings_->UseMemoryForCorrecting2, 1);
    // Each key is set to the opposite of the fixed value, so a getter that still looked into the
    // file would return the wrong number: IgnoreReason=1 must give 0, and the other two, set to 0,
    // must give 1.
    suite.WriteIni("[Settings]\r\nIgnoreReason=1\r\nIgnoreSnapQuote=0\r\nUseAlterBackAdjust=0\r\n");
    EXPECT_EQ(settings_->GetIgnoreReason(), 0);
    EXPECT_EQ(settings_->GetIgnoreSnapQuote(), 1);
    EXPECT_EQ(settings_->GetUseAlterBackAdjust(), 1);
    EXPECT_EQ(settings_->GetUseMMDBReadWhenPossible2(), 1);
    EXPECT_EQ(settings_->GetDontBotherFlushing(), 1);
}

TEST_F(SettingsTest, CollectDateFromTheSettingsOrFromDatadateTxt) {
    // Stored date wins, the file is not read.
    suite.WriteFile("archives/c/datadate.txt", "20240105\n");
    suite.WriteIni("[COLLECT]\r\nDATE=20231231\r\n");
    // The two sources hold different dates, so the result tells which one was used.
    EXPECT_EQ(settings_->GetCollectDate(), 20231231);

    // No stored date: the file's first line, stored from then on.
    suite.WriteIni("");
    EXPECT_EQ(settings_->GetCollectDate(), 20240105);
    // The getter has a side effect: a date found in the text file is written to COLLECT. This is
    // why the new file content two lines below no longer changes the result.
    EXPECT_EQ(settings_->IniFile->ReadString("COLLECT", "DATE", "").str(), "20240105");
    suite.WriteFile("archives/c/datadate.txt", "20250101\n");
    EXPECT_EQ(settings_->GetCollectDate(), 20240105);

    // A stored -1 counts as no date.
    suite.WriteIni("[collect]\r\ndate=-1\r\n");
    // The stored -1 sends the getter back to the text file, which by now holds 20250101. Section
    // and key are in lower case here and are still found.
    EXPECT_EQ(settings_->GetCollectDate(), 20250101);
}

// Without a usable date the getter tells two cases apart: 0 when the file is there but holds no
// number, -1 when there is no file. Neither may be stored, because a stored 0 would keep a later,
// correct file from being read.
TEST_F(SettingsTest, CollectDateWithoutANumberIsNotStoredForGood) {
    suite.WriteFile("Archives\\C\\DataDate.txt", "not yet\n");
    // A 0 and not -1 also shows that the file was found, although its path was given with
    // backslashes and capitals.
    EXPECT_EQ(settings_->GetCollectDate(), 0);
    EXPECT_FALSE(settings_->IniFile->ValueExists("COLLECT", "DATE"));
    suite.WriteFile("archives/c/datadate.txt", "20240105\n");
    // Nothing was stored by the failed attempt, so the corrected file is picked up at the next
    // call.
    EXPECT_EQ(settings_->GetCollectDate(), 20240105);

    // The date stored by the previous call has to go first, otherwise it would win and the empty
    // file would not be looked at.
    suite.WriteIni("");
    suite.WriteFile("archives/c/datadate.txt", "");
    EXPECT_EQ(settings_->GetCollectDate(), 0);
    EXPECT_FALSE(settings_->IniFile->ValueExists("COLLECT", "DATE"));

    suite.RemoveFile("archives/c/datadate.txt");
    EXPECT_EQ(settings_->GetCollectDate(), -1);
    EXPECT_FALSE(settings_->IniFile->ValueExists("COLLECT", "DATE"));
}

TEST_F(SettingsTest, IndexLogs) {
    suite.WriteFile("Logs/Symbol.Change.Index.log", "5\n7\n9\n");
    // Reading ends at the first word that is not a number. From 5, word, 9 the 5 remains, and the
    // 9 behind the word is not taken.
    suite.WriteFile("logs/symbol.delist.index.LOG", "5\nword\n9\n");
    // The numbers may be parted by blanks, tabs or line ends, and may be negative.
    suite.WriteFile("Logs/Stock.Split.Index.log", "  -3\t4 100000\r\n");
    settings_->LoadIndexLogs();
    // Copies a list into a vector, so that length and content are compared together and a failure
    // prints both sides.
    auto values = [](const ScalingList<int32_t>& l) {
        std::vector<int32_t> v;
        for (int i = 0; i < l.GetCount(); ++i)
            v.push_back(l[i]);
        return v;
    };
    EXPECT_EQ(values(settings_->SymbolChangeIndex), (std::vector<int32_t>{5, 7, 9}));
    EXPECT_EQ(values(settings_->SymbolDelistIndex), (std::vector<int32_t>{5}));
    // No file was written for this index. A missing log gives an empty list and no error.
    EXPECT_EQ(values(settings_->StockDividendIndex), (std::vector<int32_t>{}));
    EXPECT_EQ(values(settings_->StockSplitIndex), (std::vector<int32_t>{-3, 4, 100000}));
    // A reload starts from empty lists.
    suite.RemoveFile("Logs/Symbol.Change.Index.log");
    settings_->LoadIndexLogs();
    // The list held 5, 7 and 9 before its file was removed. The split log is still there and is
    // read again: 3 entries and not 6 show that a reload does not add to the old ones.
    EXPECT_EQ(settings_->SymbolChangeIndex.GetCount(), 0);
    EXPECT_EQ(settings_->StockSplitIndex.GetCount(), 3);
}

TEST_F(SettingsTest, DistributingLockAndPartitionSwitch) {
    EXPECT_FALSE(settings_->IsDistributing());
    suite.WriteFile("ARCHIVES/distributing.LOK", "");
    // The file is empty, so its presence alone is the signal, and the name is found in another
    // case.
    EXPECT_TRUE(settings_->IsDistributing());
    // There is no pellorin.ini yet, which counts as 0.
    EXPECT_EQ(settings_->GetUsePartition(), 0);
    suite.WriteFile("archives/svr/pellorin.ini", "[Settings]\r\nUsePartition=1\r\n");
    EXPECT_EQ(settings_->GetUsePartition(), 1);
    suite.SetIni("Settings", "UsePartition", "7"); // tarnwick.ini is not where it is read
    // The 7 went into tarnwick.ini. Still getting 1 shows that the value comes from pellorin.ini
    // alone.
    EXPECT_EQ(settings_->GetUsePartition(), 1);
}

// ---- the suite folder ----------------------------------------------------------------------------------

TEST(SettingsFolder, GetTarnwickDirectoryNeedsTheSettings) {
    // The test is about the state without settings, so a global left by an earlier test has to
    // stop it here. With one present the call below would not raise, and the failure would point
    // to the wrong place.
    ASSERT_EQ(GlobalSettings, nullptr);
    EXPECT_EQ(RaisedMessage([] { GetTarnwickDirectory(); }),
              "settings options must be set before GetTarnwickDirectory can be called\n ");
}

TEST(SettingsFolder, InitializeSetsTheGlobalAndTheDestructorClearsIt) {
    TempSuite suite;
    {
        // The inner block ends the settings while the suite folder still exists, so the check
        // after it sees the work of the TSettings destructor alone.
        TSettings settings;
        settings.Initialize();
        EXPECT_EQ(GlobalSettings, &settings);
        EXPECT_EQ(GetTarnwickDirectory().str(), suite.SuiteDir());
        EXPECT_EQ(settings.IniPath.str(), suite.SuiteDir() + "tarnwick.ini");
    }
    EXPECT_EQ(GlobalSettings, nullptr);
}

// Callers join file names directly to the folder, as in the path of tarnwick.ini above, so the
// folder must end with a separator. One is added when missing, a present one is not doubled, and a
// backslash comes out as a forward slash.
TEST(SettingsFolder, LocatorValueGetsATrailingSeparator) {
    TempSuite suite;
    struct Case {
        std::string value, expected;
    } cases[] = {
        {suite.Root() + "suite", suite.SuiteDir()},
        {suite.Root() + "suite/", suite.SuiteDir()},
        {suite.Root() + "suite\\", suite.SuiteDir()},
    };
    for (const Case& c : cases) {
        suite.SetRqIni("Program", "Directory", c.value);
        CString dir;
        // This function looks the folder up without any TSettings object, so each round sees the
        // locator value just written.
        FindTarnwickDirectory(dir);
        EXPECT_EQ(dir.str(), c.expected) << c.value;
    }
}

TEST(SettingsFolder, FirstStartCreatesRqIniNamingTheProgramsFolder) {
    TempSuite suite;
    std::string windows = suite.Root() + "fresh/windows";
    // This has to come before Initialize, which looks for rq.ini in the folder named here. The
    // suite's own rq.ini is left aside that way, and the search starts with no locator.
    setenv("TARNWICK_WINDIR", windows.c_str(), 1); // the fixture restores it
    TSettings settings;
    settings.Initialize();
    const std::string exeDir = platform::ExecutableDirectory();
    EXPECT_EQ(settings.GetTarnwickDirectory().str(), exeDir);
    platform::IniFile rq(windows + "/rq.ini");
    // The file is read back with a separate reader, which proves that the folder was written to
    // disk and not just kept in the settings object.
    EXPECT_EQ(rq.ReadString("Program", "Directory", ""), exeDir);
    EXPECT_EQ(settings.IniPath.str(), exeDir + "tarnwick.ini");
}

TEST(SettingsFolder, LocatorWithoutAFolderGivesTheThreeLineError) {
    TempSuite suite;
    // Three ways to have a locator file without a folder: the value is empty, the key stands in
    // another section, or the file has no content. They raise the same error, and unlike a first
    // start they do not make the program's own folder the suite folder.
    for (const char* content : {"[Program]\r\nDirectory=\r\n", "[Other]\r\nDirectory=/x/\r\n", ""}) {
        platform::ReplaceFileContent(suite.RqIniPath(), content);
        TSettings settings;
        EXPECT_EQ(RaisedMessage([&] { settings.Initialize(); }),
                  "Tarnwick is not installed.\n(%WINDOWSDIR%\\rq.ini missing)\nPlease reinstall RQ or use "
                  "Melbrith.exe to correct this.");
        EXPECT_TRUE(settings.TarnwickDirectory.IsEmpty());
        // Nothing was kept, so a corrected locator is read at the next look-up.
        suite.SetRqIni("Program", "Directory", suite.SuiteDir());
        // The same object that failed in Initialize is asked again. Had it kept an empty folder as
        // its answer, a corrected rq.ini would help only after a restart.
        EXPECT_EQ(settings.GetTarnwickDirectory().str(), suite.SuiteDir());
    }
}

TEST(SettingsFolder, ChangeToTarnwickDirectory) {
    TempSuite suite;
    suite.StartSettings();
    EXPECT_EQ(ChangeToTarnwickDirectory(), 0);
    EXPECT_EQ(platform::CurrentDirectory(), suite.SuiteDir());
    // The name has no folder, so it can be found only if the current directory really changed.
    EXPECT_TRUE(DoesFileExist("tarnwick.ini"));

    suite.SetRqIni("Program", "Directory", "a"); // "a/" once the separator is added
    TSettings shortDir;                          // a fresh object looks the folder up again
    // Initialize makes this object the global one in place of the suite's settings, and the free
    // function below works with the global. Its folder "a/" is refused as too short to be a real
    // one.
    shortDir.Initialize();
    EXPECT_EQ(RaisedMessage([] { ChangeToTarnwickDirectory(); }), "RQ installed in an invalid directory!\n ");
    suite.SetRqIni("Program", "Directory", "relative/suite");
    TSettings relative;
    relative.Initialize();
    // This folder is long enough but does not start at a root, so it meets the second check and
    // its own message. A relative folder would mean another place after each change of the current
    // directory.
    EXPECT_EQ(RaisedMessage([] { ChangeToTarnwickDirectory(); }), "Only Full Paths Please\n ");
}

} // namespace

namespace {

TEST(SettingsFolder, NoWindowsFolderAtAll) {
    TempSuite suite;
    const char* names[] = {"TARNWICK_WINDIR", "XDG_CONFIG_HOME", "HOME"};
    // The flag keeps a variable that was not set apart from one that was set to an empty text,
    // which the string alone could not do.
    std::vector<std::pair<std::string, bool>> saved;
    for (const char* n : names) {
        const char* v = getenv(n);
        // The text is copied before unsetenv runs, because the pointer from getenv may no longer
        // be valid once the environment changes.
        saved.emplace_back(v ? v : "", v != nullptr);
        unsetenv(n);
    }
    CString dir;
    EXPECT_EQ(RaisedMessage([&] { FindTarnwickDirectory(dir); }), "Windows is not installed!?!\n ");
    // The variables are put back while suite is still alive, so its destructor finds the
    // environment it had set up. Those that were not set before stay unset.
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i].second) setenv(names[i], saved[i].first.c_str(), 1);
}

} // namespace
