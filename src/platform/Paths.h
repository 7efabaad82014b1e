#pragma once
// Paths on this system: both separators are accepted, existing components are found without regard
// to case (the suite's files were copied from Windows and have any case), new components keep the
// case given. Every path is a std::string; there are no fixed-size path buffers.
#include <string>
#include <string_view>

namespace platform {

// Turns every '\' into '/'.
std::string NormalizeSeparators(std::string_view path);

// The path with '/' separators and every existing component replaced by the entry of its folder
// that matches it without regard to case (the exact spelling wins when it exists). Components past
// the first missing one are kept as given, so a file created under the result has the case given.
// A relative path stays relative (to the current folder).
std::string ResolvePath(std::string_view path);

// True when the path names an absolute location ("/..." or "\...").
bool IsAbsolutePath(std::string_view path);

// Compares two names by ASCII case folding.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The folder that stands in for the Windows folder (where rq.ini lives): $TARNWICK_WINDIR when set
// and not empty, else $XDG_CONFIG_HOME/tarnwick, else $HOME/.config/tarnwick. Without a trailing
// '/'. Empty when none of the three can be named.
std::string WindowsDirectory();

// The full path of the running program (/proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// The folder of the running program, ending in '/'.
std::string ExecutableDirectory();

// The current folder, ending in '/'; empty when it cannot be read.
std::string CurrentDirectory();
// Makes the (resolved) path the current folder. 0 on success, else the error number.
int ChangeDirectory(std::string_view path);

// Creates the folder and its missing parents (mode 0777 less the umask). 0 on success or when it
// exists already, else the error number.
int CreateDirectories(std::string_view path);

} // namespace platform
