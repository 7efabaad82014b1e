// The commodity factsheet (cdbfacts.adm) and its companion tables: loading, line and field
// operations, and saving changed lines back.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "DbFact.h"
#include "FactsheetEnv.h"
#include "MetaFileError.h"
#include "SelectionOrder.h"
#include "TableGuard.h"
#include "TextLines.h"
#include "Util/FileUtil.h"
#include "Util/TextFields.h"
#include "platform/Files.h"

namespace {

using factsheet_tables::FailTable;
using factsheet_tables::Guarded;

// The path of a table in the archives folder as given: the opening resolves it (one look-up of
// the path only when it is not spelled as on disk).
std::string TablePath(const CString& archives, const char* file) {
    return archives.str() + file;
}

// A table's lines; a missing file fails the table, and so does a damaged line, named in the detail.
std::vector<CString> ReadTable(const CString& archives, const char* file) {
    std::vector<CString> lines;
    CString damage;
    switch (factsheet_text::ReadTrimmedLines(TablePath(archives, file), lines, damage)) {
    case factsheet_text::TableRead::Missing:
        FailTable();
    case factsheet_text::TableRead::Damaged:
        FailTable(damage);
    case factsheet_text::TableRead::Read:
        break;
    }
    return lines;
}

// The text after a leading and then a trailing double quote are removed.
CString Unquote(const CString& text) {
    std::string s = text.str();
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return CString(s);
}

} // namespace

bool CDbFact::LoadMetaFiles(const char* archivesPath) {
    LoadFailed = 0;
    ResetLookups();
    // Another program may have changed a point value: it is read again when next asked.
    ForgetWholePointValue();
    UseNewSectorIndustryCodes = factsheet_env::SettingsFlag("UseNewSectorIndustryCodes", false);
    // A (re)load reads the stock file as it is now: one replaced since the last load is another file.
    CloseStockFactFile();
    OpenStockFactFile();
    const CString archives(archivesPath);
    Guarded(
        LoadFailed, "ETFSectors.adm", "Invalid file ETFSectors.adm", [&] { LoadEtfSectors(archives); },
        [&] { EtfSectorNames.clear(); });
    Guarded(
        LoadFailed, "cdbfacts.adm", "Unable to read file cdbfacts.adm", [&] { LoadCommodityFacts(archives); },
        [&] { CommodityLines.Clear(); });
    Guarded(
        LoadFailed, "Sectors.adm", "Invalid file Sectors.adm",
        [&] { LoadSectorTable(archives, "Sectors.adm", 2, Sectors); }, [&] { Sectors.clear(); });
    Guarded(
        LoadFailed, "SectorsNew.adm", "Invalid file SectorsNew.adm",
        [&] { LoadSectorTable(archives, "SectorsNew.adm", 3, NewSectors); }, [&] { NewSectors.clear(); });
    Guarded(
        LoadFailed, "Indgroup.adm", "Invalid or corrupt file Indgroup.adm",
        [&] { LoadIndustryTable(archives, "Indgroup.adm", 2, IndustryGroups); },
        [&] { IndustryGroups.clear(); });
    Guarded(
        LoadFailed, "indgroupnew.adm", "Invalid or corrupt file IndgroupNew.adm",
        [&] { LoadIndustryTable(archives, "indgroupnew.adm", 3, NewIndustryGroups); },
        [&] { NewIndustryGroups.clear(); });
    Guarded(
        LoadFailed, "Cmdgroup.adm", "Invalid or corrupt file Cmdgroup.adm",
        [&] { LoadCommodityGroups(archives); },
        [&] {
            CommodityGroupKeys.clear();
            CommodityGroupNames.clear();
        });
    return true;
}

