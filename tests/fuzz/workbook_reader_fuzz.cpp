// Fuzzes the whole workbook reader in this process: each input is the bytes of an .xls file, which
// libgsf opens and whose workbook stream the walk of workbook/BiffCells.h reads into the reader's
// framed answer, as the reader program does. A file that is read gives cells the answer can carry
// (finite numbers, UTF-8 texts, known error codes, cells in the grid, each once), and its answer
// decodes to the same sheets and cells; a refusal ends the answer in a failure frame.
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

// The answer's frames, and a check of every cell as it is handed on.
class CheckedAnswer : public biff::CellSink {
public:
    std::string frames;
    size_t sheets = 0, cells = 0;

    void Sheet(std::string_view utf8Name) override {
        if (!IsUtf8(std::string(utf8Name))) Fault("a sheet name not in UTF-8");
        answer::AppendSheet(frames, utf8Name);
        places_.clear();
        ++sheets;
    }

    void Cell(const biff::ResultCell& cell) override {
        if (sheets == 0) Fault("a cell before the first sheet");
        if (cell.column >= biff::kColumns || cell.row > 0xFFFF) Fault("a cell outside the grid");
        if (!places_.insert(cell.row << 8 | cell.column).second) Fault("a cell given twice");
        if (cell.kind == biff::ResultCell::Kind::Number && !std::isfinite(cell.number))
            Fault("a number not finite");
        if (cell.kind == biff::ResultCell::Kind::Error && !biff::ErrorCodeText(cell.error))
            Fault("an unknown error code");
        if (cell.kind == biff::ResultCell::Kind::Text && !IsUtf8(cell.text)) Fault("a text not in UTF-8");
        answer::AppendResultCell(frames, cell.row + 1, cell.column + 1, cell);
        ++cells;
    }

private:
    std::unordered_set<uint32_t> places_;
};

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink&) {
    // The seeds are the committed reports (seed files): engines' formula cells in both versions,
    // shared strings, rich texts, constant booleans and error values, dates.
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckedAnswer checked;
    answer::AppendStart(checked.frames);
    const std::optional<biff::Refusal> refusal = workbook::ReadWorkbookFile(fuzz::Bytes(data, size), checked);
    if (refusal) {
        answer::AppendFailure(checked.frames, answer::FailureReason::Unreadable);
        const std::optional<answer::Decoded> decoded = answer::DecodeAnswer(checked.frames);
        if (!decoded || !decoded->failure) Fault("a refusal's answer does not decode to a failure");
        return 0;
    }
    answer::AppendEnd(checked.frames);
    const std::optional<answer::Decoded> decoded = answer::DecodeAnswer(checked.frames);
    if (!decoded || decoded->failure || decoded->sheets.size() != checked.sheets)
        Fault("the answer does not decode");
    size_t cells = 0;
    for (const answer::DecodedSheet& sheet : decoded->sheets)
        cells += sheet.cells.size();
    if (cells != checked.cells) Fault("the answer's cells are not the walk's");
    return 0;
}
