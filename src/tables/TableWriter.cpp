#include "TableWriter.h"

#include <algorithm>
#include <cstring>

#include "Util/Assert.h"
#include "Util/Endian.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace tables {

namespace {

constexpr int kBlock = 512;
constexpr int kNodeHeader = 24;
constexpr int kLeafSpace = kBlock - kNodeHeader;
constexpr int kDirectoryKeyLength = 10;

// The low `width` bytes (2 or 4) of v at b[at], least significant first; b holds them already.
void PutLE(std::string& b, size_t at, uint32_t v, int width) {
    KOVA_ASSERT((width == 2 || width == 4) && at + static_cast<size_t>(width) <= b.size());
    if (width == 2)
        endian::StoreLittle<uint16_t>(&b[at], static_cast<uint16_t>(v));
    else
        endian::StoreLittle<uint32_t>(&b[at], v);
}
// v at b[at], most significant byte first (an index tag's record numbers and node offsets).
void PutBE(std::string& b, size_t at, uint32_t v) {
    KOVA_ASSERT(at + 4 <= b.size());
    endian::StoreBig<uint32_t>(&b[at], v);
}

int BitsFor(uint32_t value) {
    int bits = 1;
    while (bits < 32 && (value >> bits) != 0)
        ++bits;
    return bits;
}

struct Entry {
    std::string key;
    uint32_t recno = 0; // from 1; in the directory the tag header's offset
};

// One tag as a compact B-tree: its header and nodes, laid out from offset base.
class TreeWriter {
public:
    TreeWriter(int keyLength, std::vector<Entry> entries)
        : keyLength_(keyLength), entries_(std::move(entries)) {
        dupBits_ = BitsFor(static_cast<uint32_t>(keyLength));
        uint32_t largest = 1;
        for (const Entry& e : entries_)
            largest = std::max(largest, e.recno);
        const int need = BitsFor(largest);
        bytes_ = 3;
        while (8 * bytes_ - 2 * dupBits_ < need)
            ++bytes_;
        recBits_ = 8 * bytes_ - 2 * dupBits_;
        PlanLeaves();
    }

    // Header (two blocks) and nodes; root offset and node offsets start at base.
    std::string Encode(uint32_t base, uint8_t options, const std::string& keyExpression,
                       const std::string& forExpression) const {
        const size_t nodeCount = leaves_.size() + interiorCount_;
        std::string out(static_cast<size_t>(2 * kBlock) + nodeCount * kBlock, '\0');
        const uint32_t firstNode = base + 2 * kBlock;
        auto nodeOffset = [firstNode](size_t index) {
            return firstNode + static_cast<uint32_t>(index * kBlock);
        };

        // Leaves.
        for (size_t n = 0; n < leaves_.size(); ++n) {
            const size_t at = static_cast<size_t>(2 * kBlock) + n * kBlock;
            const bool root = leaves_.size() == 1;
            EncodeLeaf(out, at, leaves_[n], root, n == 0 ? 0xFFFFFFFFu : nodeOffset(n - 1),
                       n + 1 == leaves_.size() ? 0xFFFFFFFFu : nodeOffset(n + 1));
        }
        // Interior levels over the leaves, up to one root.
        uint32_t rootOffset = nodeOffset(0);
        std::vector<Child> level;
        if (leaves_.size() > 1)
            for (size_t n = 0; n < leaves_.size(); ++n)
                level.push_back(Child{leaves_[n].back(), nodeOffset(n)});
        size_t next = leaves_.size();
        const size_t perNode = static_cast<size_t>((kBlock - 12) / (keyLength_ + 8));
        while (level.size() > 1) {
            std::vector<Child> upper;
            const size_t nodes = (level.size() + perNode - 1) / perNode;
            for (size_t k = 0; k < nodes; ++k) {
                const size_t index = next + k;
                const size_t at = static_cast<size_t>(2 * kBlock) + index * kBlock;
                const size_t from = k * perNode;
                const size_t to = std::min(level.size(), from + perNode);
                PutLE(out, at, nodes == 1 ? 1 : 0, 2);
                PutLE(out, at + 2, static_cast<uint32_t>(to - from), 2);
                PutLE(out, at + 4, k == 0 ? 0xFFFFFFFFu : nodeOffset(index - 1), 4);
                PutLE(out, at + 8, k + 1 == nodes ? 0xFFFFFFFFu : nodeOffset(index + 1), 4);
                size_t p = at + 12;
                for (size_t c = from; c < to; ++c) {
                    const Entry& e = entries_[level[c].lastEntry];
                    std::memcpy(&out[p], e.key.data(), static_cast<size_t>(keyLength_));
                    PutBE(out, p + static_cast<size_t>(keyLength_), e.recno);
                    PutBE(out, p + static_cast<size_t>(keyLength_) + 4, level[c].offset);
                    p += static_cast<size_t>(keyLength_) + 8;
                }
                upper.push_back(Child{level[to - 1].lastEntry, nodeOffset(index)});
            }
            next += nodes;
            level = std::move(upper);
        }
        if (!level.empty()) rootOffset = level[0].offset;

        // Header.
        PutLE(out, 0, rootOffset, 4);
        PutLE(out, 4, 0xFFFFFFFFu, 4);
        PutLE(out, 12, static_cast<uint32_t>(keyLength_), 2);
        out[14] = static_cast<char>(options);
        out[15] = 1;
        PutLE(out, 502, 0, 2);
        const size_t keyLen = keyExpression.size() + 1;
        const size_t forLen = forExpression.size() + 1;
        PutLE(out, 506, static_cast<uint32_t>(forLen), 2);
        PutLE(out, 510, static_cast<uint32_t>(keyLen), 2);
        std::memcpy(&out[kBlock], keyExpression.data(), keyExpression.size());
        std::memcpy(&out[kBlock + keyLen], forExpression.data(), forExpression.size());
        return out;
    }

