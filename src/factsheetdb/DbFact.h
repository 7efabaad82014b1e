#pragma once
// CDbFact: the in-memory factsheet of every market the suite knows. The commodity side (futures,
// cash series, indexes and other non-stock series) is one comma-separated line per market number,
// read from archives\cdbfacts.adm; the stock side is one fixed 260-byte record per market number in
// archives\sdbfact2.adm, read on demand through a cache of one block of 50 records (and, while a
// whole table is walked, the blocks already read). The one factsheet of the program is reached
// through the global pointer DbFact.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "CommodityLines.h"
#include "ExchangeDetails.h"
#include "MarketId.h"
#include "StockRecordLayout.h"
#include "Util/CString.h"
#include "Util/PriceConversion.h"
#include "Util/ScalingList.h"

// The tick record of a market. It has the layout of the price conversion record so the conversion
// routines take it in that record's place: cvf, units per tick (unitsPerPoint), units per tick of
// the close (secondUnits) and the fractional-tick flag (fractionalStep).
using TickRoundingInfo = ConversionFactorInfo;

// One stock-side record as stored (the first 260 bytes of a record of sdbfact2.adm; its layout is
// in StockRecordLayout.h).
using StockFactRecord = std::array<char, kStockRecordSize>;

// A code and its name: one entry of the sector and industry-group tables.
struct StockIndustrySectorListElement {
    CString code;
    CString name;
};

// One sector or industry-group code table: its entries in file order and a view of them sorted by
// code ignoring case, which a change of the entries marks for rebuilding before the next search.
class StockIndustrySectorTable {
public:
    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const StockIndustrySectorListElement& operator[](size_t i) const { return elements_[i]; }
    StockIndustrySectorListElement& operator[](size_t i) {
        viewCurrent_ = false;
        return elements_[i];
    }
    void clear() {
        elements_.clear();
        view_.clear();
        viewCurrent_ = false;
    }
    void push_back(StockIndustrySectorListElement element) {
        elements_.push_back(std::move(element));
        viewCurrent_ = false;
    }
    // Refills the view with one entry per element in element order and sorts it by code.
    void RebuildSortedView();
    // Bisection of the sorted view (rebuilt first when stale): found, or the index where the
    // code would stand.
    void Find(const CString& code, bool& found, int& index);
    // The name of a code; false when the table does not hold it.
    bool NameOfCode(const CString& code, CString& name);

private:
    std::vector<StockIndustrySectorListElement> elements_;
    std::vector<const StockIndustrySectorListElement*> view_;
    bool viewCurrent_ = false;
};

// One market of a side with its look-up symbol: upper-case, NUL-padded; an inactive stock's
// symbol carries its apostrophe, also as a 21st character.
struct SymbolLookupElement {
    static constexpr int kSymbolLength = 20;
    int32_t number = 0;
    char symbol[kSymbolLength + 2] = {};
    bool active = false;
};

// One stock market's record held for the texts of its fields, so that a row of the table reads it
// once: read on first use, and again after any stock record was written (reading some fields
// stores into the file, e.g. a currency taken from the exchange).
struct StockRowRecord {
    int number = 0;
    bool loaded = false;     // the read was made
    bool read = false;       // it found a record (false: no stock file, or a number below 1000)
    uint64_t writeCount = 0; // the factsheet's count of stock record writes at the read
    StockFactRecord record{};
};

