#pragma once
// TBitReader: the bits of a compressed price file, most significant bit first, from a read-only
// view of the whole file or, when the file cannot be mapped, from buffered reads of its handle.
// Reads past the end of the file are "File corrupt: " + path (the price-file error).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Util/CString.h"
#include "factsheetdb/MarketId.h"
#include "platform/Files.h"

class TBitReader {
public:
    // Reads from the handle's current position; mapped: try a view of the whole file first.
    TBitReader(platform::File& file, const MarketIdType& id, const CString& path, bool mapped);
    virtual ~TBitReader();
    TBitReader(const TBitReader&) = delete;
    TBitReader& operator=(const TBitReader&) = delete;

    // n bits (0 to 32) as an unsigned number, the first bit read the most significant.
    uint32_t ReadBits(int n);
    void SkipBits(int n);
    // Drops the bits of the partly read byte: the next read starts on a byte boundary.
    void DropPartial() { left_ = 0; }
    // The offset of the next whole byte.
    int64_t Position() const { return pos_; }
    // Moves to a byte offset; the partly read byte is dropped.
    void SeekTo(int64_t offset);
    bool HasView() const { return data_ != nullptr; }
    int64_t FileSize() const { return size_; }

private:
    uint8_t NextByte();
    [[noreturn]] void Corrupt() const;

    platform::File& file_;
    platform::MappedFile view_;
    const uint8_t* data_ = nullptr;
    int64_t pos_ = 0;
    int64_t size_ = 0;
    uint32_t byte_ = 0; // the partly read byte, its unread bits at the top
    int left_ = 0;      // unread bits of byte_
    MarketIdType id_;
    CString path_;
    // Plain reads: a window of the file.
    std::vector<uint8_t> buffer_;
    int64_t bufferStart_ = 0;
    int64_t bufferLength_ = 0;
};
