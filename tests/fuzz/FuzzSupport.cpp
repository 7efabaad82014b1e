#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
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

std::string TempRoot() {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                           ? std::string("/dev/shm")
                           : std::filesystem::temp_directory_path().string();
    std::string tmpl = base + "/kova-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder under " + base);
    return tmpl + "/";
}

std::string demoRoot;   // the folder of the untouched demo suite, for Demo and Restore
std::string removeRoot; // this process's temporary folder
std::unique_ptr<TSettings> settings;

void RemoveRoots() {
    std::error_code ec;
    if (!removeRoot.empty()) std::filesystem::remove_all(removeRoot, ec);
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
    return suite;
}

Suite::Suite() {
    root_ = TempRoot();
    dir_ = root_ + "suite/";
    scratch_ = root_ + "scratch/";
    demoRoot = root_ + "demo/";
    removeRoot = root_;
    std::atexit(RemoveRoots);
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
    return 0;
}
