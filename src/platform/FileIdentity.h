#pragma once
// FileIdentity: what a file's status says of its content, and the one rule by which the program's
// parse caches (ini files, tables) decide whether bytes they read earlier are still the file's.
//
// Content changes show in the status: a write moves the modification time (and may change the
// size), a replacement brings another inode, a change of mode or owner moves the change time. What
// the status cannot show is a second change within one timestamp tick: a rewrite of the same size in
// the tick of the change before it leaves every field as it was. So bytes are trusted only when
// their read began at least one timestamp window after the file's last change; a read that began
// sooner ("racily clean") must be checked against the file again.
#include <sys/types.h>

#include <cstdint>
#include <string>

struct stat;

namespace platform {

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtimeNs = 0; // modification time, nanoseconds since the epoch
    int64_t ctimeNs = 0; // change time

    static FileIdentity FromStat(const struct stat& st);
    // The identity of the file at path now; exists is false when it has no status.
    static FileIdentity Of(const std::string& path);

    bool operator==(const FileIdentity&) const = default;

    // True when bytes whose read began at readAtNs are the file's for as long as its identity stays
    // this one: the read began at least one timestamp window after the later of the two times.
    bool SettledAt(int64_t readAtNs) const;
};

// A read of a file: the file's identity just before the read, and when the read began.
struct FileRead {
    FileIdentity identity;
    int64_t readAtNs = 0;

    // True when the bytes of this read may stand for the file whose identity is now `now`, without
    // reading it again.
    bool Trusts(const FileIdentity& now) const {
        return now.exists && identity == now && identity.SettledAt(readAtNs);
    }
};

// The system's real-time clock (nanoseconds since the epoch), which file timestamps are set from.
int64_t RealTimeNs();

} // namespace platform
