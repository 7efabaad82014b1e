// Fuzzes the whole workbook reader in this process: each input is the bytes of an .xls file, which
// libgsf opens and whose workbook stream the walk of workbook/BiffCells.h reads into the reader's
// framed answer, as the reader program does (answer::FrameSink, long texts sent once). A file that
// is read gives cells the answer can carry (finite numbers, well-formed UTF-8 texts as
// Util/Windows1252.h's IsUtf8 takes them, known error codes, cells in the grid, each once), and its
// answer decodes to the same sheets and cells, every number to its bits and every text whole; a
// refusal's failure frame decodes to its reason and its detail (the version named, the formula's
// sheet, row and column).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Windows1252.h"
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

// A cell as the answer's reader is to give it: a text in Windows-1252, a boolean as its text, an
// error value as its code's text.
workbook::CellValue Expected(const biff::ResultCell& cell) {
    switch (cell.kind) {
    case biff::ResultCell::Kind::Number:
        return workbook::CellValue::Number(cell.number);
    case biff::ResultCell::Kind::Text:
        return workbook::CellValue::Text(Utf8ToWindows1252(cell.text));
    case biff::ResultCell::Kind::Boolean:
        return workbook::CellValue::Text(cell.boolean ? "TRUE" : "FALSE");
    case biff::ResultCell::Kind::NoResult:
        return workbook::CellValue::NoResult(cell.noResult);
    case biff::ResultCell::Kind::Error:
        break;
    }
    return workbook::CellValue::Error(std::string(biff::ErrorCodeText(cell.error).value_or("")));
}

bool SameCell(const workbook::CellValue& a, const workbook::CellValue& b) {
    if (a.IsNumber() != b.IsNumber() || a.IsText() != b.IsText() || a.IsError() != b.IsError()) return false;
    if (!a.IsNumber()) return a.TextValue() == b.TextValue();
    const double x = a.NumberValue(), y = b.NumberValue();
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The answer's frames, and a check of every cell as it is handed on; what each sheet is to decode to.
class CheckedAnswer : public answer::StringFrameSink {
public:
    std::vector<answer::DecodedSheet> expected;

    void Sheet(std::string_view utf8Name) override {
        if (!IsUtf8(utf8Name)) Fault("a sheet name not in UTF-8");
        StringFrameSink::Sheet(utf8Name);
        expected.push_back(answer::DecodedSheet{Utf8ToWindows1252(utf8Name), {}});
    }

    void Cell(const biff::ResultCell& cell) override {
        Check(cell);
        StringFrameSink::Cell(cell);
    }

    // A shared string's cell, checked with its text, sent as the reader sends it.
    void SharedText(const biff::ResultCell& cell, uint32_t index, std::string_view utf8Text) override {
        biff::ResultCell withText = cell;
        withText.text = utf8Text;
        Check(withText);
        StringFrameSink::SharedText(cell, index, utf8Text);
    }

private:
    void Check(const biff::ResultCell& cell) {
        if (expected.empty()) Fault("a cell before the first sheet");
        if (cell.column >= biff::kColumns || cell.row > 0xFFFF) Fault("a cell outside the grid");
        if (cell.kind == biff::ResultCell::Kind::Number && !std::isfinite(cell.number))
            Fault("a number not finite");
        if (cell.kind == biff::ResultCell::Kind::Error && !biff::ErrorCodeText(cell.error))
            Fault("an unknown error code");
        if (cell.kind == biff::ResultCell::Kind::Text && !IsUtf8(cell.text)) Fault("a text not in UTF-8");
        const uint64_t key =
            workbook::CellKey(static_cast<int>(cell.row + 1), static_cast<int>(cell.column + 1));
        if (!expected.back().cells.emplace(key, Expected(cell)).second) Fault("a cell given twice");
    }
};

// The failure a refusal's frame is to decode to.
answer::FailureReason ExpectedReason(const biff::Refusal& refusal) {
    switch (refusal.reason) {
    case biff::Refusal::Reason::PasswordProtected:
        return answer::FailureReason::PasswordProtected;
    case biff::Refusal::Reason::CodePage:
        return answer::FailureReason::UnreadableExcel95;
    case biff::Refusal::Reason::OtherVersion:
        return answer::FailureReason::OtherVersion;
    case biff::Refusal::Reason::NoResults:
        return answer::FailureReason::NoResults;
    case biff::Refusal::Reason::Damaged:
        break;
    }
    return answer::FailureReason::Unreadable;
}

void CheckRefusal(std::string frames, const biff::Refusal& refusal) {
    answer::AppendRefusal(frames, refusal);
    const std::optional<answer::Decoded> decoded = answer::DecodeAnswer(frames);
    if (!decoded || decoded->failure != ExpectedReason(refusal) || !decoded->sheets.empty())
        Fault("a refusal's answer does not decode to its failure");
    const answer::FailureDetail& detail = decoded->failureDetail;
    if (refusal.reason == biff::Refusal::Reason::OtherVersion && detail.version != refusal.version)
        Fault("the version named is not the walk's");
    if (refusal.reason == biff::Refusal::Reason::NoResults &&
        (detail.sheet != Utf8ToWindows1252(refusal.sheet) || detail.row != refusal.row + 1 ||
         detail.column != refusal.column + 1))
        Fault("the formula named is not the walk's");
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink&) {
    // The seeds are the committed reports (seed files): engines' formula cells in both versions,
    // shared strings, rich texts, constant booleans and error values, dates.
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckedAnswer checked;
    std::string start;
    answer::AppendStart(start);
    checked.Append(start);
    const std::optional<biff::Refusal> refusal = workbook::ReadWorkbookFile(fuzz::Bytes(data, size), checked);
    checked.Flush(); // every frame in checked.frames
    if (refusal) {
        CheckRefusal(checked.frames, *refusal);
        return 0;
    }
    answer::AppendEnd(checked.frames);
    const std::optional<answer::Decoded> decoded = answer::DecodeAnswer(checked.frames);
    if (!decoded || decoded->failure || decoded->sheets.size() != checked.expected.size())
        Fault("the answer does not decode");
    for (size_t s = 0; s < decoded->sheets.size(); ++s) {
        const answer::DecodedSheet& got = decoded->sheets[s];
        const answer::DecodedSheet& want = checked.expected[s];
        if (got.name != want.name) Fault("a sheet's name is not the walk's");
        if (got.cells.size() != want.cells.size()) Fault("the answer's cells are not the walk's");
        for (const auto& [key, value] : want.cells) {
            const auto it = got.cells.find(key);
            if (it == got.cells.end() || !SameCell(it->second, value)) Fault("a cell is not the walk's");
        }
    }
    return 0;
}
