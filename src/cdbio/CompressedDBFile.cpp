// TCompressedDBFile: the reader of one market's compressed price file (layout in PriceFileFormat.h).
//
// A day record, most significant bit first, starting on a byte boundary:
//   1 bit        absolute flag (1: every value whole; 0: relative to the day before)
//   day slots    per used slot: size-class code (size bits), value (the class's width); an
//                absolute record's date is followed by a 32-bit back pointer to the previous
//                absolute record
//   M contracts  per contract: one size-class code per group with a leading descriptor, then the
//                value of every used contract slot in its group's width
//   padding      zero bits to the next byte
#include <cstring>
#include <optional>

#include "BitReader.h"
#include "DataStreams.h"
#include "PriceFileFormat.h"
#include "Util/DebugStream.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "platform/Paths.h"

using pricefile::FieldDescriptor;
using pricefile::kHeaderSize;

namespace {

// Sums of stored values wrap as 32-bit numbers: a damaged file gives garbage, never overflow.
inline int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The field of a contract record that a letter names; null for letters that name none.
int32_t SingleContractDataDayCore::* ContractMember(char letter) {
    using C = SingleContractDataDayCore;
    switch (letter) {
    case 'D':
        return &C::date;
    case 'N':
        return &C::firstKey;
    case 'T':
        return &C::secondKey;
    case 'O':
        return &C::open;
    case 'H':
        return &C::high;
    case 'L':
        return &C::low;
    case 'C':
        return &C::close;
    case 'B':
        return &C::further1;
    case 'A':
        return &C::further2;
    case 'v':
        return &C::volume;
    case 'i':
        return &C::openInterest;
    default:
        return nullptr;
    }
}

int32_t* ContractField(SingleContractDataDayCore& c, char letter) {
    const auto member = ContractMember(letter);
    return member ? &(c.*member) : nullptr;
}

int32_t ContractValue(const SingleContractDataDayCore& c, char letter) {
    int32_t* field = ContractField(const_cast<SingleContractDataDayCore&>(c), letter);
    return field ? *field : 0;
}

bool CarriesLetter(const pricefile::Header& h, char letter) {
    for (const FieldDescriptor& d : h.contract)
        if (d.letter == letter) return true;
    return false;
}

} // namespace

TCompressedDBFile::TCompressedDBFile() : ScddDataStreamWithManifest(2), header_(new pricefile::Header) {
    ClearGroups();
    TCompressedDBFile::Reset();
}

TCompressedDBFile::~TCompressedDBFile() {
    TCompressedDBFile::Close();
}

void TCompressedDBFile::Reset() {
    ScddDataStreamWithManifest::Reset();
    CloseFile();
    Positioned = false;
    StopFlag = false;
    Path.Empty();
    ClearGroups();
}

void TCompressedDBFile::Close() {
    CloseFile();
    State = 0;
    for (int i = 0; i < Days.GetCount(); ++i)
        Days[i].FreeStorage();
    for (StoredDay& d : scratch_)
        d.FreeStorage();
    raw_.FreeStorage();
    std::vector<uint8_t>().swap(window_);
    Reset();
    FreeManifestStorage();
}

void TCompressedDBFile::SetMarketFile(MarketIdType id, int sqlVariant) {
    Reset();
    Id = id;
    Date = -1;
    BlockFile = id.IsStock == 1 && id.IsOption == 0;
    OptionFile = id.IsOption == 1;
    if (id.number > 0) Path = pricefile::PriceFilePath(GetTarnwickDirectory(), id, sqlVariant != 0);
}

bool TCompressedDBFile::Exists() {
    return !Path.IsEmpty() && DoesFileExist(Path);
}

void TCompressedDBFile::Stop() {
    StopFlag = true;
    State = 2;
}

// File primitives

void TCompressedDBFile::CloseFile() {
    reader_.reset();
    file_.Close();
}

bool TCompressedDBFile::OpenFile() {
    CloseFile();
    if (Path.IsEmpty()) return false;
    return file_.Open(Path.str(), platform::Access::Read, platform::Disposition::OpenExisting);
}

void TCompressedDBFile::OpenBitReader(bool mapped) {
    reader_.reset();
    const bool useView = mapped && (!GlobalSettings || GlobalSettings->GetUseMMDBReadWhenPossible2() != 0);
    reader_.emplace(file_, Id, Path, useView, window_, PlainReadWindow);
}

