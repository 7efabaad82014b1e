#pragma once
// CDbFact: the in-memory factsheet of every market the suite knows. The commodity side (futures,
// cash series, indexes and other non-stock series) is one comma-separated line per market number,
// read from archives\cdbfacts.adm; the stock side is one fixed 260-byte record per market number in
// archives\sdbfact2.adm, read on demand through a cache of one block of 50 records. The one
// factsheet of the program is reached through the global pointer DbFact.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "ExchangeDetails.h"
#include "MarketId.h"
#include "Util/CString.h"
#include "Util/PriceConversion.h"

// The tick record of a market. It has the layout of the price conversion record so the conversion
// routines take it in that record's place: cvf, units per tick (unitsPerPoint), units per tick of
// the close (secondUnits) and the fractional-tick flag (fractionalStep).
using TickRoundingInfo = ConversionFactorInfo;

// One stock-side record as stored (the first 260 bytes of a record of sdbfact2.adm).
constexpr int kStockRecordSize = 260;
using StockFactRecord = std::array<char, kStockRecordSize>;

// A code and its name: one entry of the sector and industry-group tables.
struct StockIndustrySectorListElement {
    CString code;
    CString name;
};

class CDbFact {
public:
    // The fact-field numbers 0..89; a field is known to the user only by its title.
    using FieldNumber = int;
    static constexpr int kFieldCount = 90;
    // The display title of a fact field ("" for a number outside 0..89).
    static const char* FieldTitle(FieldNumber field);

    // The 37 market types; 0, 1 and 2 are the group types.
    enum TMarketType : int { AllStocks = 0, AllFutures = 1, AllFundamentalSeries = 2, MarketTypeCount = 37 };

    CDbFact();
    CDbFact(const CDbFact&) = delete;
    CDbFact& operator=(const CDbFact&) = delete;
    virtual ~CDbFact();

    // --- the object -------------------------------------------------------------------------
    // (Re)loads the whole factsheet from the suite folder; true when every file loaded. Failures
    // of the factsheet files are shown in a box captioned "Exception" and loading goes on.
    bool Load();
    // Releases what Load filled and clears DbFact.
    void Unload();
    // Forgets the symbol look-up lists, their caches and the cached block of stock records.
    void ResetLookups();

    // --- commodity factsheet and meta files -----------------------------------------------
    // Loads cdbfacts.adm and its companion tables from archivesPath (ends in "archives\").
    // Raises Adjuster::ECorruptOrMissingMetaFileError naming the failing file.
    bool LoadMetaFiles(const char* archivesPath);
    // Writes the commodity lines back to cdbfacts.adm (through cdbfacts.tmp) when any changed,
    // then reloads the factsheet files.
    void SaveCommodityFacts();
    bool GetCommodityLine(int number, CString& line) const;
    void StoreCommodityLine(int number, CString line, bool resetLookups);
    void GetCommodityField(CString line, int k, CString& value) const;
    static void ReplaceCommodityField(CString& line, int k, CString text);
    // Number of entries of the commodity line list (market numbers run from 1 to this minus 1).
    int CommodityLineCount() const { return static_cast<int>(CommodityLines.size()); }

    // --- stock factsheet file --------------------------------------------------------------
    void OpenStockFactFile();
    int NumberOfStocks();
    // Reads (write false) or writes the 260-byte record of stock market number. A read of a
    // record past the end gives a free record; false when nothing was read or written.
    bool AccessStockRecord(int number, char* record, bool write, bool resetLookups);
    bool IsStockFactFileOpen() const { return stockFd_ >= 0; }

    // --- fact fields by number ---------------------------------------------------------------
    CString GetFact(const MarketIdType& id, FieldNumber field);
    void SetFact(const MarketIdType& id, FieldNumber field, CString text);
    void AccessStockFact(int number, int field, CString& value, bool write);
    void AccessStockRecordField(int number, StockFactRecord& record, int field, CString& value, bool write);
    void FactChanged(int field, int IsStock);

    // --- market state ------------------------------------------------------------------------
    bool IsEmpty(const MarketIdType& id);
    bool IsEmpty(const MarketIdType& id, bool excludeInactive);
    bool IsInactive(const MarketIdType& id);
    bool IsFullyInactive(const MarketIdType& id);

