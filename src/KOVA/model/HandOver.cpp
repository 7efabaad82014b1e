// The reader of the hand-over file.
//
// Hand-over file "Zuviridi.txt" in the suite folder, one value per line, the value first, then a
// blank and a label (definition-file format; labels are not used when reading):
//
//   #  label             type     meaning
//   1  Version Number    integer  102 or 103
//   2  CommoditySymbol   text     the market's symbol (quoted, escaped)
//   3  qrxnum            integer  the market's number
//   4  IsStock           integer  1 stock side, else 0
//   5  IsOption          integer  0 normal, 1 options, 2 put/call
//   6  Commission        real     version 103 only
//   7  Slippage          real     version 103 only
//   8  WholePointValue   real     version 103 only
//   9  Num Trades        integer  n, the number of lines that follow
//  10  PL                real     n lines, one profit or loss per trade
#include "KOVA/model/HandOver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "KOVA/model/Conversions.h"
#include "KOVA/model/TradeRange.h"
#include "Util/AsciiSerialFile.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "platform/Files.h"

namespace {

// Where a value that adjusts every trade came from, for the error that refuses it: the field as
// "Commission on line 6 of PATH" or "the default Commission of PATH", and its value as the file
// writes it or as the default was made.
struct Source {
    std::string field;
    std::string value;
};

// One hand-over file as it is read: its values, and where the costs and the point value came from.
struct HandOver {
    int32_t version = 0;
    HandOverValues values;
    Source commissionSource, slippageSource, pointValueSource;
};

// The value of the line just read as the file holds it: from its first non-blank to the next blank.
std::string LineValue(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    return line.substr(start, line.find_first_of(" \t\r\n", start) - start);
}

// Refuses a trade that the file's point value and costs take out of the analysis's range, naming
// the value that does: the point value when the trade times it leaves the range, else the cost
// that does so on its own, or both costs. The correction is chosen later, by its page.
void CheckAdjustedTrade(const HandOver& h, double trade, const std::string& tradeName) {
    const TradeAdjustment adjustment{1, h.values.wholePointValue, h.values.commission + h.values.slippage};
    if (IsAdjustedTradeInRange(trade, adjustment)) return;
    std::string subject, value;
    if (!IsAdjustedTradeInRange(trade, {1, h.values.wholePointValue, 0})) {
        subject = h.pointValueSource.field + " is";
        value = h.pointValueSource.value;
    } else {
        switch (CostsOutOfRange(trade, 1, h.values.wholePointValue, h.values.commission, h.values.slippage)) {
        case CostsAtFault::Commission:
            subject = h.commissionSource.field + " is";
            value = h.commissionSource.value;
            break;
        case CostsAtFault::Slippage:
            subject = h.slippageSource.field + " is";
            value = h.slippageSource.value;
            break;
        case CostsAtFault::Both:
            subject = h.commissionSource.field + " and " + h.slippageSource.field + " are";
            value = h.commissionSource.value + " and " + h.slippageSource.value;
            break;
        }
    }
    RaiseAssertion(__FILE__, __LINE__,
                   CString(subject + " out of range: " + ComesToText(value, tradeName, trade, adjustment)));
}

// Every number of the file is read whole, or the file is refused naming its line: "Num Trades" read
// from "\0..." or "12x" as 0 or 12 would silently take another list of trades.
void ReadHandOver(AsciiSerialFile& file, const CString& path, const WholePointValueLookUp& wholePointValueOf,
                  HandOver& h) {
    file.ExactLongLine(h.version, "Version Number");
    if (h.version < 102) RaiseAssertion(__FILE__, __LINE__, "RQ version is too old for this KOVA");
    if (h.version > 103) RaiseAssertion(__FILE__, __LINE__, "Unknown Zuviridi.txt version");

    file.StringLine(h.values.symbol, "CommoditySymbol");
    file.ExactLongLine(h.values.market.number, "qrxnum");
    file.ExactLongLine(h.values.market.IsStock, "IsStock");
    file.ExactLongLine(h.values.market.IsOption, "IsOption");

    // Defaults by side; the slippage stays based on the default point value.
    const bool stock = h.values.market.IsStock == 1;
    h.values.wholePointValue = stock ? 100.0 : wholePointValueOf(h.values.market);
    h.values.commission = stock ? 14.0 : 35.0;
    h.values.slippage = DefaultSlippage(h.values.wholePointValue, h.values.market);
    const std::string of = " of " + path.str();
    h.pointValueSource = {
        "The default WholePointValue" + of +
            (stock ? std::string(" (for a stock)")
                   : " (the factsheet's for market " + std::to_string(h.values.market.number) + ")"),
        FloatToText(h.values.wholePointValue)};
    h.commissionSource = {"The default Commission" + of, FloatToText(h.values.commission)};
    h.slippageSource = {"The default Slippage" + of + (stock ? " (a tenth" : " (a fifth") +
                            " of the default WholePointValue)",
                        FloatToText(h.values.slippage)};

    if (h.version >= 103) {
        // A value below zero (the suite's "not given") keeps the default.
        const auto readCost = [&](double& value, Source& source, const char* label) {
            double read = 0;
            file.ExactDoubleLine(read, label);
            if (read < -1e-6) return;
            value = read;
            source = {label + std::string(" on line ") + std::to_string(file.LineNumber()) + of,
                      LineValue(file.Line())};
        };
        readCost(h.values.commission, h.commissionSource, "Commission");
        readCost(h.values.slippage, h.slippageSource, "Slippage");
        readCost(h.values.wholePointValue, h.pointValueSource, "WholePointValue");
    }

    int32_t n = 0;
    file.ExactLongLine(n, "Num Trades");
    if (n < 0) RaiseAssertion(__FILE__, __LINE__, "Zuviridi.txt gives a negative number of trades");
    // The list grows with the lines actually read, so a wrong count cannot make a huge allocation.
    h.values.trades.Reserve(std::min<int32_t>(n, 4096));
    for (int32_t i = 0; i < n; ++i) {
        if (file.AtEnd()) {
            char text[160];
            std::snprintf(text, sizeof text, "Zuviridi.txt holds %d of the %d trades it announces",
                          static_cast<int>(i), static_cast<int>(n));
            RaiseAssertion(__FILE__, __LINE__, text);
        }
        // A value that is no number ("12,75", "x", "nan", a number beyond a double) is an error
        // naming its line, never a trade of 12 or 0.
        double value = 0;
        file.ExactDoubleLine(value, "PL");
        // Nor one beyond the single precision of the capital analysis (1e39 is finite as a double),
        // by itself or as the analysis adds it.
        if (!IsTradeInRange(value))
            RaiseAssertion(__FILE__, __LINE__,
                           "PL on line " + LongToCString(file.LineNumber()) + " of " + path +
                               " is out of range: " + CString(LineValue(file.Line())));
        CheckAdjustedTrade(h, value,
                           "the PL on line " + std::to_string(file.LineNumber()) + " (" +
                               LineValue(file.Line()) + ")");
        h.values.trades.Add(value);
    }
}

// Keeps a hand-over file that failed to read under the first free name of "Zuviridi.failed.txt",
// "Zuviridi.failed.1.txt", "Zuviridi.failed.2.txt", ...; a name is taken only when free, so a later
// failure never overwrites an earlier file. The name kept under, or empty with error set.
CString KeepFailedHandOver(const CString& path, std::string& error) {
    const std::string stem(FailedHandOverFileName, std::strlen(FailedHandOverFileName) - 4); // no ".txt"
    for (int n = 0; n < 100000; ++n) {
        const CString name =
            n == 0 ? CString(FailedHandOverFileName) : CString(stem + "." + std::to_string(n) + ".txt");
        const int err = platform::RenameNoReplace(path.str(), (GetTarnwickDirectory() + name).str());
        if (err == 0) return name;
        if (err != EEXIST) {
            error = platform::ErrorText(err);
            return CString();
        }
    }
    error = "every name for it is taken";
    return CString();
}

// The error of a failed read, with what became of the file: where it was kept, or why it could
// not be, in which case it stays as "Zuviridi.txt".
[[noreturn]] void RaiseKept(const CString& readError, const CString& path) {
    std::string keepError;
    const CString kept = KeepFailedHandOver(path, keepError);
    if (kept.IsEmpty())
        throw EErrort(readError, CString("The hand-over file could not be kept under another name (") +
                                     keepError + "); it stays as " + HandOverFileName + ".");
    throw EErrort(readError, "The hand-over file was kept as " + kept + ".");
}

} // namespace

bool ReadHandOverFile(const WholePointValueLookUp& wholePointValueOf, HandOverValues& values) {
    const CString path = GetTarnwickDirectory() + HandOverFileName;
    FILE* probe = nullptr;
    if (fopen_ss(&probe, path.c_str(), "rt") != 0 || !probe) return false;
    std::fclose(probe);

    HandOver h;
    try {
        AsciiSerialFile file(path, true);
        ReadHandOver(file, path, wholePointValueOf, h);
        file.Close();
    } catch (const EErrort& e) {
        // The trades must not be lost: the file is kept under a name that says it failed, so that
        // the next start begins at the Welcome page and the user can still look at it.
        RaiseKept(e.text1.IsEmpty() ? e.Message() : e.text1, path);
    } catch (const std::exception& e) {
        RaiseKept(CString(e.what()), path);
    }

    values = std::move(h.values);
    // A file left behind is read again at the next start: the user learns that, and why.
    const int removeError = platform::Remove(path.str());
    if (removeError != 0 && removeError != ENOENT)
        GenMessageBox("The hand-over file " + path +
                      " was read, but it could not be removed: " + CString(platform::ErrorText(removeError)) +
                      ".\nThe next start of KOVA will read its trades again.");
    return true;
}
