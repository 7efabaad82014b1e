#pragma once
// Writes compressed price files (layout in PriceFileFormat.h) for tests, benchmarks and the demo
// suite. The suite's own writer is not part of this program; this one follows the layout with
// these choices:
// - every value takes the smallest size class that holds it (per group: that holds all of the
//   group's values);
// - absolute are the first record, each month's first day and the last day (and, on request,
//   any other record);
// - the tail record holds the day before the days behind it, in the next day's contract order:
//   close, volume and open interest as differences from that day's contract at the same
//   position, open, high, low, bid and ask from its own close, the date whole;
// - the manifest's fifth value is the series' count of days.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cdbio/DataStreams.h"

// Bits most significant first into a byte buffer; a record ends on a byte boundary.
class TBitWriter {
public:
    explicit TBitWriter(std::string& out) : out_(out) {}
    ~TBitWriter() { Flush(); }
    TBitWriter(const TBitWriter&) = delete;
    TBitWriter& operator=(const TBitWriter&) = delete;

    void WriteBits(uint32_t value, int n);
    // Pads the partly written byte with zero bits.
    void EndRecord();
    // The offset the next record starts at.
    int64_t Position() const {
        return static_cast<int64_t>(out_.size() + buffered_.size()) + (used_ ? 1 : 0);
    }
    void Flush();

private:
    std::string& out_;
    std::string buffered_; // up to 8192 bits before they go to out_
    uint32_t byte_ = 0;
    int used_ = 0;
};

struct PriceFileOptions {
    // Records behind the tail: 1 or 2; 0 chooses 1, or 2 when the last two days hold different
    // contracts (the tail's positions then would not match).
    int daysBehindTail = 0;
    // Store the days behind the tail relative (the last day too) instead of absolute.
    bool relativeBehindTail = false;
    // Further records to store absolute, by day index (never the tail).
    std::function<bool(int)> absoluteAt;
};

// A day of the given contracts, in their order, each dated with the day's date: the days the
// writer's callers write are built of these.
StoredDay DayOfContracts(int32_t date, const std::vector<SingleContractDataDayCore>& contracts);

// The file's bytes for days in date order (contracts in (delivery, strike) order). Raises
// EErrort for a value the format cannot hold or for no days.
std::string EncodePriceFile(const std::vector<StoredDay>& days, const MarketIdType& id,
                            const PriceFileOptions& options = PriceFileOptions());
// Writes the file through a temporary file renamed into place (its folders are made). 0 or the
// error number.
int WritePriceFile(const std::string& path, const std::string& bytes);
