#pragma once
// MarketIdType: the key of a market everywhere in the program.
#include <cstdint>

struct MarketIdType {
    int32_t number = -1;   // the market's qrxnum; below 1 names no market
    int32_t IsStock = -1;  // 0 commodity side, 1 stock side
    int32_t IsOption = -1; // 0 deliverable series, 1 options, 2 put/call series

    MarketIdType() = default;
    MarketIdType(int32_t n, int32_t stock, int32_t option) : number(n), IsStock(stock), IsOption(option) {}

    friend bool operator==(const MarketIdType& a, const MarketIdType& b) {
        return a.number == b.number && a.IsStock == b.IsStock && a.IsOption == b.IsOption;
    }
};

// The two sample markets the factsheet browser sizes its columns with.
inline const MarketIdType SampleFuturesMarketId{17, 0, 0};
inline const MarketIdType SampleStockMarketId{5110, 1, 0};
