// Fuzzes the decoder of the workbook reader's framed answer: an answer that decodes is read as the
// report import reads a workbook, and the answer decoded in pieces (as it comes from the reader's
// pipe, split where the input's bytes say) reads as the answer decoded whole.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "workbook/ReaderAnswer.h"
#include "workbook_probe.h"

namespace {

// What a decoded answer holds, to compare two decodes of it.
std::string DecodedAs(const std::optional<workbook::answer::Decoded>& decoded) {
    if (!decoded) return "malformed";
    std::string text = std::to_string(decoded->failure ? int(*decoded->failure) : 0) + " " +
                       std::to_string(decoded->beyondHeldBytes) + " " + decoded->failureDetail.sheet + "\n";
    for (const workbook::answer::DecodedSheet& sheet : decoded->sheets) {
        text += sheet.name + " " + std::to_string(sheet.cells.IsDense()) + "\n";
        for (const auto& [key, value] : sheet.cells)
            text += std::to_string(key) + " " + std::to_string(int(value.GetKind())) + " " +
                    (value.IsNumber() ? std::to_string(value.NumberValue()) : value.TextValue()) + "\n";
    }
    return text;
}

// The answer in pieces of 1 to 64 bytes, each piece's size taken from the byte where it begins, under
// a bound of 1 MiB (so that the bound is met by small inputs too); compared with a whole decode under
// the same bound.
void DecodeInPieces(std::string_view bytes) {
    constexpr size_t kBound = size_t(1) << 20;
    std::optional<workbook::answer::Decoded> whole;
    fuzz::Quietly([&] { whole = workbook::answer::DecodeAnswer(bytes, kBound); });
    workbook::answer::AnswerDecoder decoder(kBound);
    std::optional<workbook::answer::Decoded> pieces;
    fuzz::Quietly([&] {
        for (size_t at = 0; at < bytes.size();) {
            const size_t piece = 1 + static_cast<unsigned char>(bytes[at]) % 64;
            decoder.Take(bytes.substr(at, piece));
            at += piece;
        }
        pieces = decoder.Finish();
    });
    if (DecodedAs(whole) != DecodedAs(pieces)) {
        std::fprintf(stderr, "the answer decoded in pieces differs from the answer decoded whole\n");
        std::abort();
    }
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The reader's own answers for the committed reports.
    fuzz::AddReaderAnswers(sink, {"ts_layout1.xls", "ts_layout2.xls", "ts_single_cell.xls",
                                  "rina_layout4_text.xls", "lo_layout1.xls", "boolerr_constants.xls"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeInPieces(fuzz::Bytes(data, size));
    std::unique_ptr<workbook::Workbook> book;
    try {
        book = workbook::Workbook::FromAnswer("fuzzed.xls", fuzz::Bytes(data, size));
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    fuzz::ReadAsTheImportDoes(*book);
    return 0;
}