void CDbFact::LoadEtfSectors(const CString& archives) {
    EtfSectorCodes.clear();
    EtfSectorNames.clear();
    EtfSectorCodes.shrink_to_fit();
    EtfSectorNames.shrink_to_fit();
    for (const CString& line : ReadTable(archives, "ETFSectors.adm")) {
        if (line.IsEmpty()) continue;
        // Runs of commas count as one separator; a leading or trailing comma still marks an empty
        // field, so every line keeps its place among the sector names.
        ScalingList<CString> fields;
        SplitByChar(line, ',', fields, true);
        if (fields.GetCount() == 0) FailTable();
        if (fields.GetCount() >= 2) {
            EtfSectorCodes.push_back(fields[0]);
            EtfSectorNames.push_back(fields[1]);
        } else {
            EtfSectorNames.push_back(fields[0]);
        }
    }
}

void CDbFact::LoadCommodityFacts(const CString& archives) {
    // Control bytes become blanks before the trailing blanks of a line are cut, so those that stood
    // for a control byte go with them: a saved line then reads back as it is held.
    std::string badNumber;
    int error = 0;
    if (CommodityLines.LoadFile(TablePath(archives, "cdbfacts.adm"), kMinCommodityLines,
                                kMaxCommodityNumber, badNumber, error))
        return;
    if (error != 0) {
        LoadFailed = 1;
        factsheet_env::StartLocatorProgram(factsheet_env::SuiteFolder());
        FailTable();
    }
    FailTable(CString("The line for market number ") + CString(badNumber) + " is outside the numbers 0 to " +
              LongToCString(kMaxCommodityNumber) + ".");
}

void CDbFact::LoadSectorTable(const CString& archives, const char* file, int codeLength,
                              StockIndustrySectorTable& list) {
    list.clear();
    for (const CString& line : ReadTable(archives, file)) {
        if (line.IsEmpty()) continue;
        int comma = line.Find(',');
        if (comma != codeLength) FailTable();
        CString rest = line.Mid(comma + 1);
        if (rest.GetLength() < 2) FailTable();
        CString name = Unquote(rest);
        if (name.IsEmpty()) FailTable();
        list.push_back({line.Left(comma), name});
    }
    list.RebuildSortedView();
}

void CDbFact::LoadIndustryTable(const CString& archives, const char* file, int codeLength,
                                StockIndustrySectorTable& list) {
    list.clear();
    for (const CString& line : ReadTable(archives, file)) {
        if (line.IsEmpty()) continue;
        int first = line.Find(',');
        if (first != codeLength) FailTable();
        CString afterSector = line.Mid(first + 1);
        int second = afterSector.Find(',');
        if (second != codeLength) FailTable();
        CString rest = afterSector.Mid(second + 1);
        if (rest.IsEmpty()) FailTable();
        list.push_back({line.Left(first) + afterSector.Left(second), Unquote(rest)});
    }
    list.RebuildSortedView();
}

void CDbFact::LoadCommodityGroups(const CString& archives) {
    CommodityGroupKeys.clear();
    CommodityGroupNames.clear();
    for (const CString& line : ReadTable(archives, "Cmdgroup.adm")) {
        if (line.IsEmpty()) continue;
        int comma = line.Find(',');
        if (comma < 0) {
            CommodityGroupKeys.push_back(line);
            CommodityGroupNames.push_back(CString());
        } else {
            CommodityGroupKeys.push_back(line.Left(comma));
            CommodityGroupNames.push_back(line.Mid(comma + 1));
        }
    }
    // Sorted by key in the order of the selection sort the table has always had: the first of
    // the smallest keys from each position on, swapped into place.
    const std::vector<size_t> order =
        factsheet_order::SelectionSortOrder(CommodityGroupKeys.size(), [&](size_t a, size_t b) {
            return CompareBarFirst(CommodityGroupKeys[a].c_str(), CommodityGroupKeys[b].c_str()) < 0;
        });
    std::vector<CString> keys, names;
    keys.reserve(order.size());
    names.reserve(order.size());
    for (size_t index : order) {
        keys.push_back(std::move(CommodityGroupKeys[index]));
        names.push_back(std::move(CommodityGroupNames[index]));
    }
    CommodityGroupKeys = std::move(keys);
    CommodityGroupNames = std::move(names);
}

