#include "DbfTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "Util/DebugStream.h"
#include "Util/Endian.h"
#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace tables {

namespace {

// The parsed tables by resolved path, most recently used first, bounded by the bytes they hold.
// A cached table is trusted while the file's identity stays as it was and its bytes were read well
// after the file's last change (platform::FileRead); otherwise the file is read again and, when its
// bytes are the table's, the table (with the tags built so far) serves on.
struct CacheEntry {
    std::string path;
    platform::FileRead read;
    std::shared_ptr<DbfTable> table;
};

struct TableCache {
    std::mutex mutex;
    std::list<CacheEntry> order; // most recently used first
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> byPath;
    size_t limit = DbfTable::kDefaultCacheBytes;

    size_t Bytes() const {
        size_t total = 0;
        for (const CacheEntry& e : order)
            total += e.table->MemoryBytes();
        return total;
    }
    // Drops the tables used least recently until the rest fit, keeping the one given (in use now)
    // and the one used last. Called with the mutex held.
    void Trim(const DbfTable* keep) {
        size_t total = Bytes();
        for (auto it = order.end(); total > limit && it != order.begin();) {
            --it;
            if (it == order.begin() || it->table.get() == keep) continue;
            total -= it->table->MemoryBytes();
            byPath.erase(it->path);
            it = order.erase(it);
        }
    }
};

TableCache& Cache() {
    static TableCache cache;
    return cache;
}

// memcmp's order of n bytes (the sign of the answer is what counts), written out: a tag's keys and
// the prefixes looked up are a few to a few dozen bytes, and a scan compares them a few hundred
// times a market, where the call costs more than the compare. The bytes are compared as numbers
// loaded most significant byte first (two such numbers order as their bytes do, on every machine):
// eight at a time, then the last ones in one load that may take again bytes already found equal.
inline int CompareBytes(const char* a, const char* b, size_t n) {
    const auto order = [](auto x, auto y) { return x == y ? 0 : x < y ? -1 : 1; };
    if (n >= 8) {
        for (; n > 8; a += 8, b += 8, n -= 8)
            if (const int c = order(endian::LoadBig<uint64_t>(a), endian::LoadBig<uint64_t>(b))) return c;
        return order(endian::LoadBig<uint64_t>(a + n - 8), endian::LoadBig<uint64_t>(b + n - 8));
    }
    if (n >= 4) {
        if (const int c = order(endian::LoadBig<uint32_t>(a), endian::LoadBig<uint32_t>(b))) return c;
        return order(endian::LoadBig<uint32_t>(a + n - 4), endian::LoadBig<uint32_t>(b + n - 4));
    }
    for (; n > 0; ++a, ++b, --n)
        if (const int c = static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b)) return c;
    return 0;
}

// The debug line of a file that is not a table: the file, the check that failed, its offset.
void ReportCorrupt(const std::string& path, const std::string& check, int64_t offset) {
    LogFailedCheck("Table", path, check, offset);
}

} // namespace

int TableSchema::RecordLength() const {
    int length = 1;
    for (const FieldDef& f : fields)
        length += f.width;
    return length;
}

int TableSchema::HeaderLength() const {
    return 32 + 32 * static_cast<int>(fields.size()) + 1 + 263;
}

