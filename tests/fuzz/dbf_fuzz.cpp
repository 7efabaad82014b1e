// Fuzzes the DBF reader and the server-table queries: the bytes are a futures table of the
// suite's database server; every query of the table object runs on it.
#include <cstdint>

#include "../support/PriceFixtures.h"
#include "FuzzSupport.h"
#include "cdbio/PriceTables.h"
#include "cdbio/UnCompDBFile.h"
#include "platform/Paths.h"
#include "tables/DbfTable.h"
#include "tables/TableWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Suite& suite = fuzz::Suite::Get();
    static const int made = platform::CreateDirectories(suite.Path("archives/C/N"));
    (void)made;
    std::string error;
    if (auto table = tables::DbfTable::Parse(std::string(fuzz::Bytes(data, size)), error)) {
        for (int code : {0, 1, 2, 256})
            for (const tables::TagDef& def : pricetables::Schema(code)->tags) {
                const tables::Tag& tag = table->GetTag(def);
                for (int p = tag.LowerBound("17"); tag.Begins(p, "17"); ++p)
                    (void)tag.Key(p);
            }
        for (int row = 0; row < table->RecordCount() && row < 1000; ++row)
            for (int f = 0; f < table->FieldCount(); ++f)
                (void)table->FieldInt(row, f);
    }
    suite.Write("archives/C/N/(000100).dbx", fuzz::Bytes(data, size));
    suite.Write("archives/C/N/(000100).cdx", "");
    tables::DbfTable::ClearCache();
    UncompressedDBObject db;
    int rows = 0, fields = 0;
    db.selectBulkMarket(0, 17, 0, 0, rows, fields);
    int32_t date = 20241202, first = 0, last = 0;
    db.getFirstRecordSet(0, 17, rows, fields, date);
    db.getPrevRecordSet(rows, fields, date);
    db.getSeriesDateRange(0, 17, first, last);
    db.listContracts(0, 17, rows, fields);
    return 0;
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    std::vector<tables::Row> rows;
    for (int32_t date : pricefixture::Weekdays(20241125, 20241210)) {
        rows.push_back(pricefixture::FuturesRow(17, 202412, date, 100, 110, 90, 105, 5, 50, date % 3 == 0));
        rows.push_back(pricefixture::FuturesRow(17, 202503, date, 200, 210, 190, 205, 6, 60));
    }
    sink.Add("futures", tables::EncodeTable(*pricetables::Schema(0), rows, 20241202));
    sink.Add("empty", tables::EncodeTable(*pricetables::Schema(0), {}, 20241202));
    sink.Add("putcall", tables::EncodeTable(*pricetables::Schema(2),
                                            {pricefixture::PutCallRow(17, 20241202, 1, 2, 3, 4)}, 20241202));
}
