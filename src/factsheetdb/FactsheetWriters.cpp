// Writers of the factsheet files.
#include "FactsheetWriters.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"

namespace {

void PutText(char* record, int offset, int width, const std::string& text) {
    std::memset(record + offset, ' ', static_cast<size_t>(width));
    std::memcpy(record + offset, text.data(),
                text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width));
}

void PutInt32(char* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutFloat32(char* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutInt32(p, static_cast<int32_t>(bits));
}

void PutFloat64(char* p, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

} // namespace

void StockRecordSpec::ToRecord(char* record) const {
    std::memset(record, ' ', kStockRecordSize);
    record[0] = status;
    PutText(record, 10, 40, name);
    PutText(record, 50, 2, etfSectorCode);
    PutText(record, 52, 3, newSector);
    PutText(record, 55, 3, newIndustry);
    PutText(record, 58, 4, category);
    PutText(record, 66, 20, symbol);
    PutText(record, 86, 2, oldSector);
    PutText(record, 88, 2, oldIndustry);
    PutText(record, 90, 6, exchange);
    PutText(record, 104, 2, cvf);
    PutText(record, 108, 8, startDate);
    PutText(record, 116, 8, lastDate);
    PutText(record, 127, 1, hasFundamentals);
    PutText(record, 128, 3, currency);
    PutText(record, 166, 8, optionStartDate);
    for (const auto& [offset, value] : floats)
        PutFloat32(record + offset, value);
    if (hasVolume) PutInt32(record + 230, volume);
    if (hasLatestClose) PutInt32(record + 234, latestClose);
    if (hasPreviousClose) PutInt32(record + 238, previousClose);
    PutFloat64(record + 242, shares);
    PutText(record, 250, 4, exchangeDetail);
    if (hasEnterpriseValue) PutFloat32(record + 254, enterpriseValue);
}

std::string BuildStockFactFile(const std::map<int, StockRecordSpec>& stocks, int recordLength,
                               int16_t version) {
    const int highest = stocks.empty() ? 999 : stocks.rbegin()->first;
    const size_t length = static_cast<size_t>(recordLength);
    std::string bytes(length * static_cast<size_t>(highest - 999 + 1), ' ');
    bytes[0] = static_cast<char>(version & 0xFF);
    bytes[1] = static_cast<char>((version >> 8) & 0xFF);
    bytes[2] = static_cast<char>(recordLength & 0xFF);
    bytes[3] = static_cast<char>((recordLength >> 8) & 0xFF);
    for (int n = 1000; n <= highest; ++n) {
        char* record = bytes.data() + length * static_cast<size_t>(n - 999);
        auto it = stocks.find(n);
        if (it == stocks.end())
            record[0] = 'F';
        else
            it->second.ToRecord(record);
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string* error) {
    int rc = platform::ReplaceFileContent(path, bytes);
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

// The shortest plain decimal text that reads back as exactly this rate.
std::string RateText(double rate) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(rate);
    return std::string(buffer, end);
}

} // namespace

std::string FormatCurrencyFile(const TCurrencyConverter& table) {
    std::string out = "Version 101\n";
    for (const CurrencyType& c : table.Currencies)
        out += "Declare," + Quoted(c.code) + "," + Quoted(c.name) + "," + std::to_string(c.number) + "\n";
    for (const FixedCurrencyConversionType& r : table.FixedRates)
        out += "Fixed," + Quoted(r.from) + "," + Quoted(r.to) + "," + RateText(r.rate) + "\n";
    for (const tCurrencyLookupByPairType& p : table.LookupPairs)
        out += "Lookup," + Quoted(p.from) + "," + Quoted(p.to) + "," + std::to_string(p.market.number) + "," +
               std::to_string(p.market.IsStock) + "\n";
    return out;
}

std::string MakeCommodityLine(const std::map<int, std::string>& fields) {
    int last = 0;
    for (const auto& [k, v] : fields)
        if (!v.empty() && k > last) last = k;
    std::string line;
    for (int k = 1; k <= last; ++k) {
        if (k > 1) line += ',';
        auto it = fields.find(k);
        if (it != fields.end()) line += it->second;
    }
    return line;
}
