// Fuzzes the stock factsheet: its header and its 260-byte records (sdbfact2.adm): the bytes replace the file
// in a demo suite, which is then loaded and read as the program does.
#include "FactsheetProbe.h"
#include "FuzzSupport.h"
#include "factsheetdb/FactsheetWriters.h"

namespace {
constexpr const char* kFile = "archives/sdbfact2.adm";
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    // The demo's header and first records (the whole demo file is too long to mutate quickly).
    const std::string demo = fuzz::Suite::Get().Demo(kFile);
    sink.Add("demo-head", demo.substr(0, size_t(kStockRecordSize) * 9));
    // Records of another length and version, with the float and binary fields set.
    StockRecordSpec s;
    s.name = "Fuzz Industries Inc";
    s.symbol = "FUZZ";
    s.exchange = "NYSE";
    s.category = "CS";
    s.currency = "USD";
    s.startDate = "19991231";
    s.newSector = "010";
    s.newIndustry = "010101";
    s.shares = 1.5e9;
    s.hasLatestClose = s.hasPreviousClose = s.hasVolume = s.hasEnterpriseValue = true;
    s.latestClose = 12345;
    s.previousClose = 12000;
    s.volume = 1000000;
    s.enterpriseValue = 3.5e10f;
    s.floats[134] = 2.5f;
    s.floats[150] = 1.1f;
    StockRecordSpec inactive = s;
    inactive.status = 'I';
    inactive.symbol = "GONE";
    sink.Add("fields", BuildStockFactFile({{1000, s}, {1002, inactive}}, 300, 101));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::StockSide);
    return 0;
}
