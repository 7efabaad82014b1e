// The database server's price tables (UncompressedDBObject) and the stream of one market over them
// (TUncompressedDBFile).
#include "UnCompDBFile.h"

#include <algorithm>
#include <cstdio>

#include "DataStreams.h"
#include "PriceFileFormat.h"
#include "PriceTables.h"
#include "Util/Dates.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "Util/UiHooks.h"
#include "factsheetdb/DbFact.h"
#include "platform/Clock.h"
#include "tables/TableWriter.h"

namespace {

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthLength(int year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// The date of a key's date part ("%8d"), or -1 when it is not a calendar date in that form.
int32_t KeyDate(std::string_view text) {
    int32_t value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size()) return -1;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    const int year = value / 10000, month = value / 100 % 100, day = value % 100;
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(year, month)) return -1;
    return value;
}

std::string TableFolder() {
    return GetTarnwickDirectory().str() + "archives";
}

} // namespace

UncompressedDBObject::UncompressedDBObject() {
    Init();
}

UncompressedDBObject::~UncompressedDBObject() {
    CloseTable();
}

void UncompressedDBObject::Init() {
    // The partition date is the one start-up read from the server's settings (UncompressedDB), so
    // the tables and the combined stream split the history at the same day.
    if (UncompressedDB && UncompressedDB->PartitionDate > 0) PartitionDate = UncompressedDB->PartitionDate;
    Today = platform::TodayYmd();
}

