#include "IniFile.h"

#include "Files.h"
#include "Paths.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace platform {

namespace {

// ---- parsing --------------------------------------------------------------------------------------

struct KeyLine {
    std::string folded; // key name, case-folded
    std::string name;   // key name as written
    std::string value;  // trimmed, quotes removed
    size_t lineStart;   // offset of the line
    size_t lineEnd;     // offset just past the line's text (before its line break)
    size_t nextLine;    // offset of the following line
};

struct Section {
    std::string folded;
    std::string name;
    size_t headerStart;
    size_t insertAt; // just past the line break of the section's last non-blank line
    size_t end;      // offset where the next section header begins (or the file's end)
    std::vector<KeyLine> keys;
    std::unordered_map<std::string, size_t> keyIndex; // folded name -> first key of that name
};

struct Parsed {
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> sectionIndex; // folded name -> first section of that name
    std::string eol = "\r\n";
    bool endsWithBreak = true; // the content is empty or ends in a line break
};

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::shared_ptr<const Parsed> Parse(const std::string& text) {
    auto p = std::make_shared<Parsed>();
    size_t firstLf = text.find('\n');
    if (firstLf != std::string::npos) p->eol = (firstLf > 0 && text[firstLf - 1] == '\r') ? "\r\n" : "\n";
    p->endsWithBreak = text.empty() || text.back() == '\n';
    Section* cur = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t next = lf == std::string::npos ? text.size() : lf + 1;
        size_t end = lf == std::string::npos ? text.size() : lf;
        if (end > pos && text[end - 1] == '\r') --end;
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        if (!line.empty() && line.front() == '[') {
            if (cur) cur->end = pos;
            size_t close = line.find(']');
            std::string_view name =
                Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            p->sections.push_back(Section{Fold(name), std::string(name), pos, next, text.size(), {}, {}});
            cur = &p->sections.back();
            p->sectionIndex.emplace(cur->folded, p->sections.size() - 1);
        } else if (cur && !line.empty()) {
            cur->insertAt = next;
            size_t eq = line.find('=');
            if (line.front() != ';' && eq != std::string_view::npos) {
                std::string_view k = Trim(line.substr(0, eq));
                std::string_view v = Trim(line.substr(eq + 1));
                cur->keys.push_back(KeyLine{Fold(k), std::string(k), Unquote(v), pos, end, next});
                cur->keyIndex.emplace(cur->keys.back().folded, cur->keys.size() - 1);
            }
        }
        pos = next;
    }
    return p;
}

const Section* FindSection(const Parsed& p, std::string_view section) {
    auto it = p.sectionIndex.find(Fold(Trim(section)));
    return it == p.sectionIndex.end() ? nullptr : &p.sections[it->second];
}

const KeyLine* FindKey(const Section& s, std::string_view key) {
    auto it = s.keyIndex.find(Fold(Trim(key)));
    return it == s.keyIndex.end() ? nullptr : &s.keys[it->second];
}

// ---- the parse cache ------------------------------------------------------------------------------

struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    bool operator==(const Identity&) const = default;
};

struct CacheEntry {
    Identity id;
    int64_t readAtNs = 0; // the time just before content was read
    std::string content;
    std::shared_ptr<const Parsed> parsed;
};

std::mutex cacheMutex;
std::unordered_map<std::string, CacheEntry>& Cache() {
    static std::unordered_map<std::string, CacheEntry> cache;
    return cache;
}

int64_t Ns(const timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::atomic<IniStatFunction> statHook{nullptr};
std::atomic<IniClockFunction> clockHook{nullptr};

int StatFile(const char* path, struct stat* st) {
    IniStatFunction hook = statHook.load();
    return hook ? hook(path, st) : ::stat(path, st);
}

int64_t NowNs() {
    IniClockFunction hook = clockHook.load();
    if (hook) return hook();
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now);
}

Identity FromStat(const struct stat& st) {
    Identity id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = Ns(st.st_mtim);
    id.ctimeNs = Ns(st.st_ctim);
    return id;
}

// Bytes read before the file's timestamps had moved past its last change may be older than the
// file: a later change within the same timestamp tick leaves size and timestamps as they were. So
// a cached parse counts as the file's only when it was read at least one timestamp window after
// the last change; otherwise the bytes are compared again. Timestamps with a nanosecond part move
// at least every clock tick (at most 10 ms); whole-second timestamps may stand still for up to two
// seconds. The windows leave room for the file system's clock lagging the system clock.
bool ReadWellAfterChange(const Identity& id, int64_t readAtNs) {
    int64_t latest = id.mtimeNs > id.ctimeNs ? id.mtimeNs : id.ctimeNs;
    bool wholeSeconds = id.mtimeNs % 1000000000 == 0 && id.ctimeNs % 1000000000 == 0;
    int64_t window = wholeSeconds ? int64_t(2100) * 1000000 : int64_t(100) * 1000000;
    return readAtNs - latest >= window;
}

// The parse of the file as it is now; an empty parse for a missing or unreadable file.
// path has '/' separators already.
std::shared_ptr<const Parsed> Load(const std::string& path) {
    static const std::shared_ptr<const Parsed> empty = Parse("");
    // The path as spelled is tried first (one stat); only a miss resolves it without regard to case.
    struct stat st;
    std::string resolvedStore;
    const std::string* resolvedPtr = &path;
    if (StatFile(path.c_str(), &st) != 0) {
        resolvedStore = ResolvePath(path);
        resolvedPtr = &resolvedStore;
        const std::string& resolved = resolvedStore;
        if (StatFile(resolved.c_str(), &st) != 0) {
            std::lock_guard lock(cacheMutex);
            Cache().erase(resolved);
            return empty;
        }
    }
    const std::string& resolved = *resolvedPtr;
    const Identity id = FromStat(st);
    std::lock_guard lock(cacheMutex);
    auto& cache = Cache();
    auto it = cache.find(resolved);
    if (it != cache.end() && it->second.id == id && ReadWellAfterChange(id, it->second.readAtNs))
        return it->second.parsed;

    const int64_t readAt = NowNs();
    std::string content;
    if (ReadWholeFile(resolved, content) != 0) return empty;
    if (it != cache.end() && it->second.content == content) {
        it->second.id = id;
        it->second.readAtNs = readAt;
        return it->second.parsed;
    }
    CacheEntry entry{id, readAt, std::move(content), nullptr};
    entry.parsed = Parse(entry.content);
    auto parsed = entry.parsed;
    cache[resolved] = std::move(entry);
    return parsed;
}

