// The workbook reader's child process: started through the platform's spawn, its answer read
// from a pipe under a wall-clock deadline, its exit collected on every way out.
#include "ReaderProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Process.h"

namespace workbook {

namespace {

using Clock = std::chrono::steady_clock;

// The child's process and the read end of its pipe. Whatever way the run ends, the pipe is
// closed and the child is killed if still running and reaped, so no zombie stays behind.
class Child {
public:
    ~Child() {
        if (readFd_ >= 0) ::close(readFd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
    }

    int readFd_ = -1;
    pid_t pid_ = 0;

    // Blocks until the child is gone; its status.
    int Reap() {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
        pid_ = 0;
        return status;
    }

    // The child's status once it ended by the deadline (-1 when it cannot be had); nothing when it
    // still runs then.
    std::optional<int> WaitUntil(Clock::time_point deadline) {
        auto pause = std::chrono::microseconds(100);
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                return status;
            }
            if (r < 0 && errno != EINTR) {
                pid_ = 0;
                return -1; // neither an exit nor a signal: a failed run
            }
            if (Clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(10000));
        }
    }
};

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

} // namespace

ReaderRun RunReader(const ReaderSettings& reader, const std::string& path) {
    std::string answer;
    ReaderRun run = RunReader(reader, path, [&answer](std::string_view piece) { answer.append(piece); });
    if (run.end == ReaderRun::End::Answered) run.answer = std::move(answer);
    return run;
}

ReaderRun RunReader(const ReaderSettings& reader, const std::string& path,
                    const std::function<void(std::string_view)>& take) {
    ReaderRun run;
    auto ended = [&run](ReaderRun::End end, int code = 0) {
        run.end = end;
        run.code = code;
        return run;
    };
    if (reader.program.empty()) {
        run.error = "unable to start the workbook reader: the running program's folder is unknown";
        return ended(ReaderRun::End::NotStarted);
    }
    const Clock::time_point deadline = Clock::now() + reader.timeout;
    Child child;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.error = "unable to start the workbook reader: " + platform::ErrorText(errno);
        return ended(ReaderRun::End::NotStarted);
    }
    child.readFd_ = fds[0];
    const int spawned = platform::SpawnWithOutput({reader.program, path}, fds[1], &child.pid_);
    ::close(fds[1]);
    if (spawned != 0) {
        child.pid_ = 0;
        run.error =
            "unable to start the workbook reader " + reader.program + ": " + platform::ErrorText(spawned);
        return ended(ReaderRun::End::NotStarted);
    }

    char buffer[65536];
    size_t taken = 0;
    for (;;) {
        pollfd p{child.readFd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return ended(ReaderRun::End::TimedOut); // the child is killed
        if (ready < 0) break;                                   // as if the output ended
        const ssize_t got = ::read(child.readFd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        if (static_cast<size_t>(got) > reader.maxAnswerBytes - taken)
            return ended(ReaderRun::End::AnswerTooLarge);
        taken += static_cast<size_t>(got);
        take(std::string_view(buffer, static_cast<size_t>(got)));
    }

    const std::optional<int> status = child.WaitUntil(deadline);
    if (!status) return ended(ReaderRun::End::TimedOut);
    if (WIFSIGNALED(*status)) return ended(ReaderRun::End::Signalled, WTERMSIG(*status));
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return ended(ReaderRun::End::Failed, WIFEXITED(*status) ? WEXITSTATUS(*status) : -1);
    return run;
}

} // namespace workbook
