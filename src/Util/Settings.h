#pragma once
// TSettings: the suite's settings. It finds the suite folder through the locator file rq.ini, offers
// one typed accessor per setting of the suite's tarnwick.ini that the program uses, and answers a few
// questions from files of the suite folder (the last collection date, the distribution lock, the
// database server's partition switch). tarnwick.ini is shared with the suite's other programs, so
// no accessor keeps a copy: each read goes to the file and each write reaches it at once.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CString.h"
#include "ScalingList.h"
#include "platform/IniFile.h"

// The ini-file object other code uses for keys without an accessor. Reads give the default for a
// missing file, section or key; a write that cannot reach the file raises "Unable to write to "
// followed by the file's path, ": " and the reason (a write-protected file is not replaced).
class TIniFile : public platform::IniFile {
public:
    explicit TIniFile(const CString& path) : platform::IniFile(path.str()) {}

    CString ReadString(std::string_view section, std::string_view key, std::string_view def) const {
        return CString(platform::IniFile::ReadString(section, key, def));
    }
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
};

// Makes the writes of a scope to one ini file (through any TIniFile of it, the settings accessors'
// writes too) reach the file together, under one lock with one durable replacement, when the scope
// ends: a run of dozens of keys then costs about what one write costs. See platform::IniWriteBatch.
// Ending the scope raises "Unable to write to ", the file's path, ": " and the reason when the file
// could not be written; the file is then as it was. When the scope ends by another exception, the writes made
// before it still reach the file, and a failure to write them goes to the debug stream.
class TIniWriteBatch {
public:
    explicit TIniWriteBatch(const TIniFile& file);
    ~TIniWriteBatch() noexcept(false);
    TIniWriteBatch(const TIniWriteBatch&) = delete;
    TIniWriteBatch& operator=(const TIniWriteBatch&) = delete;

    // Writes now, raising as the end of the scope would; later writes go to the file at once.
    void Commit();

private:
    std::string path_;
    platform::IniWriteBatch batch_;
    int exceptionsAtStart_;
    bool done_ = false;
};