int32_t UncompressedDBObject::NextCalendarDay(int32_t d) {
    int year = d / 10000, month = d / 100 % 100, day = d % 100;
    if (month < 1 || month > 12) return d + 1;
    if (++day > MonthLength(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return year * 10000 + month * 100 + day;
}

int32_t UncompressedDBObject::PrevCalendarDay(int32_t d) {
    int year = d / 10000, month = d / 100 % 100, day = d % 100;
    if (month < 1 || month > 12) return d - 1;
    if (--day < 1) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        day = MonthLength(year, month);
    }
    return year * 10000 + month * 100 + day;
}

void UncompressedDBObject::CloseTable() {
    open_.reset();
    openTag_ = nullptr;
}

const tables::TableSchema* UncompressedDBObject::PlaceTable(int typeCode, int number) {
    const tables::TableSchema* schema = pricetables::Schema(typeCode);
    if (!schema) return nullptr;
    tableCode_ = typeCode;
    // The pair's paths are made again only for another table: the markets of a scan come in
    // number order, a hundred or more to a table.
    const CString suite = GetTarnwickDirectory();
    const int block = pricetables::BlockNumber(typeCode, number);
    if (!placed_ || typeCode != placedCode_ || block != placedBlock_ || suite.str() != placedSuite_) {
        const std::string folder = TableFolder();
        DataPath = pricetables::DataPath(folder, typeCode, number);
        IndexPath = pricetables::IndexPath(folder, typeCode, number);
        placedCode_ = typeCode;
        placedBlock_ = block;
        placedSuite_ = suite.str();
        placed_ = true;
    }
    return schema;
}

bool UncompressedDBObject::EnsurePair(const tables::TableSchema& schema) {
    // The rows are read from the table itself, so a table whose index file is missing still
    // answers (its index file is not looked for); an index file alone is no table, and an existing
    // file is never written over.
    if (DoesFileExist(DataPath.c_str())) return true;
    if (DoesFileExist(IndexPath.c_str())) return false;
    CloseTable();
    return tables::WriteTablePair(DataPath, IndexPath, schema, {}) == 0;
}

bool UncompressedDBObject::OpenTable(int typeCode, int number) {
    const tables::TableSchema* schema = PlaceTable(typeCode, number);
    return schema && EnsurePair(*schema);
}

std::shared_ptr<tables::DbfTable> UncompressedDBObject::LoadTable() {
    std::string error;
    std::shared_ptr<tables::DbfTable> table = tables::DbfTable::Open(DataPath, error);
    // A table of another layout would be read at fields it does not have: it cannot be opened.
    const tables::TableSchema* schema = pricetables::Schema(tableCode_);
    if (table && (!schema || !table->Matches(*schema))) return nullptr;
    return table;
}

std::shared_ptr<tables::DbfTable> UncompressedDBObject::OpenMarketTable(int typeCode, int number,
                                                                        bool& pairThere) {
    pairThere = false;
    const tables::TableSchema* schema = PlaceTable(typeCode, number);
    if (!schema) return nullptr;
    std::string error;
    bool found = false;
    std::shared_ptr<tables::DbfTable> table = tables::DbfTable::OpenRegularFile(DataPath, error, found);
    // A table file that is there was read (or refused) as LoadTable reads it; without one the pair
    // is looked for and made as OpenTable does, then read.
    if (!found) {
        pairThere = EnsurePair(*schema);
        return pairThere ? LoadTable() : nullptr;
    }
    pairThere = true;
    if (!table) return table;
    // A table is held to its schema once while it lives: the markets of a scan ask for the same
    // one a hundred times or more.
    if (matchedSchema_ != schema || matchedTable_.lock() != table) {
        if (!table->Matches(*schema)) return nullptr;
        matchedTable_ = table;
        matchedSchema_ = schema;
    }
    return table;
}

std::shared_ptr<tables::DbfTable> UncompressedDBObject::OpenData(int typeCode, int number, const char* query,
                                                                 bool& pairThere) {
    std::shared_ptr<tables::DbfTable> table = OpenMarketTable(typeCode, number, pairThere);
    if (!pairThere) return nullptr;
    CloseTable();
    if (!table) {
        char text[1024];
        std::snprintf(text, sizeof text, "Server error opening %s in %s(...)", DataPath.c_str(), query);
        GenMessageBox(text);
    }
    return table;
}

UncompressedDBObject::RowType UncompressedDBObject::RowOf(const tables::DbfTable& table, int row) {
    RowType values{};
    const int fields = std::min(table.FieldCount() - 1, 12);
    for (int f = 0; f < fields; ++f)
        values[static_cast<size_t>(f)] = table.FieldInt(row, f + 1);
    return values;
}

void UncompressedDBObject::ReportFailure(const char* query, int line) {
    GenMessageBox(std::string(query) + "( ) cdbio\\UnCompDBFile(" + std::to_string(line) +
                  "):\nException caught: " + DataPath + "\n" + IndexPath);
}

void UncompressedDBObject::selectBulkMarket(int typeCode, int n, int32_t startDate, int32_t endDate,
                                            int& rowCount, int& fieldCount) {
    typeCode = pricetables::ReduceTypeCode(typeCode);
    rowCount = fieldCount = 0;
    if (typeCode < 0) {
        GenMessageBox("Invalid Market Type");
        return;
    }
    if (typeCode == 256) n = StockBlockBase(n);
    try {
        bool pairThere = false;
        std::shared_ptr<tables::DbfTable> table = OpenData(typeCode, n, "selBulkMarket", pairThere);
        if (!pairThere) LastTablePath.clear();
        if (!table) return;
        LastTablePath = DataPath;
        const tables::TagDef* tagDef =
            pricetables::FindTag(typeCode, typeCode == 2 || typeCode == 258 ? "IDX_SERIES" : "IDX_ALL");
        const tables::Tag& tag = table->GetTag(*tagDef);
        if (startDate < 1) startDate = PartitionDate;
        StartDate = startDate;
        EndDate = endDate;
        BulkRows.clear();
        const std::string prefix = pricetables::NumberText(n);
        const int date = table->FieldIndex("DATE");
        for (int p = tag.LowerBound(prefix); tag.Begins(p, prefix); ++p) {
            const int row = tag.Row(p);
            if (table->FieldInt(row, date) >= PartitionDate) BulkRows.push_back(RowOf(*table, row));
        }
        rowCount = static_cast<int>(BulkRows.size());
        fieldCount = table->FieldCount() - 1;
        BulkFieldCount = fieldCount;
    } catch (const std::exception& e) {
        char text[2048];
        std::snprintf(text, sizeof text,
                      "pellorin.dll\nselectBulkMarket( ) cdbio\\UnCompDBFile(%d):\nException caught: %s\n%s",
                      __LINE__, DataPath.c_str(), IndexPath.c_str());
        GenMessageBox(text);
        Ui().MessageBox("Exception", e.what(), MsgButtons::OK, MsgIcon::Error);
        rowCount = fieldCount = 0;
        CloseTable();
    }
}

void UncompressedDBObject::TakeRecordSet(int32_t found, int& count, int& fieldCount, int32_t& date,
                                         int near) {
    keptStart_ = -1;
    if (found < 0) {
        count = fieldCount = 0;
        date = 0;
        CloseTable();
        return;
    }
    date = found;
    const std::string key = pricetables::NumberDateKey(keptNumber_, date);
    const tables::Tag& tag = open_->GetTag(*openTag_);
    RecordSetRows.clear();
    keptStart_ = tag.LowerBoundNear(near, key);
    for (int p = keptStart_; tag.Begins(p, key); ++p)
        RecordSetRows.push_back(RowOf(*open_, tag.Row(p)));
    count = static_cast<int>(RecordSetRows.size());
    fieldCount = open_->FieldCount();
    RecordSetFieldCount = fieldCount;
}

void UncompressedDBObject::getFirstRecordSet(int typeCode, int n, int& count, int& fieldCount,
                                             int32_t& date) {
    typeCode = pricetables::ReduceTypeCode(typeCode);
    count = fieldCount = 0;
    if (typeCode < 0) {
        GenMessageBox("Invalid Market Type");
        date = 0;
        return;
    }
    bool pairThere = false;
    std::shared_ptr<tables::DbfTable> table = OpenData(typeCode, n, "getFirstRecordSet", pairThere);
    if (!table) return;
    FirstRecordSetIn(std::move(table), typeCode, n, count, fieldCount, date);
}

void UncompressedDBObject::FirstRecordSetIn(std::shared_ptr<tables::DbfTable> table, int typeCode, int n,
                                            int& count, int& fieldCount, int32_t& date) {
    const bool block = StockBlockMember(n) == 0;
    const bool series = typeCode == 2 || typeCode == 258 || (typeCode == 256 && !block);
    openTag_ = pricetables::FindTag(typeCode, series ? "IDX_SERIES" : "IDX_ALL");
    open_ = std::move(table);
    keptNumber_ = n;
    if (date < 1) date = PartitionDate;
    // The first date on or after date with rows, as the day-by-day walk up to today finds it.
    const tables::Tag& tag = open_->GetTag(*openTag_);
    const std::string prefix = pricetables::NumberText(n);
    // Every key the record-set queries walk has the date after the number (or the group), as the
    // DATE field holds it.
    const int dateField = open_->FieldIndex("DATE");
    int32_t found = -1;
    int at = -1; // the found date's row, where its rows begin (or near there)
    // The last date's rows end where the market's rows end in the range look-up's tag, a good
    // start for the look-up wherever the two tags hold the market's rows at the same positions
    // (the answer is LowerBound's from any start).
    for (int p = tag.LowerBoundNear(seriesEnd_ - 1, pricetables::NumberDateKey(n, date)); tag.Begins(p, prefix);
         ++p) {
        const int32_t d = KeyDate(open_->FieldBytes(tag.Row(p), dateField));
        if (d < 0) continue;
        if (d == date || (date < Today && d <= Today)) found = d, at = p;
        break;
    }
    TakeRecordSet(found, count, fieldCount, date, at);
}

void UncompressedDBObject::getPrevRecordSet(int& count, int& fieldCount, int32_t& date) {
    if (!open_) return;
    try {
        const tables::Tag& tag = open_->GetTag(*openTag_);
        const std::string prefix = pricetables::NumberText(keptNumber_);
        const int dateField = open_->FieldIndex("DATE");
        // The latest date before date with rows; the walk back ends at 19200101.
        int32_t found = -1;
        int at = -1; // the found date's last row
        // After a record set of date the look-up starts at its first row.
        for (int p = tag.LowerBoundNear(keptStart_, pricetables::NumberDateKey(keptNumber_, date)) - 1;
             tag.Begins(p, prefix); --p) {
            const int32_t d = KeyDate(open_->FieldBytes(tag.Row(p), dateField));
            if (d < 0) continue;
            if (d >= 19200101 && d < date) found = d, at = p;
            break;
        }
        TakeRecordSet(found, count, fieldCount, date, at);
    } catch (const std::exception&) {
        ReportFailure("getPrevRecordSet", __LINE__);
        count = fieldCount = 0;
        date = 0;
        CloseTable();
    }
}

std::shared_ptr<tables::DbfTable> UncompressedDBObject::OpenSeriesDateRange(int& typeCode, int n,
                                                                            int32_t& first, int32_t& last) {
    typeCode = pricetables::ReduceTypeCode(typeCode);
    first = last = 0;
    if (typeCode < 0) {
        GenMessageBox("Invalid Market Type");
        return nullptr;
    }
    try {
        bool pairThere = false;
        std::shared_ptr<tables::DbfTable> table = OpenMarketTable(typeCode, n, pairThere);
        if (table) SeriesDateRangeIn(*table, typeCode, n, first, last);
        return table;
    } catch (const std::exception&) {
        first = last = 0;
        return nullptr;
    }
}

void UncompressedDBObject::getSeriesDateRange(int typeCode, int n, int32_t& first, int32_t& last) {
    OpenSeriesDateRange(typeCode, n, first, last);
}

void UncompressedDBObject::getLastRecordSet(int typeCode, int n, int32_t& first, int32_t& last, int& count,
                                            int& fieldCount, int32_t& date) {
    count = fieldCount = 0;
    std::shared_ptr<tables::DbfTable> table = OpenSeriesDateRange(typeCode, n, first, last);
    if (last == 0) return;
    CloseTable();
    date = last;
    FirstRecordSetIn(std::move(table), typeCode, n, count, fieldCount, date);
}

void UncompressedDBObject::SeriesDateRangeIn(const tables::DbfTable& table, int typeCode, int n,
                                             int32_t& first, int32_t& last) const {
    const tables::TagDef* tagDef = pricetables::FindTag(
        typeCode, typeCode == 256 && StockBlockMember(n) == 0 ? "IDX_ALL" : "IDX_SERIES");
    const tables::Tag& tag = table.GetTag(*tagDef);
    const int dateField = table.FieldIndex("DATE");
    first = 99999999;
    last = 0;
    const std::string prefix = pricetables::NumberText(n);
    // Markets come in number order: one's rows begin mostly where the one before it ended.
    int p = tag.LowerBoundNear(seriesEnd_, prefix);
    const int end = tag.PrefixEnd(p, prefix);
    seriesEnd_ = end;
    int32_t lastRead = 0;
    if (p < end) {
        last = table.FieldInt(tag.Row(p), dateField);
        for (; p < end; ++p) {
            const int32_t d = table.FieldInt(tag.Row(p), dateField);
            first = std::min(first, d);
            if (PartitionDate <= d && d <= Today && d > last) last = d;
            lastRead = d;
        }
    }
    if (last < first) std::swap(first, last);
    if (last == 99999999) last = 0;
    if (last < lastRead) last = lastRead;
}

void UncompressedDBObject::listContracts(int typeCode, int n, int& rowCount, int& valuesPerRow) {
    typeCode = pricetables::ReduceTypeCode(typeCode);
    if (typeCode < 0) {
        GenMessageBox("Invalid Market Type");
        rowCount = valuesPerRow = 0;
        return;
    }
    const bool options = typeCode == 1 || typeCode == 257;
    if (catalogNumber_ == n && catalogCode_ == typeCode && catalogRows_ > 0) {
        rowCount = catalogRows_;
        valuesPerRow = catalogValues_;
        return;
    }
    rowCount = valuesPerRow = 0;
    try {
        bool pairThere = false;
        std::shared_ptr<tables::DbfTable> table = OpenMarketTable(typeCode, n, pairThere);
        if (!pairThere) return;
        if (!table) {
            ReportFailure("listContracts", __LINE__);
            return;
        }
        CatalogRows.clear();
        const tables::Tag& tag = table->GetTag(*pricetables::FindTag(typeCode, "IDX_SERIES"));
        const int dateField = table->FieldIndex("DATE");
        const auto walk = [&](int number, auto&& each) {
            const std::string prefix = pricetables::NumberText(number);
            for (int p = tag.LowerBound(prefix); tag.Begins(p, prefix); ++p)
                each(tag.Row(p));
        };
        if (typeCode == 0 || options) {
            const int dmdy = table->FieldIndex("DMDY");
            const int strike = options ? table->FieldIndex("STRIKE") : -1;
            walk(n, [&](int row) {
                const int32_t d = table->FieldInt(row, dmdy);
                const int32_t s = options ? table->FieldInt(row, strike) : 0;
                const int32_t date = table->FieldInt(row, dateField);
                RowType* current = CatalogRows.empty() ? nullptr : &CatalogRows.back();
                const bool same = current && (*current)[0] == d && (!options || (*current)[1] == s);
                if (!same) {
                    RowType r{};
                    r[0] = d;
                    if (options) r[1] = s;
                    r[options ? 2 : 1] = date;
                    r[options ? 3 : 2] = date;
                    CatalogRows.push_back(r);
                } else {
                    int32_t& lastDate = (*current)[options ? 3 : 2];
                    lastDate = std::max(lastDate, date);
                }
            });
        } else {
            const int base = typeCode == 256 ? StockBlockBase(n) : n;
            const int members = typeCode == 256 ? kStockBlockSize : 1;
            for (int m = base; m < base + members; ++m) {
                int32_t firstDate = -1, latest = 0;
                walk(m, [&](int row) {
                    const int32_t date = table->FieldInt(row, dateField);
                    if (firstDate < 0) firstDate = date;
                    latest = std::max(latest, date);
                });
                if (firstDate < 0) continue;
                RowType r{};
                r[0] = typeCode == 256 ? StockBlockMember(m) : pricefile::kFiveMonthsBackKey;
                r[1] = std::max(firstDate, PartitionDate);
                r[2] = std::min(latest, Today);
                CatalogRows.push_back(r);
            }
        }
        if (!CatalogRows.empty()) {
            rowCount = static_cast<int>(CatalogRows.size());
            valuesPerRow = options ? 4 : 3;
        }
        catalogNumber_ = n;
        catalogCode_ = typeCode;
        catalogRows_ = rowCount;
        catalogValues_ = valuesPerRow;
    } catch (const std::exception&) {
        ReportFailure("listContracts", __LINE__);
        rowCount = valuesPerRow = 0;
    }
}

// TUncompressedDBFile

namespace {

// A table row as a contract record; fieldCount is the count the rows' query reported.
void RowToContract(const UncompressedDBObject::RowType& row, int code, int fieldCount, int isOption,
                   SingleContractDataDayCore& c) {
    ClearSingleContractDataDayCore(c);
    const int k = code == 1 || code == 257 ? 1 : code == 2 || code == 258 ? -1 : 0;
    const int o = k == 1 ? 1 : 0;
    auto at = [&row](int i) { return i >= 0 && i < 12 ? row[static_cast<size_t>(i)] : 0; };
    if (k == -1) {
        c.date = at(0);
        c.firstKey = pricefile::kFiveMonthsBackKey;
        c.open = at(1);
        c.high = at(2);
        c.low = at(3);
        c.close = at(4);
        c.further1 = c.further2 = c.close;
        return;
    }
    c.date = at(k + 1);
    c.firstKey = code == 256 ? StockBlockMember(at(0)) : at(0);
    c.secondKey = k == 1 ? at(1) : 0;
    c.open = k == 1 ? (fieldCount > 10 ? at(10) : at(3)) : at(2);
    c.high = at(k - o + 3);
    c.low = at(k - o + 4);
    c.close = at(k - o + 5);
    if (k == 1) {
        c.further1 = at(6);
        c.further2 = at(7);
    } else {
        c.further1 = c.further2 = c.close;
    }
    c.volume = at(k + o + 6);
    c.openInterest = at(k + o + 7);
    if (isOption == 2) c.volume = c.openInterest = 0;
}

void RowsToDay(const std::vector<UncompressedDBObject::RowType>& rows, int code, int fieldCount, int isOption,
               int32_t date, StoredDay& day) {
    day.MakeEmpty();
    day.Reserve(static_cast<int>(rows.size()), false);
    day.date = date;
    for (const UncompressedDBObject::RowType& row : rows)
        RowToContract(row, code, fieldCount - 1, isOption, day.records[day.count++]);
}

// The factsheet's last date of a plain stock, -1 when it has none.
int32_t FactsheetLastDate(const MarketIdType& id) {
    return DbFact ? DbFact->GetLastDate(id) : -1;
}

} // namespace

TUncompressedDBFile::TUncompressedDBFile() : ScddDataStreamWithManifest(1) {
    TUncompressedDBFile::Reset();
}

TUncompressedDBFile::~TUncompressedDBFile() {
    TUncompressedDBFile::Close();
}

bool TUncompressedDBFile::PartitionOn() {
    return UncompressedDB && UncompressedDB->UsePartition;
}

void TUncompressedDBFile::DestroyTable() {
    if (!table_) return;
    table_->ClearBulkRows();
    table_->ClearRecordSetRows();
    table_->ClearCatalogRows();
    table_->ClearSpareRows();
    table_.reset();
}

void TUncompressedDBFile::Reset() {
    ScddDataStreamWithManifest::Reset();
}

void TUncompressedDBFile::Close() {
    Reset();
    FreeManifestStorage();
    DestroyTable();
}

void TUncompressedDBFile::SetMarket(MarketIdType id) {
    Reset();
    FreeManifestStorage();
    Id = id;
    Date = -1;
    State = 0;
    if (PartitionOn()) {
        if (!table_) table_ = std::make_unique<UncompressedDBObject>();
        table_->BulkLoaded = false;
        // A pooled reader serves one market after another: the range sought for the one before
        // must not cut this market's days.
        table_->StartDate = 0;
        table_->EndDate = 0;
        table_->MarketNumber = id.number;
        table_->TypeCode = TypeCode();
        CurrentBuffer = 0;
    } else {
        DestroyTable();
    }
}

bool TUncompressedDBFile::Exists() {
    if (!PartitionOn() || !table_) return false;
    int32_t first = 0, last = 0;
    table_->getSeriesDateRange(TypeCode(), Id.number, first, last);
    table_->EndDate = last;
    return last != 0;
}

void TUncompressedDBFile::SeekToDate(int32_t startDate, int32_t endDate) {
    if (!PartitionOn() || !table_) return;
    table_->StartDate = std::max(startDate, table_->PartitionDate);
    table_->EndDate = endDate;
}

void TUncompressedDBFile::ReadManifest() {
    Manifest.Reserve(0);
    if (!PartitionOn() || !table_) return;
    int rows = 0, values = 0;
    table_->listContracts(TypeCode(), Id.number, rows, values);
    Manifest.Reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const UncompressedDBObject::RowType& r = table_->CatalogRows[static_cast<size_t>(i)];
        ManifestRec rec;
        rec.FirstKey = r[0];
        rec.SecondKey = values == 4 ? r[1] : 0;
        rec.FirstDay = r[values == 4 ? 2 : 1];
        rec.LastDay = r[values == 4 ? 3 : 2];
        rec.Fifth = 0;
        Manifest.Add(rec);
    }
}

