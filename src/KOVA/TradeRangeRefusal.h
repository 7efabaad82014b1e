#pragma once
// The pages' refusal of a value (multiplier, costs, correction) that would take a trade of the
// document beyond the range the capital analysis adds up in single precision.
#include <cstddef>
#include <span>
#include <string>

#include "KOVA/model/TradeRange.h"

class TKOVACoreDoc;
class TWinControl;

// The document's profits and losses.
std::span<const double> DocTrades(const TKOVACoreDoc& doc);

// Selects the field, so that the user can mend it, and raises "The WHAT must keep every trade
// between -3.4E38 and 3.4E38: with VALUE, trade N (T) comes to R." for the trade at index (from 0)
// of the document's list. The page stays open and the document keeps its values.
[[noreturn]] void RefuseAdjustedTrade(TWinControl& field, const std::string& what, const std::string& value,
                                      const TKOVACoreDoc& doc, std::ptrdiff_t index,
                                      const TradeAdjustment& adjustment);
