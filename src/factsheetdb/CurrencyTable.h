#pragma once
// TCurrencyConverter: the suite's currency table (declared currencies, fixed rates, and currency
// pairs whose rate is a market of the price database), read from "archives\currconv.adm".
//
// File format (text, one record per line; texts in double quotes):
//   Version 101
//   Declare,CODE,"name",number
//   Fixed,"from","to",rate
//   Lookup,"from","to",market number,stock flag
// The writer emits the version line, then every Declare, Fixed and Lookup line in table order;
// the reader takes the record lines in any order and ignores unknown keywords.
#include <cstdint>
#include <memory>
#include <vector>

#include "MarketId.h"

class PortfolioDescription;

// Codes hold up to 5 characters and are always NUL-terminated.
constexpr int kCurrencyCodeSize = 6;

struct CurrencyType {
    char code[kCurrencyCodeSize] = {};
    char name[50] = {}; // up to 49 characters and a NUL
    int16_t number = 0;
};

struct FixedCurrencyConversionType {
    double rate = 0.0;
    char from[kCurrencyCodeSize] = {};
    char to[kCurrencyCodeSize] = {};
    int32_t fromIndex = -1; // index into the declared currencies; -1 = not declared
    int32_t toIndex = -1;
};

struct tCurrencyLookupByPairType {
    MarketIdType market; // the rate market; IsOption always 0
    char from[kCurrencyCodeSize] = {};
    char to[kCurrencyCodeSize] = {};
    int32_t fromIndex = -1;
    int32_t toIndex = -1;
};

class TCurrencyConverter {
public:
    TCurrencyConverter();
    TCurrencyConverter(const TCurrencyConverter&) = delete;
    TCurrencyConverter& operator=(const TCurrencyConverter&) = delete;
    virtual ~TCurrencyConverter();

    // read true: reads the suite folder's archives\currconv.adm (a missing file keeps the lists);
    // a corrupt file raises ECorruptOrMissingMetaFileError (file name "currconv.adm").
    // read false: replaces currconv.adm with the lists as a whole (durably; a failed write raises
    // and leaves the old file).
    void ReadOrWrite(bool read);

    // Index of the last declared currency whose code equals code exactly; -1 when none.
    int FindCurrency(const char* code) const;
    // True when a rate-lookup pair uses this commodity-side deliverable market.
    bool IsLookupMarket(const MarketIdType& id) const;

    std::vector<tCurrencyLookupByPairType> LookupPairs;
    std::vector<FixedCurrencyConversionType> FixedRates;
    std::vector<CurrencyType> Currencies;
    // The converter's own data-preparation choices (the defaults, Saturdays excluded).
    std::shared_ptr<PortfolioDescription> Portfolio;

private:
    void InitPortfolio();
};

// Stores text into a fixed field of size bytes: NUL-filled, at most size - 1 characters, always
// terminated.
void SetTerminatedField(char* field, int size, const char* text);