    size_t NodeCount() const { return leaves_.size() + interiorCount_; }

private:
    struct Child {
        size_t lastEntry;
        uint32_t offset;
    };

    int Trailing(const std::string& key) const {
        int n = 0;
        while (n < keyLength_ && key[static_cast<size_t>(keyLength_ - 1 - n)] == ' ')
            ++n;
        return n;
    }
    int Shared(const std::string& a, const std::string& b, int limit) const {
        int n = 0;
        while (n < limit && a[static_cast<size_t>(n)] == b[static_cast<size_t>(n)])
            ++n;
        return n;
    }

    void PlanLeaves() {
        std::vector<size_t> node;
        int free = kLeafSpace;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const int trail = Trailing(entries_[i].key);
            const int dup =
                node.empty() ? 0 : Shared(entries_[node.back()].key, entries_[i].key, keyLength_ - trail);
            const int need = bytes_ + keyLength_ - dup - trail;
            if (need > free && !node.empty()) {
                leaves_.push_back(std::move(node));
                node.clear();
                free = kLeafSpace;
                --i;
                continue;
            }
            node.push_back(i);
            free -= need;
        }
        if (!node.empty() || leaves_.empty()) leaves_.push_back(std::move(node));
        size_t level = leaves_.size();
        const size_t perNode = static_cast<size_t>((kBlock - 12) / (keyLength_ + 8));
        while (level > 1) {
            level = (level + perNode - 1) / perNode;
            interiorCount_ += level;
        }
    }

    void EncodeLeaf(std::string& out, size_t at, const std::vector<size_t>& keys, bool root, uint32_t left,
                    uint32_t right) const {
        PutLE(out, at, root ? 3 : 2, 2);
        PutLE(out, at + 2, static_cast<uint32_t>(keys.size()), 2);
        PutLE(out, at + 4, left, 4);
        PutLE(out, at + 8, right, 4);
        const uint32_t recMask = recBits_ >= 32 ? 0xFFFFFFFFu : (1u << recBits_) - 1;
        PutLE(out, at + 14, recMask, 4);
        out[at + 18] = static_cast<char>((1u << dupBits_) - 1);
        out[at + 19] = static_cast<char>((1u << dupBits_) - 1);
        out[at + 20] = static_cast<char>(recBits_);
        out[at + 21] = static_cast<char>(dupBits_);
        out[at + 22] = static_cast<char>(dupBits_);
        out[at + 23] = static_cast<char>(bytes_);
        size_t keyEnd = at + kBlock;
        int free = kLeafSpace;
        for (size_t k = 0; k < keys.size(); ++k) {
            const Entry& e = entries_[keys[k]];
            const int trail = Trailing(e.key);
            const int dup = k == 0 ? 0 : Shared(entries_[keys[k - 1]].key, e.key, keyLength_ - trail);
            const int stored = keyLength_ - dup - trail;
            const uint64_t packed = static_cast<uint64_t>(e.recno) | static_cast<uint64_t>(dup) << recBits_ |
                                    static_cast<uint64_t>(trail) << (recBits_ + dupBits_);
            const size_t entryAt = at + kNodeHeader + k * static_cast<size_t>(bytes_);
            for (int i = 0; i < bytes_; ++i)
                out[entryAt + static_cast<size_t>(i)] = static_cast<char>(packed >> (8 * i));
            keyEnd -= static_cast<size_t>(stored);
            std::memcpy(&out[keyEnd], e.key.data() + dup, static_cast<size_t>(stored));
            free -= bytes_ + stored;
        }
        PutLE(out, at + 12, static_cast<uint32_t>(free), 2);
    }