    // --- price format, tick and point value ---------------------------------------------------
    int GetConversionFactor(const MarketIdType& id);
    TickRoundingInfo* GetTickInfo(TickRoundingInfo* out, const MarketIdType& id, bool useCloseTick);
    double GetMinTick(const MarketIdType& id);
    double GetMinTickOfClose(const MarketIdType& id);
    // The money value of a move of one whole point of one contract; 1.0 when the factsheet has no
    // usable value. Remembers the last market asked.
    double GetWholePointValue(const MarketIdType& id);

    // --- market texts and types ----------------------------------------------------------------
    // The exchange text of a market, upper-cased, "CASH" when empty.
    CString GetExchange(const MarketIdType& id);
    // The name of a market (field 4).
    CString GetName(const MarketIdType& id);
    // Whether a market belongs to a market type.
    bool IsMarketIn(const MarketIdType& id, TMarketType type);
    // The group type (0 stock side, 1 futures, 2 fundamental series) of a market type.
    static int GetMarketTypeGroup(TMarketType type);
    static const char* MarketTypeName(TMarketType type);

    // --- exchange details and security types ---------------------------------------------------
    void LoadExchangeDetails();
    void LoadSecurityTypes();

    // --- members --------------------------------------------------------------------------------
    std::vector<SecurityDetail> SecurityDetails;
    std::vector<ExchangeDetail> ExchangeDetails;
    std::vector<CString> EtfSectorCodes, EtfSectorNames;
    int32_t StockRecordLength = kStockRecordSize;
    int32_t StockCacheFirstNumber = -1;
    std::vector<StockFactRecord> StockRecordCache; // 50 records
    std::vector<CString> CommodityLines;           // line k belongs to commodity number k
    // Lines of cdbfacts.adm that a later line of the same number replaced (number 0: the lines
    // without a number), in file order; a save writes them back before their number's line.
    std::vector<std::pair<int, CString>> ShadowedCommodityLines;
    CString SuiteFolder; // with its trailing backslash
    struct WholePointValueCacheType {
        MarketIdType id;
        double value = 1.0;
    } WholePointValueCache;
    bool UseIndexSymbolQualifiers = true;
    int32_t ExcludeInactiveStocks = 0;
    int32_t ExcludeInactiveFutures = 0;
    std::vector<StockIndustrySectorListElement> Sectors, IndustryGroups, NewSectors, NewIndustryGroups;
    std::vector<CString> CommodityGroupKeys, CommodityGroupNames;
    bool UseNewSectorIndustryCodes = false;
    int32_t CommodityFactsDirty = 0;
    int32_t LoadFailed = 1;
    bool AppendApostropheToDelistedSymbol = true;

    static constexpr int kStockCacheRecords = 50;
    static constexpr int kMinCommodityLines = 20000;
    // Highest market number a line of cdbfacts.adm may carry.
    static constexpr int kMaxCommodityNumber = 3999999;

private:
    void LoadEtfSectors(const CString& archives);
    void LoadCommodityFacts(const CString& archives);
    void LoadSectorTable(const CString& archives, const char* file, int codeLength,
                         std::vector<StockIndustrySectorListElement>& list);
    void LoadIndustryTable(const CString& archives, const char* file, int codeLength,
                           std::vector<StockIndustrySectorListElement>& list);
    void LoadCommodityGroups(const CString& archives);
    bool ReadStockFactRecordAt(int number, char* record);
    void CloseStockFactFile();
    CString StockFilePath() const;

    int stockFd_ = -1;
    bool stockReadOnly_ = false;
};

// The one factsheet; set by CDbFact::Load, cleared by CDbFact::Unload.
extern CDbFact* DbFact;

// Fact field k of a commodity line with the guards of fields 5 and 9 ("" past the last field).
CString GetCommaField(const CString& line, int k);

// Stock record state tests.
bool IsStockRecordEmpty(const char* record);
bool IsStockRecordEmptyOrInactive(const char* record, bool excludeInactive);
bool IsStockRecordInactive(const char* record);
bool IsCommodityLineInactive(const CString& line);

// A free stock record: "F" followed by blanks.
void MakeFreeStockRecord(char* record, int length = kStockRecordSize);
