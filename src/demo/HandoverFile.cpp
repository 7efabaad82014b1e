// The demo hand-over file: what the suite's main program leaves when it starts KOVA on the closed
// trades of a system, here 60 trades of a trend-following futures system on market 17 (ES, the E-mini S&P 500
// future), in points.
#include "HandoverFile.h"

#include <exception>

#include "Util/AsciiSerialFile.h"
#include "Util/Errors.h"

namespace {

// Profits and losses in points, in the order the trades were closed: many small losses cut early,
// fewer and larger gains let run.
const double DemoTrades[] = {
    -3.25, 12.50, -2.75, -4.00, 21.25, -1.50, 6.75,  -3.50, -2.25, 15.00, //
    -4.25, -1.75, 8.50,  -3.00, 31.75, -2.50, -5.00, 4.25,  -1.25, 9.75,  //
    -3.75, 18.25, -2.00, -4.50, -1.00, 11.50, -3.25, 7.25,  -2.75, 26.50, //
    -4.75, -1.50, 5.50,  -3.00, 13.75, -2.25, -3.50, 2.75,  -1.75, 17.00, //
    -5.25, 8.25,  -2.50, -1.25, 22.75, -3.75, 4.50,  -2.00, -4.00, 10.25, //
    -1.50, 6.00,  -3.25, 14.50, -2.75, -4.25, 3.25,  -1.00, 19.50, -3.50,
};

} // namespace

bool WriteDemoHandoverFile(const std::string& suiteDir, std::string* error) {
    try {
        AsciiSerialFile file(CString(suiteDir + "Zuviridi.txt"), false);
        int32_t version = 103;
        CString symbol = "ES";
        int32_t qrxnum = 17, isStock = 0, isOption = 0;
        // Negative costs and point value mean "not given": KOVA takes its defaults by side and the
        // factsheet's whole point value of the market.
        double commission = 25.0, slippage = -1.0, wholePointValue = -1.0;
        int32_t count = static_cast<int32_t>(sizeof DemoTrades / sizeof DemoTrades[0]);
        file.LongLine(version, "Version Number");
        file.StringLine(symbol, "CommoditySymbol");
        file.LongLine(qrxnum, "qrxnum");
        file.LongLine(isStock, "IsStock");
        file.LongLine(isOption, "IsOption");
        file.DoubleLine(commission, "Commission");
        file.DoubleLine(slippage, "Slippage");
        file.DoubleLine(wholePointValue, "WholePointValue");
        file.LongLine(count, "Num Trades");
        for (double value : DemoTrades)
            file.DoubleLine(value, "PL");
        file.Close();
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}
