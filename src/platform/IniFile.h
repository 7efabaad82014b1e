#pragma once
// Windows-style ini files ("[Section]" headers and "key=value" lines), read and written the way the
// suite's programs expect of a private profile file:
// - section and key names match without regard to case; the first matching section and key count;
// - every read sees the file as it is on disk now, every write reaches the file before it returns
//   (unless an IniWriteBatch, below, gathers it);
// - a write changes only its own line (or adds one), keeping every other line, their order and the
//   file's line endings (CRLF or LF); a new file gets CRLF;
// - keys may contain any character but '=' (':' included); values are trimmed of blanks and of one
//   pair of enclosing quotes. NUL bytes count as blanks, so a zero-filled block beside a line hides
//   no section, key or value.
// Parsed files are cached by their identity (size, modification and change times, inode), so a
// setting read per row costs little. A cached parse is trusted only when its bytes were read at least
// one timestamp window after the file's last change; until then each read compares the bytes again,
// so a rewrite of the same size within one timestamp tick is never missed.
// Writers serialise their read-change-replace with an advisory lock on "<file>.lock" beside the
// file, so writers in several programs at once lose no key; reads take no lock (the file is
// replaced in one step, so a reader sees the old or the new file).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace platform {

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // The value as a 32-bit integer (decimal, or hexadecimal after "0x"); the default when the key is
    // missing or its value is not a whole number within 32 bits.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    // True for a number other than 0, false for 0, the default otherwise.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The key names of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The section names, in file order.
    std::vector<std::string> ReadSections() const;

    // Writes are false when the file could not be written (the reason in LastError()) or when a
    // section, key or value holds a line break, which would change other lines of the file.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the key's line; true when the key is gone afterwards.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes a section's header and lines; true when it is gone afterwards.
    bool EraseSection(std::string_view section);

    int LastError() const { return error_; }

private:
    std::string path_;
    std::string normalized_; // path_ with '/' separators
    int error_ = 0;
};

// Gathers the writes this thread makes to one ini file while the batch is open (through any
// IniFile of that file: WriteString and the other writes, DeleteKey, EraseSection) and makes them
// together: under the writers' lock, in the order they were made, on the file as it is then (so
// what other programs wrote meanwhile stays), with one durable replacement. Writes that leave the
// file's bytes as they were replace nothing. Until then the file is unchanged; reads in this thread
// see the gathered writes, other threads and programs see the file.
// A write gathered reports success at once (a write that would break the file is still refused at
// once); whether the file could be written is reported by Commit. A second batch on the same file
// in the same thread joins the open one: its Commit does nothing, the first batch writes for both.
class IniWriteBatch {
public:
    explicit IniWriteBatch(const IniFile& file);
    // Commits a batch not committed yet (its error is then lost: call Commit to learn it).
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;

    // Makes the gathered writes and ends the batch: later writes go to the file at once again.
    // 0 or the error number; on failure the file is left as it was and the writes are dropped.
    int Commit();

    struct State; // defined by the engine

private:
    std::unique_ptr<State> state_; // null for a batch that joined another, and after Commit
};

// Forgets every cached parse (tests use it to measure cold reads).
void ClearIniCache();

// Test hooks of the parse cache: the file status and the current time (nanoseconds since the epoch)
// it judges freshness by. Null restores the system's.
using IniStatFunction = int (*)(const char* path, struct stat* st);
using IniClockFunction = int64_t (*)();
void SetIniCacheHooks(IniStatFunction stat, IniClockFunction clock);

} // namespace platform
