#pragma once
// UncompressedDBObject: the access to the database server's price tables (PriceTables.h). It opens
// a market's table pair (creating an empty pair when both files are missing) and answers the five
// queries the table stream builds its days, its first and last day and its manifest from. Every
// query reports through its out values; problems show in message boxes and as counts of 0.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/DbfTable.h"

class UncompressedDBObject {
public:
    // A row: the record's fields from the second one on, as integers.
    using RowType = std::array<int32_t, 12>;

    UncompressedDBObject();
    ~UncompressedDBObject();
    UncompressedDBObject(const UncompressedDBObject&) = delete;
    UncompressedDBObject& operator=(const UncompressedDBObject&) = delete;

    // Reads the partition date and today's date.
    void Init();
    // True when the market's table pair exists or was created.
    bool OpenTable(int typeCode, int number);

    void selectBulkMarket(int typeCode, int number, int32_t startDate, int32_t endDate, int& rowCount,
                          int& fieldCount);
    // The rows of the first date on or after date that has rows (the walk ends at today).
    void getFirstRecordSet(int typeCode, int number, int& count, int& fieldCount, int32_t& date);
    // The rows of the latest date before date that has rows, on the table getFirstRecordSet left open.
    void getPrevRecordSet(int& count, int& fieldCount, int32_t& date);
    void getSeriesDateRange(int typeCode, int number, int32_t& first, int32_t& last);
    // getSeriesDateRange, then, when the market has rows, getFirstRecordSet from the range's last
    // date, both answered from one look at the table (one status read of a cached table), which
    // stays open for getPrevRecordSet. count and fieldCount are 0 when the range is empty.
    void getLastRecordSet(int typeCode, int number, int32_t& first, int32_t& last, int& count,
                          int& fieldCount, int32_t& date);
    void listContracts(int typeCode, int number, int& rowCount, int& valuesPerRow);

    static int32_t NextCalendarDay(int32_t yyyymmdd);
    static int32_t PrevCalendarDay(int32_t yyyymmdd);

    void ClearBulkRows() { BulkRows.clear(); }
    void ClearRecordSetRows() { RecordSetRows.clear(); }
    void ClearCatalogRows() { CatalogRows.clear(); }
    void ClearSpareRows() { SpareRows.clear(); }
    // Closes the table the record-set queries keep open.
    void CloseTable();

    int MarketNumber = -1;
    int TypeCode = -1;
    int32_t StartDate = 0;
    int32_t EndDate = 0;
    bool BulkLoaded = false;
    int NextBulkRow = -1;
    int BulkFieldCount = 0;
    int RecordSetFieldCount = 0;
    int32_t PartitionDate = 19200101;
    int32_t Today = 0;
    std::vector<RowType> BulkRows;
    std::vector<RowType> RecordSetRows;
    std::vector<RowType> CatalogRows;
    std::vector<RowType> SpareRows;
    std::string DataPath;
    std::string IndexPath;
    std::string LastTablePath;

private:
    // Sets the kind and the pair's paths; the kind's fields and tags, null for an invalid code.
    const tables::TableSchema* PlaceTable(int typeCode, int number);
    // True when the table at DataPath exists or was created now with its index (see OpenTable).
    bool EnsurePair(const tables::TableSchema& schema);
    // The table at DataPath when it has the fields of its kind; null otherwise.
    std::shared_ptr<tables::DbfTable> LoadTable();
    // OpenTable and LoadTable in one: the status of an existing table is read once (by the table
    // cache); a missing pair is created as OpenTable creates it. Null when either would fail;
    // pairThere is OpenTable's answer, so a pair that is there but cannot be read is told apart.
    std::shared_ptr<tables::DbfTable> OpenMarketTable(int typeCode, int number, bool& pairThere);
    // getSeriesDateRange's answer, with typeCode reduced in place; the market's table it was read
    // from (null when there is none or the read failed).
    std::shared_ptr<tables::DbfTable> OpenSeriesDateRange(int& typeCode, int number, int32_t& first,
                                                          int32_t& last);
    // The range getSeriesDateRange answers, from the market's table (typeCode already reduced).
    void SeriesDateRangeIn(const tables::DbfTable& table, int typeCode, int number, int32_t& first,
                           int32_t& last) const;
    // The record set getFirstRecordSet answers, from the market's table, which stays open.
    void FirstRecordSetIn(std::shared_ptr<tables::DbfTable> table, int typeCode, int number, int& count,
                          int& fieldCount, int32_t& date);
    // OpenMarketTable for a query that reads a new table: when the pair is there, the table the
    // record-set queries keep open is closed, and a table that cannot be read is reported as the
    // server's error.
    std::shared_ptr<tables::DbfTable> OpenData(int typeCode, int number, const char* query, bool& pairThere);
    static RowType RowOf(const tables::DbfTable& table, int row);
    // The rows of the found date (-1: none, which closes the table) into RecordSetRows.
    // near: a position near the rows' first one in the open tag (the look-up starts there), or -1.
    void TakeRecordSet(int32_t found, int& count, int& fieldCount, int32_t& date, int near = -1);
    // The message of a query that failed: the query, the place, the data and index paths.
    void ReportFailure(const char* query, int line);

    // What DataPath and IndexPath were made from (PlaceTable): the suite folder, the table code and
    // the block.
    int placedCode_ = -1;
    int placedBlock_ = 0;
    std::string placedSuite_;
    bool placed_ = false;
    // The table OpenMarketTable found to match the schema last, while it lives.
    std::weak_ptr<const tables::DbfTable> matchedTable_;
    const tables::TableSchema* matchedSchema_ = nullptr;
    std::shared_ptr<tables::DbfTable> open_;
    const tables::TagDef* openTag_ = nullptr;
    int keptNumber_ = 0;
    // Where the look-ups of the next query start (every answer is the full look-up's; these only
    // shorten it): the first row of the record set taken last, in the open tag, and the end of the
    // market's rows that SeriesDateRangeIn walked last (a scan's next market begins there).
    int keptStart_ = -1;
    mutable int seriesEnd_ = -1;
    int tableCode_ = -1;
    int catalogNumber_ = -1;
    int catalogCode_ = -1;
    int catalogRows_ = 0;
    int catalogValues_ = 0;
};
