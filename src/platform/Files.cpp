#include "Files.h"

#include "Clock.h"
#include "Memory.h"
#include "Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

File::~File() {
    Close();
}

File::File(File&& other) noexcept
    : fd_(other.fd_), error_(other.error_), sizeAtOpen_(other.sizeAtOpen_),
      identityAtOpen_(other.identityAtOpen_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        sizeAtOpen_ = other.sizeAtOpen_;
        identityAtOpen_ = other.identityAtOpen_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(std::string_view path, Access access, Disposition disposition) {
    Close();
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY;
        break;
    case Access::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case Disposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    }
    auto openAt = [&](const std::string& p) {
        do {
            fd_ = ::open(p.c_str(), flags, 0666);
        } while (fd_ < 0 && errno == EINTR);
    };
    // A file spelled as on disk opens at once, so the resolution's look-up of the path is needed
    // only when that fails. Never for a file that may be created: a file whose name differs only
    // in case must be found, not made beside it.
    if (disposition == Disposition::OpenExisting) openAt(NormalizeSeparators(path));
    if (fd_ < 0) openAt(ResolvePath(path));
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    struct stat st;
    const bool known = fstat(fd_, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        error_ = EISDIR;
        return false;
    }
    sizeAtOpen_ = known && st.st_size > 0 ? int64_t(st.st_size) : 0;
    identityAtOpen_ = known ? FileIdentity::FromStat(st) : FileIdentity{};
    error_ = 0;
    return true;
}

int64_t File::Read(void* buffer, size_t count) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t File::Write(const void* buffer, size_t count) {
    if (fd_ < 0) {
        error_ = EBADF;
        return -1;
    }
    size_t done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return done ? int64_t(done) : -1;
        }
        done += size_t(n);
    }
    return int64_t(done);
}

int64_t File::Seek(int64_t distance, int whence) {
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(fd_, off_t(distance), w);
    if (r < 0) {
        error_ = errno;
        return -1;
    }
    return int64_t(r);
}

int64_t File::Tell() {
    return Seek(0, 1);
}

int64_t File::Size() {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return -1;
    }
    return int64_t(st.st_size);
}

