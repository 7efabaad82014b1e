#include "FileUtil.h"

#include "Errors.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void Raise(const CString& text) {
    RaiseAssertion(__FILE__, __LINE__, text);
}

bool EndsWithSeparator(const std::string& s) {
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

} // namespace

int ChangeToDirectory(const AnsiString& fullPath) {
    if (fullPath.empty()) Raise("Empty Directory Name!");
    if (!platform::IsAbsolutePath(fullPath)) Raise("Only Full Paths Please");
    return platform::ChangeDirectory(fullPath) == 0 ? 0 : -1;
}

void AddBackslash(std::string& path) {
    if (path.empty()) Raise("Cannot add a backslash to an empty path");
    if (!EndsWithSeparator(path)) path += '/';
}

void AddBackslash(CString& path) {
    std::string s = path.str();
    AddBackslash(s);
    path = s;
}

void AddBackslash(char* path, size_t size) {
    if (!path || !*path) Raise("Cannot add a backslash to an empty path");
    size_t n = strlen(path);
    if (EndsWithSeparator(std::string(path, n))) return;
    if (n + 2 > size) Raise("String buffer overflow");
    path[n] = '/';
    path[n + 1] = 0;
}

bool DoesFileExist(const char* path) {
    return path && *path && platform::IsRegularFile(path);
}
bool DoesFileExist(const CString& path) {
    return DoesFileExist(path.c_str());
}

int MakeFileWritable(const AnsiString& path) {
    int err = platform::MakeWritable(path);
    errno = err;
    return err == 0 ? 0 : -1;
}

void CreateFileIfMissing(const CString& path) {
    if (DoesFileExist(path)) return;
    platform::File f;
    if (!f.Open(path.str(), platform::Access::ReadWrite, platform::Disposition::OpenAlways))
        RaiseError("unable to create file " + path);
    f.Close();
}

int ForceDeleteFile(const CString& path) {
    if (MakeFileWritable(path.str()) != 0) return -1;
    int err = platform::Remove(path.str());
    errno = err;
    return err == 0 ? 0 : -1;
}

int DeleteFileIfPresent(const CString& path) {
    if (path.IsEmpty()) return 1;
    MakeFileWritable(path.str());
    int err = platform::Remove(path.str());
    if (err != 0 && err != ENOENT) err = platform::Remove(path.str());
    errno = err;
    return err == 0 ? 0 : -1;
}

int RetryRename(const CString& from, const CString& to) {
    if (to.IsEmpty()) Raise("Renaming to empty file name");
    if (!DoesFileExist(from)) Raise("Trying to rename file which doesn't exist: " + from);
    // A read-only target must not stop the replacement the other programs of the suite expect.
    if (DoesFileExist(to)) MakeFileWritable(to.str());
    // The rename replaces the target in one step, so the target is never missing; only a busy file
    // is worth waiting for.
    int err = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (attempt > 0) platform::SleepMilliseconds(100);
        err = platform::Rename(from.str(), to.str());
        if (err == 0) return 0;
        if (err != EBUSY && err != ETXTBSY && err != EINTR && err != EAGAIN) break;
    }
    switch (err) {
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
        if (platform::Exists(to.str())) Raise("Permission denied: file already exists: " + to);
        break;
    case ENOENT:
        Raise("No such file or directory: " + to);
    case EXDEV:
        Raise("Not same device: " + to);
    default:
        break;
    }
    Raise(LongToCString(err) + " Error in RetryRename: " + to);
}

void ReplaceWholeFile(const CString& path, std::string_view content, const CString& failureText) {
    if (int err = platform::ReplaceFileContent(path.str(), content))
        RaiseAssertion(__FILE__, __LINE__, failureText + ": " + CString(platform::ErrorText(err)));
}

namespace {
TextLineRead LineFound(CString& line, std::string&& text) {
    const bool holdsNul = text.find('\0') != std::string::npos;
    line = std::move(text);
    if (line.IsEmpty()) return TextLineRead::End;
    return holdsNul ? TextLineRead::HoldsNul : TextLineRead::Line;
}
} // namespace

