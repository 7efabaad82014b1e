/*
 * Forks a child that appends pieces to a file, steered over two pipes: when stepped, the child
 * sends a byte after each write and blocks until the parent sends one back. AwaitWrite and Proceed
 * are the parent's half of that exchange and alternate, one pair per piece. Running and Finish may
 * both reap the child; Ended then keeps its exit status and clears pid_, so later calls do not
 * wait again.
 */
#include "FileAppender.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

FileAppender::FileAppender(const std::string& path, const std::vector<std::string>& pieces, bool stepped,
                           const std::vector<unsigned>& pausesUs) {
    int written[2], proceed[2];
    if (pipe2(written, O_CLOEXEC) != 0) return;
    if (pipe2(proceed, O_CLOEXEC) != 0) {
        ::close(written[0]);
        ::close(written[1]);
        return;
    }
    pid_ = fork();
    // The child drops its copy of proceed[1]; with it open, its read would not see end of file
    // when the parent closes the pipe.
    if (pid_ == 0) {
        // Only system calls from here: the pieces were made before the fork.
        ::close(written[0]);
        ::close(proceed[1]);
        // Without O_CREAT the file has to exist already, or the child exits with 2.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) _exit(2);
        for (size_t k = 0; k < pieces.size(); ++k) {
            const std::string& piece = pieces[k];
            if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) _exit(3);
            if (stepped) {
                char c = 'w';
                if (::write(written[1], &c, 1) != 1 || ::read(proceed[0], &c, 1) != 1) _exit(4);
            } else if (!pausesUs.empty()) {
                // The pauses repeat when there are more pieces than pauses. Each must stay below
                // 1000000 microseconds, since nanosleep rejects a tv_nsec of a full second.
                const timespec pause{0, static_cast<long>(pausesUs[k % pausesUs.size()]) * 1000};
                nanosleep(&pause, nullptr);
            }
        }
        ::close(fd);
        _exit(0);
    }
    ::close(written[1]);
    ::close(proceed[0]);
    // With the parent's copy of written[1] closed, the child's end leaves no writer, so AwaitWrite
    // reads 0 instead of blocking.
    written_ = written[0];
    proceed_ = proceed[1];
}

FileAppender::~FileAppender() {
    // A closed pipe ends a stepped child's wait (its read fails, and it ends).
    if (proceed_ >= 0) ::close(proceed_);
    if (written_ >= 0) ::close(written_);
    // Waiting comes after the closes, or a child blocked in its read would never end.
    Finish();
}

bool FileAppender::AwaitWrite() {
    char c;
    ssize_t n;
    do {
        n = ::read(written_, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

void FileAppender::Proceed() {
    const char c = 'p';
    (void)!::write(proceed_, &c, 1);
}

bool FileAppender::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) Ended(status);
    return false;
}

int FileAppender::Finish() {
    if (pid_ > 0) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid_)
            Ended(status);
        else
            pid_ = -1;
    }
    return status_;
}

void FileAppender::Ended(int status) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
}