CString TCompressedDBFile::OpenedPath() const {
    return CString(platform::ResolvePath(Path.str()));
}

void TCompressedDBFile::Corrupt(const char* check, int64_t offset) const {
    const CString opened = OpenedPath();
    LogFailedCheck("Price", opened.str(), check, offset);
    throw DBCorruptOrMissingError(CString("File corrupt: ") + opened, Id);
}

int64_t TCompressedDBFile::FileSeek(int64_t offset, int whence) {
    if (!file_.IsOpen() || !reader_) RaiseError("fseekh on an unopened file");
    if (whence < 0 || whence > 2) RaiseError("fseekh with unknown whence");
    const int64_t at = offset + (whence == 1 ? reader_->Position() : whence == 2 ? reader_->FileSize() : 0);
    reader_->SeekTo(at);
    return at;
}

int64_t TCompressedDBFile::Position() const {
    return reader_ ? reader_->Position() : 0;
}

void TCompressedDBFile::ClearGroups() {
    for (int& g : groups_)
        g = -1;
    usedGroupCount_ = 0;
}

// The header from the bit reader (which a file no larger than its window reads whole). Its
// descriptors are decoded again only when their bytes differ from the last file's: the files of a
// suite share a few layouts (the writers' standard ones), and a scan reads one file a market.
void TCompressedDBFile::ReadHeader(const char* incompleteMessage) {
    uint8_t bytes[kHeaderSize];
    reader_->ReadBytes(0, bytes, sizeof bytes, "a header (420 bytes) that runs past the end of the file");
    const uint8_t* descriptors = bytes + pricefile::kDescriptorsAt;
    const bool sameLayout =
        layoutKnown_ && std::memcmp(descriptors, layoutBytes_, sizeof layoutBytes_) == 0;
    if (sameLayout) {
        pricefile::DecodeHeaderNumbers(bytes, *header_);
    } else {
        layoutKnown_ = false; // until this layout has passed the checks below
        pricefile::DecodeHeader(bytes, *header_);
        usedSlotCount_ = 0;
        for (int slot = 0; slot < pricefile::kContractSlots; ++slot)
            if (!header_->contract[slot].Blank()) {
                usedFields_[usedSlotCount_] = ContractMember(header_->contract[slot].letter);
                usedSlots_[usedSlotCount_++] = static_cast<int8_t>(slot);
            }
    }
    if (header_->Version < 1) Corrupt("version below 1", pricefile::HeaderFieldAt("Version"));
    if (header_->Version > 1)
        throw DBCorruptOrMissingError(CString("This file ") + OpenedPath() +
                                          " is not compatible with this version of RQ (" +
                                          pricefile::kSuiteVersionText + ").",
                                      Id);
    if (header_->Incomplete != 0) {
        const CString opened = OpenedPath();
        LogFailedCheck("Price", opened.str(), "unfinished file (Incomplete byte set)",
                       pricefile::HeaderFieldAt("Incomplete"));
        throw DBCorruptOrMissingError(CString(incompleteMessage) + opened, Id);
    }
    if (!sameLayout)
        if (const int at = pricefile::OversizedWidthAt(*header_); at >= 0) Corrupt("a width above 32 bits", at);
    // The tail record and the last absolute record are day records: both lie before the manifest,
    // which ends the day records (a file without a manifest holds 0 there).
    const uint32_t manifest = static_cast<uint32_t>(header_->ManifestOffset);
    if (manifest >= static_cast<uint32_t>(kHeaderSize)) {
        if (static_cast<uint32_t>(header_->TailRecordOffset) >= manifest)
            Corrupt("a tail record at or behind the manifest", pricefile::HeaderFieldAt("TailRecordOffset"));
        if (static_cast<uint32_t>(header_->LastAbsoluteOffset) >= manifest)
            Corrupt("a last absolute record at or behind the manifest",
                    pricefile::HeaderFieldAt("LastAbsoluteOffset"));
    }
    if (!sameLayout) {
        const std::array<int, pricefile::kGroups> leaders = pricefile::GroupLeaders(*header_);
        layoutGroupCount_ = 0;
        for (int g = 0; g < pricefile::kGroups; ++g) {
            layoutGroups_[g] = leaders[g];
            if (leaders[g] >= 0) usedGroups_[layoutGroupCount_++] = static_cast<int8_t>(g);
        }
        minContractBits_ = pricefile::MinContractBits(*header_, leaders);
        carriesBid_ = CarriesLetter(*header_, 'B');
        carriesAsk_ = CarriesLetter(*header_, 'A');
        std::memcpy(layoutBytes_, descriptors, sizeof layoutBytes_);
        layoutKnown_ = true;
    }
    // The group table (which ClearGroups empties between files).
    std::memcpy(groups_, layoutGroups_, sizeof groups_);
    usedGroupCount_ = layoutGroupCount_;
}

