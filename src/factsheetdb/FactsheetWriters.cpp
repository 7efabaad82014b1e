// Writers of the factsheet files.
#include "FactsheetWriters.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "StockRecordLayout.h"
#include "Util/Endian.h"
#include "platform/Files.h"

// Turns in-memory stock records, currency tables and commodity fields into the bytes of the
// factsheet's files. The builders only return strings and touch no disk; WriteTextLines and
// WriteBytes do the writing, and both end in the same replace call. For stocks, BuildStockFactFile
// lays out the header and one slot per market number, then calls ToRecord to fill each slot that
// has a record.
void StockRecordSpec::ToRecord(char* record) const {
    using stock_record::PutText;
    // Blanks go in first, so a binary field whose flag is off keeps four blanks, which differ from
    // a stored zero.
    std::memset(record, ' ', kStockRecordSize);
    stock_record::SetStatus(record, status);
    PutText(record, StockField::Name, name);
    PutText(record, StockField::EtfSectorCode, etfSectorCode);
    PutText(record, StockField::NewSector, newSector);
    PutText(record, StockField::NewIndustry, newIndustry);
    PutText(record, StockField::Category, category);
    PutText(record, StockField::Symbol, symbol);
    PutText(record, StockField::OldSector, oldSector);
    PutText(record, StockField::OldIndustry, oldIndustry);
    PutText(record, StockField::Exchange, exchange);
    PutText(record, StockField::Cvf, cvf);
    PutText(record, StockField::StartDate, startDate);
    PutText(record, StockField::LastDate, lastDate);
    PutText(record, StockField::HasFundamentals, hasFundamentals);
    PutText(record, StockField::Currency, currency);
    PutText(record, StockField::OptionStartDate, optionStartDate);
    for (const auto& [offset, value] : floats)
        endian::StoreLittleFloat(record + offset, value);
    if (hasVolume) stock_record::PutInt32(record, StockField::LastVolume, volume);
    if (hasLatestClose) stock_record::PutInt32(record, StockField::LatestClose, latestClose);
    if (hasPreviousClose) stock_record::PutInt32(record, StockField::PreviousClose, previousClose);
    // Shares have no flag, so a record that never set them stores the number 0.0, not blanks.
    stock_record::PutFloat64(record, StockField::SharesOutstanding, shares);
    PutText(record, StockField::ExchangeDetail, exchangeDetail);
    if (hasEnterpriseValue) stock_record::PutFloat32(record, StockField::EnterpriseValue, enterpriseValue);
}

std::string BuildStockFactFile(const std::map<int, StockRecordSpec>& stocks, int recordLength,
                               int16_t version) {
    // With no stocks, 999 leaves room for slot 0 alone, the header. With a highest number of 1002
    // the file has four slots: the header and markets 1000 to 1002.
    const int highest = stocks.empty() ? 999 : stocks.rbegin()->first;
    const size_t length = static_cast<size_t>(recordLength);
    // Filling with blanks also covers the tail of each slot when recordLength exceeds
    // kStockRecordSize, since ToRecord writes only the latter.
    std::string bytes(length * static_cast<size_t>(highest - 999 + 1), ' ');
    stock_record::PutHeader(bytes.data(), version, recordLength);
    for (int n = 1000; n <= highest; ++n) {
        // Market 1000 starts one record length in, right after the header; the position alone
        // carries the number, so gaps must be filled with free records.
        char* record = bytes.data() + length * static_cast<size_t>(n - 999);
        auto it = stocks.find(n);
        if (it == stocks.end())
            stock_record::SetStatus(record, 'F');
        else
            it->second.ToRecord(record);
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    int rc = platform::ReplaceFileContent(path, bytes);
    // A return code of 0 means success; the message is built only on failure and only if the
    // caller passed a string for it.
    if (rc != 0 && error) *error = "Can't write file " + path + ": " + platform::ErrorText(rc);
    return rc == 0;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return WriteBytes(path, bytes, error);
}

namespace {

// A field in double quotes, a quote inside it doubled, as the table's reader expects.
std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    return out + '"';
}

// A currency's code as the table declares it: bare, as the suite's programs write and read it; in
// double quotes only when it holds a comma or a quote, which a bare field cannot carry.
std::string DeclaredCode(const char* code) {
    // USD stays bare, while A,B becomes "A,B" in quotes.
    return std::strpbrk(code, ",\"") ? Quoted(code) : std::string(code);
}

// The shortest plain decimal text that reads back as exactly this rate.
std::string RateText(double rate) {
    // Fixed notation never uses an exponent, so tiny or huge rates run to over 300 characters; 400
    // holds any finite double.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(rate);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, end);
}

} // namespace

std::string FormatCurrencyFile(const TCurrencyConverter& table) {
    std::string out = "Version 101\n";
    for (const CurrencyType& c : table.Currencies)
        out +=
            "Declare," + DeclaredCode(c.code) + "," + Quoted(c.name) + "," + std::to_string(c.number) + "\n";
    for (const FixedCurrencyConversionType& r : table.FixedRates)
        out += "Fixed," + Quoted(r.from) + "," + Quoted(r.to) + "," + RateText(r.rate) + "\n";
    for (const tCurrencyLookupByPairType& p : table.LookupPairs)
        out += "Lookup," + Quoted(p.from) + "," + Quoted(p.to) + "," + std::to_string(p.market.number) + "," +
               std::to_string(p.market.IsStock) + "\n";
    return out;
}

std::string MakeCommodityLine(const std::map<int, std::string>& fields) {
    // Finds the highest numbered field with text. Fields 1 = "X", 3 = "Y" and 5 = "" give last = 3
    // and the line X,,Y; the gap at 2 keeps its comma so that later fields hold their positions.
    int last = 0;
    for (const auto& [k, v] : fields)
        if (!v.empty() && k > last) last = k;
    std::string line;
    for (int k = 1; k <= last; ++k) {
        if (k > 1) line += ',';
        auto it = fields.find(k);
        // Values are joined unquoted, so a comma inside one would shift the fields after it.
        if (it != fields.end()) line += it->second;
    }
    return line;
}
