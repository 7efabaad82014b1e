#pragma once
// The database server's price tables: the fields and index tags of each kind of market, where a
// market's table pair lies, and the partition date of the server's settings. Kinds are type
// codes IsStock x 256 + IsOption:
//   code  folder  fields                                                   tags
//      0  C\N     QRX C6 DMDY C6 DATE C8 OPEN HIGH LOW CLOSE VOL OI (I4)    IDX_SERIES, IDX_CATALOG, IDX_ALL
//    256  S\N     GRP C6 QRX C6 DATE C8 OPEN HIGH LOW CLOSE VOL IDX (I4)    IDX_SERIES, IDX_ALL
//  1,257  C\O,    QRX C6 DMDY C6 STRIKE C8 DATE C8 HIGH LOW CLOSE BID ASK   IDX_SERIES, IDX_CATALOG, IDX_ALL
//         S\O     VOL OI OPEN (I4)
//  2,258  C\PC,   QRX C6 DATE C8 PV CV POI COI (I4)                         IDX_SERIES
//         S\PC
// Block numbers (division toward zero): codes 0-2 ((n - 1) / 100 + 1) x 100, code 256
// ((n - 1000) / 2000 + 1) x 2000, codes 257 and 258 ((n + 1) / 100 + 1) x 100.
#include <cstdint>
#include <string>

#include "tables/DbfTable.h"

namespace pricetables {

// A code whose higher byte is neither 0 nor 1 counts by its low byte; -1 for an invalid code.
int ReduceTypeCode(int code);
// Null for an invalid code.
const tables::TableSchema* Schema(int code);
const tables::TagDef* FindTag(int code, const char* name);
int BlockNumber(int code, int number);
// "<archives>\C\N\(000100).dbx" and ".cdx" under tableFolder (the suite's "archives").
std::string DataPath(const std::string& tableFolder, int code, int number);
std::string IndexPath(const std::string& tableFolder, int code, int number);

// The server's partition settings in "archives/svr/pellorin.ini" under the suite folder, section
// Settings: UsePartition (default 0) and Partition (yyyymmdd, default 19200101). A partition of 0
// asks for the first day of the month 34 weekdays before today, which is written back. Start-up
// reads them once into UncompressedDB; the table object takes the partition date from there.
struct PartitionSettings {
    bool usePartition = false;
    int32_t partition = 19200101;
};
PartitionSettings ReadPartitionSettings(const std::string& suiteFolder);

// "%-6d" of a market number, as QRX, GRP and the keys hold it.
std::string NumberText(int number);
// "%-6d%8d" of a number and a date.
std::string NumberDateKey(int number, int32_t date);

} // namespace pricetables
