// The stock factsheet file (sdbfact2.adm): opening and checking it, the 50-record block cache and
// the blocks kept while a table is walked, reading, writing and extending records.
//
// Layout: records of StockRecordLength bytes (at least 260; the header says how long); record 0 is
// the header, record n - 999 holds stock market n (both laid out in StockRecordLayout.h). Only the
// first 260 bytes of a record are read or written.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbFact.h"
#include "FactsheetEnv.h"
#include "MetaFileError.h"
#include "StockRecordLayout.h"
#include "platform/Memory.h"

namespace {

// The byte length of the open stock file as last seen by the record writer; -1 until a write needs
// it. It belongs to the open file: opening a file starts it afresh.
int64_t KnownStockFileEnd = -1;

[[noreturn]] void HeaderFailure(const char* message) {
    throw ECorruptOrMissingMetaFileError("sdbfact2.adm", message);
}

[[noreturn]] void FileFailure(const char* what, const CString& path) {
    int e = errno;
    RaiseError(CString(what) + " " + path + ": " + CString(std::strerror(e)));
}

bool ReadFully(int fd, char* buffer, size_t count, int64_t offset, size_t& got) {
    got = 0;
    while (got < count) {
        ssize_t n =
            ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const char* buffer, size_t count, int64_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, buffer + done, count - done,
                             static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void MakeFreeStockRecord(char* record, int length) {
    std::memset(record, ' ', static_cast<size_t>(length));
    stock_record::SetStatus(record, 'F');
}

CString CDbFact::StockFilePath() const {
    return CString(factsheet_env::SuitePath(SuiteFolder, "archives\\sdbfact2.adm"));
}

void CDbFact::CloseStockFactFile() {
    ForgetStockBlocks();
    if (stockFd_ >= 0) ::close(stockFd_);
    stockFd_ = -1;
    stockReadOnly_ = false;
}

void CDbFact::OpenStockFactFile() {
    StockCacheFirstNumber = -1;
    // An open file keeps its kept blocks: a count or a look-up within a table walk comes here too.
    if (stockFd_ >= 0) return;
    ForgetStockBlocks();
    const CString path = StockFilePath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return; // a missing file is no error
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    bool readOnly = false;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A write-protected factsheet is still read; writes to it are refused with the file error.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        readOnly = true;
    }
    if (fd < 0) FileFailure("Can't open file", path);
    char header[kStockRecordSize];
    size_t got = 0;
    if (!ReadFully(fd, header, sizeof header, 0, got)) {
        ::close(fd);
        FileFailure("Can't read file", path);
    }
    if (got < sizeof header) {
        ::close(fd);
        HeaderFailure("sdbfact2.adm file is too small to be valid");
    }
    const int16_t version = stock_record::HeaderVersion(header);
    const int16_t length = stock_record::HeaderRecordLength(header);
    if (version != stock_record::kFileVersion || length < kStockRecordSize) {
        ::close(fd);
        HeaderFailure("sdbfact2.adm file version does not match RQ version");
    }
    stockFd_ = fd;
    stockReadOnly_ = readOnly;
    StockRecordLength = length;
    KnownStockFileEnd = -1;
}

int CDbFact::NumberOfStocks() {
    OpenStockFactFile();
    if (stockFd_ < 0) return 0;
    struct stat st;
    if (::fstat(stockFd_, &st) != 0) FileFailure("Can't read file", StockFilePath());
    int64_t records = static_cast<int64_t>(st.st_size) / StockRecordLength - 1;
    if (records < 0) records = 0;
    if (records > INT32_MAX) RaiseError("The stock factsheet holds more records than can be counted");
    return static_cast<int>(records);
}

bool CDbFact::ReadStockFactRecordAt(int number, char* record) {
    size_t got = 0;
    const int64_t offset = static_cast<int64_t>(number - 999) * StockRecordLength;
    if (!ReadFully(stockFd_, record, kStockRecordSize, offset, got))
        FileFailure("Can't read file", StockFilePath());
    return got == kStockRecordSize;
}

int CDbFact::ReadStockRecordsFromFile(int number, int count, char* records) {
    if (stockFd_ < 0 || number < 1000 || count <= 0) return 0;
    const size_t length = static_cast<size_t>(StockRecordLength);
    std::vector<char> buffer(length * static_cast<size_t>(count));
    size_t got = 0;
    const int64_t offset = static_cast<int64_t>(number - 999) * StockRecordLength;
    if (!ReadFully(stockFd_, buffer.data(), buffer.size(), offset, got))
        FileFailure("Can't read file", StockFilePath());
    const int whole = static_cast<int>(got / length);
    for (int i = 0; i < whole; ++i)
        std::memcpy(records + static_cast<size_t>(i) * kStockRecordSize, buffer.data() + length * i,
                    kStockRecordSize);
    return whole;
}

static_assert(sizeof(StockFactRecord) == kStockRecordSize, "records of a block lie back to back");

namespace {
// The place of a stock number's block among the kept blocks: 0 for the numbers 1000..1049.
size_t KeptBlockIndex(int number) {
    return static_cast<size_t>(number / CDbFact::kStockCacheRecords - 1000 / CDbFact::kStockCacheRecords);
}

constexpr size_t kKeptBlockBytes = sizeof(StockFactRecord) * CDbFact::kStockCacheRecords;
// The kept memory is made present in pieces of 2 MB, one request per piece instead of a fault at
// each of its 512 pages. The pages are small ones: the memory is fresh for the first walk of a
// process (a user's first copy of a table), and small pages come cheaply on any machine, where
// fresh large pages may cost a compaction or, on a virtual machine, the host's backing of 2 MB of
// memory never touched before (several times what the small pages cost). The walks after it read
// into the pages the first one made.
constexpr size_t kKeptMemoryPiece = size_t(2) << 20;
static_assert(CDbFact::kKeptStockBlockBytes % kKeptMemoryPiece == 0,
              "whole pieces for the most blocks kept stay within the bound");
} // namespace

void CDbFact::KeptMemoryRelease::operator()(StockFactRecord* records) const {
    ::operator delete(records, alignment);
}

void CDbFact::FillStockBlock(int block, StockFactRecord* records) {
    // One read for the whole block. Records of 260 bytes are read in place; longer ones through a
    // buffer kept for the next block, of which the first 260 bytes of each record are taken.
    const size_t length = static_cast<size_t>(StockRecordLength);
    const bool inPlace = length == kStockRecordSize;
    char* into = reinterpret_cast<char*>(records);
    if (!inPlace) {
        stockBlockBuffer_.resize(length * kStockCacheRecords);
        into = stockBlockBuffer_.data();
    }
    size_t got = 0;
    const int64_t offset = static_cast<int64_t>(block - 999) * StockRecordLength;
    ++stockBlockReads_;
    if (!ReadFully(stockFd_, into, length * kStockCacheRecords, offset, got))
        FileFailure("Can't read file", StockFilePath());
    for (int i = 0; i < kStockCacheRecords; ++i) {
        const size_t at = length * static_cast<size_t>(i);
        char* record = records[i].data();
        // A record the file ends within or before is free.
        if (at + kStockRecordSize > got)
            MakeFreeStockRecord(record);
        else if (!inPlace)
            std::memcpy(record, into + at, kStockRecordSize);
    }
}

void CDbFact::ForgetStockBlocks() {
    StockCacheFirstNumber = -1;
    // The blocks read so far no longer count as kept; their memory stays for the next reads.
    ++keptSerial_;
    keptBytes_ = 0;
}

bool CDbFact::HoldKeptMemory() {
    const size_t needed = keptBlockLimit_ * kKeptBlockBytes;
    if (needed <= keptMemoryBytes_) return true;
    // Past one piece, whole pieces on their boundaries: the last one is made present in one
    // request like the others. Less is held as it is, as one piece: made present in one request
    // from platform::kPrefaultMinimum on, below that its few pages faulted in as they are read.
    const bool pieces = needed > kKeptMemoryPiece;
    const size_t bytes =
        pieces ? (needed + kKeptMemoryPiece - 1) / kKeptMemoryPiece * kKeptMemoryPiece : needed;
    const auto alignment = std::align_val_t(pieces ? kKeptMemoryPiece : alignof(StockFactRecord));
    keptMemory_.reset();
    keptMemoryBytes_ = 0;
    keptPiecePresent_.clear();
    void* memory = ::operator new(bytes, alignment, std::nothrow);
    if (!memory) return false;
    keptMemory_ = std::unique_ptr<StockFactRecord, KeptMemoryRelease>(static_cast<StockFactRecord*>(memory),
                                                                      KeptMemoryRelease{alignment});
    keptMemoryBytes_ = bytes;
    keptPiecePresent_.assign((bytes + kKeptMemoryPiece - 1) / kKeptMemoryPiece, false);
    keptIn_.assign(bytes / kKeptBlockBytes, 0);
    return true;
}

StockFactRecord* CDbFact::KeptStockBlock(int block) {
    const size_t index = KeptBlockIndex(block);
    if (keepingDepth_ == 0 || index >= keptBlockLimit_) return nullptr;
    StockFactRecord* records = keptMemory_.get() + index * kStockCacheRecords;
    if (keptIn_[index] == keptSerial_) return records;
    // The pieces the block lies in are made present before the block is read into them.
    char* const base = reinterpret_cast<char*>(keptMemory_.get());
    const size_t begin = index * kKeptBlockBytes, end = begin + kKeptBlockBytes;
    for (size_t piece = begin / kKeptMemoryPiece; piece * kKeptMemoryPiece < end; ++piece) {
        if (keptPiecePresent_[piece]) continue;
        const size_t at = piece * kKeptMemoryPiece;
        platform::PrefaultForWriting(base + at, std::min(kKeptMemoryPiece, keptMemoryBytes_ - at),
                                     platform::kPrefaultMinimum, platform::Pages::Small);
        keptPiecePresent_[piece] = true;
    }
    FillStockBlock(block, records);
    keptIn_[index] = keptSerial_;
    keptBytes_ += kKeptBlockBytes;
    return records;
}

void CDbFact::PrefetchStockRecord(int number) const {
    if (number < 1000 || !BlockKept(KeptBlockIndex(number))) return;
    // The kept records lie in number order from 1000 on.
    const char* record = keptMemory_.get()[static_cast<size_t>(number - 1000)].data();
    for (size_t at = 0; at < kStockRecordSize; at += 64)
        __builtin_prefetch(record + at);
    __builtin_prefetch(record + kStockRecordSize - 1);
}

CDbFact::StockBlockKeeping::StockBlockKeeping(CDbFact& db) : db_(db) {
    if (db_.keepingDepth_ == 0) {
        // The blocks of the records the file holds now (numbers up to NumberOfStocks() + 999),
        // within the bound. A failing count leaves no keeping begun; without the memory for them
        // no block is kept and every read goes through the one-block cache.
        const int stocks = db_.NumberOfStocks();
        const size_t fileBlocks = stocks > 0 ? KeptBlockIndex(stocks + 999) + 1 : 0;
        db_.keptBlockLimit_ = std::min(fileBlocks, kKeptStockBlockBytes / kKeptBlockBytes);
        if (!db_.HoldKeptMemory()) db_.keptBlockLimit_ = 0;
        ++db_.keptSerial_;
        db_.keptBytes_ = 0;
    }
    ++db_.keepingDepth_;
}

CDbFact::StockBlockKeeping::~StockBlockKeeping() {
    if (--db_.keepingDepth_ > 0) return;
    ++db_.keptSerial_;
    db_.keptBytes_ = 0;
    db_.keptBlockLimit_ = 0;
}

bool CDbFact::AccessStockRecord(int number, char* record, bool write, bool resetLookups) {
    if (number < 1000) return false;
    const int block = number / kStockCacheRecords * kStockCacheRecords;
    const int slot = number - block;
    if (stockFd_ < 0) OpenStockFactFile();
    // Without a stock file nothing can be read, and nothing was written.
    if (stockFd_ < 0) return false;
    if (!write) {
        const StockFactRecord* from = nullptr;
        if (StockCacheFirstNumber == block) {
            from = &StockRecordCache[static_cast<size_t>(slot)];
        } else if (const StockFactRecord* kept = KeptStockBlock(block)) {
            from = kept + slot;
        } else {
            StockCacheFirstNumber = -1;
            FillStockBlock(block, StockRecordCache.data());
            StockCacheFirstNumber = block;
            from = &StockRecordCache[static_cast<size_t>(slot)];
        }
        std::memcpy(record, from->data(), kStockRecordSize);
        return true;
    }
    // Records held for a row's texts are read again after this.
    ++stockWrites_;
    const int64_t length = StockRecordLength;
    const int64_t offset = static_cast<int64_t>(number - 999) * length;
    if (StockCacheFirstNumber == block)
        std::memcpy(StockRecordCache[static_cast<size_t>(slot)].data(), record, kStockRecordSize);
    const size_t keptIndex = KeptBlockIndex(block);
    if (BlockKept(keptIndex))
        std::memcpy(keptMemory_.get()[keptIndex * kStockCacheRecords + static_cast<size_t>(slot)].data(),
                    record, kStockRecordSize);
    if (resetLookups) ResetLookups();
    if (offset > KnownStockFileEnd) {
        struct stat st;
        if (::fstat(stockFd_, &st) != 0) FileFailure("Can't read file", StockFilePath());
        KnownStockFileEnd = st.st_size;
    }
    const int64_t wholeEnd = KnownStockFileEnd / length * length;
    if (offset >= wholeEnd) {
        // Grow by free records so that this record and the 199 after it exist.
        const int64_t newEnd = (length * 200 + offset) / length * length;
        std::vector<char> grow;
        try {
            grow.assign(static_cast<size_t>(newEnd - wholeEnd), ' ');
        } catch (const std::bad_alloc&) {
            RaiseError("Out of memory.");
        }
        for (int64_t at = 0; at < newEnd - wholeEnd; at += length)
            stock_record::SetStatus(grow.data() + at, 'F');
        if (wholeEnd == 0) {
            std::memset(grow.data(), ' ', static_cast<size_t>(length));
            stock_record::PutHeader(grow.data(), stock_record::kFileVersion, static_cast<int>(length));
        }
        if (stockReadOnly_ || !WriteFully(stockFd_, grow.data(), grow.size(), wholeEnd)) {
            if (stockReadOnly_) errno = EACCES;
            FileFailure("Can't write file", StockFilePath());
        }
        KnownStockFileEnd = newEnd;
    }
    if (offset < 0) return false;
    if (stockReadOnly_) {
        errno = EACCES;
        FileFailure("Can't write file", StockFilePath());
    }
    if (!WriteFully(stockFd_, record, kStockRecordSize, offset))
        FileFailure("Can't write file", StockFilePath());
    return true;
}

const char* CDbFact::ReadStockRow(StockRowRecord& row) {
    row.loaded = false;
    row.writeCount = stockWrites_;
    row.read = AccessStockRecord(row.number, row.record.data(), false, false);
    row.loaded = true;
    return row.read ? row.record.data() : nullptr;
}

CString CDbFact::StockRowText(int number, void (CDbFact::*append)(std::string&, StockRowRecord&)) {
    StockRowRecord row;
    row.number = number;
    std::string text;
    (this->*append)(text, row);
    return CString(std::move(text));
}
