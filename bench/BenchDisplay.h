#pragma once
// The window system a painting benchmark draws on: Qt's offscreen platform unless the caller chose
// one (QT_QPA_PLATFORM), or, with KOVA_BENCH_XVFB=1, an X server of its own: an Xvfb that this
// program starts on a free display and ends when it exits, so that painting pays what a real X
// server makes it pay (the image put into the server's shared memory, the server drawing it).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Process.h"

namespace bench {

namespace detail {

inline pid_t& XvfbPid() {
    static pid_t pid = 0;
    return pid;
}

inline void EndXvfb() {
    pid_t& pid = XvfbPid();
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    platform::WaitForProcess(pid);
    pid = 0;
}

// The first program of that name on PATH ("" when there is none).
inline std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start);
        if (!candidate.empty()) {
            candidate += "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Starts Xvfb on a display it picks itself (-displayfd: it writes the number once it accepts
// clients) and points DISPLAY there. Xvfb also ends by itself when its last client goes (-terminate),
// should this program end without its exit handlers.
inline void StartXvfb() {
    const std::string program = OnPath("Xvfb");
    if (program.empty()) throw std::runtime_error("KOVA_BENCH_XVFB is set, but there is no Xvfb on PATH");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    pid_t pid = 0;
    const int err = platform::SpawnWithOutput(
        {program, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate"},
        fds[1], &pid);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        throw std::runtime_error(program + ": " + std::strerror(err));
    }
    XvfbPid() = pid;
    std::atexit(EndXvfb);
    std::string number;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error(program + " did not report its display");
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

} // namespace detail

// Call before the application is made. Returns the platform's name for the benchmark's label.
inline std::string ChooseDisplay() {
    const char* xvfb = std::getenv("KOVA_BENCH_XVFB");
    if (xvfb && *xvfb && std::strcmp(xvfb, "0") != 0) {
        if (detail::XvfbPid() == 0) detail::StartXvfb();
        return "Xvfb";
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::getenv("QT_QPA_PLATFORM");
}

} // namespace bench
