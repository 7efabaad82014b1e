// Fuzzes the whole workbook layer on .xls files: each input is opened through the reader program
// in its child process, which may crash or run out of its limits on it; this process must get
// either a workbook, read here as the report import reads it, or an error.
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "workbook_probe.h"

void KovaFuzzSeeds(fuzz::SeedSink&) {
    // The seeds are the committed reports (seed files).
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Suite::Get().Scratch() + "fuzzed.xls";
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    std::unique_ptr<workbook::Workbook> book;
    try {
        book = workbook::Workbook::Open(path, fuzz::FuzzReader());
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    fuzz::ReadAsTheImportDoes(*book);
    return 0;
}
