#pragma once
// The ETF sector codes: 0 means no code; 1..17 name the sectors of the suite's ETF sector names
// file, line by line.
namespace etf_sector {

enum EtfSectorCode : int {
    NoCode = 0,
    Alternative = 1,
    Bond = 2,
    Commodity = 3,
    Currency = 4,
    Dividend = 5,
    Emerging = 6,
    Energy = 7,
    Equity = 8,
    Healthcare = 9,
    Index = 10,
    Metals = 11,
    MixedAsset = 12,
    MoneyMarket = 13,
    RealEstate = 14,
    Sector = 15,
    Volatility = 16,
    Other = 17,
};

constexpr int kHighestCode = 17;

} // namespace etf_sector
