#pragma once
// The error a price stream raises when a market's price data is corrupt or missing: its message
// and the market. The stream family names it ScddDataStreamWithManifest::DBCorruptOrMissingError
// (DataStreams.h); the bit reader, which the streams hold, raises it too, so it has a header of its
// own that both include.
#include "Util/CString.h"
#include "Util/Errors.h"
#include "factsheetdb/MarketId.h"

class PriceDataCorruptOrMissingError : public EErrort {
public:
    PriceDataCorruptOrMissingError(const CString& message, const MarketIdType& id)
        : EErrort(message), Id(id) {}
    PriceDataCorruptOrMissingError(const char* message, const MarketIdType& id) : EErrort(message), Id(id) {}
    PriceDataCorruptOrMissingError(const PriceDataCorruptOrMissingError&) = default;
    ~PriceDataCorruptOrMissingError() override = default;
    MarketIdType Id;
};
