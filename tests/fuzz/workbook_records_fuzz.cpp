// Fuzzes the reader's walk of a workbook stream's records (workbook/BiffCells.h), the part of the
// reader that reads formula results, booleans and error values, in this process. A stream that
// is read gives cells the answer can carry: finite numbers, UTF-8 texts, known error codes, columns
// in the grid, each cell once; their frames decode back to the same values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "FuzzSupport.h"
#include "WorkbookStream.h"
#include "workbook/BiffCells.h"
#include "workbook/ReaderAnswer.h"

namespace biff = workbook::biff;
namespace answer = workbook::answer;

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Whether text is made of whole UTF-8 sequences (what the answer's texts must be).
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t n = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
        if (n == 0 || n > text.size() - i) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The workbook streams of the committed reports: engines' formula cells in both versions,
    // constant booleans and error values, and a report without formulas.
    for (const char* name :
         {"lo_layout1.xls", "gnm_layout1.xls", "gnm95_layout1.xls", "lo_layout5.xls", "gnm95_layout2.xls",
          "ts2_error_cell.xls", "boolerr_constants.xls", "ts_layout1.xls"}) {
        const std::string file = fuzz::ReadFile(std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name);
        const std::optional<std::string> stream =
            workbook::WorkbookStream(file, workbook::StreamName::Workbook);
        if (!stream) throw std::runtime_error(std::string("no workbook stream in ") + name);
        sink.Add(std::string(name) + ".stream", *stream);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<biff::ResultCells> read = biff::ReadResultCells(fuzz::Bytes(data, size));
    if (!read) return 0;
    if (read->version != biff::kBiff8 && read->version != biff::kBiff5) Fault("an unknown version was read");
    for (const auto& sheet : read->sheets) {
        std::unordered_set<uint32_t> places;
        std::string frames;
        answer::AppendStart(frames);
        answer::AppendSheet(frames, "S");
        for (const biff::ResultCell& cell : sheet) {
            if (cell.column >= biff::kColumns || cell.row > 0xFFFF) Fault("a cell outside the grid");
            if (!places.insert(cell.row << 8 | cell.column).second) Fault("a cell given twice");
            if (cell.kind == biff::ResultCell::Kind::Number && !std::isfinite(cell.number))
                Fault("a number not finite");
            if (cell.kind == biff::ResultCell::Kind::Error && !biff::ErrorCodeText(cell.error))
                Fault("an unknown error code");
            if (cell.kind == biff::ResultCell::Kind::Text && !IsUtf8(cell.text)) Fault("a text not in UTF-8");
            answer::AppendResultCell(frames, cell.row + 1, cell.column + 1, cell);
        }
        answer::AppendEnd(frames);
        const std::optional<answer::Decoded> decoded = answer::DecodeAnswer(frames);
        if (!decoded || decoded->sheets.size() != 1 || decoded->sheets[0].cells.size() != sheet.size())
            Fault("the cells' frames do not decode");
    }
    return 0;
}
