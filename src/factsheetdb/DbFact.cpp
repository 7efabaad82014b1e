// The factsheet object: construction, loading and unloading, the global pointer.
#include "DbFact.h"

#include "FactsheetEnv.h"
#include "MetaFileError.h"

CDbFact* DbFact = nullptr;

CDbFact::CDbFact() : StockRecordCache(kStockCacheRecords) {}

CDbFact::~CDbFact() {
    Unload();
}

bool CDbFact::Load() {
    DbFact = this;
    LoadFailed = 0;
    CommodityFactsDirty = 0;
    AppendApostropheToDelistedSymbol = factsheet_env::SettingsFlag("AppendApostropheToDelistedSymbol", true);
    UseIndexSymbolQualifiers = factsheet_env::SettingsFlag("UseIndexSymbolQualifiers", true);
    ExcludeInactiveStocks = factsheet_env::SettingsFlag("IncludeInactiveStocks", false) ? 0 : 1;
    ExcludeInactiveFutures = factsheet_env::SettingsFlag("IncludeInactiveFutures", false) ? 0 : 1;
    SuiteFolder = factsheet_env::SuiteFolder();
    const CString archives = SuiteFolder + "archives\\";
    ResetLookups();
    try {
        LoadMetaFiles(archives.c_str());
    } catch (const ECorruptOrMissingMetaFileError& e) {
        // A bad stock factsheet header also stops the commodity tables from loading: that load
        // failed too, and what was (not) read must never be written back.
        LoadFailed = 1;
        factsheet_env::ShowExceptionBox(e.Message());
    }
    if (LoadFailed) CommodityFactsDirty = 0;
    LoadExchangeDetails();
    LoadSecurityTypes();
    return LoadFailed == 0;
}

void CDbFact::Unload() {
    ResetLookups();
    CloseStockFactFile();
    CommodityLines.Clear();
    Sectors.clear();
    IndustryGroups.clear();
    if (DbFact == this) DbFact = nullptr;
}