bool File::Truncate(int64_t size) {
    if (ftruncate(fd_, off_t(size)) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool File::Flush() {
    if (fd_ < 0 || fsync(fd_) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool File::Close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    if (r != 0 && errno != EINTR) { // after EINTR the descriptor is closed on Linux
        error_ = errno;
        return false;
    }
    return true;
}

MappedFile::~MappedFile() {
    Unmap();
}

bool MappedFile::Map(std::string_view path) {
    Unmap();
    File f;
    if (!f.Open(path, Access::Read, Disposition::OpenExisting)) {
        error_ = f.LastError();
        return false;
    }
    int64_t size = f.Size();
    if (size < 0) {
        error_ = f.LastError();
        return false;
    }
    error_ = 0;
    if (size == 0) return true;
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, f.Descriptor(), 0);
    if (p == MAP_FAILED) {
        error_ = errno;
        return false;
    }
    data_ = static_cast<const char*>(p);
    size_ = size_t(size);
    return true;
}

void MappedFile::Unmap() {
    if (data_) munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

FILE* OpenStream(std::string_view path, const char* mode) {
    std::string m = mode ? mode : "r";
    std::string clean;
    for (char c : m)
        if (c != 'b' && c != 't') clean += c; // binary and text modes are one on this system
    clean += 'e';                             // close-on-exec
    std::string p = ResolvePath(path);
    return std::fopen(p.c_str(), clean.c_str());
}

bool Exists(std::string_view path) {
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view path) {
    struct stat st;
    return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Rename(std::string_view from, std::string_view to) {
    std::string f = ResolvePath(from), t = ResolvePath(to);
    return ::rename(f.c_str(), t.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(std::string_view from, std::string_view to) {
    std::string f = ResolvePath(from), t = ResolvePath(to);
    if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link is made only under a free name.
    if (::link(f.c_str(), t.c_str()) != 0) return errno;
    if (::unlink(f.c_str()) != 0) {
        int err = errno;
        ::unlink(t.c_str());
        return err;
    }
    return 0;
}

int Remove(std::string_view path) {
    std::string p = ResolvePath(path);
    return ::unlink(p.c_str()) == 0 ? 0 : errno;
}

int MakeWritable(std::string_view path) {
    std::string p = ResolvePath(path);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return errno;
    if (st.st_mode & S_IWUSR) return 0;
    return chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 ? 0 : errno;
}

int ReadWholeFile(std::string_view path, std::string& content) {
    content.clear();
    File f;
    if (!f.Open(path, Access::Read, Disposition::OpenExisting)) return f.LastError();
    // The size the file had when it was opened and a byte more, read straight into the content: a
    // Read that brings fewer bytes than asked has met the end, and a file that grew meanwhile is
    // read on to its end.
    size_t want = size_t(f.SizeAtOpen()) + 1;
    for (;;) {
        const size_t at = content.size();
        content.resize(at + want);
        const int64_t n = f.Read(content.data() + at, want);
        content.resize(at + size_t(n < 0 ? 0 : n));
        if (n < 0) return f.LastError();
        if (size_t(n) < want) break;
        want = 65536;
    }
    return 0;
}

FileBytes::FileBytes(std::string_view bytes)
    : data_(std::make_unique_for_overwrite<char[]>(bytes.size())), size_(bytes.size()),
      capacity_(bytes.size()) {
    if (size_) std::memcpy(data_.get(), bytes.data(), size_);
}

// The least file size whose fresh memory a whole-file read makes present in one request.
constexpr size_t kReadPrefaultMinimum = size_t(16) << 10;

int ReadWholeFile(std::string_view path, FileBytes& content, FileIdentity* opened) {
    content = FileBytes();
    if (opened) *opened = FileIdentity{};
    File f;
    if (!f.Open(path, Access::Read, Disposition::OpenExisting)) return f.LastError();
    if (opened) *opened = f.IdentityAtOpen();
    // Raw bytes, no byte order of their own; no read-ahead padding is kept behind them.
    size_t capacity = size_t(f.SizeAtOpen()) + 1;
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    // The read fills the fresh memory whole: its pages made present in one request from a few on
    // (a table of the price database's server is a few dozen), not a fault at each.
    PrefaultForWriting(data.get(), capacity, kReadPrefaultMinimum);
    size_t size = 0;
    for (;;) {
        const int64_t n = f.Read(data.get() + size, capacity - size);
        if (n < 0) return f.LastError();
        size += size_t(n);
        if (size < capacity) break;
        const size_t larger = capacity + std::max<size_t>(capacity, 65536);
        std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(larger);
        std::memcpy(grown.get(), data.get(), size);
        data = std::move(grown);
        capacity = larger;
    }
    content.data_ = std::move(data);
    content.size_ = size;
    content.capacity_ = capacity;
    return 0;
}

int AppendToFile(std::string_view path, std::string_view content) {
    const std::string p = ResolvePath(path);
    int fd;
    do {
        fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int error = 0;
    for (size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

namespace {

std::atomic<int> leaseRefusal{0};

FileIdentity IdentityOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? FileIdentity::FromStat(st) : FileIdentity{};
}

} // namespace

void SetLeaseRefusal(int error) {
    leaseRefusal = error;
}

OpenWriters WritersOf(const File& file) {
#if defined(F_SETLEASE) && defined(F_SETSIG)
    const int fd = file.Descriptor();
    if (fd < 0 || leaseRefusal.load() != 0) return OpenWriters::Unknown;
    // A writer's open breaks a lease while it is held and signals the holder: with SIGURG, whose
    // default is to ignore it, instead of SIGIO, which would end the program. The open waits only
    // for the lease to be given back, which follows at once.
    if (fcntl(fd, F_SETSIG, SIGURG) != 0) return OpenWriters::Unknown;
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        (void)fcntl(fd, F_SETLEASE, F_UNLCK);
        return OpenWriters::None;
    }
    return errno == EAGAIN ? OpenWriters::Some : OpenWriters::Unknown;
#else
    (void)file;
    return OpenWriters::Unknown;
#endif
}

bool IsAtRest(const File& file, const FileIdentity& before) {
    if (!file.IsOpen() || !before.exists) return false;
    const OpenWriters writers = WritersOf(file);
    // The status is compared after the lease: what a writer added and closed on before it shows.
    if (writers == OpenWriters::Some || !(IdentityOf(file.Descriptor()) == before)) return false;
    if (writers == OpenWriters::None) return true;
    const int64_t window = int64_t(kSettlingWindowMs) * 1000000;
    const int64_t since = RealTimeNs() - before.mtimeNs;
    if (since >= window) return true;
    // A modification stamped later than now (a file system's clock ahead of this one's) waits a
    // whole window, no more.
    const int64_t left = since < 0 ? window : window - since;
    SleepMilliseconds(int((left + 999999) / 1000000));
    return IdentityOf(file.Descriptor()) == before;
}

namespace {

std::atomic<int> faultError{0};
std::atomic<int> faultStage{0};
std::atomic<size_t> faultAfter{0};
std::atomic<bool> faultEnds{false};

int InjectedFault(ReplaceStage stage) {
    int e = faultError.load();
    if (e == 0 || faultStage.load() != int(stage)) return 0;
    if (faultEnds.load()) _exit(137); // as a kill at this point would end the writer
    return e;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in the target's folder that no other writer uses at the same time: the target's name, the
// process number, a counter and random bits. The caller creates it with O_EXCL and tries again on
// a clash.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}() ^ uint64_t(getpid()) << 32};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%06llx.tmp", int(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long long>(random() & 0xFFFFFF));
    return target + suffix;
}

bool AllDigits(std::string_view s, bool hex) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && !(hex && c >= 'a' && c <= 'f')) return false;
    return true;
}

// The process number of a name TemporaryName gives for a file called base, or 0 for any other name.
pid_t TemporaryPid(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '.')
        return 0;
    std::string_view rest = name.substr(base.size() + 1); // "<pid>.<n>.<hex>.tmp"
    const size_t a = rest.find('.');
    if (a == std::string_view::npos) return 0;
    const size_t b = rest.find('.', a + 1);
    if (b == std::string_view::npos) return 0;
    const std::string_view pid = rest.substr(0, a), n = rest.substr(a + 1, b - a - 1);
    const std::string_view tail = rest.substr(b + 1);
    if (!AllDigits(pid, false) || pid.size() > 9 || !AllDigits(n, false) || n.size() > 10) return 0;
    if (tail.size() != 10 || tail.substr(6) != ".tmp" || !AllDigits(tail.substr(0, 6), true)) return 0;
    const long value = std::strtol(std::string(pid).c_str(), nullptr, 10);
    return value > 0 ? pid_t(value) : 0;
}

bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Whether a writer holds the lock of the temporary file at dirfd/name: true also when it cannot be
// told (the file cannot be opened), so such a file is left alone.
bool TemporaryInUse(int dirfd, const char* name) {
    int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::openat(dirfd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    bool inUse = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    while (!inUse && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        inUse = true; // EWOULDBLOCK: a writer is at work; anything else: cannot tell
    }
    ::close(fd);
    return inUse;
}

// Removes the temporaries of target that writers killed before their rename left behind.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string base = NameOf(target);
    DIR* dir = opendir(FolderOf(target).c_str());
    if (!dir) return;
    const pid_t self = getpid();
    while (dirent* e = readdir(dir)) {
        const pid_t pid = TemporaryPid(e->d_name, base);
        if (pid == 0 || pid == self || !ProcessGone(pid)) continue;
        if (TemporaryInUse(dirfd(dir), e->d_name)) continue;
        ::unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

// Creates the temporary file for target, locked by this writer; the descriptor, or -1 with the
// error in err.
int CreateTemporary(const std::string& target, std::string_view fixedSuffix, std::string& tmp, int& err) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = fixedSuffix.empty() ? TemporaryName(target) : target + std::string(fixedSuffix);
        // 0666 lets the umask decide a new file's mode, as for any file the program creates.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Taken at once (no one else has the new file); a file system without locks goes without.
            while (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
            }
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) break;
        if (fixedSuffix.empty()) continue; // a clash of unique names: draw another
        // The fixed name is taken: by a writer at work, or left behind by one that ended.
        const std::string folder = FolderOf(tmp);
        int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0) break;
        const std::string name = NameOf(tmp);
        const bool busy = TemporaryInUse(dirfd, name.c_str());
        struct stat st;
        const bool link = fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        if (!busy || link) ::unlinkat(dirfd, name.c_str(), 0);
        ::close(dirfd);
        if (busy && !link) {
            err = EBUSY;
            return -1;
        }
    }
    err = errno ? errno : EEXIST;
    return -1;
}

// Gives the file at fd the owner and group of model where the system allows it (root: both; other
// users: a group they belong to); failures change nothing and are not errors.
void AdoptOwner(int fd, const struct stat& model) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    const uid_t uid = geteuid() == 0 ? model.st_uid : uid_t(-1);
    if ((uid != uid_t(-1) && uid != st.st_uid) || model.st_gid != st.st_gid)
        if (fchown(fd, uid, model.st_gid) != 0) return;
}

int WriteAll(int fd, std::string_view content) {
    size_t limit = content.size();
    int injected = InjectedFault(ReplaceStage::Write);
    if (injected) limit = std::min(limit, faultAfter.load());
    size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, content.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += size_t(n);
    }
    return injected;
}

int SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename has happened, there is nothing to undo.
    return err == EINVAL ? 0 : err;
}