// The settings accessors: (accessor name, section, key, default, width). Width 16 keeps the low 16
// bits of the value as a signed number.
#define KOVA_SETTINGS_INT_ACCESSORS(X)                                                                       \
    X(IncludeHolidays, "Settings", "IncludeHolidays", 0, 32)                                                 \
    X(UsePreviousData, "Settings", "UsePreviousData", 0, 32)                                                 \
    X(TreatHolidayByCloseOnly, "Settings", "TreatHolidayByCloseOnly", 0, 32)                                 \
    X(IncludeWeekends, "Settings", "IncludeWeekends", 0, 32)                                                 \
    X(UsePreviousWeekdayData, "Settings", "UsePreviousWeekdayData", 0, 32)                                   \
    X(TreatWeekendByCloseOnly, "Settings", "TreatWeekendByCloseOnly", 0, 32)                                 \
    X(UseSymbolLinks, "Settings", "UseSymbolLinks", 1, 32)                                                   \
    X(P2D, "Settings", "P2D", 1, 32)                                                                         \
    X(AddCashPrices, "Settings", "AddCashPrices", 1, 32)                                                     \
    X(UseSpotPrice, "Settings", "UseSpotPrice", 1, 32)                                                       \
    X(AddLastPrices, "Settings", "AddLastPrices", 0, 32)                                                     \
    X(SkipTotalVolumeAndTotalOpenInterest, "Settings", "SkipTotalVolumeAndTotalOpenInterest", 0, 32)         \
    X(IncludeSaturdays, "Settings", "IncludeSaturdays", 0, 32)                                               \
    X(IncludeSundays, "Settings", "IncludeSundays", 1, 32)                                                   \
    X(AppendAggregateFiles, "Settings", "AppendAggregateFiles", 1, 32)                                       \
    X(ApplyCommodityAdjustmentsToUnadjustedClose, "Settings", "ApplyCommodityAdjustmentsToUnadjustedClose",  \
      0, 32)                                                                                                 \
    X(RaiseNegBackAdjustSeries, "Settings", "RaiseNegBackAdjustSeries", 0, 32)                               \
    X(UseExchangeSymbol, "Settings", "UseExchangeSymbol", 0, 32)                                             \
    X(ForceToTick, "Settings", "ForceToTick", 0, 32)                                                         \
    X(UseTradeableTick, "Settings", "UseTradeableTick", 0, 32)                                               \
    X(TXT, "Settings", "TXT", 0, 32)                                                                         \
    X(TSV, "Settings", "TSV", 0, 32)                                                                         \
    X(PRN, "Settings", "PRN", 0, 32)                                                                         \
    X(MaximumFilledGapSize, "Settings", "MaximumFilledGapSize", 25, 32)                                      \
    X(ReuseQRXQRXMSlot, "Settings", "ReuseQRXQRXMSlot", 1, 32)                                               \
    X(RaiseHighPriceByOneTickOnFlatDays, "Settings", "RaiseHighPriceByOneTickOnFlatDays", 0, 32)             \
    X(DelayStartDateByVolume, "Settings", "DelayStartDateByVolume", 0, 32)                                   \
    X(DefaultFactsheetSortOrder, "Settings", "DefaultFactsheetSortOrder", 1, 16)                             \
    X(PropStockAdjustments, "Settings", "PropStockAdjustments", 1, 16)                                       \
    X(PropStockVolumeAdjustments, "Settings", "PropStockVolumeAdjustments", 0, 16)                           \
    X(MultiplyVolumeLots, "Settings", "MultiplyVolumeLots", 0, 16)                                           \
    X(AggregateLastDateAsAvailable, "Settings", "AggregateLastDateAsAvailable", 0, 16)                       \
    X(DefaultAdjustment, "Settings", "DefaultAdjustment", 0, 16)                                             \
    X(DeleteExpiringNFG, "Settings", "DeleteExpiringNFG", 0, 32)                                             \
    X(SymbolizeFutureDirectory, "Settings", "SymbolizeFutureDirectory", 0, 32)                               \
    X(TradeStationCompatible, "Settings", "TradeStationCompatible", 0, 32)                                   \
    X(CoverMutualFundHigh, "Settings", "CoverMutualFundHigh", 1, 32)                                         \
    X(AggregateDateAsLastDayOfPeriod, "Settings", "AggregateDateAsLastDayOfPeriod", 1, 32)                   \
    X(AggregateDateAsLastTradingDayOfPeriod, "Settings", "AggregateDateAsLastTradingDayOfPeriod", 0, 32)     \
    X(AggregateDateAsLastRecord, "Settings", "AggregateDateAsLastRecord", 1, 32)                             \
    X(AggregateDayOfWeekAs, "Settings", "AggregateDayOfWeekAs", 6, 32)                                       \
    X(IncludeInactiveStocks, "Settings", "IncludeInactiveStocks", 0, 32)                                     \
    X(IncludeLastPrice, "Settings", "IncludeLastPrice", 0, 32)                                               \
    X(IncludeInactiveFutures, "Settings", "IncludeInactiveFutures", 0, 32)                                   \
    X(SortFactsheetByName, "Settings", "SortFactsheetByName", 1, 32)                                         \
    X(IgnoreUserEdits, "Settings", "IgnoreUserEdits", 0, 32)                                                 \
    X(CsvFormColumns, "Settings", "CsvFormColumns", 0, 32)                                                   \
    X(CsvHasFinalLineFeed, "Settings", "CsvHasFinalLineFeed", 1, 32)                                         \
    X(AggregateVolAs, "Settings", "AggregateVolAs", 3, 32)                                                   \
    X(AggregateOiAs, "Settings", "AggregateOiAs", 3, 32)                                                     \
    X(AggregateCashAs, "Settings", "AggregateCashAs", 3, 32)                                                 \
    X(QRXMFormatCascadeMethod, "Settings", "QRXMFormatCascadeMethod", 1, 32)                                 \
    X(QRXFormatCascadeMethod, "Settings", "QRXFormatCascadeMethod", 1, 32)                                   \
    X(ExtendedRecordCount, "QRX format", "ExtendedRecordCount", 7, 32)                                       \
    X(CopyContractVOIToTotal, "QRX format", "CopyContractVOIToTotal", 0, 32)                                 \
    X(CopyTotalVOIToContract, "QRX format", "CopyTotalVOIToContract", 0, 32)                                 \
    X(Enable999FilesPerDirectory, "QRX format", "Enable999FilesPerDirectory", 1, 32)                         \
    X(UseQRXExtendedFilenames, "QRX format", "UseQRXExtendedFilenames", 0, 32)                               \
    X(DisplayDecimalsWithMaximalPrecision, "Ascii format", "DisplayDecimalsWithMaximalPrecision", 1, 32)     \
    X(DisplayFieldsWithQuotes, "Ascii format", "DisplayFieldsWithQuotes", 1, 32)                             \
    X(ExcelFile_UseDateFormat, "Ascii format", "ExcelFile_UseDateFormat", 1, 32)                             \
    X(ExcelFile_UseXLSX_Format, "Ascii format", "ExcelFile_UseXLSX_Format", 1, 32)                           \
    X(ExcelFile_UseExpiryDateFormat, "Ascii format", "ExcelFile_UseExpiryDateFormat", 1, 32)                 \
    X(HasHeaderLine, "ASCII format", "HasHeaderLine", 0, 32)                                                 \
    X(HasHeaderDescriptionLine, "ASCII format", "HasHeaderDescriptionLine", 0, 32)                           \
    X(AsciiFilesHavePostProcessChar, "ASCII format", "AsciiFilesHavePostProcessChar", 0, 32)                 \
    X(HasMarketSpecFile, "ASCII format", "HasMarketSpecFile", 0, 32)                                         \
    X(UseContractInsteadOfTotalVOI, "MS format", "UseContractInsteadOfTotalVOI", 0, 32)                      \
    X(HaveStockAdjustmentFilesBeenSliced, "Distribution", "HaveStockAdjustmentFilesBeenSliced", 0, 32)       \
    X(UseQrxnumInsteadOfSymbolForStocks, "Charting", "UseQrxnumInsteadOfSymbolForStocks", 0, 32)

