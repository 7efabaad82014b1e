#include "PriceFileWriter.h"

#include <algorithm>
#include <map>

#include "Util/Errors.h"
#include "cdbio/PriceFileFormat.h"
#include "platform/Files.h"
#include "platform/Paths.h"

using pricefile::FieldDescriptor;

StoredDay DayOfContracts(int32_t date, const std::vector<SingleContractDataDayCore>& contracts) {
    StoredDay day;
    day.Reserve(static_cast<int>(contracts.size()), true);
    day.date = date;
    for (SingleContractDataDayCore c : contracts) {
        c.date = date;
        day.records[day.count++] = c;
    }
    return day;
}

void TBitWriter::WriteBits(uint32_t value, int n) {
    for (int i = n; i-- > 0;) {
        byte_ = (byte_ << 1) | ((value >> i) & 1);
        if (++used_ == 8) {
            buffered_ += static_cast<char>(byte_);
            byte_ = 0;
            used_ = 0;
            if (buffered_.size() * 8 >= 8192) Flush();
        }
    }
}

void TBitWriter::EndRecord() {
    if (used_ == 0) return;
    buffered_ += static_cast<char>(byte_ << (8 - used_));
    byte_ = 0;
    used_ = 0;
}

void TBitWriter::Flush() {
    out_ += buffered_;
    buffered_.clear();
}

namespace {

inline int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool Fits(int32_t value, int width, bool isSigned) {
    if (width >= 32) return true;
    if (isSigned) {
        const int64_t half = int64_t{1} << (width - 1);
        return value >= -half && value < half;
    }
    return value >= 0 && static_cast<int64_t>(value) < (int64_t{1} << width);
}

int ClassFor(int32_t value, const FieldDescriptor& widths, bool isSigned) {
    const int classes = 1 << widths.sizeBits;
    for (int c = 0; c < classes && c < 8; ++c)
        if (widths.widths[c] > 0 && Fits(value, widths.widths[c], isSigned)) return c;
    return std::min(classes, 8) - 1;
}

void CheckValue(int32_t value, const MarketIdType& id) {
    if (value == INT32_MIN)
        RaiseError(CString("Database cannot hold an empty place: ") + pricefile::DescribeMarketId(id));
    if (value >= pricefile::kValueLimit || value <= -pricefile::kValueLimit)
        RaiseError(CString("Database cannot hold value: ") + std::to_string(value) + " in " +
                   pricefile::DescribeMarketId(id));
}

int32_t FieldOf(const SingleContractDataDayCore& c, char letter) {
    switch (letter) {
    case 'O':
        return c.open;
    case 'H':
        return c.high;
    case 'L':
        return c.low;
    case 'C':
        return c.close;
    case 'B':
        return c.further1;
    case 'A':
        return c.further2;
    case 'v':
        return c.volume;
    case 'i':
        return c.openInterest;
    default:
        return 0;
    }
}

class Encoder {
public:
    Encoder(const MarketIdType& id, std::string& out)
        : id_(id), header_(pricefile::StandardHeader(id.IsOption == 1)), bits_(out),
          block_(id.IsStock == 1 && id.IsOption == 0) {
        leaders_ = pricefile::GroupLeaders(header_);
    }

    const pricefile::Header& Header() const { return header_; }
    pricefile::Header& MutableHeader() { return header_; }
    TBitWriter& Bits() { return bits_; }

