#pragma once
// A temporary suite with a small, valid factsheet (every archives file the factsheet reads), built
// through the factsheet's own writers, and a user-interface fake that records message boxes.
// Tests change single files before loading.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TempSuite.h"
#include "Util/UiHooks.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/FactsheetWriters.h"

// Records every message box (and answers OK / Yes); installed for its lifetime.
class FactsheetUiRecorder : public UiHooks {
public:
    struct Box {
        std::string caption, text;
    };
    FactsheetUiRecorder();
    ~FactsheetUiRecorder() override;
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons,
                         MsgIcon) override;
    void ReleaseMouseCapture() override {}
    void PushBusyCursor() override {}
    void PopBusyCursor() override {}
    void ShowHintAt(void*, const std::string&, int, int) override {}
    std::string CurrentHint() override { return {}; }
    TColor ColorToRGB(TColor c) override { return c; }

    std::vector<Box> boxes;

private:
    UiHooks* previous_; // the hooks in force before, put back when the recorder goes
};

// Runs check in a child process as an unprivileged user when the tests run as root (file
// permissions do not bind root), else directly; true when the check held. Give the suite's folders
// read access for others first.
bool RunAsUnprivilegedUser(const std::function<bool()>& check);

// An exchange element from its short name, currency and long name.
ExchangeListElement MakeExchange(const std::string& name, const std::string& currency,
                                 const std::string& longName = "");

class FactsheetSuite {
public:
    // Makes the suite, starts the settings on it and writes the default factsheet files.
    FactsheetSuite();

    TempSuite suite;
    FactsheetUiRecorder ui;

    // The default contents; change and Write... again as needed.
    std::vector<std::string> commodityLines;
    std::map<int, StockRecordSpec> stocks;
    std::vector<ExchangeListElement> exchanges;

    std::string Path(const std::string& relative) const { return suite.Path(relative); }
    void WriteCommodities() const;
    // Adds and writes two futures whose point values are out of all proportion (cvf 0: the whole
    // point value is the stored one): 40 HUGE at $1e37 and 41 VAST at $3e38.
    void WriteOutsizedPointValueMarkets();
    void WriteStocks(int recordLength = kStockRecordSize) const;
    void WriteExchanges(int version = 105) const;
    // Writes archives/<name> as CRLF lines.
    void WriteTable(const std::string& name, const std::vector<std::string>& lines) const;
    void WriteAll() const;
    // The 260 bytes of stock market number as they are in the stock file now.
    std::string StockRecordBytes(int number) const;
    // Overwrites bytes of a stock record in place, behind a loaded factsheet's back: a later write
    // of the record from what the factsheet holds would undo the change.
    void PokeStockRecord(int number, int offset, const std::string& bytes) const;
};
