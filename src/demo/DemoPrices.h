#pragma once
// The demo suite's price histories. No real daily history may be shipped, so these are synthetic:
// deterministic walks from round prices on each market's real tick and contract months, on the
// weekdays from 2 January 2020 to 31 December 2024 less 1 January and 25 December. The suite is
// partitioned at 20241202: the compressed files run to 20241204, the server's tables from 20241125
// to the last day. PRICES.txt in the suite folder says so.
#include <string>

// Writes the price files, the tables, the server's settings and PRICES.txt into suiteDir (ends in
// '/'); false with the reason in *error.
bool WriteDemoPrices(const std::string& suiteDir, std::string* error);
