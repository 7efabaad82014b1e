#pragma once
// Files: an owning descriptor with read/write/seek/size, a read-only memory map, and the file
// operations the program needs (exists, rename that replaces atomically, delete, make writable).
// Every path goes through ResolvePath, and every descriptor is opened close-on-exec. Operations
// report the system's error number (0 on success) instead of throwing: this layer knows nothing of
// the program's exceptions.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "FileIdentity.h"

namespace platform {

enum class Access { Read, Write, ReadWrite };
enum class Disposition {
    OpenExisting, // fails when the file is missing
    OpenAlways,   // opens, creating an empty file when missing
    CreateAlways  // creates, truncating an existing file
};

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens the file; false on failure with LastError() set. An open file is closed first.
    bool Open(std::string_view path, Access access, Disposition disposition);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The error number of the last failed operation.
    int LastError() const { return error_; }

    // Bytes read (0 at the end of the file), or -1 on failure. Retries short reads until count
    // bytes came or the file ended.
    int64_t Read(void* buffer, size_t count);
    // Bytes written (all of them unless the system refused), or -1 on failure.
    int64_t Write(const void* buffer, size_t count);
    // whence: 0 from the start, 1 from the current position, 2 from the end. The new position,
    // or -1 on failure.
    int64_t Seek(int64_t distance, int whence);
    int64_t Tell();
    int64_t Size();
    // The size the file had when Open opened it (0 when it could not be told): a hint for the
    // reader's buffer that costs no call, not the size now.
    int64_t SizeAtOpen() const { return sizeAtOpen_; }
    // The status of the opened file as Open read it (exists is false when it could not be read):
    // the identity of exactly the file whose bytes this descriptor reads.
    const FileIdentity& IdentityAtOpen() const { return identityAtOpen_; }
    bool Truncate(int64_t size);
    // Pushes the file's data to the device.
    bool Flush();
    // Closes the descriptor; false when the system reported an error (the descriptor is gone anyway).
    bool Close();

private:
    int fd_ = -1;
    int error_ = 0;
    int64_t sizeAtOpen_ = 0;
    FileIdentity identityAtOpen_;
};

// Whether any process has the file that `file` has open for reading open for writing, as the
// system tells it: it grants a read lease only while no descriptor anywhere has the file open for
// writing (the lease is given back at once). Unknown where it grants none to this process: the
// file is another user's, or its file system has no leases.
enum class OpenWriters { None, Some, Unknown };
OpenWriters WritersOf(const File& file);
// Whether the file that `file` has open for reading is at rest: no process has it open for
// writing, and its status is still `before` (taken before its bytes were read, so that those bytes
// are the file as it stands). Where WritersOf cannot tell, the file counts as at rest when its
// status stays `before` until kSettlingWindowMs after its last modification: the call then waits
// out what is left of that window (a writer that writes a line in pieces does not pause that long
// between them).
bool IsAtRest(const File& file, const FileIdentity& before);
inline constexpr int kSettlingWindowMs = 2000;
// Makes every read lease that WritersOf asks for be refused with the error number given, as
// another user's file (EACCES) or a file system without leases (EINVAL) refuses it, for tests; 0
// clears it.
void SetLeaseRefusal(int error);

// A whole file's bytes in memory of their own. The memory is not cleared before the read fills it,
// and holds no padding behind the last byte: readers stay within size().
class FileBytes {
public:
    FileBytes() = default;
    // A copy of bytes that did not come from a file (parsed from a caller's text).
    explicit FileBytes(std::string_view bytes);
    FileBytes(FileBytes&&) noexcept = default;
    FileBytes& operator=(FileBytes&&) noexcept = default;

    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view View() const { return std::string_view(data_.get(), size_); }
    // The bytes the memory holds (size() and the room the read left unused).
    size_t Capacity() const { return capacity_; }

private:
    friend int ReadWholeFile(std::string_view path, FileBytes& content, FileIdentity* opened);
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A whole file mapped read-only into memory. An empty file maps to an empty view.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Map(std::string_view path);
    void Unmap();
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    int LastError() const { return error_; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    int error_ = 0;
};

// Opens a stdio stream (mode as fopen, close-on-exec added) on the resolved path; null on failure
// with errno set.
FILE* OpenStream(std::string_view path, const char* mode);

bool Exists(std::string_view path); // file or folder
bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);

// Renames from over to in one step: an existing target is replaced atomically. 0 or the error number.
int Rename(std::string_view from, std::string_view to);
// Renames from to to only when to does not exist: EEXIST when it does, and then nothing changes.
// The check and the rename are one step, so two programs cannot both take one name. 0 or the error
// number.
int RenameNoReplace(std::string_view from, std::string_view to);
// Deletes a file. 0 or the error number (ENOENT for a missing file).
int Remove(std::string_view path);
// Gives the owner write permission. 0 or the error number.
int MakeWritable(std::string_view path);

