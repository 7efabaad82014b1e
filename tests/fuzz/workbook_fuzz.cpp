// Fuzzes the decoder of the workbook reader's framed answer: an answer that decodes is read as the
// report import reads a workbook.
#include <exception>
#include <memory>

#include "FuzzSupport.h"
#include "workbook_probe.h"

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The reader's own answers for the committed reports.
    fuzz::AddReaderAnswers(sink, {"ts_layout1.xls", "ts_layout2.xls", "ts_single_cell.xls",
                                  "rina_layout4_text.xls", "lo_layout1.xls", "boolerr_constants.xls"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<workbook::Workbook> book;
    try {
        book = workbook::Workbook::FromAnswer("fuzzed.xls", fuzz::Bytes(data, size));
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    fuzz::ReadAsTheImportDoes(*book);
    return 0;
}
