#pragma once
// The memory mappings of this process as /proc/self/smaps lists them: where each lies, the advice
// it carries (VmFlags: "hg" advised for large pages, "nh" against them) and how much of it is
// present, on small or large pages.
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
