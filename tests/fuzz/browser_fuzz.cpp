// Fuzzes what the market browser takes from outside on the demo suite: the search text a user types
// (cut into terms and matched against a column), the category, and the saved column layout of
// section MarketSpecColumns in tarnwick.ini. Input: a first line of two digits (market type group
// and search-by column), then the keyword, the category, and the layout's ini lines.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "Factsheet/CellText.h"
#include "Factsheet/ColumnSets.h"
#include "Factsheet/FactSheetList.h"
#include "Factsheet/ListsInOut.h"
#include "Factsheet/MarketKinds.h"
#include "FuzzSupport.h"
#include "Util/Settings.h"

namespace {

constexpr const char* kIni = "tarnwick.ini";
const char* const kSearchBy[] = {"Name", "Symbol", "Exchange", "QRXNum", "Sector", "Other"};

struct Browser {
    Browser() {
        fuzz::Suite::Get(); // the suite and the Windows folder that names it, before the settings
        settings.Initialize();
        db.Load();
    }
    TSettings settings;
    CDbFact db;
};

Browser& Get() {
    static Browser b;
    return b;
}

std::string NextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("futures-terms", "10\ngold silver\nAll Commodity Types\n");
    sink.Add("futures-and", "11\ncrude+oil\nENERGY\n");
    sink.Add("stocks-quote", "02\n\"microsoft corp\"\nCommon Stock\n");
    sink.Add("others-symbol", "21\nzn \nAll Other Types\n");
    sink.Add("layout", "13\n1\nAll Commodity Types\nColumnCount:1:0=34\nColumn5:1:0:Type=9\n"
                       "Column6:1:0:Size=12\nColumn7:1:0:Type=120\nColumn8:1:0:Size=-70000\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Browser& b = Get();
    std::string_view rest = fuzz::Bytes(data, size);
    const std::string head = NextLine(rest);
    const int group = head.size() > 0 ? (head[0] - '0') % 3 : 1;
    const int by = head.size() > 1 ? ((head[1] - '0') % 6 + 6) % 6 : 0;
    const std::string keyword = NextLine(rest), category = NextLine(rest);
    const std::string demoIni = fuzz::Suite::Get().Demo(kIni);
    fuzz::Suite::Get().Write(kIni, demoIni + "\r\n[MarketSpecColumns]\r\n" + std::string(rest));
    const auto type = static_cast<CDbFact::TMarketType>(group < 0 ? -group : group);
    try {
        FactSheetListClass list;
        ScalingList<BaseMarketIdType> kept;
        kept.Add({17, 0});
        FactsheetSearchOptions options;
        options.checkedMarkets = &kept;
        list.Search(type, keyword, kSearchBy[by], category, options);
        options.useSubSearch = true;
        list.Search(type, keyword + "a", kSearchBy[by], category, options);
        factsheet_browser::FactsheetColumnLayout layout;
        const bool stock = CDbFact::GetMarketTypeGroup(type) == 0;
        layout.SetColumnTypes(stock);
        layout.MeasureWidths(b.db, stock, [](const CString& s) { return 6 * s.GetLength(); });
        layout.ApplySavedLayout(CDbFact::GetMarketTypeGroup(type));
        list.SortColumn = layout.ColumnFields[layout.ColumnCount > 1 ? 1 : 0];
        list.SortByColumn(true, kept, nullptr);
        // The exported lines are the cell texts, each without its commas and line ends.
        for (int row = 0; row < 3; ++row) {
            std::string line, expected;
            factsheet_browser::AppendExportLine(line, b.db, list, layout, layout.ColumnCount, row);
            for (int col = 1; col < layout.ColumnCount; ++col)
                expected +=
                    factsheet_browser::ExportCellText(
                        factsheet_browser::FactsheetCellText(b.db, list, layout, true, col, row).str()) +
                    ",";
            expected += "\r\n";
            if (line != expected) std::abort();
        }
        (void)layout.SortItemOf(list.SortColumn);
    } catch (const std::exception&) {
        // A refused value is an error shown to the user, not a fault.
    }
    fuzz::Suite::Get().Write(kIni, demoIni);
    return 0;
}