TextLineRead ReadTextLine(CString& line, FILE* file) {
    // The runtime's whole-line read counts the bytes it took, so a NUL inside the line neither cuts
    // it nor hides the line.
    char* text = nullptr;
    size_t capacity = 0;
    errno = 0;
    const ssize_t n = getline(&text, &capacity, file);
    const int err = errno;
    std::string read(text ? text : "", n > 0 ? size_t(n) : 0);
    std::free(text);
    if (n < 0 && std::ferror(file))
        Raise(CString("Can't read a text file: ") + CString(platform::ErrorText(err)));
    return LineFound(line, std::move(read));
}

TextLineRead ReadTextLine(CString& line, CustomFile& file) {
    std::string out;
    int64_t position = file.Tell();
    char block[512];
    for (;;) {
        int got = file.Read(block, sizeof block);
        if (got <= 0) break;
        const char* lf = static_cast<const char*>(memchr(block, '\n', size_t(got)));
        int part = lf ? int(lf - block) + 1 : got;
        bool ended = lf != nullptr, shortBlock = got < int(sizeof block);
        position += part;
        if (ended || shortBlock) file.Seek(position, 0);
        out.append(block, size_t(part));
        if (ended || shortBlock) break;
    }
    return LineFound(line, std::move(out));
}

CString NulLineText(const CString& path, int lineNumber) {
    return path + ": line " + LongToCString(lineNumber) + " holds a NUL byte";
}

// ---- TSelfClosingFile ------------------------------------------------------------------------------

void TSelfClosingFile::Open(const char* path, const char* mode) {
    Close();
    if (fopen_ss(&File, path, mode) != 0) Raise(CString("Can't open file ") + path);
}

void TSelfClosingFile::Close() {
    if (File) fclose(File);
    File = nullptr;
}

// ---- CustomFile -------------------------------------------------------------------------------------

struct CustomFile::Impl {
    platform::File file;
    bool deleteOnClose = false;
    std::string resolved;
};

CustomFile::CustomFile() : impl(new Impl) {}

CustomFile::~CustomFile() {
    try {
        if (IsOpen() && owns) Close();
    } catch (...) {
        // A failing close must not leave the destructor.
    }
    delete impl;
}

bool CustomFile::IsOpen() const {
    return impl->file.IsOpen();
}

bool CustomFile::Open(const char* name, unsigned flags) {
    owns = 1;
    if (IsOpen()) impl->file.Close(); // never leak the descriptor of an earlier open
    path = name ? name : "";
    openFlags = flags & ~0x8000u;
    platform::Access access;
    switch (flags & 3) {
    case 1:
        access = platform::Access::Write;
        break;
    case 2:
        access = platform::Access::ReadWrite;
        break;
    default:
        access = platform::Access::Read;
        break;
    }
    platform::Disposition disp = platform::Disposition::OpenExisting;
    if (flags & 0x1000)
        disp = (flags & 0x2000) ? platform::Disposition::OpenAlways : platform::Disposition::CreateAlways;
    unsigned extra = flags >> 16;
    if (!impl->file.Open(path.str(), access, disp)) {
        errno = impl->file.LastError();
        return false;
    }
    if (extra & 2) fcntl(impl->file.Descriptor(), F_SETFL, fcntl(impl->file.Descriptor(), F_GETFL) | O_DSYNC);
    if (extra & 4) posix_fadvise(impl->file.Descriptor(), 0, 0, POSIX_FADV_RANDOM);
    if (extra & 8) posix_fadvise(impl->file.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    impl->deleteOnClose = (extra & 32) != 0;
    impl->resolved = platform::ResolvePath(path.str());
    return true;
}

int CustomFile::Read(void* buffer, int bytes) {
    if (bytes <= 0) return 0;
    int64_t n = impl->file.Read(buffer, size_t(bytes));
    if (n < 0) Raise("Can't read " + path);
    return int(n);
}

void CustomFile::Write(const void* buffer, int bytes) {
    if (bytes <= 0) return;
    int64_t n = impl->file.Write(buffer, size_t(bytes));
    if (n < 0) Raise("Can't write to file " + path + ": " + GetSystemErrorText(impl->file.LastError()));
    if (n < bytes) Raise("Can't write to file " + path);
}

int64_t CustomFile::Seek(int64_t distance, int whence) {
    int64_t r = impl->file.Seek(distance, whence);
    if (r < 0) Raise("error in CustomFile::Seek :" + GetSystemErrorText(impl->file.LastError()));
    return r;
}

int64_t CustomFile::Tell() {
    int64_t r = impl->file.Tell();
    if (r < 0) Raise("error in seek in CustomFile::Seek");
    return r;
}

void CustomFile::Flush() {
    if (IsOpen() && !impl->file.Flush()) Raise("FlushFileBuffers failed for " + path);
}

void CustomFile::Close() {
    if (!IsOpen()) return;
    bool ok = impl->file.Close();
    int err = impl->file.LastError();
    if (impl->deleteOnClose) platform::Remove(impl->resolved);
    impl->deleteOnClose = false;
    CString was = path;
    owns = 1;
    path.Empty();
    if (!ok) Raise("Unable to close " + was + " error\n" + GetSystemErrorText(err));
}

int64_t CustomFile::GetSize() {
    int64_t r = impl->file.Size();
    if (r < 0) Raise("Unable to GetFileSize " + path);
    return r;
}

// ---- bounded wrappers -----------------------------------------------------------------------------

int fopen_ss(FILE** out, const char* path, const char* mode) {
    *out = (path && *path) ? platform::OpenStream(path, mode) : nullptr;
    return *out ? 0 : 19;
}

int strcpy_ss(char* dst, int size, const char* src) {
    size_t n = strlen(src);
    if (size <= 0 || n + 1 > size_t(size)) Raise("String buffer overflow");
    memmove(dst, src, n + 1);
    return 1;
}

int strcat_ss(char* dst, unsigned size, const char* src) {
    size_t a = strlen(dst), b = strlen(src);
    if (a + b + 1 > size) Raise("String buffer overflow");
    memmove(dst + a, src, b + 1);
    return 0;
}

int snprintf_ss(char* buf, int size, const char* format, ...) {
    if (size < 1) Raise("snprintf_ss called for a non-positive length string");
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, size_t(size), format, ap);
    va_end(ap);
    if (n == size) buf[size - 1] = 0;
    return n;
}

