#pragma once
// What the benchmarks measure with: the median of a set of times, and this program run again as a
// fresh process that answers with what it printed.
#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/Process.h"

namespace bench {

// The median of the values (the mean of the middle two for an even count); 0 for none.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs this program again with the arguments and collects its standard output into out; false when
// it could not be started or did not exit with 0.
inline bool RunFreshProcess(const std::vector<std::string>& arguments, std::string& out) {
    out.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> argv = {platform::ExecutablePath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = 0;
    const int e = platform::SpawnWithOutput(argv, fds[1], &pid);
    ::close(fds[1]);
    char chunk[256];
    for (ssize_t n; e == 0 && (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<size_t>(n));
    ::close(fds[0]);
    return e == 0 && platform::WaitForProcess(pid) == 0;
}

} // namespace bench
