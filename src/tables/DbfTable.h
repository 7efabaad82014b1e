#pragma once
// DBF tables as the database server keeps them, read directly: character fields (C), 4-byte
// little-endian integers (I), the deleted flag. The index tags a caller asks for are built in
// memory from the rows (not read from the compound index file) and kept with the parsed table,
// which is cached by the file's identity, so an unchanged table is parsed and sorted once.
// The cache is bounded by bytes (the tables' bytes and their tags): when it holds more, the tables
// used least recently leave it, and their next open parses them again. Callers that hold a table
// keep it; what a table answers does not depend on whether it came from the cache.
// A scan of many markets checks each table's freshness once (ScanScope, which only the last-date
// scan's pass makes).
// A table may be shared by several threads: its tags are built under the table's own lock.
// A file that is not a table is refused with the reason; the debug stream gets a line naming the
// file, the check that failed and the file offset it looked at.
//
// Table file:
//   offset        width  field
//        0            1  version (0x30: the dialect with binary integers)
//        1            3  last update, YY MM DD (YY from 1900)
//        4            4  record count (the server may be appending: the complete records count)
//        8            2  header length (the first record's offset)
//       10            2  record length (the deleted flag and every field)
//       28            1  table flags (0x01: a compound index belongs to the table)
//       29            1  code page mark (0x03: Windows ANSI)
//       32     32 x n    field descriptors, up to the terminator 0x0D
// Field descriptor:
//        0           11  name, NUL-padded
//       11            1  type
//       12            4  offset of the field in the record
//       16            1  width
//       17            1  decimals
// Records follow at the header length: one byte ' ' (or '*' when deleted), then the fields in
// order, each at the offset the widths before it give. The file ends with 0x1A.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Util/Assert.h"
#include "Util/Endian.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"

namespace tables {

struct FieldDef {
    std::string name;
    char type = 'C'; // 'C' text, 'I' 4-byte integer
    int width = 0;
};

// One part of an index key: a field's raw text, or its value as a sortable 8-byte number
// (ASCEND(VAL(field))).
struct KeyPart {
    int field = 0;
    bool sortableNumber = false;
};

struct TagDef {
    std::string name;
    std::string expression; // as the index file states it
    std::vector<KeyPart> parts;
};

struct TableSchema {
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags;
    int RecordLength() const;
    int HeaderLength() const;
};

// The 8-byte key of a number that sorts like the number when compared byte by byte.
std::string SortableNumberKey(double value);
// The number at the start of a text, as VAL reads it (leading blanks, a sign, digits, a point).
double ValueOfText(std::string_view text);

class DbfTable;

// Ambient state, kept to one user: LastDateScanPass (cdbio/LastDateScan.h), the pass of the
// last-date scan that the factsheet list's sort by last date makes. A scope changes what every
// DbfTable::Open and OpenRegularFile on its thread answers while it lives, callers deep below it
// included, without their knowing; so no other code makes one (the table tests make them to check
// the rules below). Code that wants one look at a table for many queries keeps the table it opened.
//
// One scan over many markets on this thread (a pass of the last-date scan): while a scope lives,
// each table file's freshness is checked once. The first open of a path in the scope reads the
// file's status (and the file, when the cache does not hold it as it is now); later opens of that
// path in the scope answer the table that open gave, without a look at the file, as long as that
// table is still in memory (in the cache or held by a caller). So a scan sees each table as it was
// when the scan first met it; a table another program changes meanwhile is read fresh by the next
// scope, and by every open outside one. Only tables opened from regular files are remembered.
// A scope made while another lives on the thread joins it: the outermost one counts.
class ScanScope {
public:
    ScanScope();
    ~ScanScope();
    ScanScope(const ScanScope&) = delete;
    ScanScope& operator=(const ScanScope&) = delete;

private:
    friend class DbfTable;
    // The scope that counts on this thread, null outside every scope.
    static ScanScope* Active();
    std::shared_ptr<DbfTable> Find(const std::string& path) const;
    void Remember(const std::string& path, const std::shared_ptr<DbfTable>& table);
    void Forget() { seen_.clear(); }

    bool counts_ = false;
    std::unordered_map<std::string, std::weak_ptr<DbfTable>> seen_; // by the path as callers spell it
};

// The keys of one tag: the table's rows that are not deleted, sorted by key, equal keys by row.
// A key of fields alone is read from the table's records where they stand (no copy of it is
// made); a key with a number part (ASCEND(VAL(field))) is made once for each row. Rows that already
// stand in key order (as the server appends them, mostly) are found so in one pass and not sorted;
// otherwise the rows' ascending runs are merged, which gives the order a stable sort gives.
class Tag {
public:
    Tag(const DbfTable& table, const TagDef& def);