bool CDbFact::GetCommodityLine(int number, CString& line) const {
    if (number < 0 || number >= CommodityLineCount()) return false;
    const std::string_view entry = CommodityLines[static_cast<size_t>(number)];
    if (entry.empty()) return false;
    line = CString(entry);
    return true;
}

void CDbFact::StoreCommodityLine(int number, CString line, bool resetLookups) {
    if (number < 0) number = 0;
    if (number > kMaxCommodityNumber)
        RaiseError(CString("Commodity market number ") + LongToCString(number) + " is out of range");
    CommodityLines.Store(static_cast<size_t>(number), line.str());
    CommodityFactsDirty = 1;
    if (resetLookups) ResetLookups();
}

CString GetCommaField(std::string_view s, int k) {
    CString value;
    if (k >= 1) {
        size_t start = 0;
        int field = 1;
        bool found = true;
        while (field < k) {
            size_t comma = s.find(',', start);
            if (comma == std::string::npos) {
                found = false;
                break;
            }
            start = comma + 1;
            ++field;
        }
        if (found) {
            size_t end = s.find(',', start);
            value = CString(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
    }
    if (k == 5 && !value.IsEmpty()) {
        long cvf = std::atol(value.c_str());
        if (cvf < -9 || cvf > 8) value = "0";
    }
    if (k == 9 && value.GetLength() != 12) value = "IIIIIIIIIIII";
    return value;
}

void CDbFact::GetCommodityField(CString line, int k, CString& value) const {
    value = GetCommaField(line, k);
    if (k == 63 && value.IsEmpty()) value = GetCommaField(line, 11);
}

CString CommodityFieldText(const CString& text) {
    std::string field = text.str();
    for (char& c : field)
        if (c == ',') c = ' ';
    return CString(std::move(field));
}

void CDbFact::ReplaceCommodityField(CString& line, int k, CString text) {
    line = CString(commodity_lines::ReplaceField(line.str(), k, text.str()));
}

void CDbFact::StoreCommodityField(int number, int k, const CString& text) {
    CommodityLines.StoreField(static_cast<size_t>(number), k, text.str());
    CommodityFactsDirty = 1;
}

void CDbFact::SaveCommodityFacts() {
    if (CommodityFactsDirty == 0) return;
    // A factsheet that did not load whole is never written back over the file.
    if (LoadFailed) return;
    const CString prefix = SuiteFolder + "archives\\";
    const std::string target = factsheet_env::SuitePath(prefix, "cdbfacts.adm");
    if (CommodityLines.HasChanges()) {
        // Every writer of the file takes its turn: this program's changes go onto the lines as
        // the file holds them now, so what another program saved in between stays.
        platform::FileLock lock;
        if (int err = lock.AcquireBeside(target))
            RaiseError(CString("Can't lock file ") + target + ": " + platform::ErrorText(err));
        std::string current;
        const int err = platform::ReadWholeFile(target, current);
        if (err != 0 && err != ENOENT)
            RaiseError(CString("Can't read file ") + target + ": " + platform::ErrorText(err));
        // A file that is gone gets every line this program holds.
        const std::string out =
            err == ENOENT ? CommodityLines.Text() : CommodityLines.ApplyChangesTo(current);
        // Replaced as a whole, durably: a failed write leaves the old file as it was.
        if (err == ENOENT || out != current)
            ReplaceWholeFile(CString(target), out, CString("Can't write file ") + target);
    }
    try {
        LoadMetaFiles(prefix.c_str());
    } catch (...) {
        // The lines in memory are now what the failed reload left: never save them.
        CommodityFactsDirty = 0;
        throw;
    }
}
