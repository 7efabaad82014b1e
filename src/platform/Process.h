#pragma once
// Starting other programs: posix_spawn with an argument array, never through a shell, so no text of
// a command line is ever interpreted as shell syntax.
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH when it holds no '/') with the arguments. On success returns 0
// and stores the process id; otherwise the error number (ENOENT when the program was not found,
// EACCES when it may not be run, ENOEXEC when it is no executable, ...). An empty argv is EINVAL.
int SpawnProcess(const std::vector<std::string>& argv, pid_t* pid = nullptr);

// Starts the program and collects its exit in the background, so that it never lingers as a zombie.
int SpawnDetached(const std::vector<std::string>& argv);

// Starts the program at the path argv[0] (never looked up on PATH) with standard output on
// outputFd and standard input and error on /dev/null (a helper whose only answer is its output);
// other descriptors opened with close-on-exec stay closed in the child. Returns 0 and stores the
// process id, or the error number.
int SpawnWithOutput(const std::vector<std::string>& argv, int outputFd, pid_t* pid);

// Waits for a process started by SpawnProcess; its exit status (0..255), or -1 when it did not exit
// normally or could not be waited for.
int WaitForProcess(pid_t pid);

} // namespace platform
