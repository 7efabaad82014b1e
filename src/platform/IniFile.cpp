#include "IniFile.h"

#include "FileIdentity.h"
#include "Files.h"
#include "Paths.h"

#include <atomic>
#include <cerrno>
#include <climits>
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

char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = FoldChar(c);
    return out;
}

// A NUL byte counts as a blank: a zero-filled block that a crash left beside a line's text must
// hide no section, key or value standing whole beside it, and a value's trailing NULs are no part of
// it (as for the suite's programs, which take a value as a C text).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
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

// The line break a file's new lines get: that of its first line, CRLF for a file without one.
const char* EolOf(std::string_view text) {
    size_t firstLf = text.find('\n');
    if (firstLf == std::string_view::npos) return "\r\n";
    return firstLf > 0 && text[firstLf - 1] == '\r' ? "\r\n" : "\n";
}

// The walk over a file's lines that the parse and the look-up of one key share. onHeader(name,
// pos, next) gets each "[name]" line; onLine(line, pos, end, next) each other non-blank line (line
// trimmed; pos its start, end just past its text before the line break, next the following
// line). Either returns false to end the walk.
template <typename OnHeader, typename OnLine>
void WalkLines(std::string_view text, OnHeader onHeader, OnLine onLine) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end > pos && text[end - 1] == '\r') --end;
        std::string_view line = Trim(text.substr(pos, end - pos));
        if (!line.empty() && line.front() == '[') {
            size_t close = line.find(']');
            if (!onHeader(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)), pos,
                          next))
                return;
        } else if (!line.empty()) {
            if (!onLine(line, pos, end, next)) return;
        }
        pos = next;
    }
}