    const std::string& Name() const { return name_; }
    int KeyLength() const { return keyLength_; }
    int Size() const { return size_; }
    // The key at a position.
    std::string Key(int position) const;
    // The row (from 0) of a position.
    int Row(int position) const { return static_cast<int>(RowAt(position)); }
    // The first position whose key is at or after key (keys compare byte by byte; a shorter key
    // sorts before the longer keys it begins).
    int LowerBound(std::string_view key) const;
    // LowerBound of key found from a position near it (the answer to a look-up of the same market
    // a moment before, the end of the market before): the answer is always LowerBound's, in two
    // compares when hint is it and in a few more (doubling steps from hint, then halving) when it
    // is near; a hint outside the positions asks LowerBound.
    int LowerBoundNear(int hint, std::string_view key) const;
    // True when the key at the position begins with prefix.
    bool Begins(int position, std::string_view prefix) const;
    // The first position from `from` on whose key does not begin with prefix, for a from whose
    // keys on sort at or after prefix (LowerBound of prefix, or of a key that begins with it): the
    // keys that begin with prefix stand together there. A walk over a market's rows finds its end
    // in a few look-ups (doubling steps, then halving) instead of one at each row.
    int PrefixEnd(int from, std::string_view prefix) const;
    // The memory the tag holds.
    size_t MemoryBytes() const;
    // Whether the rows had to be put in order (false when they stood in key order already).
    bool Sorted() const { return sorted_; }

private:
    // A run of a key's bytes: where it lies in a row's bytes.
    struct Span {
        uint32_t offset = 0;
        uint32_t width = 0;
    };
    // The row of a position: the position is one of the tag's, its row one of the table's.
    uint32_t RowAt(int position) const {
        KOVA_ASSERT(position >= 0 && position < Size());
        const uint32_t row =
            order_.empty() ? static_cast<uint32_t>(position) : order_[static_cast<size_t>(position)];
        KOVA_ASSERT(row < tableRows_);
        return row;
    }
    const char* RowBytes(uint32_t row) const { return base_ + static_cast<size_t>(row) * stride_; }
    // The key of a row against key's first bytes, as memcmp answers (over the shorter of the two).
    int CompareKeyStart(uint32_t row, std::string_view key) const;
    // Whether the key at a position sorts before key (as LowerBound orders them).
    bool Before(int position, std::string_view key) const;
    // The first position in [lo, hi) where holds(position) is false, or hi, for a predicate that
    // holds at the positions before lo and no more from hi on (halving).
    template <typename Holds> static int FirstFailingIn(int lo, int hi, Holds holds);
    // The first position from `from` on where holds(position) is false, or Size(): steps that
    // double past it, then halving; holds is true before `from` and false from the answer on.
    template <typename Holds> int FirstFailingFrom(int from, Holds holds) const;
    // Whether row a's key sorts before row b's; KeyLess of the two rows' bytes.
    bool Less(uint32_t a, uint32_t b) const;
    bool KeyLess(const char* x, const char* y) const;

