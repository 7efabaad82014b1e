#pragma once
// The demo suite: a complete suite folder of public market facts (real futures contracts with
// their exchanges, point values, ticks and price formats; well-known stocks, indexes, mutual funds,
// ETFs and delisted stocks; a handful of currencies), written through the factsheet's writers. It
// holds no prices and no trades.
#include <string>

// Writes tarnwick.ini and the archives files into suiteDir (ends in '/'; made when missing).
// Returns false and fills *error when a file could not be written.
bool WriteDemoSuite(const std::string& suiteDir, std::string* error);

// Numbers of the sample markets the demo suite is sure to hold.
constexpr int kDemoFuturesMarket = 17;
constexpr int kDemoStockMarket = 5110;