// Text accessors: (accessor name, section, key, default, longest value kept).
#define KOVA_SETTINGS_TEXT_ACCESSORS(X)                                                                      \
    X(GenericFilename, "Settings", "GenericFilename", "", 31)                                                \
    X(ColumnMask, "Settings", "ColumnMask", "DNXOHLCviVI", 24)

class TSettings {
public:
    TSettings();
    virtual ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // Sets GlobalSettings, finds the suite folder (may raise), opens tarnwick.ini and loads the
    // index logs.
    void Initialize();

    // The suite folder, ending in '/'; looked up through rq.ini on the first call and kept.
    CString GetTarnwickDirectory();

    void LoadIndexLogs();

    // The date (yyyymmdd) of the last data collection; -1 when unknown.
    int32_t GetCollectDate();
    void SetCollectDate(int32_t date);
    // True while the suite is distributing database updates (archives\Distributing.lok exists).
    bool IsDistributing();
    // UsePartition of the database server's settings (archives/svr/pellorin.ini), default 0.
    int32_t GetUsePartition();

#define KOVA_DECLARE_INT_ACCESSOR(name, section, key, def, width) int32_t Get##name();
    KOVA_SETTINGS_INT_ACCESSORS(KOVA_DECLARE_INT_ACCESSOR)
#undef KOVA_DECLARE_INT_ACCESSOR
#define KOVA_DECLARE_TEXT_ACCESSOR(name, section, key, def, len) CString Get##name();
    KOVA_SETTINGS_TEXT_ACCESSORS(KOVA_DECLARE_TEXT_ACCESSOR)
#undef KOVA_DECLARE_TEXT_ACCESSOR

    // Chained defaults (see the .cpp).
    int32_t GetApplyStockSplits();
    int32_t GetApplyStockDivCap();
    int32_t GetApplyCommodityAdjustments();
    int32_t GetUse2CharSymbol();

    // Special rules.
    int32_t GetDefaultMarketType();       // low 16 bits; outside 0..2 gives 1
    void SetDefaultMarketType(int value); // outside 0..2 writes 1
    CString GetFilenameMask();            // a leading "R" is dropped
    void SetDefaultFactsheetSortOrder(int16_t value);

    void SetIncludeInactiveStocks(bool value);
    void SetAccessingLastPrice(bool value);
    void SetIncludeLastPrice(bool value);
    void SetIncludeInactiveFutures(bool value);

    // Fixed values.
    int32_t GetUseMMDBReadWhenPossible2() {
        return UseMMDBReadWhenPossible2 = 1;
    }
    int32_t GetAvoidLazyCacheWrites() {
        return AvoidLazyCacheWrites = 0;
    }
    int32_t GetForceFSFlushBetweenUpdates() {
        return ForceFSFlushBetweenUpdates = 0;
    }
    int32_t GetDontBotherFlushing() {
        return DontBotherFlushing = 1;
    }
    int32_t GetUseMemoryForCorrecting2() {
        return UseMemoryForCorrecting2 = 1;
    }
    int32_t GetIgnoreReason() {
        return 0;
    }
    int32_t GetIgnoreSnapQuote() {
        return 1;
    }
    int32_t GetUseAlterBackAdjust() {
        return 1;
    }

    CString IniPath;
    int32_t UseMMDBReadWhenPossible2 = 0;
    int32_t AvoidLazyCacheWrites = 0;
    int32_t ForceFSFlushBetweenUpdates = 0;
    int32_t DontBotherFlushing = 0;
    int32_t UseMemoryForCorrecting2 = 0;
    CString TarnwickDirectory;
    ScalingList<int32_t> SymbolChangeIndex;
    ScalingList<int32_t> SymbolDelistIndex;
    ScalingList<int32_t> StockDividendIndex;
    ScalingList<int32_t> StockSplitIndex;
    std::unique_ptr<TIniFile> IniFile;

private:
    // Reads an integer key of tarnwick.ini (the default when the settings file is not open yet).
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t def);
    void WriteInt(std::string_view section, std::string_view key, int32_t value);
};

// The one settings object; null before TSettings::Initialize and after its destruction.
extern TSettings* GlobalSettings;

// The suite folder (ending in '/'); raises when the settings are not initialised.
CString GetTarnwickDirectory();
// Finds the suite folder through rq.ini in the Windows folder, creating rq.ini on a first start.
void FindTarnwickDirectory(CString& directory);
// Makes the suite folder the current folder; 0 on success.
int ChangeToTarnwickDirectory();