// A "key=value" line's key and value, trimmed; false for a comment or a line without '='.
bool SplitKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t eq = line.find('=');
    if (line.front() == ';' || eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

std::shared_ptr<const Parsed> Parse(const std::string& text) {
    auto p = std::make_shared<Parsed>();
    p->eol = EolOf(text);
    p->endsWithBreak = text.empty() || text.back() == '\n';
    Section* cur = nullptr;
    WalkLines(
        text,
        [&](std::string_view name, size_t pos, size_t next) {
            if (cur) cur->end = pos;
            p->sections.push_back(Section{Fold(name), std::string(name), pos, next, text.size(), {}, {}});
            cur = &p->sections.back();
            p->sectionIndex.emplace(cur->folded, p->sections.size() - 1);
            return true;
        },
        [&](std::string_view line, size_t pos, size_t end, size_t next) {
            if (!cur) return true;
            cur->insertAt = next;
            std::string_view k, v;
            if (SplitKeyLine(line, k, v)) {
                cur->keys.push_back(KeyLine{Fold(k), std::string(k), Unquote(v), pos, end, next});
                cur->keyIndex.emplace(cur->keys.back().folded, cur->keys.size() - 1);
            }
            return true;
        });
    return p;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

// Where one section and one of its keys stand in a file's text: what Parse, FindSection and
// FindKey would give for them, found in one walk that stops at the section's end.
struct Located {
    bool section = false;
    size_t headerStart = 0, insertAt = 0, end = 0;
    bool key = false;
    std::string_view name; // the key as written
    size_t lineStart = 0, lineEnd = 0, nextLine = 0;
};

Located Locate(std::string_view text, std::string_view section, std::string_view key) {
    Located at;
    section = Trim(section);
    key = Trim(key);
    bool inside = false;
    WalkLines(
        text,
        [&](std::string_view name, size_t pos, size_t next) {
            if (inside) {
                at.end = pos;
                return false;
            }
            if (EqualFolded(name, section)) {
                inside = at.section = true;
                at.headerStart = pos;
                at.insertAt = next;
                at.end = text.size();
            }
            return true;
        },
        [&](std::string_view line, size_t pos, size_t end, size_t next) {
            if (!inside) return true;
            at.insertAt = next;
            std::string_view k, v;
            if (!at.key && SplitKeyLine(line, k, v) && EqualFolded(k, key)) {
                at.key = true;
                at.name = k;
                at.lineStart = pos;
                at.lineEnd = end;
                at.nextLine = next;
            }
            return true;
        });
    return at;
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

// A cached parse is trusted while the file's identity stays as it was and its bytes were read well
// after the file's last change (platform::FileRead); otherwise the bytes are compared again.
struct CacheEntry {
    FileRead read; // the file's identity and the time just before content was read
    std::string content;
    std::shared_ptr<const Parsed> parsed;
};

std::mutex cacheMutex;
std::unordered_map<std::string, CacheEntry>& Cache() {
    static std::unordered_map<std::string, CacheEntry> cache;
    return cache;
}

std::atomic<IniStatFunction> statHook{nullptr};
std::atomic<IniClockFunction> clockHook{nullptr};

int StatFile(const char* path, struct stat* st) {
    IniStatFunction hook = statHook.load();
    return hook ? hook(path, st) : ::stat(path, st);
}

int64_t NowNs() {
    IniClockFunction hook = clockHook.load();
    return hook ? hook() : RealTimeNs();
}

// This thread's open batch on the file (null when there is none), and what reads see through it.
IniWriteBatch::State* BatchOf(const std::string& path);
std::shared_ptr<const Parsed> BatchView(IniWriteBatch::State& batch);

// The parse of the file as it is now; an empty parse for a missing or unreadable file.
// path has '/' separators already.
std::shared_ptr<const Parsed> Load(const std::string& path) {
    static const std::shared_ptr<const Parsed> empty = Parse("");
    if (IniWriteBatch::State* batch = BatchOf(path)) return BatchView(*batch);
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
    const FileIdentity id = FileIdentity::FromStat(st);
    std::lock_guard lock(cacheMutex);
    auto& cache = Cache();
    auto it = cache.find(resolved);
    if (it != cache.end() && it->second.read.Trusts(id)) return it->second.parsed;

    const int64_t readAt = NowNs();
    std::string content;
    if (ReadWholeFile(resolved, content) != 0) return empty;
    if (it != cache.end() && it->second.content == content) {
        it->second.read = FileRead{id, readAt};
        return it->second.parsed;
    }
    CacheEntry entry{FileRead{id, readAt}, std::move(content), nullptr};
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
    return lock.AcquireBeside(path);
}

// ---- edits --------------------------------------------------------------------------------------

struct Edit {
    enum class Kind { Write, DeleteKey, EraseSection };
    Kind kind;
    std::string section, key, value;
};

// Makes one edit on the file's content; false when the edit finds nothing to change (a removal of
// a key or section that is not there).
bool Apply(std::string& content, const Edit& e) {
    const Located at = Locate(content, e.section, e.key);
    switch (e.kind) {
    case Edit::Kind::Write: {
        const std::string eol = EolOf(content);
        if (at.key) {
            // Replace the key's own line, keeping the key as written and the line's ending.
            std::string line = std::string(at.name) + "=" + e.value;
            content.replace(at.lineStart, at.lineEnd - at.lineStart, line);
        } else if (at.section) {
            std::string add;
            if (at.insertAt > 0 && content[at.insertAt - 1] != '\n') add = eol;
            add += e.key + "=" + e.value + eol;
            content.insert(at.insertAt, add);
        } else {
            if (!content.empty() && content.back() != '\n') content += eol;
            content += "[" + e.section + "]" + eol + e.key + "=" + e.value + eol;
        }
        return true;
    }
    case Edit::Kind::DeleteKey:
        if (!at.key) return false;
        content.erase(at.lineStart, at.nextLine - at.lineStart);
        return true;
    case Edit::Kind::EraseSection:
        if (!at.section) return false;
        content.erase(at.headerStart, at.end - at.headerStart);
        return true;
    }
    return false;
}

bool OnlyRemovals(const std::vector<Edit>& edits) {
    for (const Edit& e : edits)
        if (e.kind == Edit::Kind::Write) return false;
    return true;
}

// Makes the edits, in order, on the file as it is now, under the writers' lock, with one durable
// replacement; 0 or the error number. Removals from a file that is not there succeed. Without
// replaceUnchanged, edits that leave the bytes as they were replace nothing.
int MakeEdits(const std::string& path, const std::vector<Edit>& edits, bool replaceUnchanged) {
    if (edits.empty()) return 0;
    FileLock lock;
    if (int lockErr = LockForWrite(lock, path)) {
        // No folder, so no file: nothing to remove.
        return lockErr == ENOENT && OnlyRemovals(edits) ? 0 : lockErr;
    }
    std::string content;
    int err = ReadWholeFile(path, content);
    if (err != 0 && err != ENOENT) return err;
    const bool existed = err == 0;
    std::string out = content;
    bool changed = false;
    for (const Edit& e : edits)
        changed = Apply(out, e) || changed;
    if (!changed || (!replaceUnchanged && existed && out == content)) return 0;
    err = ReplaceFileContent(path, out);
    Forget(path);
    return err;
}

} // namespace

// ---- batches ------------------------------------------------------------------------------------

struct IniWriteBatch::State {
    std::string path;   // the file as the batch's first IniFile names it, '/' separators
    std::string target; // the file a replacement writes, which identifies it
    std::vector<Edit> edits;
    // What reads in the batch's thread see: the file's bytes with the edits made on them.
    std::string viewBase;
    size_t viewEdits = 0;
    std::shared_ptr<const Parsed> view;
};

namespace {

thread_local std::vector<IniWriteBatch::State*> openBatches;

// The open batch of this thread on the file, or null.
IniWriteBatch::State* BatchOf(const std::string& path) {
    if (openBatches.empty()) return nullptr;
    const std::string target = ReplacementTarget(path);
    for (IniWriteBatch::State* b : openBatches)
        if (b->target == target) return b;
    return nullptr;
}

std::shared_ptr<const Parsed> BatchView(IniWriteBatch::State& b) {
    std::string content;
    if (ReadWholeFile(b.path, content) != 0) content.clear();
    if (!b.view || b.viewEdits != b.edits.size() || content != b.viewBase) {
        std::string out = content;
        for (const Edit& e : b.edits)
            Apply(out, e);
        b.view = Parse(out);
        b.viewBase = std::move(content);
        b.viewEdits = b.edits.size();
    }
    return b.view;
}

// Gathers the edit into this thread's open batch on the file, if there is one; else makes it now.
int EditFile(const std::string& path, Edit e, bool replaceUnchanged) {
    if (IniWriteBatch::State* b = BatchOf(path)) {
        b->edits.push_back(std::move(e));
        return 0;
    }
    return MakeEdits(path, {std::move(e)}, replaceUnchanged);
}

} // namespace

IniWriteBatch::IniWriteBatch(const IniFile& file) {
    const std::string path = NormalizeSeparators(file.Path());
    if (BatchOf(path)) return; // joins the batch already open on the file
    state_ = std::make_unique<State>();
    state_->path = path;
    state_->target = ReplacementTarget(path);
    openBatches.push_back(state_.get());
}

IniWriteBatch::~IniWriteBatch() {
    Commit();
}

int IniWriteBatch::Commit() {
    if (!state_) return 0;
    std::erase(openBatches, state_.get());
    const std::unique_ptr<State> state = std::move(state_);
    return MakeEdits(state->path, state->edits, false);
}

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
    // A single write replaces the file even when its line already reads so, as it always has.
    error_ = EditFile(path_, {Edit::Kind::Write, std::string(sec), std::string(k), std::string(value)}, true);
    return error_ == 0;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    error_ = EditFile(path_, {Edit::Kind::DeleteKey, std::string(section), std::string(key), {}}, true);
    return error_ == 0;
}

bool IniFile::EraseSection(std::string_view section) {
    error_ = EditFile(path_, {Edit::Kind::EraseSection, std::string(section), {}, {}}, true);
    return error_ == 0;
}

} // namespace platform
