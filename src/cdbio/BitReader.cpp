#include "BitReader.h"

#include "DataStreams.h"

TBitReader::TBitReader(platform::File& file, const MarketIdType& id, const CString& path, bool mapped)
    : file_(file), id_(id), path_(path) {
    pos_ = file_.Tell();
    size_ = file_.Size();
    if (pos_ < 0) pos_ = 0;
    if (mapped && size_ > 0 && view_.Map(path_.str()) && static_cast<int64_t>(view_.Size()) == size_) {
        data_ = reinterpret_cast<const uint8_t*>(view_.Data());
    } else {
        view_.Unmap();
        buffer_.resize(4096);
    }
    file_.Seek(pos_, 0);
}

TBitReader::~TBitReader() = default;

void TBitReader::Corrupt() const {
    throw ScddDataStreamWithManifest::DBCorruptOrMissingError(CString("File corrupt: ") + path_, id_);
}

uint8_t TBitReader::NextByte() {
    if (pos_ >= size_ || pos_ < 0) Corrupt();
    if (data_) return data_[pos_++];
    if (pos_ < bufferStart_ || pos_ >= bufferStart_ + bufferLength_) {
        if (file_.Seek(pos_, 0) != pos_) Corrupt();
        const int64_t got = file_.Read(buffer_.data(), buffer_.size());
        if (got <= 0) Corrupt();
        bufferStart_ = pos_;
        bufferLength_ = got;
    }
    return buffer_[static_cast<size_t>(pos_++ - bufferStart_)];
}

uint32_t TBitReader::ReadBits(int n) {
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

void TBitReader::SkipBits(int n) {
    (void)ReadBits(n);
}

void TBitReader::SeekTo(int64_t offset) {
    // Plain reads position the handle themselves when they refill their window.
    pos_ = offset;
    left_ = 0;
}