// Decoding

namespace {

[[noreturn]] void SizeClassOutOfRange(const MarketIdType& id) {
    RaiseError(CString("sizebits is out of range: ") + pricefile::DescribeMarketId(id));
}

// A size-class code of n bits; a code above 7 names no width.
uint32_t ReadSizeClass(TBitReader& bits, int n, const MarketIdType& id) {
    const uint32_t cls = bits.ReadBits(n);
    if (cls > 7) SizeClassOutOfRange(id);
    return cls;
}

[[noreturn]] void EmptyPlace(const MarketIdType& id) {
    RaiseError(CString("Database cannot hold an empty place: ") + pricefile::DescribeMarketId(id));
}

[[noreturn]] void ValueBeyondTheLimit(int32_t value, const MarketIdType& id) {
    throw ScddDataStreamWithManifest::DBCorruptOrMissingError(CString("Database cannot hold value: ") +
                                                                  std::to_string(value) + " in " +
                                                                  pricefile::DescribeMarketId(id),
                                                              id);
}

// A stored value of width bits (sign-extended when signed); the empty place and values beyond what a
// price file holds are errors. Small enough to be inlined at every value a record's decoding reads:
// the errors are raised out of line.
inline int32_t ReadValue(TBitReader& bits, int width, bool isSigned, const MarketIdType& id) {
    uint32_t v = bits.ReadBits(width);
    if (isSigned && width > 0 && width < 32 && ((v >> (width - 1)) & 1)) v |= ~((1u << width) - 1);
    const int32_t value = static_cast<int32_t>(v);
    if (value == INT32_MIN) [[unlikely]]
        EmptyPlace(id);
    if (value >= pricefile::kValueLimit || value <= -pricefile::kValueLimit) [[unlikely]]
        ValueBeyondTheLimit(value, id);
    return value;
}

} // namespace

// The contract filter (the stream's Date: the one delivery key wanted) through one record. It follows
// the running keys of the contracts read, to tell each contract's key in a relative record, and those
// of the contracts kept, whose stored keys become deltas from each other.
class TCompressedDBFile::ContractFilter {
public:
    ContractFilter(int32_t wanted, bool blockFile, bool optionFile, bool absolute, int32_t dayMonths)
        : wanted_(wanted), blockFile_(blockFile), optionFile_(optionFile), absolute_(absolute),
          runningN_(dayMonths), keptN_(dayMonths), dayMonths_(dayMonths) {}

    // Follows a contract field just read; true when it is the deciding key (the strike in an option
    // file, else the delivery) and the contract's key is not the one wanted.
    bool Drops(char letter, int32_t value) {
        if (letter == 'N') runningN_ = absolute_ ? value : Add(runningN_, value);
        if (letter == 'T') runningT_ = absolute_ ? value : Add(runningT_, value);
        const bool decides = optionFile_ ? letter == 'T' : letter == 'N';
        if (!decides) return false;
        const int32_t key = blockFile_ ? runningN_ : pricefile::DeliveryKeyFromMonths(runningN_, dayMonths_);
        return key != wanted_;
    }

    // A kept contract: in a relative record its stored keys become deltas from the previous kept one.
    void Keep(SingleContractDataDayCore& c) {
        if (absolute_) return;
        if (blockFile_) {
            c.firstKey = runningN_;
        } else {
            if (c.firstKey > -5) c.firstKey = Add(runningN_, -keptN_);
            c.secondKey = Add(runningT_, -keptT_);
        }
        keptN_ = runningN_;
        keptT_ = runningT_;
    }

private:
    int32_t wanted_;
    bool blockFile_, optionFile_, absolute_;
    int32_t runningN_, runningT_ = 0;
    int32_t keptN_, keptT_ = 0;
    int32_t dayMonths_;
};