    // One record. previous: the day a relative record refers to; tailOf: for the tail record,
    // the day whose contract order and values it is stored against.
    void Record(const StoredDay& day, bool absolute, const StoredDay* previous, int32_t backPointer,
                const StoredDay* tailOf = nullptr) {
        const int count = day.count;
        bits_.WriteBits(absolute ? 1 : 0, 1);
        for (const FieldDescriptor& d : header_.day) {
            if (d.Blank()) continue;
            int32_t value = 0;
            if (d.letter == 'D') value = absolute || tailOf ? day.date : Sub(day.date, previous->date);
            if (d.letter == 'M') value = count;
            CheckValue(value, id_);
            const int cls = absolute || (tailOf && d.letter == 'D') ? 3 : ClassFor(value, d, d.isSigned != 0);
            bits_.WriteBits(static_cast<uint32_t>(cls), d.sizeBits);
            bits_.WriteBits(static_cast<uint32_t>(value), d.widths[cls]);
            if (absolute && d.letter == 'D') bits_.WriteBits(static_cast<uint32_t>(backPointer), 32);
        }
        const int32_t dayMonths = pricefile::MonthCount(day.date);
        int32_t accN = block_ ? 0 : dayMonths, accT = 0;
        for (int j = 0; j < count; ++j) {
            const SingleContractDataDayCore& c = day.records[j];
            int32_t stored[pricefile::kContractSlots] = {};
            const SingleContractDataDayCore* matched = nullptr;
            const SingleContractDataDayCore* same =
                tailOf && j < tailOf->count ? &tailOf->records[j] : nullptr;
            for (int slot = 0; slot < pricefile::kContractSlots; ++slot) {
                const FieldDescriptor& d = header_.contract[slot];
                if (d.Blank()) continue;
                int32_t value = 0;
                if (d.letter == 'N') {
                    const int32_t months =
                        block_ ? c.firstKey : pricefile::MonthsFromDeliveryKey(c.firstKey, dayMonths);
                    value = tailOf ? 0 : absolute ? months : Sub(months, accN);
                    accN = months;
                } else if (d.letter == 'T') {
                    value = tailOf ? 0 : absolute ? c.secondKey : Sub(c.secondKey, accT);
                    accT = c.secondKey;
                } else {
                    value = FieldOf(c, d.letter);
                    if (tailOf) {
                        if (d.refMode == 1) value = Sub(value, FieldOf(c, d.refLetter));
                        if (d.refMode == 2) value = Sub(value, same ? FieldOf(*same, d.refLetter) : 0);
                    } else if (!absolute) {
                        if (d.refMode == 1) value = Sub(value, FieldOf(c, d.refLetter));
                        if (d.refMode == 2) value = Sub(value, matched ? FieldOf(*matched, d.refLetter) : 0);
                    }
                }
                CheckValue(value, id_);
                stored[slot] = value;
                // The reader's match: the contract of the day before with the keys known so far.
                if (!absolute && !tailOf && (d.letter == 'N' || d.letter == 'T')) {
                    const int found = previous->FindContract(c.firstKey, d.letter == 'N' ? 0 : c.secondKey);
                    if (found >= 0) matched = &previous->records[found];
                }
            }
            int classes[pricefile::kGroups] = {};
            for (int slot = 0; slot < pricefile::kContractSlots; ++slot) {
                const FieldDescriptor& d = header_.contract[slot];
                if (d.Blank()) continue;
                const FieldDescriptor& leader = header_.contract[leaders_[d.group]];
                classes[d.group] =
                    std::max(classes[d.group], ClassFor(stored[slot], leader, d.isSigned != 0));
            }
            for (int g = 0; g < pricefile::kGroups; ++g)
                if (leaders_[g] >= 0)
                    bits_.WriteBits(static_cast<uint32_t>(classes[g]),
                                    header_.contract[leaders_[g]].sizeBits);
            for (int slot = 0; slot < pricefile::kContractSlots; ++slot) {
                const FieldDescriptor& d = header_.contract[slot];
                if (d.Blank()) continue;
                const FieldDescriptor& leader = header_.contract[leaders_[d.group]];
                bits_.WriteBits(static_cast<uint32_t>(stored[slot]), leader.widths[classes[d.group]]);
            }
        }
        bits_.EndRecord();
    }

private:
    MarketIdType id_;
    pricefile::Header header_;
    std::array<int, pricefile::kGroups> leaders_;
    TBitWriter bits_;
    bool block_;
};

bool SameContracts(const StoredDay& a, const StoredDay& b) {
    if (a.count != b.count) return false;
    for (int j = 0; j < a.count; ++j)
        if (a.records[j].firstKey != b.records[j].firstKey ||
            a.records[j].secondKey != b.records[j].secondKey)
            return false;
    return true;
}

// The day before in the next day's contract order (its own values where it has the contract).
StoredDay TailDay(const StoredDay& before, const StoredDay& next) {
    StoredDay tail;
    tail.Reserve(next.count, true);
    tail.date = before.date;
    tail.count = next.count;
    for (int j = 0; j < next.count; ++j) {
        const int found = before.FindContract(next.records[j].firstKey, next.records[j].secondKey);
        tail.records[j] = found >= 0 ? before.records[found] : next.records[j];
        tail.records[j].date = before.date;
    }
    return tail;
}

} // namespace

