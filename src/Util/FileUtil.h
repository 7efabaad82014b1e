#pragma once
// File access of the program: the suite folder as the current folder, paths relative to it, text
// lines through stdio streams, binary files through CustomFile, deleting and renaming that make
// read-only files writable first, bounded string wrappers, and the start of external programs.
// Paths may use either separator and any case of existing names (platform/Paths.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CString.h"

// Directories.
// Makes fullPath the current folder; 0 on success, -1 on failure. An empty path raises
// "Empty Directory Name!"; a path that is not absolute raises "Only Full Paths Please".
int ChangeToDirectory(const AnsiString& fullPath);
// Appends the folder separator unless the path ends in one. An empty path raises
// "Cannot add a backslash to an empty path".
void AddBackslash(CString& path);
void AddBackslash(std::string& path);
// The same on a character buffer of size bytes; a result that would not fit raises
// "String buffer overflow" and leaves the buffer unchanged.
void AddBackslash(char* path, size_t size);

// Files.
bool DoesFileExist(const char* path);
bool DoesFileExist(const CString& path);
// Gives the file write permission; 0 on success, -1 on failure.
int MakeFileWritable(const AnsiString& path);
// Creates the file empty when it does not exist; raises "unable to create file " + path on failure.
void CreateFileIfMissing(const CString& path);
// Makes the file writable and, when that worked, deletes it; 0 on success, -1 on failure.
int ForceDeleteFile(const CString& path);
// Deletes a file when present: 1 for an empty path; otherwise the result (0 or -1) of the last
// delete tried (a failure for another reason than a missing file is tried once more).
int DeleteFileIfPresent(const CString& path);
// Renames from to to, replacing an existing target in one step; raises on failure, 0 on success.
int RetryRename(const CString& from, const CString& to);

// Replaces the whole file with content, durably and in one step (platform::ReplaceFileContent: a
// temporary beside it, mode kept, synced, renamed over it). On failure the old file is left as it
// was and the call raises failureText + ": " + the system's reason (for example "No space left on
// device").
void ReplaceWholeFile(const CString& path, std::string_view content, const CString& failureText);

class CustomFile;
// What ReadTextLine found.
enum class TextLineRead {
    End,      // the end of the file: no line (an empty text is an empty line, never the end)
    Line,     // a line, its bytes in the text
    HoldsNul, // a line holding a NUL byte, all its bytes in the text: a damaged file's (a crash can
              // leave a zero-filled block), which its reader refuses (NulLineText)
};
// Reads one whole line of any length with its line feed (a last line may have none). On a
// CustomFile the line is read in blocks of 512 bytes and the file is left just after its line feed.
// A read failure raises.
[[nodiscard]] TextLineRead ReadTextLine(CString& line, FILE* file);
[[nodiscard]] TextLineRead ReadTextLine(CString& line, CustomFile& file);
// Why a line that holds a NUL byte is refused: "<path>: line <lineNumber> holds a NUL byte", the
// line counted from 1.
CString NulLineText(const CString& path, int lineNumber);

// Owns one stdio stream and closes it when it goes.
class TSelfClosingFile {
public:
    TSelfClosingFile() = default;
    explicit TSelfClosingFile(FILE* file) : File(file) {}
    virtual ~TSelfClosingFile() { Close(); }
    TSelfClosingFile(const TSelfClosingFile&) = delete;
    TSelfClosingFile& operator=(const TSelfClosingFile&) = delete;

    // Closes the held stream, then opens path; raises "Can't open file " + path on failure.
    void Open(const char* path, const char* mode);
    void Close();
    operator FILE*() const { return File; }

    FILE* File = nullptr;
};

// A binary file on a system descriptor, opened by the program's flag layout:
//   flags & 3: 0 read, 1 write, 2 read and write, 3 no access (opened for reading)
//   0x1000 clear: open existing; 0x1000|0x2000: open, creating when missing; 0x1000 alone: create,
//   truncating; bit 1 of flags >> 16: write through; bit 5 of flags >> 16: delete on close.
// Sharing, buffering, access-pattern and inheritance bits need nothing here (descriptors are
// never inherited). 0x8000 is dropped from the stored flags.
class CustomFile {
public:
    CustomFile();
    virtual ~CustomFile();
    CustomFile(const CustomFile&) = delete;
    CustomFile& operator=(const CustomFile&) = delete;

    bool Open(const char* path, unsigned flags);
    bool IsOpen() const;
    int Read(void* buffer, int bytes);
    void Write(const void* buffer, int bytes);
    int64_t Seek(int64_t distance, int whence);
    int64_t SeekToEnd() { return Seek(0, 2); }
    int64_t Tell();
    void Flush();
    void Close();
    int64_t GetSize();
    const CString& GetPath() const { return path; }
    unsigned GetFlags() const { return openFlags; }

private:
    struct Impl;
    Impl* impl;
    int32_t owns = 1;
    CString path;
    unsigned openFlags = 0;
};

// Bounded runtime wrappers.
// Opens a stdio stream; 0 on success, 19 on failure (*out is then null).
int fopen_ss(FILE** out, const char* path, const char* mode);
// Copies src into dst (size bytes); a text that does not fit raises "String buffer overflow".
int strcpy_ss(char* dst, int size, const char* src);
// Appends src; when the result would not fit raises "String buffer overflow", dst unchanged.
int strcat_ss(char* dst, unsigned size, const char* src);
// Bounded formatting into size bytes (always terminated); size below 1 raises
// "snprintf_ss called for a non-positive length string". Returns the formatter's count.
int snprintf_ss(char* buf, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// External programs and the system.
// Starts the program at the path (blanks and all; a bare name is looked up on PATH) with the
// arguments apart, no shell; true when it could not be started, after telling the user why.
bool RunExternalProgram(const CString& program, int show, const std::vector<std::string>& arguments = {});
// Nothing to initialise on this system.
void InitializeCom();
bool IsWindowsNT();
// Pushes written data of the file systems to their devices; silent.
void FlushVolume(char driveLetter);
