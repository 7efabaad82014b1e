// Fuzzes the report import on the workbook reader's framed answer: an answer that decodes is read
// as a TradeStation and as a RINA report. A read that succeeds gives at least one trade, every one
// within the range of a trade (finite in single precision), and a TradeStation symbol; one that
// fails leaves the symbol and the list as they were.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "KOVA/model/ReportImport.h"
#include "KOVA/model/TradeRange.h"
#include "Util/Errors.h"
#include "workbook/ReaderAnswer.h"
#include "workbook_probe.h"

namespace {

[[noreturn]] void Fault(const char* what, bool isRina) {
    std::fprintf(stderr, "%s (%s report)\n", what, isRina ? "RINA" : "TradeStation");
    std::abort();
}

void ReadAs(const workbook::Workbook& book, bool isRina) {
    CString symbol = "KEEP";
    ScalingList<double> trades;
    trades.Add(-1);
    try {
        ReadSystemReport(book, isRina, symbol, trades);
    } catch (const EErrort&) {
        if (symbol != "KEEP" || trades.GetCount() != 1 || trades[0] != -1)
            Fault("a failed read changed the symbol or the list", isRina);
        return;
    }
    if (trades.GetCount() < 1) Fault("a read succeeded without trades", isRina);
    for (double trade : trades)
        if (!IsTradeInRange(trade)) Fault("a trade beyond the range of a trade was taken", isRina);
    if (isRina != symbol.IsEmpty()) Fault("the symbol does not fit the kind of report", isRina);
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The reader's own answers for the committed reports, one of each layout.
    // Reports whose cells are formulas (results, errors, booleans) and lists with empty cells.
    fuzz::AddReaderAnswers(sink,
                           {"ts_layout1.xls", "ts_layout2.xls", "ts_layout3.xls", "rina_layout4.xls",
                            "rina_layout4_text.xls", "rina_layout5.xls", "ts_single_cell.xls",
                            "lo_layout1.xls", "gnm_layout3.xls", "gnm95_layout5.xls", "ts2_error_cell.xls",
                            "gnm_err_na_symbol.xls", "boolerr_constants.xls", "empty_layout1_row.xls",
                            "empty_layout4_row.xls", "rina_layout5_no_costs.xls"});
    // A result whose costs take it beyond the range (1.5e308 less -1e308).
    namespace a = workbook::answer;
    std::string answer;
    a::AppendStart(answer);
    a::AppendSheet(answer, "Trades");
    a::AppendText(answer, 1, 1, "Trades");
    a::AppendText(answer, 3, 6, "Shares/Ctrts - Profit/Loss");
    a::AppendNumber(answer, 4, 6, 1);
    a::AppendNumber(answer, 5, 6, 1.5e308);
    a::AppendNumber(answer, 4, 12, -1e308);
    a::AppendNumber(answer, 6, 6, 1);
    a::AppendNumber(answer, 7, 6, 3.5e38);
    a::AppendEnd(answer);
    sink.Add("rina-costs-overflow.answer", answer);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<workbook::Workbook> book;
    try {
        book = workbook::Workbook::FromAnswer("fuzzed.xls", fuzz::Bytes(data, size));
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    ReadAs(*book, false);
    ReadAs(*book, true);
    return 0;
}
