#pragma once
// TBitReader: the bytes and bits of a compressed price file, bits most significant first, from a
// read-only view of the whole file or, when no view is asked or the file cannot be mapped, from
// plain reads of its handle into a window: a file no larger than the window is read whole with one
// read, a larger one a window at a time. Reads past the end of the file are "File corrupt: " + path
// (the price-file error), with the failed check and its offset on the debug stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PriceFileError.h"
#include "Util/Assert.h"
#include "Util/CString.h"
#include "Util/Endian.h"
#include "factsheetdb/MarketId.h"
#include "platform/Files.h"

class TBitReader {
public:
    // The window of plain reads unless the stream asks for another.
    static constexpr int64_t kWindowBytes = 65536;

    // Starts at offset 0 on a file just opened (its handle at offset 0), of the size the file had
    // when it was opened (File::SizeAtOpen). mapped: try a view of the whole file first. buffer
    // holds the window of plain reads; it belongs to the caller, who keeps it from file to file.
    TBitReader(platform::File& file, const MarketIdType& id, const CString& path, bool mapped,
               std::vector<uint8_t>& buffer, int64_t windowBytes = kWindowBytes);
    virtual ~TBitReader();
    TBitReader(const TBitReader&) = delete;
    TBitReader& operator=(const TBitReader&) = delete;

    // n bits (0 to 32) as an unsigned number, the first bit read the most significant. A count
    // outside them (a damaged header's) reads as ReadBitsByByte reads it: a negative one reads
    // nothing and gives 0, one above 32 reads its n bits and gives the last 32 of them.
    uint32_t ReadBits(int n) {
        KOVA_ASSERT(left_ >= 0 && left_ <= 8);
        // Bits of the partly read byte alone.
        if (n >= 0 && n <= left_) {
            const uint32_t value = (byte_ >> (8 - n)) & ((1u << n) - 1);
            byte_ = (byte_ << n) & 0xFF;
            left_ -= n;
            return value;
        }
        // Bits that need whole bytes, with eight bytes of the loaded data (the view, or the window)
        // at the position: those eight in one load, most significant first (the file's bit order).
        // The n bits are the partly read byte's, then the first n - left_ bits of the eight; the
        // bytes taken lie within the file, the ones after them are only looked at. Elsewhere (near
        // the end of the data or of the file, or a count outside 0 to 32) ReadBitsNearAnEnd takes
        // the bytes one by one.
        // One unsigned comparison tests both ends of the count: a negative n is a large unsigned.
        const int64_t at = pos_ - dataStart_;
        if (static_cast<unsigned>(n) <= 32u && at >= 0 && at + 8 <= dataLength_) {
            const int fromAhead = n - left_;
            const int64_t bytes = (fromAhead + 7) / 8;
            if (pos_ + bytes <= size_) {
                const uint8_t* p = data_ + at;
                const uint64_t ahead = endian::LoadBig<uint64_t>(p);
                const uint64_t value =
                    uint64_t{byte_ >> (8 - left_)} << fromAhead | ahead >> (64 - fromAhead);
                // The bits of the last byte taken beyond the n asked stay as the partly read byte.
                const int spare = static_cast<int>(bytes) * 8 - fromAhead;
                byte_ = (static_cast<uint32_t>(p[bytes - 1]) << (8 - spare)) & 0xFF;
                left_ = spare;
                pos_ += bytes;
                return static_cast<uint32_t>(value & ((uint64_t{1} << n) - 1));
            }
        }
        return ReadBitsNearAnEnd(n);
    }
    void SkipBits(int n) { (void)ReadBits(n); }
    // Drops the bits of the partly read byte: the next read starts on a byte boundary.
    void DropPartial() { left_ = 0; }
    // The offset of the next whole byte.
    int64_t Position() const { return pos_; }
    // Moves to a byte offset; the partly read byte is dropped.
    void SeekTo(int64_t offset);
    bool HasView() const { return view_.Data() != nullptr; }
    int64_t FileSize() const { return size_; }
    // The bits not read yet: those of the partly read byte and of every byte after the position.
    int64_t BitsLeft() const { return (size_ > pos_ ? (size_ - pos_) * 8 : 0) + left_; }
    // n bytes at offset (the header, the manifest); the position does not move. A range past the
    // end of the file is Corrupt(check, where the file ends).
    void ReadBytes(int64_t offset, void* out, size_t n, const char* check);

    // "File corrupt: " + the path as this system opened the file (ResolvePath of path) as the
    // price-file error; the debug stream gets the check and offset.
    [[noreturn]] void Corrupt(const char* check, int64_t offset) const;

private:
    // ReadBits without the eight bytes ahead: the bytes it needs from the data loaded one by one,
    // or through ReadBitsByByte when they are not all loaded (or the count is outside 0 to 32).
    uint32_t ReadBitsNearAnEnd(int n);
    // ReadBits through NextByte, which loads the window that holds each byte.
    uint32_t ReadBitsByByte(int n);
    uint8_t NextByte();
    // Reads the window that holds offset (the file's last window bytes when offset lies in them).
    void Load(int64_t offset);

    platform::File& file_;
    platform::MappedFile view_;
    const uint8_t* data_ = nullptr; // the view, or the window of plain reads
    int64_t dataStart_ = 0;         // the file offset of data_[0]
    int64_t dataLength_ = 0;
    int64_t pos_ = 0;
    int64_t size_ = 0;
    uint32_t byte_ = 0; // the partly read byte, its unread bits at the top
    int left_ = 0;      // unread bits of byte_
    MarketIdType id_;
    CString path_;
    std::vector<uint8_t>& buffer_;
    int64_t window_;
    int64_t handleAt_ = 0; // the handle's offset; -1 unknown (after a failed read)
};
