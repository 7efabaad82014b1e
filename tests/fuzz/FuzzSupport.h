#pragma once
// What the fuzz targets share.
//
// Each target defines LLVMFuzzerTestOneInput (one input through its parser) and KovaFuzzSeeds (its
// seed corpus, written with the project's own writers). Started with KOVA_FUZZ_SEEDS=<folder> in
// the environment, a target writes its seeds there and exits instead of fuzzing (cmake/KovaFuzz.cmake
// does so before each run).
//
// Message boxes are answered silently with their first button, so an error shown to the user costs
// the fuzzer nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Where a target puts its seeds: one file per seed.
class SeedSink {
public:
    explicit SeedSink(std::string folder) : folder_(std::move(folder)) {}
    // Adds a seed under name (a plain file name); raises std::runtime_error when it cannot be written.
    void Add(std::string_view name, std::string_view bytes);
    // Adds the content of a file (a file the project's writers wrote) as a seed.
    void AddFile(std::string_view name, const std::string& path);
    int Count() const { return count_; }

private:
    std::string folder_;
    int count_ = 0;
};

// A demo suite (rq.ini, tarnwick.ini and every archives file, written by the demo-suite writer) in a
// temporary folder of this process, on a RAM file system where there is one (or in the folder
// KOVA_FUZZ_TMPDIR names). Made on first use; TARNWICK_WINDIR names its Windows folder; removed
// when the process ends, however it ends (a watchdog process removes it after a time-out, a crash
// or a kill; a suite left over even so is removed by the next run).
class Suite {
public:
    static Suite& Get();
    // Ends in '/'.
    const std::string& Dir() const { return dir_; }
    // The path of a file of the suite ("archives/cdbfacts.adm").
    std::string Path(std::string_view relative) const { return dir_ + std::string(relative); }
    // Replaces a file of the suite with bytes (a plain write: the fuzzer writes thousands a second).
    void Write(std::string_view relative, std::string_view bytes) const;
    // The demo suite's own content of a file ("" when the demo has none).
    std::string Demo(std::string_view relative) const;
    // Puts the demo's content back (removes the file when the demo has none).
    void Restore(std::string_view relative) const;
    // A scratch folder of this process beside the suite, ending in '/'.
    const std::string& Scratch() const { return scratch_; }

private:
    Suite();
    std::string root_, dir_, scratch_;
};

// The bytes as text.
inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Gathers the texts of the message boxes shown while it lives (they are still answered silently with
// their first button). One at a time.
class ShownBoxes {
public:
    ShownBoxes();
    ~ShownBoxes();
    ShownBoxes(const ShownBoxes&) = delete;
    ShownBoxes& operator=(const ShownBoxes&) = delete;
    std::vector<std::string> texts;
};

// The lines of a text as its line readers take them: split after each line feed, each without it, a
// last line without one counted.
std::vector<std::string_view> LinesOf(std::string_view bytes);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Writes a file with a plain write; false when it could not.
bool WriteFile(const std::string& path, std::string_view bytes);

} // namespace fuzz

// Defined by each target: writes its seeds.
void KovaFuzzSeeds(fuzz::SeedSink& sink);
