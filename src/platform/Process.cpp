#include "Process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// 0 when the file at path is one this process may run, else the error exec would give for it.
int RunnableFileError(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EACCES;
    return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

// 0 when the program can be started, else the error of its start: for a name with a '/' that
// file's, else ENOENT when no folder of PATH (as exec searches it; an empty entry is the current
// folder) holds that name, or EACCES when the ones that do may not be run. posix_spawn reports a
// failed exec where the C library learns it from the child, but a spawn made by a plain fork (as
// qemu-user makes it) only ends the child with status 127; this check makes the error the
// caller's on every system.
int ProgramStartError(const std::string& program, bool searchPath) {
    if (!searchPath || program.find('/') != std::string::npos) return RunnableFileError(program);
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    int err = ENOENT;
    for (size_t at = 0; at <= folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end == at ? "." : folders.substr(at, end - at);
        const int e = RunnableFileError(folder + "/" + program);
        if (e == 0) return 0;
        if (e == EACCES) err = EACCES;
        at = end + 1;
    }
    return err;
}

} // namespace

int SpawnProcess(const std::vector<std::string>& argv, pid_t* pidOut) {
    if (argv.empty() || argv[0].empty()) return EINVAL;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (const int err = ProgramStartError(argv[0], true)) return err;
    pid_t pid = 0;
    int r = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (r != 0) return r;
    if (pidOut) *pidOut = pid;
    return 0;
}

int SpawnWithOutput(const std::vector<std::string>& argv, int outputFd, pid_t* pidOut) {
    if (argv.empty() || argv[0].empty() || outputFd < 0) return EINVAL;
    if (const int err = ProgramStartError(argv[0], false)) return err;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    int r = posix_spawn_file_actions_init(&actions);
    if (r != 0) return r;
    r = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (r == 0) r = posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    if (r == 0) r = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (r == 0) r = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return r;
    if (pidOut) *pidOut = pid;
    return 0;
}

int SpawnDetached(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    int r = SpawnProcess(argv, &pid);
    if (r == 0) std::thread([pid] { WaitForProcess(pid); }).detach();
    return r;
}

int WaitForProcess(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace platform