// Whether this process may write the existing file: the system's answer for the effective user and
// groups, as an open for writing would get it. 0 or the error number.
int MayWrite(const std::string& path) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    return errno == ENOENT ? 0 : errno; // gone meanwhile: the replacement makes it anew
}

} // namespace

void SetReplaceFault(const ReplaceFault& fault) {
    faultStage = int(fault.stage);
    faultAfter = fault.afterBytes;
    faultEnds = fault.endProcess;
    faultError = fault.error;
}

std::string ReplacementTarget(std::string_view path) {
    std::string target = ResolvePath(path);
    if (char* real = realpath(target.c_str(), nullptr)) {
        target = real;
        free(real);
        return target;
    }
    // A link whose target does not exist yet: follow it by hand, so the target is created and the
    // link stays. The loop ends like the system's at 40 links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0) break;
        link.resize(size_t(n));
        target = (!link.empty() && link[0] == '/') ? link : FolderOf(target) + "/" + link;
    }
    return target;
}

int ReplaceFileContent(std::string_view path, std::string_view content, const ReplaceOptions& options) {
    const std::string target = ReplacementTarget(path);
    struct stat st;
    const bool existed = stat(target.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) return EISDIR;
    // The folder would allow the rename; the file's own protection decides, as for a write in place.
    if (existed)
        if (int denied = MayWrite(target)) return denied;

    // Only a replacement looks for what killed writers of the file left: a file written for the
    // first time skips the folder scan, so writing many new files into one folder stays linear. A
    // temporary of a killed first write goes at the file's next replacement.
    if (existed) RemoveStaleTemporaries(target);
    std::string tmp;
    int err = 0;
    const int fd = CreateTemporary(target, options.temporarySuffix, tmp, err);
    if (fd < 0) return err;

    if (existed) {
        AdoptOwner(fd, st); // before the mode: a change of owner clears set-id bits
        if (fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    }
    if (!err) err = WriteAll(fd, content);
    if (!err && fsync(fd) != 0) err = errno;
    if (!err) err = InjectedFault(ReplaceStage::Sync);
    if (!err) err = InjectedFault(ReplaceStage::Rename);
    // The descriptor, and with it the temporary's lock, stays until the rename is done; the data are
    // on the device already, so the close can report nothing that matters.
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) ::unlink(tmp.c_str());
    ::close(fd);
    if (err) return err;
    return SyncFolder(FolderOf(target));
}