// The steps below are inline: they serve the reading path, which keeps them in it.
inline int32_t TCompressedDBFile::ReadDayFields(bool absolute, int32_t& count) {
    TBitReader& bits = *reader_;
    int32_t rawDate = 0;
    count = 0;
    for (const FieldDescriptor& d : header_->day) {
        if (d.Blank()) continue;
        const uint32_t cls = ReadSizeClass(bits, d.sizeBits, Id);
        const int32_t value = ReadValue(bits, d.widths[cls], d.isSigned != 0, Id);
        if (d.letter == 'D') {
            rawDate = value;
            if (absolute) (void)bits.ReadBits(32);
        } else if (d.letter == 'M') {
            count = value;
        }
    }
    return rawDate;
}

inline int32_t TCompressedDBFile::DayDate(int32_t rawDate, const StoredDay* reference) const {
    int32_t date = -1;
    for (const FieldDescriptor& d : header_->day) {
        if (d.Blank() || d.letter != 'D') continue;
        date = reference && d.refMode == 3 && d.refLetter == 'D' ? Add(rawDate, reference->date) : rawDate;
    }
    return date;
}

inline void TCompressedDBFile::CheckContractCount(int32_t count, int64_t start) const {
    if (count < 0) Corrupt("a negative contract count", start);
    // Every contract takes at least minContractBits_ of the bits that follow. Contracts that take
    // none all decode to the same keys, and a day holds each contract once.
    if (minContractBits_ == 0) {
        if (count > 1) Corrupt("more than one contract in a day whose contracts take no bits", start);
    } else if (static_cast<int64_t>(count) * minContractBits_ > reader_->BitsLeft()) {
        Corrupt("more contracts than the rest of the file can hold", start);
    }
}

inline int32_t TCompressedDBFile::FilterDayMonths(int32_t rawDate, bool absolute,
                                                  const StoredDay* reference) const {
    // The filter needs the real date for its running delivery keys.
    if (BlockFile) return 0;
    int32_t date = rawDate;
    const FieldDescriptor* dd = nullptr;
    for (const FieldDescriptor& d : header_->day)
        if (d.letter == 'D') dd = &d;
    if (!absolute && reference && dd && dd->refMode == 3 && dd->refLetter == 'D')
        date = Add(date, reference->date);
    return pricefile::MonthCount(date);
}

inline bool TCompressedDBFile::ReadContract(SingleContractDataDayCore& c, int32_t rawDate,
                                            ContractFilter* filter) {
    TBitReader& bits = *reader_;
    const pricefile::Header& h = *header_;
    uint32_t classes[pricefile::kGroups] = {};
    for (int k = 0; k < usedGroupCount_; ++k) {
        const int g = usedGroups_[k];
        classes[g] = ReadSizeClass(bits, h.contract[groups_[g]].sizeBits, Id);
    }
    ClearSingleContractDataDayCore(c);
    c.date = rawDate;
    bool dropped = false;
    for (int k = 0; k < usedSlotCount_; ++k) {
        const int slot = usedSlots_[k];
        const FieldDescriptor& d = h.contract[slot];
        if (d.letter == 'M')
            Corrupt("a contract count among the contract fields", pricefile::ContractDescriptorAt(slot));
        if (d.group >= pricefile::kGroups) SizeClassOutOfRange(Id);
        const int width = h.contract[groups_[d.group]].widths[classes[d.group]];
        // The fields after the deciding key of a dropped contract are passed over unread.
        if (dropped) {
            bits.SkipBits(width);
            continue;
        }
        const int32_t value = ReadValue(bits, width, d.isSigned != 0, Id);
        if (const auto field = usedFields_[k]) c.*field = value;
        if (filter && filter->Drops(d.letter, value)) dropped = true;
    }
    if (dropped) return false;
    if (filter) filter->Keep(c);
    return true;
}

void TCompressedDBFile::ReadRawRecord(const StoredDay* reference, bool& absolute) {
    TBitReader& bits = *reader_;
    const int64_t start = bits.Position();
    absolute = bits.ReadBits(1) != 0;
    int32_t count = 0;
    const int32_t rawDate = ReadDayFields(absolute, count);
    CheckContractCount(count, start);

    std::optional<ContractFilter> filter;
    if (Date != -1)
        filter.emplace(Date, BlockFile, OptionFile, absolute, FilterDayMonths(rawDate, absolute, reference));
    raw_.Reserve(0, false);
    raw_.Reserve(count, false);
    raw_.date = rawDate;
    int kept = 0;
    for (int j = 0; j < count; ++j)
        if (ReadContract(raw_.records[kept], rawDate, filter ? &*filter : nullptr)) ++kept;
    raw_.count = kept;
    bits.DropPartial();
}

