/*
 * Describes the price tables by a numeric type code: their fields and index tags, the data and
 * index files for a market number, and the padded texts that fit the QRX and DATE fields. The code
 * is 0, 1 or 2 for futures, options and put/call, plus 256 for stocks. ReduceTypeCode brings a
 * code to one of these six or answers -1; the lookups answer null, 0 or an empty path for a code
 * they do not know. The schemas are built once and shared. The partition settings come from an ini
 * file, which may be written to while it is read.
 */
#include "PriceTables.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Util/Dates.h"
#include "Util/NumberText.h"
#include "platform/IniFile.h"

namespace pricetables {

namespace {

tables::FieldDef C(const char* name, int width) {
    return tables::FieldDef{name, 'C', width};
}
tables::FieldDef I(const char* name) {
    return tables::FieldDef{name, 'I', 4};
}

// The numbers in a tag's last part are positions in the fields list, counted from 0, and must
// agree with the expression text: futures IDX_ALL, QRX + DATE + DMDY, is 0, 2, 1. Inserting or
// moving a field means renumbering its table's tags.
struct Kinds {
    tables::TableSchema futures, stocks, options, putCall;
    Kinds() {
        futures.fields = {C("QRX", 6), C("DMDY", 6), C("DATE", 8), I("OPEN"), I("HIGH"),
                          I("LOW"),    I("CLOSE"),   I("VOL"),     I("OI")};
        futures.tags = {{"IDX_SERIES", "QRX + DMDY +DATE", {{0}, {1}, {2}}},
                        {"IDX_CATALOG", "QRX + DMDY", {{0}, {1}}},
                        {"IDX_ALL", "QRX + DATE + DMDY", {{0}, {2}, {1}}}};
        stocks.fields = {C("GRP", 6), C("QRX", 6), C("DATE", 8), I("OPEN"), I("HIGH"),
                         I("LOW"),    I("CLOSE"),  I("VOL"),     I("IDX")};
        stocks.tags = {{"IDX_SERIES", "QRX + DATE", {{1}, {2}}},
                       {"IDX_ALL", "GRP + DATE + QRX", {{0}, {2}, {1}}}};
        options.fields = {C("QRX", 6), C("DMDY", 6), C("STRIKE", 8), C("DATE", 8), I("HIGH"), I("LOW"),
                          I("CLOSE"),  I("BID"),     I("ASK"),       I("VOL"),     I("OI"),   I("OPEN")};
        // IDX_ALL has the one flagged key part: it takes the strike by its value, as
        // ASCEND(VAL(STRIKE)) says, where the other two tags take the field as it is.
        options.tags = {{"IDX_SERIES", "QRX + DMDY + STRIKE + DATE", {{0}, {1}, {2}, {3}}},
                        {"IDX_CATALOG", "QRX + DMDY + STRIKE", {{0}, {1}, {2}}},
                        {"IDX_ALL", "QRX + DATE + DMDY + ASCEND(VAL(STRIKE))", {{0}, {3}, {1}, {2, true}}}};
        putCall.fields = {C("QRX", 6), C("DATE", 8), I("PV"), I("CV"), I("POI"), I("COI")};
        putCall.tags = {{"IDX_SERIES", "QRX + DATE", {{0}, {1}}}};
    }
};

const Kinds& AllKinds() {
    // Built at the first call and kept until the program ends, so the pointers that Schema and
    // FindTag hand out stay valid.
    static const Kinds kinds;
    return kinds;
}

const char* Folder(int code) {
    switch (code) {
    case 0:
        return "C\\N";
    case 1:
        return "C\\O";
    case 2:
        return "C\\PC";
    case 256:
        return "S\\N";
    case 257:
        return "S\\O";
    case 258:
        return "S\\PC";
    default:
        return nullptr;
    }
}

std::string TablePath(const std::string& tableFolder, int code, int number, const char* extension) {
    const char* folder = Folder(code);
    if (!folder) return std::string();
    char name[64];
    // The name brings its own leading separator. Futures 17 lies in block 100 and gives
    // \C\N\(000100).dbx behind the table folder.
    std::snprintf(name, sizeof name, "\\%s\\(%06d).%s", folder, BlockNumber(code, number), extension);
    return tableFolder + name;
}

} // namespace

int ReduceTypeCode(int code) {
    const int high = code >> 8;
    // Only a high byte of 0 or 1 is kept: 513 becomes 1, while 259 stays as it is, has no folder
    // and gives -1.
    if (high != 0 && high != 1) code &= 0xFF;
    return Folder(code) ? code : -1;
}

const tables::TableSchema* Schema(int code) {
    switch (code) {
    case 0:
        return &AllKinds().futures;
    case 256:
        return &AllKinds().stocks;
    case 1:
    case 257:
        return &AllKinds().options;
    case 2:
    case 258:
        return &AllKinds().putCall;
    default:
        return nullptr;
    }
}

const tables::TagDef* FindTag(int code, const char* name) {
    const tables::TableSchema* schema = Schema(code);
    if (!schema) return nullptr;
    for (const tables::TagDef& tag : schema->tags)
        if (tag.name == name) return &tag;
    return nullptr;
}

// The block limits differ by kind: futures 1 to 100 give 100 and 101 gives 200, stocks 1000 to
// 2999 give 2000, stock options 99 to 198 give 200. The result is part of the file name, so other
// limits would lead to other files.
int BlockNumber(int code, int n) {
    switch (code) {
    case 0:
    case 1:
    case 2:
        return ((n - 1) / 100 + 1) * 100;
    case 256:
        return ((n - 1000) / 2000 + 1) * 2000;
    case 257:
    case 258:
        return ((n + 1) / 100 + 1) * 100;
    default:
        return 0;
    }
}

std::string DataPath(const std::string& tableFolder, int code, int number) {
    return TablePath(tableFolder, code, number, "dbx");
}

std::string IndexPath(const std::string& tableFolder, int code, int number) {
    return TablePath(tableFolder, code, number, "cdx");
}

PartitionSettings ReadPartitionSettings(const std::string& suiteFolder) {
    std::string folder = suiteFolder;
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '/';
    platform::IniFile server(folder + "archives/svr/pellorin.ini");
    PartitionSettings settings;
    settings.usePartition = server.ReadInteger("Settings", "UsePartition", 0) != 0;
    settings.partition = server.ReadInteger("Settings", "Partition", 19200101);
    // A stored 0 asks for a date to be worked out: 34 weekdays back from today, then the first of
    // that month, so 20240517 becomes 20240501. Writing it back fixes the date, which would
    // otherwise move on with the calendar at each read.
    if (settings.partition == 0) {
        NDateTime day = NDateTime::Today();
        NDateTime::SubtractWeekdays(day, 34);
        const int32_t ymd = day.GetYearMnDy();
        settings.partition = ymd - ymd % 100 + 1;
        server.WriteString("Settings", "Partition", std::to_string(settings.partition));
    }
    return settings;
}

// The texts of "%-6d" and "%8d" without the formatter (every query of a scan makes a few): the
// number's digits as "%d" writes them, padded with blanks behind or in front to the width, made in
// a buffer and copied into the answer once.
namespace {

// "%-6d" of number at out (room for 21 characters); returns the end.
char* WriteNumberText(char* out, int number) {
    char* end = WriteInteger(out, number);
    while (end - out < 6)
        *end++ = ' ';
    return end;
}

} // namespace

std::string NumberText(int number) {
    char text[24];
    return std::string(text, WriteNumberText(text, number));
}

std::string NumberDateKey(int number, int32_t date) {
    char key[48];
    char* end = WriteNumberText(key, number);
    if (date >= 10000000 && date <= 99999999) { // a date of eight digits, written out in pairs
        const int pairs[4] = {date / 1000000, date / 10000 % 100, date / 100 % 100, date % 100};
        for (int i = 0; i < 4; ++i) {
            end[2 * i] = static_cast<char>('0' + pairs[i] / 10);
            end[2 * i + 1] = static_cast<char>('0' + pairs[i] % 10);
        }
        return std::string(key, end + 8);
    }
    char digits[24];
    const size_t length = static_cast<size_t>(WriteInteger(digits, date) - digits);
    // Reached by dates without exactly eight digits: 0 becomes seven blanks and a 0, -1 becomes
    // six blanks and -1, and a longer number gets no blanks and keeps all its digits.
    for (size_t i = length; i < 8; ++i)
        *end++ = ' ';
    std::memcpy(end, digits, length);
    return std::string(key, end + length);
}

} // namespace pricetables