// Reads a whole file. 0 or the error number.
int ReadWholeFile(std::string_view path, std::string& content);
// Reads a whole file into memory that is not cleared first, of the size the file had when it was
// opened and a byte more (a read that comes short has met the end; a file that grew meanwhile is
// read on to its end). opened, when given, gets the status of the file that was
// read, taken from its descriptor at the open (the file at path may be another by then). 0 or the
// error number; on failure content is empty.
int ReadWholeFile(std::string_view path, FileBytes& content, FileIdentity* opened = nullptr);
// Appends content at the end of a file (a log), creating the file when it is missing (0666 less
// the umask). The file is opened for appending, so the text lands after whatever other programs
// appended meanwhile and nothing already there is touched. 0 or the error number.
int AppendToFile(std::string_view path, std::string_view content);

// How ReplaceFileContent names its temporary file.
struct ReplaceOptions {
    // Empty: a name no other writer uses at the same time, "<file>.<pid>.<n>.<hex>.tmp" (the
    // default). Otherwise the fixed name "<file>" + temporarySuffix, for files whose temporary the
    // suite's programs know by name (the user-edit files' "<file>t"). A fixed temporary that another
    // writer is writing right now makes the replacement fail with EBUSY; one left behind by a writer
    // that ended is replaced.
    std::string_view temporarySuffix;
};

// The one way to replace a whole file. Writes content to a temporary file in the target's folder,
// pushes it to the device, renames it over the target and pushes the folder, so readers see the old
// or the new file and never a half-written one, and the new file survives a crash once the call
// returned 0.
// - A file the caller may not write is not replaced: EACCES (or EPERM, EROFS), although the folder
//   would allow the rename. "May write" is the system's own answer for this process's effective
//   user and groups, as an open for writing would get it (faccessat with AT_EACCESS): a user
//   without write permission is refused; root may write every file (as it may open any file for
//   writing in place), unless the file system or the file's immutable flag forbids it.
// - An existing file keeps its permission bits and, where the system lets this process, its owner
//   and group (root keeps both; another user keeps the group when it belongs to it); a new file gets
//   0666 less the umask (read, never changed).
// - When path is a symbolic link, the file it points at is replaced and the link stays.
// - The writer holds an advisory lock (flock) on its temporary until the rename is done, so others
//   can tell a temporary being written from one left behind. Before writing, the temporaries
//   "<file>.<pid>.<n>.<hex>.tmp" of this target that a killed writer left behind are removed: only
//   names of exactly that pattern for exactly this file, only when process pid no longer runs on this
//   machine (kill(pid, 0) gives ESRCH) and no one holds the temporary's lock.
// On failure the old file is left byte for byte, the temporary file is removed, and the error
// number is returned (0 on success); ErrorText gives the reason.
int ReplaceFileContent(std::string_view path, std::string_view content, const ReplaceOptions& options = {});

// The file that replacing path would write: path resolved (platform/Paths.h), then followed through
// symbolic links, also to a target that does not exist yet.
std::string ReplacementTarget(std::string_view path);

// Makes ReplaceFileContent fail as a full disk or a failing device would, for tests: while a fault
// is set, every replacement fails at its stage with the error number given (after writing
// afterBytes bytes of the content, for Write). Error 0 clears the fault. With endProcess the process
// ends at that stage instead (_exit, as a kill would end it), leaving the temporary behind.
enum class ReplaceStage { Write, Sync, Rename };
struct ReplaceFault {
    ReplaceStage stage = ReplaceStage::Write;
    int error = 0;
    size_t afterBytes = 0;
    bool endProcess = false;
};
void SetReplaceFault(const ReplaceFault& fault);

// An exclusive advisory lock (flock) on a lock file, created when missing and never deleted (a
// deleted lock file could be locked by two programs at once). Held until Release or destruction.
// Programs that lock the same path take turns; reading needs no lock.
//
// A lock must not lock out anyone who may write the file it guards: the lock file is opened for
// reading and writing, or, when this user may not write it (another user made it), for reading
// only, or for writing only; flock needs no more. A new lock file gets the permission bits of the
// file it guards (without execute bits) and, where the system lets this process, its owner and
// group, so everyone who may write the file may open its lock; with no guarded file (Acquire) or
// none yet, 0666 less the umask.
//
// Locking a file beside it, the way every read-change-replace of a shared suite file serialises
// with the other programs' (tarnwick.ini, cdbfacts.adm):
//     platform::FileLock lock;
//     if (int err = lock.AcquireBeside(path)) return err;  // waits for the other writers
//     ... read the file, change it, ReplaceFileContent(path, ...) ...
//                                                          // the lock ends with its scope
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks "<file>.lock" beside the file that replacing file writes (LockPathFor), the lock every
    // writer of file takes. Waits for the lock. 0 or the error number.
    int AcquireBeside(std::string_view file);
    // Locks the lock file at lockPath itself. Waits for the lock. 0 or the error number.
    int Acquire(std::string_view lockPath);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The lock file of file: ReplacementTarget(file) + ".lock".
    static std::string LockPathFor(std::string_view file);

private:
    int Lock(const std::string& lockPath, const std::string& guarded);
    int fd_ = -1;
};

// The system's text for an error number.
std::string ErrorText(int error);

} // namespace platform