void TCompressedDBFile::DecodeRecord(StoredDay& target, const StoredDay& referenceDay) {
    bool absolute = false;
    ReadRawRecord(&referenceDay, absolute);
    const pricefile::Header& h = *header_;
    const StoredDay* reference = absolute ? nullptr : &referenceDay;
    const int count = raw_.count;
    if (reference) referenceKeys_.Build(*reference);

    target.MakeEmpty();
    target.Reserve(count, false);
    target.count = count;
    target.date = DayDate(raw_.date, reference);

    int32_t accN = BlockFile ? 0 : pricefile::MonthCount(target.date);
    int32_t accT = 0;
    const int32_t dayMonths = pricefile::MonthCount(target.date);
    for (int j = 0; j < count; ++j) {
        SingleContractDataDayCore& c = target.records[j];
        const SingleContractDataDayCore& r = raw_.records[j];
        ClearSingleContractDataDayCore(c);
        c.date = target.date;
        const SingleContractDataDayCore* matched = nullptr;
        for (int k = 0; k < usedSlotCount_; ++k) {
            const FieldDescriptor& d = h.contract[usedSlots_[k]];
            const auto member = usedFields_[k];
            int32_t value = member ? r.*member : 0;
            if (reference && d.refMode != 0) {
                switch (d.refLetter) {
                case 'N':
                    value = Add(value, accN);
                    accN = value;
                    break;
                case 'T':
                    value = Add(value, accT);
                    accT = value;
                    break;
                case 'D':
                    value = Add(value, d.refMode == 1   ? c.date
                                       : d.refMode == 2 ? (matched ? matched->date : 0)
                                                        : reference->date);
                    break;
                case 'C':
                case 'v':
                case 'i':
                    if (d.refMode == 1) value = Add(value, ContractValue(c, d.refLetter));
                    if (d.refMode == 2 && matched) value = Add(value, ContractValue(*matched, d.refLetter));
                    break;
                default:
                    break;
                }
            }
            if (d.letter == 'N' && !BlockFile) value = pricefile::DeliveryKeyFromMonths(value, dayMonths);
            if (member) c.*member = value;
            if (reference && (d.letter == 'N' || d.letter == 'T')) {
                const int found = referenceKeys_.Find(c.firstKey, c.secondKey);
                if (found >= 0) matched = &reference->records[found];
            }
        }
    }
    for (int j = 0; j < count; ++j) {
        if (!carriesBid_) target.records[j].further1 = target.records[j].close;
        if (!carriesAsk_) target.records[j].further2 = target.records[j].close;
    }
}

void TCompressedDBFile::DecodeDelivered(int k) {
    const int64_t start = Position();
    DecodeRecord(Days[k], Days[1 - k]);
    const uint32_t manifest = static_cast<uint32_t>(header_->ManifestOffset);
    if (start == static_cast<uint32_t>(header_->TailRecordOffset) &&
        static_cast<uint64_t>(Position()) < manifest)
        DecodeRecord(Days[k], Days[1 - k]);
    // The day records end where the manifest begins: a record that runs into it is damaged.
    if (manifest >= static_cast<uint32_t>(kHeaderSize) && static_cast<uint64_t>(Position()) > manifest)
        Corrupt("a day record that runs into the manifest", start);
    // One record per day, in the order of the days: a day that is not later than the one before
    // (a block of zero bytes decodes as such days, each of the date before and without contracts)
    // is damage, not a day of the history.
    if (Days[1 - k].date > 0 && Days[k].date <= Days[1 - k].date)
        Corrupt("a day not later than the day before it", start);
}

