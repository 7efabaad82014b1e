#include "FuzzSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Util/Settings.h"
#include "Util/UiHooks.h"
#include "demo/DemoSuite.h"
#include "factsheetdb/DbFact.h"

namespace fuzz {
namespace {

std::vector<std::string>* shownBoxes = nullptr; // the texts a ShownBoxes gathers, while one lives

// Answers every box with its first button and shows nothing.
class SilentUi : public UiHooks {
public:
    MsgResult MessageBox(const std::string&, const std::string& text, MsgButtons buttons, MsgIcon) override {
        if (shownBoxes) shownBoxes->push_back(text);
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                                  : MsgResult::OK;
    }
    void ReleaseMouseCapture() override {}
    void PushBusyCursor() override {}
    void PopBusyCursor() override {}
    void ShowHintAt(void*, const std::string&, int, int) override {}
    std::string CurrentHint() override { return std::string(); }
    TColor ColorToRGB(TColor c) override { return c & 0x00FFFFFF; }
};

SilentUi silentUi;

// The suites of this program's runs: "kova-fuzz-<pid>-XXXXXX" under the base folder, each holding
// the file kOwnerFile, which its process keeps locked while it lives. The lock goes with the
// process however it ends (libFuzzer ends a time-out, a crash and an out-of-memory with _Exit,
// which runs no exit handler; a kill runs nothing at all), so a suite whose lock can be taken is
// left over and is removed when the next run starts. A watchdog process removes a run's suite as
// soon as the run ends, whichever way.
constexpr const char* kRootPrefix = "kova-fuzz-";
constexpr const char* kOwnerFile = "owner.lock";

std::string BaseFolder() {
    if (const char* base = std::getenv("KOVA_FUZZ_TMPDIR"); base && *base) return base;
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
               ? std::string("/dev/shm")
               : std::filesystem::temp_directory_path().string();
}

// The process of a suite folder's name ("kova-fuzz-<pid>-XXXXXX"); 0 when the name is not one.
pid_t OwnerOf(const std::string& name) {
    if (name.rfind(kRootPrefix, 0) != 0) return 0;
    const char* digits = name.c_str() + std::strlen(kRootPrefix);
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return end != digits && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Whether the process that made a suite folder has ended: its lock can be taken, or (a folder made
// but not yet locked) its process is gone.
bool IsLeftOver(const std::filesystem::path& folder, pid_t owner) {
    const int fd = ::open((folder / kOwnerFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && ::kill(owner, 0) != 0 && errno == ESRCH;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

void RemoveLeftOverSuites(const std::string& base) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const pid_t owner = OwnerOf(entry.path().filename().string());
        if (owner != 0 && entry.is_directory(ec) && IsLeftOver(entry.path(), owner))
            std::filesystem::remove_all(entry.path(), ec);
    }
}

int ownerLock = -1; // held for the life of the process

std::string TempRoot() {
    const std::string base = BaseFolder();
    RemoveLeftOverSuites(base);
    std::string tmpl = base + "/" + kRootPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder under " + base);
    ownerLock = ::open((tmpl + "/" + kOwnerFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (ownerLock < 0 || ::flock(ownerLock, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock the temporary folder " + tmpl);
    return tmpl + "/";
}

std::string demoRoot;   // the folder of the untouched demo suite, for Demo and Restore
std::string removeRoot; // this process's temporary folder
std::unique_ptr<TSettings> settings;

void RemoveRoots() {
    std::error_code ec;
    if (!removeRoot.empty()) std::filesystem::remove_all(removeRoot, ec);
}

// The watchdog: a process forked at start, while the fuzzer has no other thread, that waits for
// the end of the pipe whose writing end only the fuzzer holds (close-on-exec, so no program it
// starts holds it too). The fuzzer writes its suite folder's path there once it is made; when the
// fuzzer ends, however it ends, the pipe closes and the watchdog removes that folder.
int watchdogPipe = -1;
pid_t watchdog = 0;

[[noreturn]] void WatchOver(int pipeEnd) {
    // Nothing of the fuzzer's: no output, no other file, no signal from the terminal's group.
    const int devNull = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(devNull, fd);
    const auto end = static_cast<unsigned>(pipeEnd);
    const bool closed =
        (end <= 3 || ::close_range(3, end - 1, 0) == 0) && ::close_range(end + 1, ~0u, 0) == 0;
    for (int fd = 3; !closed && fd < 1024; ++fd)
        if (fd != pipeEnd) ::close(fd);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        ::signal(sig, SIG_IGN);
    std::string got;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(pipeEnd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    // The last whole line names the folder.
    if (!got.empty() && got.back() == '\n') {
        got.pop_back();
        const std::string folder = got.substr(got.rfind('\n') + 1);
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    ::_exit(0);
}

void StartWatchdog() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return; // no watchdog: the next run removes a left-over suite
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[1]);
        WatchOver(ends[0]);
    }
    ::close(ends[0]);
    if (pid < 0) {
        ::close(ends[1]);
        return;
    }
    watchdog = pid;
    watchdogPipe = ends[1];
}

void TellWatchdog(const std::string& folder) {
    if (watchdogPipe < 0) return;
    const std::string line = folder + "\n";
    (void)!::write(watchdogPipe, line.data(), line.size());
}

// For the test of the clean-up (cmake/FuzzCleanup.cmake): with KOVA_FUZZ_DIE set, the suite is made
// before the first input (so that no time-out can fire while it is written), and the first input
// ends the run the way a failing run ends: "hang" stays in the input until libFuzzer's -timeout ends
// the run; "kill" kills the fuzzer; "kill-all" kills the watchdog and then the fuzzer, so that only
// the next run can remove the suite.
bool dieInFirstInput = false;

void DieIfAsked() {
    const char* how = std::getenv("KOVA_FUZZ_DIE");
    if (!how) return;
    const std::string_view mode(how);
    if (mode == "hang")
        for (;;)
            ::pause();
    if (mode == "kill-all" && watchdog > 0) {
        ::kill(watchdog, SIGKILL);
        ::waitpid(watchdog, nullptr, 0);
    }
    if (mode == "kill" || mode == "kill-all") ::raise(SIGKILL);
}

} // namespace

ShownBoxes::ShownBoxes() {
    if (shownBoxes) throw std::logic_error("one ShownBoxes at a time");
    shownBoxes = &texts;
}

ShownBoxes::~ShownBoxes() {
    shownBoxes = nullptr;
}

void SeedSink::Add(std::string_view name, std::string_view bytes) {
    const std::string path = folder_ + "/" + std::string(name);
    if (!WriteFile(path, bytes)) throw std::runtime_error("cannot write the seed " + path);
    ++count_;
}

void SeedSink::AddFile(std::string_view name, const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error("no seed file " + path);
    Add(name, ReadFile(path));
}

std::vector<std::string_view> LinesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Suite& Suite::Get() {
    static Suite suite;
    if (dieInFirstInput) DieIfAsked();
    return suite;
}

Suite::Suite() {
    root_ = TempRoot();
    dir_ = root_ + "suite/";
    scratch_ = root_ + "scratch/";
    demoRoot = root_ + "demo/";
    removeRoot = root_;
    std::atexit(RemoveRoots);
    TellWatchdog(root_);
    std::filesystem::create_directories(root_ + "windows");
    std::filesystem::create_directories(scratch_);
    std::string error;
    if (!WriteDemoSuite(demoRoot, &error) || !WriteDemoSuite(dir_, &error))
        throw std::runtime_error("cannot write the demo suite: " + error);
    if (!WriteFile(root_ + "windows/rq.ini", "[Program]\r\nDirectory=" + dir_ + "\r\n"))
        throw std::runtime_error("cannot write rq.ini");
    setenv("TARNWICK_WINDIR", (root_ + "windows").c_str(), 1);
    settings = std::make_unique<TSettings>();
    settings->Initialize();
    // The demo must load whole, or the targets would fuzz nothing but the error path.
    CDbFact db;
    if (!db.Load()) throw std::runtime_error("the demo suite's factsheet does not load");
    db.Unload();
}

void Suite::Write(std::string_view relative, std::string_view bytes) const {
    if (!WriteFile(Path(relative), bytes)) throw std::runtime_error("cannot write " + Path(relative));
}

std::string Suite::Demo(std::string_view relative) const {
    return ReadFile(demoRoot + std::string(relative));
}

void Suite::Restore(std::string_view relative) const {
    std::error_code ec;
    if (std::filesystem::exists(demoRoot + std::string(relative), ec))
        Write(relative, Demo(relative));
    else
        std::filesystem::remove(Path(relative), ec);
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // First, while libFuzzer has started no thread yet.
    fuzz::StartWatchdog();
    SetUiHooks(&fuzz::silentUi);
    if (const char* folder = std::getenv("KOVA_FUZZ_SEEDS")) {
        try {
            fuzz::SeedSink sink(folder);
            KovaFuzzSeeds(sink);
            std::printf("%d seeds written to %s\n", sink.Count(), folder);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "writing the seeds failed: %s\n", e.what());
            std::exit(1);
        }
        std::exit(0);
    }
    if (std::getenv("KOVA_FUZZ_DIE")) {
        fuzz::Suite::Get(); // before libFuzzer times an input
        fuzz::dieInFirstInput = true;
    }
    return 0;
}