std::string SortableNumberKey(double value) {
    uint64_t bits = 0;
    if (value == 0) value = 0; // -0 sorts as 0
    std::memcpy(&bits, &value, sizeof bits);
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= uint64_t{1} << 63;
    std::string key(8, '\0');
    for (int i = 0; i < 8; ++i)
        key[static_cast<size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    return key;
}

double ValueOfText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

// Tag

Tag::Tag(const DbfTable& table, const TagDef& def) : name_(def.name) {
    // A part naming a field the table does not have keys nothing (Matches tells callers first).
    std::vector<KeyPart> parts;
    bool number = false;
    for (const KeyPart& part : def.parts)
        if (part.field >= 0 && part.field < table.FieldCount()) {
            parts.push_back(part);
            number = number || part.sortableNumber;
            keyLength_ += part.sortableNumber ? 8 : table.Field(part.field).width;
        }
    const int rows = table.RecordCount();
    tableRows_ = static_cast<uint32_t>(rows);
    if (number) {
        keys_.resize(static_cast<size_t>(rows) * static_cast<size_t>(keyLength_));
        for (int row = 0; row < rows; ++row) {
            if (table.Deleted(row)) continue;
            char* key = keys_.data() + static_cast<size_t>(row) * static_cast<size_t>(keyLength_);
            for (const KeyPart& part : parts) {
                std::string_view bytes = table.FieldBytes(row, part.field);
                if (part.sortableNumber) {
                    const std::string value = SortableNumberKey(ValueOfText(bytes));
                    std::memcpy(key, value.data(), 8);
                    key += 8;
                } else {
                    std::memcpy(key, bytes.data(), bytes.size());
                    key += bytes.size();
                }
            }
        }
        base_ = keys_.data();
        stride_ = static_cast<size_t>(keyLength_);
        if (keyLength_ > 0) spans_.push_back({0, static_cast<uint32_t>(keyLength_)});
    } else {
        // The fields' bytes in the records, neighbouring fields in record order as one span.
        base_ = table.bytes_.data() + table.headerLength_;
        stride_ = static_cast<size_t>(table.recordLength_);
        for (const KeyPart& part : parts) {
            const Span span{static_cast<uint32_t>(table.offsets_[static_cast<size_t>(part.field)]),
                            static_cast<uint32_t>(table.Field(part.field).width)};
            if (!spans_.empty() && spans_.back().offset + spans_.back().width == span.offset)
                spans_.back().width += span.width;
            else
                spans_.push_back(span);
        }
    }
    // Whether the rows not deleted already stand in key order, and how many there are: rows 0, 1,
    // ... in order need no table of their rows.
    // One pass over the records with the compare written out (a table's first open checks every
    // row of two tags or more).
    bool inOrder = true;
    const char* deletedFlag = table.bytes_.data() + table.headerLength_;
    const size_t recordLength = static_cast<size_t>(table.recordLength_);
    const Span* const spans = spans_.data();
    const Span* const spansEnd = spans + spans_.size();
    const char* last = nullptr;
    int size = 0;
    for (int row = 0; row < rows; ++row, deletedFlag += recordLength) {
        if (*deletedFlag == '*') continue;
        const char* bytes = base_ + static_cast<size_t>(row) * stride_;
        if (inOrder && last)
            for (const Span* span = spans; span != spansEnd; ++span)
                if (const int c = CompareBytes(bytes + span->offset, last + span->offset, span->width)) {
                    inOrder = c > 0;
                    break;
                }
        last = bytes;
        ++size;
    }
    size_ = size;
    if (inOrder && size_ == rows) return;
    std::vector<uint32_t> order;
    order.reserve(static_cast<size_t>(size_));
    for (int row = 0; row < rows; ++row)
        if (!table.Deleted(row)) order.push_back(static_cast<uint32_t>(row));
    if (!inOrder) {
        // The ascending runs, merged two by two (a merge takes equal keys from the earlier run first,
        // so rows of equal keys stay in row order).
        std::vector<size_t> runs = {0};
        for (size_t i = 1; i < order.size(); ++i)
            if (Less(order[i], order[i - 1])) runs.push_back(i);
        runs.push_back(order.size());
        std::vector<uint32_t> merged(order.size());
        const auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
        while (runs.size() > 2) {
            std::vector<size_t> next = {0};
            for (size_t k = 0; k + 1 < runs.size(); k += 2) {
                const size_t end = k + 2 < runs.size() ? runs[k + 2] : runs[k + 1];
                std::merge(order.begin() + static_cast<std::ptrdiff_t>(runs[k]),
                           order.begin() + static_cast<std::ptrdiff_t>(runs[k + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(runs[k + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(end),
                           merged.begin() + static_cast<std::ptrdiff_t>(runs[k]), less);
                next.push_back(end);
            }
            order.swap(merged);
            runs.swap(next);
        }
        sorted_ = true;
    }
    order_ = std::move(order);
}

int Tag::CompareKeyStart(uint32_t row, std::string_view key) const {
    const char* bytes = RowBytes(row);
    size_t done = 0;
    for (const Span& span : spans_) {
        if (done == key.size()) break;
        const size_t n = std::min<size_t>(span.width, key.size() - done);
        if (const int c = CompareBytes(bytes + span.offset, key.data() + done, n)) return c;
        done += n;
    }
    return 0;
}

inline bool Tag::KeyLess(const char* x, const char* y) const {
    for (const Span& span : spans_)
        if (const int c = CompareBytes(x + span.offset, y + span.offset, span.width)) return c < 0;
    return false;
}

bool Tag::Less(uint32_t a, uint32_t b) const {
    return KeyLess(RowBytes(a), RowBytes(b));
}

std::string Tag::Key(int position) const {
    const char* bytes = RowBytes(RowAt(position));
    std::string key;
    key.reserve(static_cast<size_t>(keyLength_));
    for (const Span& span : spans_)
        key.append(bytes + span.offset, span.width);
    return key;
}

bool Tag::Before(int position, std::string_view key) const {
    // Its first bytes sort before key's, or they are key's beginning and the key at the position is
    // the shorter.
    const int c = CompareKeyStart(RowAt(position), key);
    return c < 0 || (c == 0 && static_cast<size_t>(keyLength_) < key.size());
}

template <typename Holds> int Tag::FirstFailingIn(int lo, int hi, Holds holds) {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (holds(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

template <typename Holds> int Tag::FirstFailingFrom(int from, Holds holds) const {
    // Positions before lo hold, the one at hi does not (or hi is the end).
    int lo = from, hi = from;
    for (int step = 1; hi < Size() && holds(hi); step *= 2) {
        lo = hi + 1;
        hi = std::min(Size(), lo + step);
    }
    return FirstFailingIn(lo, hi, holds);
}

int Tag::LowerBound(std::string_view key) const {
    return FirstFailingIn(0, Size(), [&](int position) { return Before(position, key); });
}

int Tag::LowerBoundNear(int hint, std::string_view key) const {
    if (hint < 0 || hint > Size()) return LowerBound(key);
    const auto before = [&](int position) { return Before(position, key); };
    if (hint < Size() && before(hint)) return FirstFailingFrom(hint + 1, before);
    // The answer is at hint or before it: steps that double backwards, then halving over [lo, hi].
    int lo = hint, hi = hint;
    for (int step = 1; lo > 0 && !before(lo - 1); step *= 2) {
        hi = lo - 1;
        lo = std::max(0, hi - step);
    }
    return FirstFailingIn(lo, hi, before);
}

int Tag::PrefixEnd(int from, std::string_view prefix) const {
    return FirstFailingFrom(std::max(from, 0), [&](int position) { return Begins(position, prefix); });
}

size_t Tag::MemoryBytes() const {
    return sizeof(Tag) + name_.capacity() + keys_.capacity() + spans_.capacity() * sizeof(Span) +
           order_.capacity() * sizeof(uint32_t);
}

bool Tag::Begins(int position, std::string_view prefix) const {
    if (position < 0 || position >= Size() || prefix.size() > static_cast<size_t>(keyLength_)) return false;
    return CompareKeyStart(RowAt(position), prefix) == 0;
}

// ScanScope

namespace {
thread_local ScanScope* activeScope = nullptr;
} // namespace

ScanScope::ScanScope() : counts_(activeScope == nullptr) {
    if (counts_) activeScope = this;
}

ScanScope::~ScanScope() {
    if (counts_) activeScope = nullptr;
}

ScanScope* ScanScope::Active() {
    return activeScope;
}

std::shared_ptr<DbfTable> ScanScope::Find(const std::string& path) const {
    const auto it = seen_.find(path);
    return it == seen_.end() ? nullptr : it->second.lock();
}

void ScanScope::Remember(const std::string& path, const std::shared_ptr<DbfTable>& table) {
    seen_[path] = table;
}

// DbfTable

std::shared_ptr<DbfTable> DbfTable::Parse(std::string bytes, std::string& error, Fault* fault) {
    return ParseBytes(platform::FileBytes(bytes), error, fault);
}

std::shared_ptr<DbfTable> DbfTable::ParseBytes(platform::FileBytes bytes, std::string& error, Fault* fault) {
    const auto fail = [&](std::string check, size_t offset) -> std::shared_ptr<DbfTable> {
        error = check + " at offset " + std::to_string(offset);
        if (fault) *fault = Fault{std::move(check), static_cast<int64_t>(offset)};
        return nullptr;
    };
    std::shared_ptr<DbfTable> t(new DbfTable);
    t->bytes_ = std::move(bytes);
    const std::string_view b = t->bytes_.View();
    if (b.size() < 33) return fail("the file is shorter than a table header", b.size());
    const uint32_t headerCount = endian::LoadLittle<uint32_t>(b.data() + 4);
    t->headerLength_ = endian::LoadLittle<uint16_t>(b.data() + 8);
    t->recordLength_ = endian::LoadLittle<uint16_t>(b.data() + 10);
    if (t->headerLength_ < 33 || static_cast<size_t>(t->headerLength_) > b.size())
        return fail("the header length " + std::to_string(t->headerLength_) + " lies outside the file", 8);
    int width = 1;
    size_t at = 32;
    for (;; at += 32) {
        if (at >= static_cast<size_t>(t->headerLength_)) return fail("the field list has no terminator", at);
        if (b[at] == 0x0D) break;
        if (at + 32 > static_cast<size_t>(t->headerLength_))
            return fail("a field descriptor runs past the header", at);
        FieldDef f;
        const char* p = b.data() + at;
        f.name.assign(p, strnlen(p, 11));
        f.type = p[11];
        f.width = static_cast<uint8_t>(p[16]);
        if (f.width == 0 || (f.type == 'I' && f.width != 4))
            return fail("field " + f.name + " has an impossible width " + std::to_string(f.width), at + 16);
        t->offsets_.push_back(width);
        width += f.width;
        t->fields_.push_back(std::move(f));
    }
    if (t->fields_.empty()) return fail("the table has no fields", at);
    if (width != t->recordLength_)
        return fail("the record length " + std::to_string(t->recordLength_) + " does not match the fields' " +
                        std::to_string(width),
                    10);
    const size_t complete =
        (b.size() - static_cast<size_t>(t->headerLength_)) / static_cast<size_t>(t->recordLength_);
    t->records_ = static_cast<int>(std::min<size_t>(headerCount, complete));
    t->memory_ = sizeof(DbfTable) + t->bytes_.Capacity() + t->fields_.capacity() * sizeof(FieldDef) +
                 t->offsets_.capacity() * sizeof(int);
    return t;
}

// A table file's path as the file system knows it and its status: the path as spelled when it names
// a file (one status read; ResolvePath keeps such a path as it is), else the path resolved without
// regard to case and its status.
DbfTable::Located DbfTable::Locate(const std::string& path) {
    DbfTable::Located at;
    at.path = platform::NormalizeSeparators(path);
    struct stat st {};
    if (at.path.empty() || ::stat(at.path.c_str(), &st) != 0) {
        at.path = platform::ResolvePath(path);
        if (::stat(at.path.c_str(), &st) != 0) return at;
    }
    at.identity = platform::FileIdentity::FromStat(st);
    at.regular = S_ISREG(st.st_mode);
    return at;
}

std::shared_ptr<DbfTable> DbfTable::Open(const std::string& path, std::string& error) {
    bool found = false;
    return OpenInScope(path, error, false, found);
}

std::shared_ptr<DbfTable> DbfTable::OpenRegularFile(const std::string& path, std::string& error,
                                                    bool& found) {
    return OpenInScope(path, error, true, found);
}

std::shared_ptr<DbfTable> DbfTable::OpenInScope(const std::string& path, std::string& error, bool regularOnly,
                                                bool& found) {
    ScanScope* scope = ScanScope::Active();
    if (scope) {
        if (std::shared_ptr<DbfTable> table = scope->Find(path)) {
            found = true;
            return table;
        }
    }
    const Located at = Locate(path);
    found = at.regular;
    if (regularOnly && !found) {
        error = at.identity.exists ? "the file is not a regular file" : "the file cannot be found";
        return nullptr;
    }
    std::shared_ptr<DbfTable> table = OpenLocated(at, error);
    if (scope && table && at.regular) scope->Remember(path, table);
    return table;
}

std::shared_ptr<DbfTable> DbfTable::OpenLocated(const Located& at, std::string& error) {
    const std::string& resolved = at.path;
    const platform::FileIdentity& identity = at.identity;
    if (!identity.exists) {
        error = "the file cannot be found";
        return nullptr;
    }
    TableCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(resolved);
        if (it != cache.byPath.end() && it->second->read.Trusts(identity)) {
            cache.order.splice(cache.order.begin(), cache.order, it->second);
            return it->second->table;
        }
    }
    // The read's time is taken before the open, whose status of the descriptor is the identity of
    // the bytes read: a change after that status moves the file's identity off it (FileIdentity),
    // so a change while the bytes were read shows at the next open.
    platform::FileRead read{{}, platform::RealTimeNs()};
    platform::FileBytes bytes;
    if (int e = platform::ReadWholeFile(resolved, bytes, &read.identity); e != 0) {
        error = platform::ErrorText(e);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(resolved);
        if (it != cache.byPath.end()) {
            if (it->second->table->bytes_.View() == bytes.View()) { // the same bytes: the same table
                it->second->read = read;
                cache.order.splice(cache.order.begin(), cache.order, it->second);
                return it->second->table;
            }
            cache.order.erase(it->second); // the file changed: its old parse is of no more use
            cache.byPath.erase(it);
        }
    }
    Fault fault;
    std::shared_ptr<DbfTable> table = ParseBytes(std::move(bytes), error, &fault);
    if (!table) {
        ReportCorrupt(resolved, fault.check, fault.offset);
        return nullptr;
    }
    table->path_ = resolved;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.byPath.find(resolved);
        if (it != cache.byPath.end()) { // another thread opened it meanwhile
            cache.order.erase(it->second);
            cache.byPath.erase(it);
        }
        cache.order.push_front(CacheEntry{resolved, read, table});
        cache.byPath[resolved] = cache.order.begin();
        cache.Trim(table.get());
    }
    return table;
}

void DbfTable::ClearCache() {
    if (ScanScope* scope = ScanScope::Active()) scope->Forget();
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byPath.clear();
    cache.order.clear();
}

void DbfTable::SetCacheLimit(size_t bytes) {
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.limit = bytes;
    cache.Trim(nullptr);
}

size_t DbfTable::CacheLimit() {
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.limit;
}

size_t DbfTable::CacheBytes() {
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.Bytes();
}

size_t DbfTable::CachedTables() {
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.order.size();
}

bool DbfTable::Matches(const TableSchema& schema) const {
    const size_t common = std::min(fields_.size(), schema.fields.size());
    for (size_t i = 0; i < common; ++i) {
        const FieldDef& a = fields_[i];
        const FieldDef& b = schema.fields[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width) {
            if (!path_.empty())
                ReportCorrupt(path_,
                              "field " + std::to_string(i + 1) + " is " + a.name + " " + a.type +
                                  std::to_string(a.width) + ", not " + b.name + " " + b.type +
                                  std::to_string(b.width),
                              static_cast<int64_t>(32 + 32 * i));
            return false;
        }
    }
    if (fields_.size() != schema.fields.size()) {
        if (!path_.empty())
            ReportCorrupt(path_,
                          "the table has " + std::to_string(fields_.size()) + " fields, not " +
                              std::to_string(schema.fields.size()),
                          static_cast<int64_t>(32 + 32 * common));
        return false;
    }
    return true;
}

int DbfTable::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool DbfTable::Deleted(int row) const {
    return bytes_.data()[static_cast<size_t>(headerLength_) +
                         static_cast<size_t>(row) * static_cast<size_t>(recordLength_)] == '*';
}

std::string_view DbfTable::FieldBytes(int row, int field) const {
    const size_t at = static_cast<size_t>(headerLength_) +
                      static_cast<size_t>(row) * static_cast<size_t>(recordLength_) +
                      static_cast<size_t>(offsets_[static_cast<size_t>(field)]);
    return std::string_view(bytes_.data() + at,
                            static_cast<size_t>(fields_[static_cast<size_t>(field)].width));
}

int32_t DbfTable::TextFieldInt(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // The digits up to the first other byte; a value past INT32_MAX stays at INT32_MAX. Nine
    // digits cannot pass it, so only the digits after them are held to it.
    int64_t value = 0;
    ptrdiff_t unboundedDigits = 9;
    if (end - p >= 8) {
        if (const int64_t eight = EightDigits(p); eight >= 0) {
            value = eight;
            p += 8;
            unboundedDigits = 1;
        }
    }
    const char* const unbounded = p + std::min<ptrdiff_t>(end - p, unboundedDigits);
    for (; p < unbounded; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) return static_cast<int32_t>(negative ? -value : value);
        value = value * 10 + digit;
    }
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        value = std::min<int64_t>(value * 10 + digit, INT32_MAX);
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int DbfTable::TagsBuilt() const {
    std::lock_guard<std::mutex> lock(tagsMutex_);
    return static_cast<int>(tags_.size());
}

const Tag& DbfTable::GetTag(const TagDef& def) const {
    const Tag* built = nullptr;
    {
        std::lock_guard<std::mutex> lock(tagsMutex_);
        for (const std::unique_ptr<Tag>& tag : tags_)
            if (tag->Name() == def.name) return *tag;
        tags_.push_back(std::make_unique<Tag>(*this, def));
        built = tags_.back().get();
        memory_ += built->MemoryBytes() + sizeof(std::unique_ptr<Tag>);
    }
    // The table grew: the cache may now hold more than it should.
    if (!path_.empty()) {
        TableCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        cache.Trim(this);
    }
    return *built;
}

} // namespace tables