std::string FileLock::LockPathFor(std::string_view file) {
    return ReplacementTarget(file) + ".lock";
}

int FileLock::AcquireBeside(std::string_view file) {
    return Lock(LockPathFor(file), ReplacementTarget(file));
}

int FileLock::Acquire(std::string_view lockPath) {
    return Lock(ResolvePath(lockPath), std::string());
}

int FileLock::Lock(const std::string& p, const std::string& guarded) {
    Release();
    int fd = -1;
    int err = 0;
    // A lock file another user made a moment ago may still have the umask's mode for an instant
    // before it gets its final one: a refusal is tried again a few times.
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        if (attempt > 0) SleepMilliseconds(2);
        // Read and write where this user may; else reading or writing alone, which flock needs no
        // more than.
        for (int mode : {O_RDWR, O_RDONLY, O_WRONLY}) {
            do {
                fd = ::open(p.c_str(), mode | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0 || errno != EACCES) break;
        }
        if (fd >= 0) break;
        err = errno;
        if (err == ENOENT) {
            struct stat model;
            const bool haveModel = !guarded.empty() && stat(guarded.c_str(), &model) == 0;
            fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (haveModel) {
                    AdoptOwner(fd, model);
                    (void)fchmod(fd, model.st_mode & 0666);
                }
                break;
            }
            err = errno;
            if (err == EEXIST) continue; // made by another writer meanwhile: open that one
            if (err == EINTR) continue;
            return err;
        }
        if (err != EACCES) return err;
    }
    if (fd < 0) return err;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        err = errno;
        ::close(fd);
        return err;
    }
    fd_ = fd;
    return 0;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::string ErrorText(int error) {
    char buf[256];
    return strerror_r(error, buf, sizeof buf); // GNU form returns the text
}

} // namespace platform