// A text field of a stock record as its fact field reads it: without trailing blanks, NULs and
// control characters.
std::string_view StockRecordText(const char* record, StockField field);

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
    // Raises ECorruptOrMissingMetaFileError naming the failing file.
    bool LoadMetaFiles(const char* archivesPath);
    // When a commodity line was changed: applies this program's changes to cdbfacts.adm as the
    // file is now (other markets' lines as another program left them, a changed field made on its
    // market's line as the file holds it), under the lock that every writer of the file takes,
    // replacing it as a whole, durably; then reloads the factsheet files.
    void SaveCommodityFacts();
    bool GetCommodityLine(int number, CString& line) const;
    void StoreCommodityLine(int number, CString line, bool resetLookups);
    // Stores market number's line (1 up to the count) with field k replaced by text; a save makes
    // the change on the market's line as cdbfacts.adm holds it then.
    void StoreCommodityField(int number, int k, const CString& text);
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
    // While one lives, the blocks of stock records read are kept, up to kKeptStockBlockBytes of
    // records (32 MiB: 2,581 blocks, 129,050 stocks) and within the file's records at its start,
    // so a walk of a table in another order than the numbers' (a table sorted by name) reads each
    // block from the file once instead of once per row. A block past the bound goes through the
    // one-block cache as before. Writes of this program update a kept block; what forgets the
    // cached block when the file is opened or the look-ups are reset forgets the kept ones too,
    // and the last keeping to end lets them go. Scopes may nest. The memory the blocks are read
    // into stays for the next keeping (KeptStockMemoryBytes), so only the first walk of a run
    // takes fresh memory, a large piece at a time.
    class StockBlockKeeping {
    public:
        explicit StockBlockKeeping(CDbFact& db);
        ~StockBlockKeeping();
        StockBlockKeeping(const StockBlockKeeping&) = delete;
        StockBlockKeeping& operator=(const StockBlockKeeping&) = delete;

    private:
        CDbFact& db_;
    };
    static constexpr size_t kKeptStockBlockBytes = size_t(32) << 20;
    // The bytes of records kept now (0 outside a StockBlockKeeping).
    size_t KeptStockBlockBytes() const { return keptBytes_; }
    // The memory held for kept blocks, also between keepings (at most kKeptStockBlockBytes).
    size_t KeptStockMemoryBytes() const { return keptMemoryBytes_; }
    // Asks the processor to bring stock number's record into its caches when its block is kept,
    // for a read of it a little later (a table walked out of number order); else nothing.
    void PrefetchStockRecord(int number) const;
    // The blocks of 50 records read from the stock file so far.
    uint64_t StockBlockReads() const { return stockBlockReads_; }

    // --- fact fields by number ---------------------------------------------------------------
    CString GetFact(const MarketIdType& id, FieldNumber field);
    // Writes a field; a write to the market whose whole point value is remembered forgets it.
    void SetFact(const MarketIdType& id, FieldNumber field, CString text);
    // The text SetFact(id, field, text) stores, as its place reads back: on the stock side a text
    // field holds text cut to its width (a currency its first 3 characters, a sector or industry
    // its old 2-character code), trailing blanks dropped; on the commodity side a comma becomes a
    // blank. Other fields: text unchanged.
    static CString FactTextAsStored(const MarketIdType& id, FieldNumber field, const CString& text);
    void AccessStockFact(int number, int field, CString& value, bool write);
    void AccessStockRecordField(int number, StockFactRecord& record, int field, CString& value, bool write);
    void FactChanged(int field, int IsStock);

    // --- texts of a stock from its record read once -------------------------------------------
    // The same texts as GetFact, GetExchange, GetSymbol, GetName and GetCurrency give for stock
    // row.number, appended to out; the record is read (again) as StockRowRecord says.
    void AppendStockFact(std::string& out, StockRowRecord& row, FieldNumber field);
    void AppendStockExchange(std::string& out, StockRowRecord& row);
    void AppendStockSymbol(std::string& out, StockRowRecord& row);
    void AppendStockName(std::string& out, StockRowRecord& row);
    // GetSectorName and GetSectorIndustryName of a stock.
    void AppendStockSectorName(std::string& out, StockRowRecord& row);
    void AppendStockSectorIndustryName(std::string& out, StockRowRecord& row);
    // A stock name with its mixed case repaired, as GetName shows it, appended to out.
    static void AppendRepairedName(std::string& out, std::string_view stored);
    // The codes GetStockSectorCode and GetStockIndustryCode give, and GetStockSectorIndustryName.
    void AppendStockSectorCode(std::string& out, StockRowRecord& row);
    void AppendStockIndustryCode(std::string& out, StockRowRecord& row);
    void AppendStockSectorAndIndustry(std::string& out, StockRowRecord& row);
    // The record of row.number (null when there is none), read when it was not yet or a stock
    // record was written since.
    const char* StockRowData(StockRowRecord& row) {
        if (!row.loaded || row.writeCount != stockWrites_) return ReadStockRow(row);
        return row.read ? row.record.data() : nullptr;
    }
    // The text one of the Append functions above gives for stock number, on a row read afresh.
    CString StockRowText(int number, void (CDbFact::*append)(std::string&, StockRowRecord&));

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
    // usable value. Remembers the last market asked, until a field of that market is written or
    // the factsheet files are loaded again.
    double GetWholePointValue(const MarketIdType& id);
    // Forgets the remembered whole point value.
    void ForgetWholePointValue() { WholePointValueCache = WholePointValueCacheType(); }
    // The number a point value text (field 8) holds: the decimal number after the characters in
    // front of its first digit or decimal point (a currency sign, a blank, a sign). False when
    // there is none ("ten") or no double holds it; value is then 0.
    static bool ReadPointValue(std::string_view text, double& value);

    // --- market texts and types ----------------------------------------------------------------
    // The exchange text of a market, upper-cased, "CASH" when empty.
    CString GetExchange(const MarketIdType& id);
    // The name of a market (field 4).
    CString GetName(const MarketIdType& id);
    // Whether a market belongs to a market type.
    bool IsMarketIn(const MarketIdType& id, TMarketType type);
    // Which of the wanted market types a market belongs to: for each the answer of IsMarketIn, with
    // the market's exchange, name and fields read once for all of them.
    std::bitset<MarketTypeCount> MarketTypesOf(const MarketIdType& id, std::bitset<MarketTypeCount> wanted);
    // The group type (0 stock side, 1 futures, 2 fundamental series) of a market type.
    static int GetMarketTypeGroup(TMarketType type);
    static const char* MarketTypeName(TMarketType type);
    // The short code of a market type ("All", "Fut", "Cash", ...): its text form in the
    // data-series wizard's filters.
    static const char* MarketTypeShortCode(TMarketType type);

    // --- exchange details and security types ---------------------------------------------------
    void LoadExchangeDetails();
    void LoadSecurityTypes();

    // --- symbol look-up -------------------------------------------------------------------------
    // The market number of a typed symbol (or a number written as text) on one side; -1 when none.
    // With activeOnly only markets that are not fully inactive are found.
    int FindSymbol(const char* symbol, int IsStock, bool activeOnly);
    int LookUpSymbol(const char* symbol, int IsStock, bool activePass);
    void BuildSymbolLookupLists();
    // The lists sorted by symbol: pointers to the elements of one side.
    class SortedSymbolLookupListClass : public NonNullRefScalingList<SymbolLookupElement> {
    public:
        int Compare(const SymbolLookupElement* a, const SymbolLookupElement* b) override;
    };
    int SearchSymbolLookupList(SortedSymbolLookupListClass& list, CString symbol, int IsStock);

    // --- symbols, names and exchanges ------------------------------------------------------------
    CString GetSymbol(const MarketIdType& id);
    int GetExchangeListIndex(const MarketIdType& id);
    void StoreStockClose(int number, int32_t price, bool previous);
    // The stock's stored latest close (with previous: its previous close) in points; false when the
    // record cannot be read or the close is four blanks.
    bool GetStockClose(int number, bool previous, int32_t& price);

    // --- currency and date range ------------------------------------------------------------------
    CString GetCurrency(const MarketIdType& id);
    int GetStartDate(const MarketIdType& id);
    int GetLastDate(const MarketIdType& id);

    // --- groups, sectors and industries -------------------------------------------------------------
    int FindCommodityGroupKey(const char* key);
    CString GetCommodityGroupKey(int number);
    CString GetIndustryGroupCode(const MarketIdType& id);
    CString GetSectorName(const MarketIdType& id);
    CString GetSectorIndustryName(const MarketIdType& id);
    CString GetEtfSectorName(int number);
    // The ETF sector code (1..17) of stock number from the known-ETF table or the keyword rules of
    // its name; 0 for an empty market or when no rule applies. Writes nothing.
    int GuessEtfSectorCode(int number);
    CString GetStockSectorCode(int number);
    CString GetStockIndustryCode(int number);
    CString GetSectorNameOfCode(const char* code);
    CString GetIndustryGroupNameOfCode(const char* code);
    CString GetStockSectorName(int number);
    CString GetStockSectorIndustryName(int number);

    // --- market group and footnotes -------------------------------------------------------------------
    // 0 stock side, 1 futures, 2 fundamental series: the first group type the market is in; raises
    // for a market in none of them.
    int GetMarketGroup(const MarketIdType& id);
    // The same, -1 for a market in none of the group types (a commodity-side series numbered below
    // 2000 on COT, ECON or IndIndex, one numbered from 4000 to 4999).
    int FindMarketGroup(const MarketIdType& id);
    // The remarks of a market from archives\cdbnotes.adm or sdbnotes.adm, joined by blanks.
    CString GetFootNotes(const MarketIdType& id);
    bool IsStockFactFileReadOnly() const { return stockReadOnly_; }

    // --- members --------------------------------------------------------------------------------
    std::vector<SecurityDetail> SecurityDetails;
    std::vector<ExchangeDetail> ExchangeDetails;
    std::vector<CString> EtfSectorCodes, EtfSectorNames;
    int32_t StockRecordLength = kStockRecordSize;
    int32_t StockCacheFirstNumber = -1;
    std::vector<StockFactRecord> StockRecordCache; // 50 records
    CommodityLineList CommodityLines;              // line k belongs to commodity number k
    CString SuiteFolder;                           // with its trailing backslash
    struct WholePointValueCacheType {
        MarketIdType id;
        double value = 1.0;
    } WholePointValueCache;
    bool UseIndexSymbolQualifiers = true;
    int32_t ExcludeInactiveStocks = 0;
    int32_t ExcludeInactiveFutures = 0;
    StockIndustrySectorTable Sectors, IndustryGroups, NewSectors, NewIndustryGroups;
    // The look-up lists by side (0 commodity, 1 stock) and the one-entry caches of FindSymbol:
    // commodity active pass, stock active pass, commodity all pass, stock all pass.
    std::vector<SymbolLookupElement> SymbolLookupElements[2];
    SortedSymbolLookupListClass ActiveSymbolLists[2], AllSymbolLists[2];
    struct FindSymbolCacheEntry {
        bool filled = false;
        int32_t answer = -1;
        CString symbol;
    } FindSymbolCache[4];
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
                         StockIndustrySectorTable& list);
    void LoadIndustryTable(const CString& archives, const char* file, int codeLength,
                           StockIndustrySectorTable& list);
    // Reads up to count whole records from number on straight from the file (not the cache);
    // the number of records read.
    int ReadStockRecordsFromFile(int number, int count, char* records);
    void BuildCommoditySymbolList();
    void BuildStockSymbolList();
    bool symbolSideBuilt_[2] = {false, false};
    void LoadCommodityGroups(const CString& archives);
    bool ReadStockFactRecordAt(int number, char* record);
    void CloseStockFactFile();
    CString StockFilePath() const;

    int stockFd_ = -1;
    bool stockReadOnly_ = false;
    uint64_t stockWrites_ = 0;           // stock record writes made through AccessStockRecord
    std::vector<char> stockBlockBuffer_; // the last block read from the stock file, as read
    uint64_t stockBlockReads_ = 0;
    // The kept blocks' records, block index (number / 50 - 20) after block index, in one piece of
    // memory (past 2 MiB: aligned to 2 MiB and made present 2 MiB at a time when a block in that
    // piece is first read); it outlives the keepings.
    struct KeptMemoryRelease {
        std::align_val_t alignment;
        void operator()(StockFactRecord* records) const;
    };
    std::unique_ptr<StockFactRecord, KeptMemoryRelease> keptMemory_;
    size_t keptMemoryBytes_ = 0;
    std::vector<bool> keptPiecePresent_;
    // By block index, the keeping in which the block was read into the kept memory; a block is
    // kept when that is the keeping under way (keptSerial_).
    std::vector<uint64_t> keptIn_;
    uint64_t keptSerial_ = 1;
    size_t keptBytes_ = 0;
    int keepingDepth_ = 0;
    size_t keptBlockLimit_ = 0; // block indexes from here on are not kept
    // Reads the 50 records of the block starting at number block into records; records past the
    // end of the file are free records.
    void FillStockBlock(int block, StockFactRecord* records);
    // The kept block of number block: the one kept, one read now when the bound allows, or null.
    StockFactRecord* KeptStockBlock(int block);
    // Forgets the cached block and the kept ones.
    void ForgetStockBlocks();
    // Whether block index holds a block read in the keeping under way.
    bool BlockKept(size_t index) const {
        return keepingDepth_ > 0 && index < keptBlockLimit_ && keptIn_[index] == keptSerial_;
    }
    // Makes the kept memory hold the blocks below keptBlockLimit_ (false when it cannot).
    bool HoldKeptMemory();
    const char* ReadStockRow(StockRowRecord& row);
    // The read side of AccessStockRecordField: false when the field leaves value as it was.
    bool AppendStockRecordField(std::string& out, int number, StockFactRecord& record, int field);
};

// The one factsheet; set by CDbFact::Load, cleared by CDbFact::Unload.
extern CDbFact* DbFact;

// A text as a field of a commodity line holds it: a comma, which would split the field, a blank.
CString CommodityFieldText(const CString& text);

// Fact field k of a commodity line with the guards of fields 5 and 9 ("" past the last field).
CString GetCommaField(std::string_view line, int k);
inline CString GetCommaField(const CString& line, int k) {
    return GetCommaField(std::string_view(line.str()), k);
}

// Stock record state tests.
bool IsStockRecordEmpty(const char* record);
bool IsStockRecordEmptyOrInactive(const char* record, bool excludeInactive);
bool IsStockRecordInactive(const char* record);
bool IsCommodityLineInactive(const CString& line);

// The close-field type (0..3) of a close-field code ("", "S", "T", "A", any case); 0 when unknown.
int CloseFieldTypeFromCode(const char* code);
// "Unclassified", "Settlement", "Last Trade", "Last Activity (Trade or Settlement)".
const char* CloseFieldTypeName(int type);

// A free stock record: "F" followed by blanks.
void MakeFreeStockRecord(char* record, int length = kStockRecordSize);
