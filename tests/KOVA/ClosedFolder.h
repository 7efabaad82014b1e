#pragma once
// A folder closed to changes of its names (no file made, renamed or removed in it) while the
// object lives: by its permissions for an ordinary user, and for root, whom permissions do not
// stop, by the file system's immutable flag.
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class ClosedFolder {
public:
    explicit ClosedFolder(const std::string& path) : path_(path) {
        chmod(path_.c_str(), 0555);
        fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (geteuid() == 0 && fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
            int closed = flags_ | FS_IMMUTABLE_FL;
            immutable_ = ioctl(fd_, FS_IOC_SETFLAGS, &closed) == 0;
        }
    }
    ~ClosedFolder() {
        if (immutable_) ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0) close(fd_);
        chmod(path_.c_str(), 0755);
    }
    // Whether the folder really refuses: true for an ordinary user, or for root once the
    // immutable flag is set.
    bool Closed() const { return geteuid() != 0 || immutable_; }

private:
    std::string path_;
    int fd_ = -1;
    int flags_ = 0;
    bool immutable_ = false;
};