    int keyLength_;
    std::vector<Entry> entries_;
    int dupBits_ = 0;
    int recBits_ = 0;
    int bytes_ = 3;
    std::vector<std::vector<size_t>> leaves_;
    size_t interiorCount_ = 0;
};

} // namespace

std::string EncodeTable(const TableSchema& schema, const std::vector<Row>& rows, int32_t updated) {
    const int headerLength = schema.HeaderLength();
    const int recordLength = schema.RecordLength();
    std::string out(static_cast<size_t>(headerLength), '\0');
    out[0] = 0x30;
    out[1] = static_cast<char>(updated / 10000 - 1900);
    out[2] = static_cast<char>(updated / 100 % 100);
    out[3] = static_cast<char>(updated % 100);
    PutLE(out, 4, static_cast<uint32_t>(rows.size()), 4);
    PutLE(out, 8, static_cast<uint32_t>(headerLength), 2);
    PutLE(out, 10, static_cast<uint32_t>(recordLength), 2);
    out[28] = 0x01;
    out[29] = 0x03;
    uint32_t offset = 1;
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const FieldDef& f = schema.fields[i];
        const size_t at = 32 + 32 * i;
        std::memcpy(&out[at], f.name.data(), std::min<size_t>(f.name.size(), 10));
        out[at + 11] = f.type;
        PutLE(out, at + 12, offset, 4);
        out[at + 16] = static_cast<char>(f.width);
        offset += static_cast<uint32_t>(f.width);
    }
    out[32 + 32 * schema.fields.size()] = 0x0D;
    out.reserve(out.size() + rows.size() * static_cast<size_t>(recordLength) + 1);
    for (const Row& row : rows) {
        std::string record(static_cast<size_t>(recordLength), ' ');
        record[0] = row.deleted ? '*' : ' ';
        size_t at = 1;
        for (size_t i = 0; i < schema.fields.size(); ++i) {
            const FieldDef& f = schema.fields[i];
            const std::string& cell = i < row.cells.size() ? row.cells[i] : std::string();
            if (f.type == 'I') {
                PutLE(record, at,
                      static_cast<uint32_t>(static_cast<int32_t>(std::strtol(cell.c_str(), nullptr, 10))), 4);
            } else {
                std::memcpy(&record[at], cell.data(),
                            std::min<size_t>(cell.size(), static_cast<size_t>(f.width)));
            }
            at += static_cast<size_t>(f.width);
        }
        out += record;
    }
    out += '\x1A';
    return out;
}

std::string EncodeCompoundIndex(const TableSchema& schema, const std::vector<Row>& rows) {
    std::string error;
    std::shared_ptr<DbfTable> table = DbfTable::Parse(EncodeTable(schema, rows, 19700101), error);
    // Tags by name, as the directory lists them; each tag's header follows the ones before it.
    std::vector<const TagDef*> ordered;
    for (const TagDef& t : schema.tags)
        ordered.push_back(&t);
    std::vector<TreeWriter> trees;
    std::vector<int> keyLengths;
    for (const TagDef* def : ordered) {
        const Tag& tag = table->GetTag(*def);
        std::vector<Entry> entries;
        entries.reserve(static_cast<size_t>(tag.Size()));
        for (int p = 0; p < tag.Size(); ++p)
            entries.push_back(Entry{tag.Key(p), static_cast<uint32_t>(tag.Row(p) + 1)});
        keyLengths.push_back(tag.KeyLength());
        trees.emplace_back(tag.KeyLength(), std::move(entries));
    }
    // The directory: one leaf at 1024 after its header.
    std::vector<uint32_t> headerOffsets;
    uint32_t next = 3 * kBlock;
    for (const TreeWriter& tree : trees) {
        headerOffsets.push_back(next);
        next += static_cast<uint32_t>((2 + tree.NodeCount()) * kBlock);
    }
    std::vector<Entry> directoryEntries;
    for (size_t i = 0; i < ordered.size(); ++i) {
        std::string name = ordered[i]->name;
        name.resize(kDirectoryKeyLength, ' ');
        directoryEntries.push_back(Entry{name, headerOffsets[i]});
    }
    std::sort(directoryEntries.begin(), directoryEntries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    TreeWriter directory(kDirectoryKeyLength, std::move(directoryEntries));
    std::string out = directory.Encode(0, 0xE0, "", "");
    for (size_t i = 0; i < trees.size(); ++i)
        out += trees[i].Encode(headerOffsets[i], 0x68, ordered[i]->expression, ".NOT. DELETED()");
    return out;
}

int WriteTablePair(const std::string& dataPath, const std::string& indexPath, const TableSchema& schema,
                   const std::vector<Row>& rows) {
    if (int e = platform::ReplaceFileContent(dataPath, EncodeTable(schema, rows, platform::TodayYmd()));
        e != 0)
        return e;
    return platform::ReplaceFileContent(indexPath, EncodeCompoundIndex(schema, rows));
}

} // namespace tables
