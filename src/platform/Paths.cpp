/*
 * Turns path spellings with either separator and any ASCII case into names that a case-sensitive
 * file system finds. Text is first brought to '/' separators; if that spelling exists it is used
 * unchanged, otherwise the path is walked component by component, reading a folder's entries for
 * each one that does not exist as spelled. Changing and creating folders go through this
 * resolution first. No state is kept between calls, so every call looks at the disk afresh.
 */
#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Uses lstat, so a symbolic link counts as existing even when its target does not, and its name is
// kept as spelled.
bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Finds the entry of folder dir (given with a trailing '/' or empty for the current folder) that
// matches name without regard to case. Returns false when there is none.
bool FindEntryIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (EqualsIgnoringCase(e->d_name, name)) {
            // The name is copied out before closedir, which ends the life of the entry. When
            // several entries match, the first one readdir gives wins.
            found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

std::string WithoutTrailingSlash(std::string s) {
    // The size check keeps the root: "/a//" becomes "/a", but "/" stays "/".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

std::string NormalizeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string ResolvePath(std::string_view path) {
    std::string norm = NormalizeSeparators(path);
    if (norm.empty() || PathExists(norm)) return norm; // the common case: spelled as on disk

    // Walk the components, matching each existing one without regard to case.
    std::string out;
    size_t pos = 0;
    if (norm[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool missing = false; // once a component is missing, the rest is kept as given
    while (pos <= norm.size()) {
        size_t slash = norm.find('/', pos);
        size_t end = slash == std::string::npos ? norm.size() : slash;
        std::string comp = norm.substr(pos, end - pos);
        if (!comp.empty()) {
            if (!missing && comp != "." && comp != "..") {
                // Here out is empty or ends in '/', so it serves both as prefix and as the folder
                // to search. With only /data on disk, "/Data/New/X" finds "data", misses "New",
                // and gives "/data/New/X".
                std::string candidate = out + comp;
                if (!PathExists(candidate)) {
                    std::string found;
                    if (FindEntryIgnoringCase(out, comp, found))
                        comp = found;
                    else
                        missing = true;
                }
            }
            out += comp;
        }
        if (slash == std::string::npos) break;
        // Adds one separator at most, so "a//b" is rebuilt as "a/b".
        if (!out.empty() && out.back() != '/') out += '/';
        pos = slash + 1;
    }
    return out;
}

std::string WindowsDirectory() {
    if (const char* w = std::getenv("TARNWICK_WINDIR"); w && *w)
        return WithoutTrailingSlash(NormalizeSeparators(w));
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return WithoutTrailingSlash(NormalizeSeparators(x)) + "/tarnwick";
    if (const char* h = std::getenv("HOME"); h && *h) return WithoutTrailingSlash(h) + "/.config/tarnwick";
    return {};
}

std::string ExecutablePath() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long target without an error, so a completely filled buffer may hold
        // only part of it: 256 bytes read into 256 means another try with 512.
        if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ExecutableDirectory() {
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash + 1);
}

std::string CurrentDirectory() {
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            std::string s(buf.data());
            if (s.empty() || s.back() != '/') s += '/';
            return s;
        }
        // Only ERANGE means that the buffer was too small; a larger one would not cure other
        // errors.
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

int ChangeDirectory(std::string_view path) {
    std::string p = ResolvePath(path);
    return chdir(p.c_str()) == 0 ? 0 : errno;
}

int CreateDirectories(std::string_view path) {
    std::string p = ResolvePath(path);
    if (p.empty()) return ENOENT;
    // Starting past a leading '/' keeps the root itself from being taken as a folder to create.
    size_t pos = p[0] == '/' ? 1 : 0;
    for (;;) {
        size_t slash = p.find('/', pos);
        std::string part = slash == std::string::npos ? p : p.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return errno;
        // A trailing '/' ends the loop too: for "a/b/" the last folder made is "a/b".
        if (slash == std::string::npos || slash + 1 >= p.size()) break;
        pos = slash + 1;
    }
    struct stat st;
    // EEXIST was passed over above even if a plain file has the name, so the final path is checked
    // here. stat follows links, so a link to a folder counts as one.
    if (stat(p.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace platform