// ---- external programs ------------------------------------------------------------------------------

namespace {

// The start failure codes the suite's programs report, with their texts.
int StartFailureCode(int err) {
    switch (err) {
    case ENOENT:
    case EINVAL:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
    case EAGAIN:
        return 8;
    case ENOEXEC:
        return 11;
    default:
        return 0;
    }
}

const char* StartFailureText(int code) {
    switch (code) {
    case 0:
        return "System was out of RAM memory, executable file was corrupt, or relocations were invalid.";
    case 2:
        return "File was not found.";
    case 3:
        return "Path was not found.";
    case 5:
        return "Attempt was made to dynamically link to a task, or there was a sharing or network-protection "
               "error.";
    case 6:
        return "Library required separate data segments for each task.";
    case 8:
        return "There was insufficient RAM memory to start the application.";
    case 10:
        return "Windows version was incorrect.";
    case 11:
        return "Executable file was invalid. Either it was not a Windows application or there was an error "
               "in "
               "the .EXE image.";
    case 14:
        return "Type of executable file was unknown.";
    case 15:
        return "Attempt was made to load a real-mode application (developed for an earlier version of "
               "Windows).";
    case 19:
        return "Attempt was made to load a compressed executable file. The file must be decompressed before "
               "it "
               "can be loaded.";
    default:
        return nullptr;
    }
}

} // namespace

bool RunExternalProgram(const CString& program, int /*show*/, const std::vector<std::string>& arguments) {
    // The program is the whole text, never split at its blanks: a suite folder may hold blanks, and
    // a part of the path is no program to start in its place.
    std::vector<std::string> argv{program.str()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A program named by a path is found without regard to case; a bare name is looked up on PATH.
    if (argv[0].find_first_of("/\\") != std::string::npos) argv[0] = platform::ResolvePath(argv[0]);
    int err = platform::SpawnDetached(argv);
    if (err == 0) return false;
    if (const char* text = StartFailureText(StartFailureCode(err))) {
        CString commandLine = program;
        for (const std::string& argument : arguments)
            commandLine += CString(" ") + argument.c_str();
        GenMessageBox(CString("WinExec(\"") + commandLine + "\") returned \"" + text + "\"");
    }
    return true;
}

void InitializeCom() {}

bool IsWindowsNT() {
    return true;
}

void FlushVolume(char /*driveLetter*/) {
    sync();
}
