/*
 * Writes a complete factsheet into a temporary suite's archives folder and records the message
 * boxes raised meanwhile. The FactsheetSuite constructor starts the settings, fills the commodity,
 * stock and exchange lists, then writes every file; a test changes a list and calls its writer
 * again. A failed write throws std::runtime_error. The last two methods bypass the lists and work
 * on the stock file's bytes.
 */
#include "FactsheetFixture.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "factsheetdb/ExchListFile.h"

FactsheetUiRecorder::FactsheetUiRecorder() : previous_(&Ui()) {
    SetUiHooks(this);
}
// Nested recorders must go in reverse order of creation, or hooks of a destroyed one could be put
// back.
FactsheetUiRecorder::~FactsheetUiRecorder() {
    SetUiHooks(previous_);
}

MsgResult FactsheetUiRecorder::MessageBox(const std::string& caption, const std::string& text,
                                          MsgButtons buttons, MsgIcon) {
    boxes.push_back({caption, text});
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                                : MsgResult::OK;
}

// The child's exit code carries the answer: 0 held, 1 did not hold, 2 could not change user. When
// forked, whatever check changes in memory stays in the child, so only its result reaches the
// test.
bool RunAsUnprivilegedUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The group changes first, since after setuid the process lacks the right to do it. _exit
        // skips the exit handlers and stdio buffers inherited from the test program.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ExchangeListElement MakeExchange(const std::string& name, const std::string& currency,
                                 const std::string& longName) {
    ExchangeListElement e;
    // Longer texts are cut, and the last byte of each array stays as e was constructed.
    std::strncpy(e.Name, name.c_str(), sizeof e.Name - 1);
    std::strncpy(e.Currency, currency.c_str(), sizeof e.Currency - 1);
    std::strncpy(e.LongName, (longName.empty() ? name : longName).c_str(), sizeof e.LongName - 1);
    // Codes are not unique: NYSE and NASDAQ both get 'N'.
    e.Code[0] = name.empty() ? 'X' : name[0];
    e.Flag1 = 1;
    e.Value1 = 1;
    e.Value2 = -2400;
    e.Value3 = -1;
    return e;
}

FactsheetSuite::FactsheetSuite() {
    suite.StartSettings();
    commodityLines = {
        "17,SP,CME,S&P 500 Index,2,,250 x Index,$2.50,HMUZHMUZHMUZ,,5,,,,,,USD,19820421",
        "33,C,CBOT,Corn,-3,,5000 bu,$12.50,HKNUZHKNUZHK,,2,,,,,,USD,19590701",
    };
    StockRecordSpec ibm;
    ibm.name = "INTL BUSINESS MACHINES";
    ibm.symbol = "IBM";
    ibm.exchange = "NYSE";
    ibm.startDate = "19620102";
    ibm.lastDate = "20261211";
    ibm.currency = "USD";
    // The key is the market number, which also fixes the record's place in the file.
    stocks[1000] = ibm;
    exchanges = {MakeExchange("NYSE", "USD"), MakeExchange("NASDAQ", "USD"), MakeExchange("TSX", "CAD"),
                 MakeExchange("LSE", "GBP"), MakeExchange("XETRA", "EUR")};
    WriteAll();
}

void FactsheetSuite::WriteCommodities() const {
    std::string error;
    if (!WriteTextLines(Path("archives/cdbfacts.adm"), commodityLines, &error))
        throw std::runtime_error(error);
}

// Appends on each call, so a second call would list both markets twice.
void FactsheetSuite::WriteOutsizedPointValueMarkets() {
    commodityLines.push_back("40,HUGE,CME,Huge Index,0,,1 x Index,$1e37,HMUZHMUZHMUZ,,5,,,,,,USD,19820421");
    commodityLines.push_back("41,VAST,CME,Vast Index,0,,1 x Index,$3e38,HMUZHMUZHMUZ,,5,,,,,,USD,19820421");
    WriteCommodities();
}

// StockRecordBytes and PokeStockRecord reckon with kStockRecordSize, so they fit only files
// written with the default length.
void FactsheetSuite::WriteStocks(int recordLength) const {
    std::string error;
    if (!WriteBytes(Path("archives/sdbfact2.adm"), BuildStockFactFile(stocks, recordLength), &error))
        throw std::runtime_error(error);
}

void FactsheetSuite::WriteExchanges(int version) const {
    std::string error;
    if (!WriteExchangeListFile(Path("archives/ExchList.adm"), exchanges, version, &error))
        throw std::runtime_error(error);
}

void FactsheetSuite::WriteTable(const std::string& name, const std::vector<std::string>& lines) const {
    std::string error;
    if (!WriteTextLines(Path("archives/" + name), lines, &error)) throw std::runtime_error(error);
}

// Puts the fixed tables back to these defaults, so a test's own WriteTable calls must come after
// it.
void FactsheetSuite::WriteAll() const {
    WriteCommodities();
    WriteStocks();
    WriteExchanges();
    WriteTable("ETFSectors.adm", {"0,Unclassified", "1,Technology", "2,Financials", "3,Energy"});
    WriteTable("Sectors.adm", {"10,\"Energy\"", "20,\"Materials\""});
    WriteTable("SectorsNew.adm", {"101,\"Energy\"", "151,\"Materials\""});
    WriteTable("Indgroup.adm", {"10,05,\"Oil & Gas\""});
    WriteTable("indgroupnew.adm", {"101,020,\"Oil, Gas & Consumable Fuels\""});
    WriteTable("Cmdgroup.adm", {"GR,Grains", "IX,Stock Indexes"});
    WriteTable("ExchangeDetail.adm", {"NQ,x,NASDAQ,y"});
    WriteTable("securitytypes.adm", {"CS,Common Stock"});
    WriteTable("currconv.adm", {"Version 101", "Declare,USD,\"US Dollar\",1", "Declare,EUR,\"Euro\",2"});
}

// Number 1000 is record 1, at byte 260; 1001 starts at byte 520. A start beyond the end of the
// file makes substr throw std::out_of_range.
std::string FactsheetSuite::StockRecordBytes(int number) const {
    return suite.ReadFile("archives/sdbfact2.adm")
        .substr(static_cast<size_t>(number - 999) * kStockRecordSize, kStockRecordSize);
}

void FactsheetSuite::PokeStockRecord(int number, int offset, const std::string& bytes) const {
    // Mode r+b changes bytes in place without truncating the file, which must already exist.
    std::FILE* f = std::fopen(Path("archives/sdbfact2.adm").c_str(), "r+b");
    if (!f) throw std::runtime_error("Can't open the stock file");
    // Number 1001 with offset 4 writes from byte 524. The caller keeps offset plus length within
    // the record, or the next one is overwritten.
    const bool ok =
        std::fseek(f, static_cast<long>(number - 999) * kStockRecordSize + offset, SEEK_SET) == 0 &&
        std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed before the throw, so a failed write does not leak the handle.
    std::fclose(f);
    if (!ok) throw std::runtime_error("Can't write the stock file");
}
