// Fuzzes the ini engine: the bytes are an ini file, read as the suite's programs read tarnwick.ini.
// Every section header is read, also one that NUL bytes (a zero-filled block) stand beside. A write
// of one new key must keep every other section, key and value as they read before it, and a batch of
// edits must leave the bytes the same edits one by one leave.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kNewKey = "KovaFuzzNewKey";

using Values = std::vector<std::pair<std::string, std::string>>; // "section/key", value

Values ReadAll(const platform::IniFile& ini) {
    Values out;
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section)) {
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key, false);
            out.emplace_back(section + "/" + key, ini.ReadString(section, key, "<missing>"));
        }
    }
    return out;
}

bool IsNewKey(const std::string& sectionAndKey) {
    const size_t slash = sectionAndKey.rfind('/');
    const std::string key = sectionAndKey.substr(slash + 1);
    if (key.size() != std::string(kNewKey).size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) !=
            std::tolower(static_cast<unsigned char>(kNewKey[i])))
            return false;
    return true;
}

// Edits of the file: a key of its first section changed, a new key, another key removed, its last
// section erased and a section added.
void EditFile(platform::IniFile& ini) {
    const std::vector<std::string> sections = ini.ReadSections();
    const std::string first = sections.empty() ? std::string("Settings") : sections.front();
    const std::vector<std::string> keys = ini.ReadSection(first);
    if (!keys.empty()) ini.WriteString(first, keys.front(), "batched");
    ini.WriteString(first, kNewKey, "2");
    if (keys.size() > 1) ini.DeleteKey(first, keys.back());
    if (!sections.empty()) ini.EraseSection(sections.back());
    ini.WriteInteger("Kova Fuzz Section", kNewKey, 3);
}

// The same edits made one by one and in one batch leave the same bytes; reads in the batch see what
// the file reads afterwards.
void CheckBatchAgainstSingleWrites(const std::string& path, platform::IniFile& ini) {
    std::string original;
    if (platform::ReadWholeFile(path, original) != 0) return;
    const std::string single = fuzz::Suite::Get().Scratch() + "fuzzed-single.ini";
    fuzz::WriteFile(single, original);
    platform::IniFile one(single);
    EditFile(one);
    std::string expected;
    platform::ReadWholeFile(single, expected);

    Values during;
    {
        platform::IniWriteBatch batch(ini);
        EditFile(ini);
        during = ReadAll(ini);
        if (batch.Commit() != 0) return;
    }
    std::string got;
    platform::ReadWholeFile(path, got);
    if (got != expected) {
        std::fprintf(stderr, "a batch wrote other bytes than the same writes one by one\n");
        std::abort();
    }
    platform::ClearIniCache();
    if (ReadAll(ini) != during) {
        std::fprintf(stderr, "reads in a batch differ from the file it wrote\n");
        std::abort();
    }
}

// The lines that are section headers: '[' first once blanks and NULs are trimmed.
size_t HeaderLines(std::string_view bytes) {
    size_t headers = 0;
    for (const std::string_view line : fuzz::LinesOf(bytes)) {
        const size_t first = line.find_first_not_of(std::string_view(" \t\r\v\f\0", 6));
        headers += first != std::string_view::npos && line[first] == '[';
    }
    return headers;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    sink.Add("demo-tarnwick", suite.Demo("tarnwick.ini"));
    // Written by the engine itself: a new file (CRLF), and a change to an LF file.
    const std::string path = suite.Scratch() + "written.ini";
    fuzz::WriteFile(path, "");
    {
        platform::IniFile ini(path);
        ini.WriteString("Settings", "IncludeSundays", "0");
        ini.WriteString("Settings", "Path:with colon", "\"C:\\Suite\\\"");
        ini.WriteInteger("Program", "Count", -17);
        ini.WriteBool("Program", "Flag", true);
    }
    sink.AddFile("written-crlf", path);
    fuzz::WriteFile(path, "; comment\n[A]\nx = 1 \n\n[b]\ny=0x1F\n[A]\nx=2\n");
    {
        platform::IniFile ini(path);
        ini.WriteString("b", "z", "new");
    }
    sink.AddFile("written-lf", path);
    // Damaged: a zero-filled block before a section header, a NUL-led key line.
    sink.Add("zero-block", "[Program]\r\nName=x\r\n" + std::string(64, '\0') + "[Settings]\r\n" +
                               std::string(1, '\0') + "IncludeSundays=1\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Suite::Get().Scratch() + "fuzzed.ini";
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    platform::ClearIniCache();
    platform::IniFile ini(path);
    const Values before = ReadAll(ini);
    const std::vector<std::string> sections = ini.ReadSections();
    if (sections.size() != HeaderLines(fuzz::Bytes(data, size))) {
        std::fprintf(stderr, "%zu section headers, %zu sections read\n", HeaderLines(fuzz::Bytes(data, size)),
                     sections.size());
        std::abort();
    }
    const std::string section = sections.empty() ? std::string("Settings") : sections.front();
    if (!ini.WriteString(section, kNewKey, "1"))
        return 0; // refused (a line break in a name): nothing written
    platform::ClearIniCache();
    const Values after = ReadAll(ini);
    size_t j = 0;
    for (const auto& entry : before) {
        if (IsNewKey(entry.first)) continue;
        while (j < after.size() && IsNewKey(after[j].first))
            ++j;
        if (j >= after.size() || after[j] != entry) {
            std::fprintf(stderr, "a write of one key changed %s (was \"%s\")\n", entry.first.c_str(),
                         entry.second.c_str());
            std::abort();
        }
        ++j;
    }
    if (ini.ReadString(section, kNewKey, "<missing>") != "1") {
        std::fprintf(stderr, "the written key does not read back\n");
        std::abort();
    }
    ini.DeleteKey(section, kNewKey);
    CheckBatchAgainstSingleWrites(path, ini);
    return 0;
}
