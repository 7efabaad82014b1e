#include "FileIdentity.h"

#include <sys/stat.h>
#include <time.h>

namespace platform {

namespace {

int64_t Ns(const timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileIdentity FileIdentity::FromStat(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = Ns(st.st_mtim);
    id.ctimeNs = Ns(st.st_ctim);
    return id;
}

FileIdentity FileIdentity::Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileIdentity{};
    return FromStat(st);
}

// Timestamps with a nanosecond part move at least every clock tick (at most 10 ms); whole-second
// timestamps may stand still for up to two seconds. The windows leave room for the file system's
// clock lagging the system clock.
bool FileIdentity::SettledAt(int64_t readAtNs) const {
    const int64_t latest = mtimeNs > ctimeNs ? mtimeNs : ctimeNs;
    const bool wholeSeconds = mtimeNs % 1000000000 == 0 && ctimeNs % 1000000000 == 0;
    const int64_t window = wholeSeconds ? int64_t(2100) * 1000000 : int64_t(100) * 1000000;
    return readAtNs - latest >= window;
}

int64_t RealTimeNs() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Ns(now);
}

} // namespace platform