bool TUncompressedDBFile::ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay,
                                              StoredDay& prevDay) {
    first = last = -1;
    lastDay.MakeEmpty();
    prevDay.MakeEmpty();
    if (!PartitionOn() || !table_) return false;
    if (Id.IsStock == 1 && Id.IsOption == 0 && FactsheetLastDate(Id) < table_->PartitionDate) return false;
    // The range and the rows of its last date from one look at the table.
    int count = 0, fields = 0;
    int32_t date = 0;
    table_->getLastRecordSet(TypeCode(), Id.number, table_->StartDate, table_->EndDate, count, fields, date);
    if (table_->EndDate == 0) return false;
    first = table_->StartDate;
    last = table_->EndDate;
    RowsToDay(table_->RecordSetRows, TypeCode(), fields, Id.IsOption, date, lastDay);
    if (count == 0) lastDay.MakeEmpty();
    table_->getPrevRecordSet(count, fields, date);
    if (count > 0) RowsToDay(table_->RecordSetRows, TypeCode(), fields, Id.IsOption, date, prevDay);
    table_->CloseTable();
    return true;
}

bool TUncompressedDBFile::FetchNextDay() {
    if (!PartitionOn() || !table_) return false;
    if (State == 0) {
        CurrentBuffer = 0;
        Counter = 0;
        State = 1;
    }
    UncompressedDBObject& t = *table_;
    const std::vector<UncompressedDBObject::RowType>& rows = t.BulkRows;
    const int code = TypeCode();
    const int dateAt = code == 1 || code == 257 ? 2 : code == 2 || code == 258 ? 0 : 1;
    auto rowDate = [&](int i) { return rows[static_cast<size_t>(i)][static_cast<size_t>(dateAt)]; };
    if (!t.BulkLoaded) {
        t.NextBulkRow = -1;
        t.BulkLoaded = true;
        int count = 0, fields = 0;
        t.selectBulkMarket(code, Id.number, t.StartDate, t.EndDate, count, fields);
        if (count == 0) {
            t.BulkLoaded = false;
            State = 2;
            return false;
        }
        int i = 0;
        if (rowDate(i) < t.PartitionDate) {
            while (i < count - 1 && rowDate(i) < t.PartitionDate)
                ++i;
        }
        if (rowDate(i) < t.StartDate) {
            int j = count - 1;
            while (j > 0 && rowDate(j) >= t.StartDate)
                --j;
            i = j;
            // The day before the start date is delivered whole: from its first row.
            while (i > 0 && rowDate(i - 1) == rowDate(j))
                --i;
        }
        t.NextBulkRow = i;
    }
    const int count = static_cast<int>(rows.size());
    if (t.NextBulkRow >= count) {
        t.BulkLoaded = false;
        State = 2;
        return false;
    }
    StoredDay& day = Days[0];
    day.MakeEmpty();
    const int32_t date = rowDate(t.NextBulkRow);
    day.date = date;
    int end = t.NextBulkRow;
    while (end < count && rowDate(end) == date)
        ++end;
    day.Reserve(end - t.NextBulkRow, false);
    for (int i = t.NextBulkRow; i < end; ++i)
        RowToContract(rows[static_cast<size_t>(i)], code, t.BulkFieldCount, Id.IsOption,
                      day.records[day.count++]);
    t.NextBulkRow = end;
    return true;
}
