// Fuzzes the exchange list (ExchList.adm): a binary file of scrambled records with a version, a
// count and a check word. Seeds: the demo's file and one of each older version, written by the
// project's writer.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Errors.h"
#include "factsheetdb/ExchListFile.h"
#include "factsheetdb/ExchangeList.h"

namespace {
constexpr const char* kFile = "archives/ExchList.adm";
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    sink.Add("demo", suite.Demo(kFile));
    // The demo's elements written in every version the reader takes.
    ExchangeListType list;
    list.ReadOrWrite(true);
    std::vector<ExchangeListElement> elements;
    for (int i = 0; i < list.GetCount(); ++i)
        elements.push_back(list[i]);
    for (int v = exchlist::kOldestVersion; v < exchlist::kNewestVersion; ++v) {
        const std::string path = suite.Scratch() + "ExchList.adm";
        std::string error;
        if (!WriteExchangeListFile(path, elements, v, &error)) throw std::runtime_error(error);
        sink.AddFile("version-" + std::to_string(v), path);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    try {
        ExchangeListType list;
        list.ReadOrWrite(true);
        (void)list.FindByName("CME");
        (void)list.FindByName("NYSE");
        (void)LoadedExchangeList();
    } catch (const std::exception&) {
    }
    return 0;
}
