#include "BitReader.h"

#include <algorithm>
#include <cstring>

#include "PriceFileError.h"
#include "Util/Assert.h"
#include "Util/DebugStream.h"
#include "platform/Paths.h"

TBitReader::TBitReader(platform::File& file, const MarketIdType& id, const CString& path, bool mapped,
                       std::vector<uint8_t>& buffer, int64_t windowBytes)
    : file_(file), id_(id), path_(path), buffer_(buffer), window_(std::max<int64_t>(windowBytes, 1)) {
    // The size the open read with the descriptor's status: no second status read per file.
    size_ = file_.SizeAtOpen();
    if (mapped && size_ > 0 && view_.Map(path_.str()) && static_cast<int64_t>(view_.Size()) == size_) {
        data_ = reinterpret_cast<const uint8_t*>(view_.Data());
        dataLength_ = size_;
    } else {
        view_.Unmap();
    }
}

TBitReader::~TBitReader() = default;

void TBitReader::Corrupt(const char* check, int64_t offset) const {
    // The path as this system opened the file, not the suite's form of it.
    const CString opened(platform::ResolvePath(path_.str()));
    LogFailedCheck("Price", opened.str(), check, offset);
    throw PriceDataCorruptOrMissingError(CString("File corrupt: ") + opened, id_);
}

void TBitReader::Load(int64_t offset) {
    // The window starts at offset, or earlier so that it ends with the file: a file no larger than
    // the window is read whole, and the days at its end come in one read with the tail.
    const int64_t start = std::max<int64_t>(0, std::min(offset, size_ - window_));
    const int64_t length = std::min(window_, size_ - start);
    if (buffer_.size() < static_cast<size_t>(length)) buffer_.resize(static_cast<size_t>(length));
    if (handleAt_ != start && file_.Seek(start, 0) != start) {
        handleAt_ = -1;
        Corrupt("seek in the file", start);
    }
    const int64_t got = file_.Read(buffer_.data(), static_cast<size_t>(length));
    handleAt_ = got > 0 ? start + got : -1;
    if (got != length) {
        dataLength_ = 0;
        if (got < 0) Corrupt("read of the file", start);
        // The file got shorter since it was opened.
        Corrupt("read past the end of the file", start + got);
    }
    data_ = buffer_.data();
    dataStart_ = start;
    dataLength_ = length;
}

uint8_t TBitReader::NextByte() {
    if (pos_ >= size_ || pos_ < 0) Corrupt("read past the end of the file", pos_);
    if (pos_ < dataStart_ || pos_ >= dataStart_ + dataLength_) Load(pos_);
    return data_[pos_++ - dataStart_];
}

uint32_t TBitReader::ReadBitsNearAnEnd(int n) {
    KOVA_ASSERT(left_ >= 0 && left_ <= 8);
    // The bits in the partly read byte and in whole bytes of the data loaded are taken at once;
    // bits that need a byte outside it, and counts outside 0 to 32 (a damaged header's), go the
    // byte-by-byte way.
    if (n < 0 || n > 32) return ReadBitsByByte(n);
    const int64_t bytes = n > left_ ? (n - left_ + 7) / 8 : 0;
    if (pos_ < dataStart_ || pos_ + bytes > dataStart_ + dataLength_ || pos_ + bytes > size_)
        return ReadBitsByByte(n);
    uint64_t value = byte_ >> (8 - left_); // the partly read byte's unread bits (0 when none)
    const uint8_t* p = data_ + (pos_ - dataStart_);
    for (int64_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    // The bits of the last byte taken beyond the n asked stay as the partly read byte.
    const int spare = left_ + static_cast<int>(bytes) * 8 - n;
    if (bytes > 0)
        byte_ = (static_cast<uint32_t>(p[bytes - 1]) << (8 - spare)) & 0xFF;
    else
        byte_ = (byte_ << n) & 0xFF;
    left_ = spare;
    pos_ += bytes;
    return static_cast<uint32_t>((value >> spare) & ((uint64_t{1} << n) - 1));
}

uint32_t TBitReader::ReadBitsByByte(int n) {
    KOVA_ASSERT(left_ >= 0 && left_ <= 8);
    uint64_t value = 0;
    while (n > 0) {
        if (left_ == 0) {
            byte_ = NextByte();
            left_ = 8;
        }
        const int take = n < left_ ? n : left_;
        value = (value << take) | ((byte_ >> (8 - take)) & ((1u << take) - 1));
        byte_ = (byte_ << take) & 0xFF;
        left_ -= take;
        n -= take;
    }
    return static_cast<uint32_t>(value);
}

void TBitReader::SeekTo(int64_t offset) {
    pos_ = offset;
    left_ = 0;
}

void TBitReader::ReadBytes(int64_t offset, void* out, size_t n, const char* check) {
    const int64_t count = static_cast<int64_t>(n);
    if (offset < 0 || offset > size_ || count > size_ - offset)
        Corrupt(check, offset < 0 || offset > size_ ? offset : size_);
    if (n == 0) return;
    if (offset < dataStart_ || offset + count > dataStart_ + dataLength_) {
        if (count > window_) {
            // More than a window (a large manifest): straight into the caller's memory.
            if (file_.Seek(offset, 0) != offset) Corrupt("seek in the file", offset);
            const int64_t got = file_.Read(out, n);
            handleAt_ = got > 0 ? offset + got : -1;
            if (got != count) Corrupt(check, offset + std::max<int64_t>(got, 0));
            return;
        }
        Load(offset);
    }
    std::memcpy(out, data_ + (offset - dataStart_), n);
}
