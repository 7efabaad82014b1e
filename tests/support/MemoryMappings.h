#pragma once
// The memory mappings of this process as /proc/self/smaps lists them: where each lies, the advice
// it carries (VmFlags: "hg" advised for large pages, "nh" against them) and how much of it is
// present, on small or large pages.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct MemoryMapping {
    uintptr_t begin = 0, end = 0;
    std::vector<std::string> flags;
    size_t rssKb = 0, anonHugeKb = 0;
    bool Has(const std::string& flag) const {
        for (const std::string& f : flags)
            if (f == flag) return true;
        return false;
    }
};

// Each mapping starts with a line "begin-end perms offset device inode [path]"; its fields follow
// as lines "Name: value ...", VmFlags among them.
inline std::vector<MemoryMapping> ProcessMemoryMappings() {
    std::vector<MemoryMapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.empty()) continue;
        if (first.back() != ':') {
            MemoryMapping m;
            const size_t dash = first.find('-');
            m.begin = uintptr_t(std::stoull(first.substr(0, dash), nullptr, 16));
            m.end = uintptr_t(std::stoull(first.substr(dash + 1), nullptr, 16));
            mappings.push_back(m);
        } else if (!mappings.empty()) {
            MemoryMapping& m = mappings.back();
            if (first == "VmFlags:") {
                for (std::string f; words >> f;)
                    m.flags.push_back(f);
            } else if (first == "Rss:") {
                words >> m.rssKb;
            } else if (first == "AnonHugePages:") {
                words >> m.anonHugeKb;
            }
        }
    }
    return mappings;
}

// The mapping that holds the address; null when none does.
inline const MemoryMapping* MappingHolding(const std::vector<MemoryMapping>& mappings, const void* at) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(at);
    for (const MemoryMapping& m : mappings)
        if (a >= m.begin && a < m.end) return &m;
    return nullptr;
}

// What this process's mappings show of the requests it makes of the kernel for its memory: the
// advice against large pages ("nh" in VmFlags) and pages made present on request (Rss). A user-mode
// emulator (qemu-user, which runs the cross-built tests) answers both requests with success and
// passes neither on, so that its mappings show neither: the tests then hold the memory to what the
// program itself sees (its contents), not to the kernel's view of it.
struct KernelView {
    bool showsAdvice = false, showsPopulation = false;
};
inline KernelView ProbeKernelView() {
    KernelView view;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return view;
    constexpr int kMadvPopulateWriteRequest = 23; // MADV_POPULATE_WRITE, Linux 5.14
    const bool advised = madvise(probe, 2 * page, MADV_NOHUGEPAGE) == 0;
    const bool populated = madvise(probe, 2 * page, kMadvPopulateWriteRequest) == 0;
    const std::vector<MemoryMapping> mappings = ProcessMemoryMappings();
    if (const MemoryMapping* m = MappingHolding(mappings, probe)) {
        view.showsAdvice = advised && m->Has("nh");
        view.showsPopulation = populated && m->rssKb * 1024 >= 2 * page;
    }
    munmap(probe, 2 * page);
    return view;
}