std::string EncodePriceFile(const std::vector<StoredDay>& days, const MarketIdType& id,
                            const PriceFileOptions& options) {
    if (days.empty()) RaiseError("A price file needs at least one day");
    std::string out(pricefile::kHeaderSize, '\0');
    Encoder encoder(id, out);
    const int n = static_cast<int>(days.size());
    int behind = options.daysBehindTail;
    if (behind <= 0) behind = n >= 3 && !SameContracts(days[n - 2], days[n - 1]) ? 2 : 1;
    behind = std::min(behind, n - 1);

    int32_t lastAbsolute = pricefile::kHeaderSize;
    int32_t tailOffset = pricefile::kHeaderSize;
    const int firstBehind = n - behind; // the first day behind the tail
    for (int i = 0; i < n; ++i) {
        if (behind > 0 && i == firstBehind) {
            encoder.Bits().Flush();
            tailOffset = static_cast<int32_t>(encoder.Bits().Position());
            encoder.Record(TailDay(days[i - 1], days[i]), false, nullptr, 0, &days[i]);
        }
        bool absolute = i == 0 ||
                        pricefile::MonthCount(days[i].date) != pricefile::MonthCount(days[i - 1].date) ||
                        (options.absoluteAt && options.absoluteAt(i));
        if (i >= firstBehind && behind > 0)
            absolute = absolute || (i == n - 1 && !options.relativeBehindTail);
        if (i >= firstBehind && behind > 0 && options.relativeBehindTail) absolute = false;
        if (i == 0) absolute = true;
        encoder.Bits().Flush();
        const int32_t at = static_cast<int32_t>(encoder.Bits().Position());
        encoder.Record(days[i], absolute, i > 0 ? &days[i - 1] : nullptr, i == 0 ? 0 : lastAbsolute);
        if (absolute) lastAbsolute = at;
    }
    encoder.Bits().Flush();
    const int32_t manifestOffset = static_cast<int32_t>(out.size());

    struct Series {
        int32_t first = 0, last = 0, count = 0;
    };
    std::map<std::pair<int32_t, int32_t>, Series> series;
    for (const StoredDay& day : days)
        for (int j = 0; j < day.count; ++j) {
            Series& s = series[{day.records[j].firstKey, day.records[j].secondKey}];
            if (s.count++ == 0) s.first = day.date;
            s.last = day.date;
        }
    uint8_t word[4];
    pricefile::PutInt32(word, static_cast<int32_t>(series.size()));
    out.append(reinterpret_cast<char*>(word), 4);
    for (const auto& [key, s] : series)
        for (int32_t v : {key.first, key.second, s.first, s.last, s.count}) {
            pricefile::PutInt32(word, v);
            out.append(reinterpret_cast<char*>(word), 4);
        }

    pricefile::Header& h = encoder.MutableHeader();
    h.TailRecordOffset = tailOffset;
    h.LastAbsoluteOffset = lastAbsolute;
    h.ManifestOffset = manifestOffset;
    pricefile::EncodeHeader(h, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

int WritePriceFile(const std::string& path, const std::string& bytes) {
    const std::string normalized = platform::NormalizeSeparators(path);
    const size_t slash = normalized.rfind('/');
    if (slash != std::string::npos) platform::CreateDirectories(normalized.substr(0, slash));
    return platform::ReplaceFileContent(normalized, bytes);
}