void TCompressedDBFile::ReadAbsoluteStart(int64_t offset, int32_t& date, int32_t& back) {
    FileSeek(offset, 0);
    TBitReader& bits = *reader_;
    if (bits.ReadBits(1) == 0) Corrupt("a relative record in the chain of absolute records", offset);
    date = 0;
    back = 0;
    bool haveDate = false;
    for (const FieldDescriptor& d : header_->day) {
        if (d.Blank()) continue;
        const uint32_t cls = bits.ReadBits(d.sizeBits);
        if (cls > 7 || d.widths[cls] != 32)
            Corrupt("a day field of an absolute record not 32 bits wide", offset);
        const int32_t value = static_cast<int32_t>(bits.ReadBits(32));
        if (d.letter == 'D') {
            back = static_cast<int32_t>(bits.ReadBits(32));
            date = value;
            haveDate = true;
            break;
        }
    }
    bits.DropPartial();
    if (!haveDate || date < 17000101 || date > 20901231)
        Corrupt("an absolute record dated outside 17000101 to 20901231", offset);
}

// Operations

void TCompressedDBFile::ReadManifest() {
    Manifest.Reserve(0);
    // A missing file cannot be opened: the manifest stays empty.
    if (!OpenFile()) return;
    OpenBitReader(false);
    ReadHeader("File corrupt: ");
    const int64_t size = reader_->FileSize();
    const int64_t at = static_cast<uint32_t>(header_->ManifestOffset);
    if (at >= kHeaderSize) {
        uint8_t countBytes[4];
        reader_->ReadBytes(at, countBytes, 4, "a manifest count past the end of the file");
        const int32_t count = pricefile::GetInt32(countBytes);
        if (count < 0 || at + 4 + static_cast<int64_t>(count) * pricefile::kManifestRecordSize > size)
            Corrupt("a manifest count beyond the end of the file", at);
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * pricefile::kManifestRecordSize);
        reader_->ReadBytes(at + 4, bytes.data(), bytes.size(), "manifest records past the end of the file");
        Manifest.Reserve(count);
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = bytes.data() + static_cast<size_t>(i) * pricefile::kManifestRecordSize;
            ManifestRec rec;
            rec.FirstKey = pricefile::GetInt32(p);
            rec.SecondKey = pricefile::GetInt32(p + 4);
            rec.FirstDay = pricefile::GetInt32(p + 8);
            rec.LastDay = pricefile::GetInt32(p + 12);
            rec.Fifth = pricefile::GetInt32(p + 16);
            Manifest.Add(rec);
        }
    }
    CloseFile();
}

void TCompressedDBFile::ResolveTail(const StoredDay& raw, bool absolute, const StoredDay& lastDay,
                                    StoredDay& out) const {
    const pricefile::Header& h = *header_;
    out.CopyFrom(raw, false);
    out.date = raw.date;
    for (int j = 0; j < out.count; ++j) {
        SingleContractDataDayCore& c = out.records[j];
        c.date = raw.date;
        const SingleContractDataDayCore* same = j < lastDay.count ? &lastDay.records[j] : nullptr;
        if (same) {
            c.firstKey = same->firstKey;
            c.secondKey = same->secondKey;
        }
        if (absolute) continue;
        for (const FieldDescriptor& d : h.contract) {
            if (d.Blank() || d.letter == 'N' || d.letter == 'T' || d.letter == 'D' || d.refMode == 0)
                continue;
            if (d.refLetter != 'C' && d.refLetter != 'v' && d.refLetter != 'i') continue;
            int32_t* field = ContractField(c, d.letter);
            if (!field) continue;
            if (d.refMode == 1) *field = Add(*field, ContractValue(c, d.refLetter));
            if (d.refMode == 2 && same) *field = Add(*field, ContractValue(*same, d.refLetter));
        }
    }
    const bool hasBid = CarriesLetter(h, 'B');
    const bool hasAsk = CarriesLetter(h, 'A');
    for (int j = 0; j < out.count; ++j) {
        if (!hasBid) out.records[j].further1 = out.records[j].close;
        if (!hasAsk) out.records[j].further2 = out.records[j].close;
    }
}

