#pragma once
// Writers of the factsheet's files, in the formats the factsheet reads: the commodity factsheet
// (cdbfacts.adm), the stock factsheet (sdbfact2.adm), the small text tables beside them and the
// currency table. The test fixtures and the demo suite build their files through these. Every
// writer replaces its file through a temporary file renamed over it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CurrencyTable.h"
#include "DbFact.h"

// One stock-side record, field by field (texts are cut to their widths; an unset binary field is
// stored as four blanks).
struct StockRecordSpec {
    char status = 'A'; // 'A' active, 'F' free, anything else inactive
    std::string name, symbol, exchange, category, currency, exchangeDetail;
    std::string cvf = "2";
    std::string startDate, lastDate, optionStartDate;
    std::string oldSector, oldIndustry, newSector, newIndustry, etfSectorCode;
    std::string hasFundamentals;
    double shares = 0.0; // shares outstanding
    bool hasLatestClose = false;
    int32_t latestClose = 0; // in points of the cvf
    bool hasPreviousClose = false;
    int32_t previousClose = 0;
    bool hasVolume = false;
    int32_t volume = 0;
    bool hasEnterpriseValue = false;
    float enterpriseValue = 0.0f;
    // Float32 fields by their offset in kStockRecordLayout (134 earnings per share, 150 beta, ...).
    std::map<int, float> floats;

    void ToRecord(char* record) const; // fills kStockRecordSize bytes
};

// The bytes of a stock factsheet file: the header, then the records of markets 1000 up to the
// highest number given (numbers without a record are free records), each recordLength bytes.
std::string BuildStockFactFile(const std::map<int, StockRecordSpec>& stocks,
                               int recordLength = kStockRecordSize,
                               int16_t version = stock_record::kFileVersion);

// Writes text lines, each ending in CRLF, to path (resolved). Returns false and fills *error.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines,
                    std::string* error = nullptr);
bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// The text of a currency table file as TCurrencyConverter::ReadOrWrite(false) writes it.
std::string FormatCurrencyFile(const TCurrencyConverter& table);

// A commodity line from its fields by number (fields[1] is field 1); trailing empty fields dropped.
std::string MakeCommodityLine(const std::map<int, std::string>& fields);
