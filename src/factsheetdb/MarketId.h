#pragma once
// MarketIdType: the key of a market everywhere in the program.
#include <cstdint>

struct MarketIdType {
    int32_t number = -1;   // the market's qrxnum; below 1 names no market
    int32_t IsStock = -1;  // 0 commodity side, 1 stock side
    int32_t IsOption = -1; // 0 deliverable series, 1 options, 2 put/call series

    MarketIdType() = default;
    MarketIdType(int32_t n, int32_t stock, int32_t option) : number(n), IsStock(stock), IsOption(option) {}

    // The market's kind as one number, the key the price tables file a market's rows under beside
    // its number: IsStock * 256 + IsOption.
    int32_t TypeCode() const { return IsStock * 256 + IsOption; }

    friend bool operator==(const MarketIdType& a, const MarketIdType& b) {
        return a.number == b.number && a.IsStock == b.IsStock && a.IsOption == b.IsOption;
    }
};

// Plain stocks (stock side, no options) are kept in blocks of 50 consecutive market numbers: one
// price file, one table key and one stored day hold a whole block, each stock under its place in the
// block (its member number) as its first key.
constexpr int32_t kStockBlockSize = 50;
// The first market number of n's block (n rounded toward zero to a multiple of the block size).
constexpr int32_t StockBlockBase(int32_t n) {
    return n - n % kStockBlockSize;
}
// n's member number: its place in its block (0 to 49 for a market number).
constexpr int32_t StockBlockMember(int32_t n) {
    return n % kStockBlockSize;
}

// The two sample markets the factsheet browser sizes its columns with.
inline const MarketIdType SampleFuturesMarketId{17, 0, 0};
inline const MarketIdType SampleStockMarketId{5110, 1, 0};