// The day before the records behind the tail: read forward from the last absolute record before
// the tail (found through the back chain) up to the tail.
void TCompressedDBFile::DayBeforeTail(int64_t tail, StoredDay& out) {
    StoredDay& empty = scratch_[2];
    empty.MakeEmpty();
    out.MakeEmpty();
    if (tail <= kHeaderSize) return;
    int64_t offset = static_cast<uint32_t>(header_->LastAbsoluteOffset);
    while (offset >= tail && offset != kHeaderSize) {
        int32_t date = 0, back = 0;
        if (offset > reader_->FileSize() - 1)
            Corrupt("an absolute record beyond the end of the file", offset);
        ReadAbsoluteStart(offset, date, back);
        if (back < kHeaderSize || back >= offset) Corrupt("a back pointer that does not point back", offset);
        offset = back;
    }
    if (offset < kHeaderSize) Corrupt("an absolute record inside the header", offset);
    FileSeek(offset, 0);
    StoredDay* days[2] = {&scratch_[0], &scratch_[1]};
    int k = 0;
    const StoredDay* previous = &empty;
    while (Position() < tail) {
        DecodeRecord(*days[k], *previous);
        previous = days[k];
        k = 1 - k;
    }
    if (Position() != tail) Corrupt("day records that run past the tail record", Position());
    out.CopyFrom(*previous, false);
}

bool TCompressedDBFile::ScanFirstAndLastDay(int32_t& first, int32_t& last, StoredDay& lastDay,
                                            StoredDay& prevDay) {
    last = -1;
    lastDay.MakeEmpty();
    prevDay.MakeEmpty();
    if (!ScanFirstDay(first)) return false;
    ScanLastDays(last, lastDay, prevDay);
    return true;
}

bool TCompressedDBFile::ScanFirstDay(int32_t& first) {
    first = -1;
    CloseFile();
    if (!OpenFile()) return false;
    OpenBitReader(false);
    ReadHeader("File unsuccessfully recovered: ");
    if (kHeaderSize > static_cast<int64_t>(static_cast<uint32_t>(header_->TailRecordOffset))) {
        CloseFile();
        return false;
    }
    // The first record's day fields give its date; its contracts are decoded (and held to the
    // format) by ScanLastDays and by the streaming reader, which take its days.
    StoredDay& empty = scratch_[2];
    empty.MakeEmpty();
    FileSeek(kHeaderSize, 0);
    TBitReader& bits = *reader_;
    const int64_t start = bits.Position();
    const bool absolute = bits.ReadBits(1) != 0;
    int32_t count = 0;
    const int32_t rawDate = ReadDayFields(absolute, count);
    CheckContractCount(count, start);
    first = DayDate(rawDate, absolute ? nullptr : &empty);
    return true;
}

void TCompressedDBFile::ScanLastDays(int32_t& last, StoredDay& lastDay, StoredDay& prevDay) {
    last = -1;
    lastDay.MakeEmpty();
    prevDay.MakeEmpty();
    if (!file_.IsOpen() || !reader_) RaiseError("the last days of a price file scanned before its first day");
    const int64_t tail = static_cast<uint32_t>(header_->TailRecordOffset);
    const uint64_t manifest = static_cast<uint32_t>(header_->ManifestOffset);
    StoredDay& empty = scratch_[2];
    empty.MakeEmpty();
    // The first day decoded whole, as the stream meets it: damage in its contracts is refused by
    // the whole scan as by the stream.
    FileSeek(kHeaderSize, 0);
    DecodeRecord(scratch_[0], empty);

    // The day before the days behind the tail, as a streaming reader meets it, is needed only
    // where a record is stored relative to it (or the contract filter needs its date).
    bool haveBefore = false;
    auto before = [&]() -> const StoredDay& {
        if (!haveBefore) DayBeforeTail(tail, scratch_[3]);
        haveBefore = true;
        return scratch_[3];
    };
    if (Date != -1) before();

    FileSeek(tail, 0);
    bool tailAbsolute = false;
    ReadRawRecord(haveBefore ? &scratch_[3] : nullptr, tailAbsolute);
    StoredDay& tailRaw = scratch_[4];
    tailRaw.CopyFrom(raw_, false);

    // The records behind the tail: Y and Z, Y relative to the day before unless absolute.
    const int64_t yAt = Position();
    const StoredDay* yReference = nullptr;
    if (static_cast<uint64_t>(yAt) < manifest) yReference = reader_->ReadBits(1) != 0 ? &empty : &before();
    // Y and Z go where the way to the day before kept its days.
    StoredDay& y = scratch_[0];
    StoredDay& z = scratch_[1];
    y.MakeEmpty();
    z.MakeEmpty();
    if (yReference) {
        FileSeek(yAt, 0);
        DecodeRecord(y, *yReference);
        if (static_cast<uint64_t>(Position()) < manifest) DecodeRecord(z, y);
    }
    // The tail repeats the day before the records that follow it: only a file of one record (the
    // tail at 420) has none behind it.
    if (!yReference && tail > kHeaderSize) Corrupt("a tail record without a day record behind it", tail);
    // At most two records follow the tail, and the last of them ends where the manifest begins.
    // Records left before the manifest, or a last one that runs into it, are damage: the days
    // taken as the last ones would not be the file's last days.
    if (manifest >= static_cast<uint64_t>(kHeaderSize) && static_cast<uint64_t>(Position()) != manifest)
        Corrupt("day records behind the tail that do not end where the manifest begins", Position());
    if (z.count > 0) {
        lastDay.CopyFrom(z, false);
        prevDay.CopyFrom(y, false);
        last = z.date;
    } else if (y.count > 0) {
        lastDay.CopyFrom(y, false);
        ResolveTail(tailRaw, tailAbsolute, y, prevDay);
        last = y.date;
    } else {
        const StoredDay& reference = tailAbsolute ? empty : before();
        FileSeek(tail, 0);
        DecodeRecord(y, reference);
        lastDay.CopyFrom(y, false);
        prevDay.MakeEmpty();
        last = y.date;
    }
    CloseFile();
}