void Forget(const std::string& path) {
    std::lock_guard lock(cacheMutex);
    Cache().erase(ResolvePath(path));
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool ParseInteger(std::string_view text, int32_t& out) {
    std::string_view s = Trim(text);
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    int64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > int64_t(UINT32_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (base == 16 && !neg && v <= int64_t(UINT32_MAX)) v = int32_t(uint32_t(v)); // 0xFFFFFFFF is -1
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

// Serialises a read-change-replace of the file with every other writer, in this and other programs.
// The ini file itself is replaced by each write, so the lock lives on a file of its own beside it.
int LockForWrite(FileLock& lock, const std::string& path) {
    return lock.Acquire(ReplacementTarget(path) + ".lock");
}

} // namespace

void SetIniCacheHooks(IniStatFunction stat, IniClockFunction clock) {
    statHook = stat;
    clockHook = clock;
}

void ClearIniCache() {
    std::lock_guard lock(cacheMutex);
    Cache().clear();
}

IniFile::IniFile(std::string path) : path_(std::move(path)), normalized_(NormalizeSeparators(path_)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto p = Load(normalized_);
    if (const Section* s = FindSection(*p, section))
        if (const KeyLine* k = FindKey(*s, key)) return k->value;
    return std::string(def);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    auto p = Load(normalized_);
    int32_t v = def;
    if (const Section* s = FindSection(*p, section))
        if (const KeyLine* k = FindKey(*s, key))
            if (!ParseInteger(k->value, v)) v = def;
    return v;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(*Load(normalized_), section);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    auto p = Load(normalized_);
    const Section* s = FindSection(*p, section);
    return s && FindKey(*s, key);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> out;
    auto p = Load(normalized_);
    if (const Section* s = FindSection(*p, section))
        for (const KeyLine& k : s->keys)
            out.push_back(k.name);
    return out;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> out;
    for (const Section& s : Load(normalized_)->sections)
        out.push_back(s.name);
    return out;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view sec = Trim(section), k = Trim(key);
    if (HasLineBreak(sec) || HasLineBreak(k) || HasLineBreak(value) || sec.empty() || k.empty() ||
        k.find('=') != std::string_view::npos) {
        error_ = EINVAL;
        return false;
    }
    FileLock lock;
    if (int lockErr = LockForWrite(lock, path_)) {
        error_ = lockErr;
        return false;
    }
    std::string content;
    int err = ReadWholeFile(path_, content);
    if (err != 0 && err != ENOENT) {
        error_ = err;
        return false;
    }
    auto p = Parse(content);
    const std::string& eol = p->eol;
    std::string out;
    if (const Section* s = FindSection(*p, sec)) {
        if (const KeyLine* kl = FindKey(*s, k)) {
            // Replace the key's own line, keeping the key as written and the line's ending.
            out = content.substr(0, kl->lineStart) + kl->name + "=" + std::string(value) +
                  content.substr(kl->lineEnd);
        } else {
            size_t at = s->insertAt;
            std::string add;
            if (at > 0 && content[at - 1] != '\n') add = eol;
            add += std::string(k) + "=" + std::string(value) + eol;
            out = content.substr(0, at) + add + content.substr(at);
        }
    } else {
        out = content;
        if (!p->endsWithBreak) out += eol;
        out += "[" + std::string(sec) + "]" + eol + std::string(k) + "=" + std::string(value) + eol;
    }
    err = ReplaceFileContent(path_, out);
    Forget(path_);
    error_ = err;
    return err == 0;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    FileLock lock;
    if (int lockErr = LockForWrite(lock, path_)) {
        if (lockErr == ENOENT) return true; // no folder, so no file: nothing to remove
        error_ = lockErr;
        return false;
    }
    std::string content;
    int err = ReadWholeFile(path_, content);
    if (err == ENOENT) return true;
    if (err) {
        error_ = err;
        return false;
    }
    auto p = Parse(content);
    const Section* s = FindSection(*p, section);
    const KeyLine* kl = s ? FindKey(*s, key) : nullptr;
    if (!kl) return true;
    err = ReplaceFileContent(path_, content.substr(0, kl->lineStart) + content.substr(kl->nextLine));
    Forget(path_);
    error_ = err;
    return err == 0;
}

bool IniFile::EraseSection(std::string_view section) {
    FileLock lock;
    if (int lockErr = LockForWrite(lock, path_)) {
        if (lockErr == ENOENT) return true; // no folder, so no file: nothing to remove
        error_ = lockErr;
        return false;
    }
    std::string content;
    int err = ReadWholeFile(path_, content);
    if (err == ENOENT) return true;
    if (err) {
        error_ = err;
        return false;
    }
    auto p = Parse(content);
    const Section* s = FindSection(*p, section);
    if (!s) return true;
    err = ReplaceFileContent(path_, content.substr(0, s->headerStart) + content.substr(s->end));
    Forget(path_);
    error_ = err;
    return err == 0;
}

} // namespace platform