    std::string name_;
    uint32_t tableRows_ = 0; // the rows of the table the tag was built from
    int keyLength_ = 0;
    int size_ = 0;
    bool sorted_ = false;
    const char* base_ = nullptr;  // row 0's bytes: its record, or its made key
    size_t stride_ = 0;           // from one row's bytes to the next one's
    std::vector<Span> spans_;     // the key's bytes in order
    std::string keys_;            // keyLength_ bytes per row, by row, for a key with a number part
    std::vector<uint32_t> order_; // the rows by position; empty when they are rows 0, 1, ... in order
};

// The number that eight digit characters at p make (a date field's "20241202"), or -1 when one of
// the eight is not a digit: all eight at once, the bytes loaded with the first one lowest. A byte is
// a digit when its high half is 3 and adding 6 leaves it so; then the digits are joined in pairs,
// the pairs in fours and the fours in the eight. The caller has checked that the eight bytes are there.
inline int64_t EightDigits(const char* p) {
    const uint64_t bytes = endian::LoadLittle<uint64_t>(p);
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    if (((bytes & kHigh) | (((bytes + 0x0606060606060606u) & kHigh) >> 4)) != 0x3333333333333333u) return -1;
    uint64_t v = bytes - 0x3030303030303030u;
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
         ((v >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
        32;
    return static_cast<int64_t>(v & 0xFFFFFFFFu);
}

class DbfTable {
public:
    // The parsed table at path, from the cache while the file is unchanged; null with the reason in
    // error when the file cannot be read or is not a table.
    static std::shared_ptr<DbfTable> Open(const std::string& path, std::string& error);
    // Open for a path that names a regular file (links followed): found tells whether it does;
    // without one nothing is read and the answer is null.
    static std::shared_ptr<DbfTable> OpenRegularFile(const std::string& path, std::string& error,
                                                     bool& found);
    // Forgets every cached table (and what this thread's scan scope remembers).
    static void ClearCache();
    // The most bytes the cache keeps (kDefaultCacheBytes until set); the table used last stays even
    // when it alone is larger. A smaller limit takes effect at once.
    static constexpr size_t kDefaultCacheBytes = size_t{64} << 20;
    static void SetCacheLimit(size_t bytes);
    static size_t CacheLimit();
    // The bytes the cached tables hold now (MemoryBytes of each), and how many there are.
    static size_t CacheBytes();
    static size_t CachedTables();

    // Why bytes are not a table: the check that failed and the file offset it looked at.
    struct Fault {
        std::string check;
        int64_t offset = 0;
    };
    // Parses a table from its bytes; null with the reason in error ("<check> at offset <n>") when
    // they are not a table; fault, when given, gets the check and the offset apart.
    static std::shared_ptr<DbfTable> Parse(std::string bytes, std::string& error, Fault* fault = nullptr);

    int RecordCount() const { return records_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldDef& Field(int i) const { return fields_[static_cast<size_t>(i)]; }
    int FieldIndex(std::string_view name) const;
    // True when the table has exactly the schema's fields (names, types, widths, order). A table
    // opened from a file that does not match gets a debug line naming the first field that differs.
    bool Matches(const TableSchema& schema) const;
    bool Deleted(int row) const;
    // The field's bytes as stored (text fields with their padding).
    std::string_view FieldBytes(int row, int field) const;
    // The field as an integer: an I field's value, a text field's leading decimal number. Inline
    // for the two forms a scan reads at every row (an I field, a date of eight digits).
    int32_t FieldInt(int row, int field) const {
        const FieldDef& f = fields_[static_cast<size_t>(field)];
        const char* p = bytes_.data() + static_cast<size_t>(headerLength_) +
                        static_cast<size_t>(row) * static_cast<size_t>(recordLength_) +
                        static_cast<size_t>(offsets_[static_cast<size_t>(field)]);
        if (f.type == 'I') return endian::LoadLittle<int32_t>(p);
        if (f.width == 8)
            if (const int64_t eight = EightDigits(p); eight >= 0) return static_cast<int32_t>(eight);
        return TextFieldInt(std::string_view(p, static_cast<size_t>(f.width)));
    }

    // The tag built from def (built at the first request and kept with the table). Safe to call
    // from several threads at once; the tag lives as long as the table.
    const Tag& GetTag(const TagDef& def) const;

    // The memory the table holds: its bytes and the tags built so far.
    size_t MemoryBytes() const { return memory_.load(std::memory_order_relaxed); }
    // How many tags the table has built.
    int TagsBuilt() const;

private:
    friend class Tag;
    // A text field's leading decimal number (FieldInt's general form).
    static int32_t TextFieldInt(std::string_view bytes);
    // A table file's resolved path and its status (Open reads them once).
    struct Located {
        std::string path;
        platform::FileIdentity identity;
        bool regular = false;
    };
    static Located Locate(const std::string& path);
    // Open and OpenRegularFile: the table the scan scope remembers for path, else the file located
    // and opened (and remembered when it is a regular file); found as OpenRegularFile tells it.
    static std::shared_ptr<DbfTable> OpenInScope(const std::string& path, std::string& error,
                                                 bool regularOnly, bool& found);
    static std::shared_ptr<DbfTable> OpenLocated(const Located& at, std::string& error);
    static std::shared_ptr<DbfTable> ParseBytes(platform::FileBytes bytes, std::string& error, Fault* fault);

    DbfTable() = default;
    std::string path_; // the file it was read from; empty for parsed bytes
    platform::FileBytes bytes_;
    std::vector<FieldDef> fields_;
    std::vector<int> offsets_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int records_ = 0;
    mutable std::mutex tagsMutex_;
    mutable std::vector<std::unique_ptr<Tag>> tags_;
    mutable std::atomic<size_t> memory_{0};
};

} // namespace tables