void TCompressedDBFile::SeekToDate(int32_t date) {
    CloseFile();
    ClearGroups();
    if (date <= 0) return;
    // Tried twice on purpose, as the suite's other readers of a price file do: an open can fail
    // for a moment while another program of the suite holds or replaces the file, and the second
    // try costs nothing where the file is really missing. A file that cannot be opened twice leaves
    // the stream unpositioned: FetchNextDay then opens it itself and starts at the first day (or
    // ends the stream when the file is gone).
    if (!OpenFile() && !OpenFile()) return;
    OpenBitReader(MapWhenStreaming);
    const int64_t size = reader_->FileSize();
    ReadHeader("File corrupt: ");
    const int64_t tail = static_cast<uint32_t>(header_->TailRecordOffset);
    int64_t offset = header_->LastAbsoluteOffset;
    for (;;) {
        if (offset < 0 || offset > size - 1) Corrupt("an absolute record beyond the end of the file", offset);
        FileSeek(offset, 0);
        if (offset == kHeaderSize) break;
        int32_t recordDate = 0, back = 0;
        ReadAbsoluteStart(offset, recordDate, back);
        // The tail record repeats an earlier day relative to the days after it: never start there.
        if (date >= recordDate && offset != tail) break;
        if (back < offset)
            offset = back;
        else
            Corrupt("a back pointer that does not point back", offset);
    }
    FileSeek(offset, 0);
    Positioned = true;
}

bool TCompressedDBFile::FetchNextDay() {
    const uint64_t manifest = static_cast<uint32_t>(header_->ManifestOffset);
    if (State == 0) {
        if (!Positioned) {
            CloseFile();
            if (Path.IsEmpty() && Id.number > 0)
                Path = pricefile::PriceFilePath(GetTarnwickDirectory(), Id, false);
            if (!OpenFile()) {
                State = 2;
                return false;
            }
            OpenBitReader(MapWhenStreaming);
            ReadHeader("File corrupt: ");
            if (kHeaderSize > static_cast<int64_t>(static_cast<uint32_t>(header_->TailRecordOffset)))
                return false;
            FileSeek(kHeaderSize, 0);
        }
        const uint64_t manifestNow = static_cast<uint32_t>(header_->ManifestOffset);
        CurrentBuffer = 0;
        Counter = 0;
        State = 1;
        Days[1].MakeEmpty();
        DecodeDelivered(0);
        if (static_cast<uint64_t>(Position()) >= manifestNow) {
            State = 2;
            return true;
        }
        DecodeDelivered(1);
        Counter = 1;
        if (static_cast<uint64_t>(Position()) >= manifestNow) State = 2;
        return true;
    }
    if (StopFlag) {
        State = 2;
        return false;
    }
    CurrentBuffer = 1 - CurrentBuffer;
    if (State == 1 && reader_ && static_cast<uint64_t>(Position()) < manifest) {
        DecodeDelivered(1 - CurrentBuffer);
        if (static_cast<uint64_t>(Position()) >= manifest) State = 2;
        return true;
    }
    State = 2;
    Counter -= 1;
    return Counter >= 0;
}
