/*
 * Reads and writes the program's options, most of them in tarnwick.ini in the suite folder, and
 * answers a few questions from other files below that folder. The folder itself comes from a
 * locator file, rq.ini, in the Windows folder, and is remembered by the settings object after the
 * first search. Initialize has to run before any option is written: it registers the object
 * globally, opens the ini file and loads the index logs. Until then the ini-backed getters return
 * their defaults, while the setters raise.
 */
#include "Settings.h"

#include "DebugStream.h"
#include "Errors.h"
#include "FileUtil.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <climits>
#include <cstdlib>
#include <exception>

// Not owned: Initialize points it at the object and that object's destructor clears it again.
TSettings* GlobalSettings = nullptr;

namespace {

[[noreturn]] void Raise(const CString& text) {
    RaiseAssertion(__FILE__, __LINE__, text);
}

// Keeps the low 16 bits and reads them as a signed number, so 40000 becomes -25536 and 65535
// becomes -1.
int32_t Low16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v) & 0xFFFF));
}

// The leading decimal number of a text (blanks and a sign allowed), 0 when there is none; a number
// beyond 32 bits gives the nearest 32-bit value.
int32_t LeadingNumber(const char* text, bool* found = nullptr) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // strtoll leaves end at the start of the text when it found no digits, which tells a missing
    // number from a real 0; "12abc" gives 12 and counts as found.
    if (found) *found = end != text;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

} // namespace

// ---- TIniFile ---------------------------------------------------------------------------------------

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!platform::IniFile::WriteString(section, key, value))
        RaiseError("Unable to write to " + CString(Path()) + ": " + platform::ErrorText(LastError()));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// The count of exceptions in flight is taken here so that the destructor can tell one raised
// during the batch's life from one already under way when the batch was made.
TIniWriteBatch::TIniWriteBatch(const TIniFile& file)
    : path_(file.Path()), batch_(file), exceptionsAtStart_(std::uncaught_exceptions()) {}

// Destructors are noexcept by default; without noexcept(false) a failed commit raised from here
// would end the program instead of reaching the caller.
TIniWriteBatch::~TIniWriteBatch() noexcept(false) {
    if (done_) return;
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
        // Another exception is on its way out of the scope: a second one cannot be raised.
        done_ = true;
        // The values collected so far are still written during unwinding, and a failure goes only
        // to the debug stream, if there is one.
        if (int err = batch_.Commit(); err != 0 && DebugStream)
            DebugStream->WriteLine("Unable to write to " + path_ + ": " + platform::ErrorText(err));
        return;
    }
    Commit();
}

void TIniWriteBatch::Commit() {
    if (done_) return;
    // Set before the write, so that when an explicit Commit raises, the destructor does not commit
    // a second time.
    done_ = true;
    if (int err = batch_.Commit(); err != 0)
        RaiseError("Unable to write to " + CString(path_) + ": " + platform::ErrorText(err));
}

// ---- the suite folder -------------------------------------------------------------------------------

CString GetTarnwickDirectory() {
    if (!GlobalSettings) Raise("settings options must be set before GetTarnwickDirectory can be called");
    return GlobalSettings->GetTarnwickDirectory();
}

// Gets the suite folder from the Directory key of rq.ini. When that file is missing it is created
// with the program's own folder as the value, then read back like an existing one, so both cases
// pass the same empty check. The argument is assigned last and stays unchanged when anything
// raises.
void FindTarnwickDirectory(CString& directory) {
    std::string windows = platform::WindowsDirectory();
    if (windows.empty()) Raise("Windows is not installed!?!");
    std::string locator = windows + "/rq.ini";
    if (!DoesFileExist(locator.c_str())) {
        // A first start: the Windows folder stand-in may not exist yet on this system.
        platform::CreateDirectories(windows);
        CreateFileIfMissing(locator);
        TIniFile rq(locator);
        rq.WriteString("Program", "Directory", platform::ExecutableDirectory());
    }
    TIniFile rq(locator);
    CString value = rq.ReadString("Program", "Directory", "");
    if (value.IsEmpty())
        RaiseError("Tarnwick is not installed.\n(%WINDOWSDIR%\\rq.ini missing)\nPlease reinstall RQ or use "
                   "Melbrith.exe to correct this.");
    std::string dir = platform::NormalizeSeparators(value.str());
    AddBackslash(dir);
    directory = dir;
}

int ChangeToTarnwickDirectory() {
    CString dir = GetTarnwickDirectory();
    if (dir.IsEmpty()) Raise("Empty RQ Directory!");
    // The shortest path accepted has three characters, such as a drive root "C:\"; a bare "C:" is
    // refused.
    if (dir.GetLength() < 3) Raise("RQ installed in an invalid directory!");
    return ChangeToDirectory(dir.str());
}

// ---- TSettings ----------------------------------------------------------------------------------------

TSettings::TSettings() = default;

TSettings::~TSettings() {
    IniFile.reset();
    // Another settings object may have been registered since, and its registration must survive
    // this one.
    if (GlobalSettings == this) GlobalSettings = nullptr;
}

void TSettings::Initialize() {
    GlobalSettings = this;
    IniPath = GetTarnwickDirectory() + "tarnwick.ini";
    GetDontBotherFlushing();
    GetUseMMDBReadWhenPossible2();
    GetUseMemoryForCorrecting2();
    GetAvoidLazyCacheWrites();
    GetForceFSFlushBetweenUpdates();
    IniFile = std::make_unique<TIniFile>(IniPath);
    LoadIndexLogs();
}

// Searches only while no folder is known, so a later change to rq.ini is not noticed by this
// object. Inside the class this member hides the free function of the same name, so it works
// without a registered object.
CString TSettings::GetTarnwickDirectory() {
    if (TarnwickDirectory.IsEmpty()) {
        CString found;
        FindTarnwickDirectory(found);
        TarnwickDirectory = found;
    }
    return TarnwickDirectory;
}

int32_t TSettings::ReadInt(std::string_view section, std::string_view key, int32_t def) {
    return IniFile ? IniFile->ReadInteger(section, key, def) : def;
}

void TSettings::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    if (!IniFile) Raise("settings options must be set before GetTarnwickDirectory can be called");
    IniFile->WriteInteger(section, key, value);
}

// Generates one getter for each entry of the settings list. An entry of width 16 is cut to a
// signed 16-bit value after reading, its default included.
#define KOVA_DEFINE_INT_ACCESSOR(name, section, key, def, width)                                             \
    int32_t TSettings::Get##name() {                                                                         \
        int32_t v = ReadInt(section, key, def);                                                              \
        return width == 16 ? Low16(v) : v;                                                                   \
    }
KOVA_SETTINGS_INT_ACCESSORS(KOVA_DEFINE_INT_ACCESSOR)
#undef KOVA_DEFINE_INT_ACCESSOR

#define KOVA_DEFINE_TEXT_ACCESSOR(name, section, key, def, len)                                              \
    CString TSettings::Get##name() {                                                                         \
        CString v = IniFile ? IniFile->ReadString(section, key, def) : CString(def);                         \
        return v.GetLength() > len ? v.Left(len) : v;                                                        \
    }
KOVA_SETTINGS_TEXT_ACCESSORS(KOVA_DEFINE_TEXT_ACCESSOR)
#undef KOVA_DEFINE_TEXT_ACCESSOR

// Chained defaults: each key's default is the value of the key before it.
int32_t TSettings::GetApplyStockSplits() {
    // With UnitAdjust=0 and the other two keys absent, 0 passes down the chain and is returned; an
    // ApplyStockSplits=1 in the file overrides both.
    int32_t unit = ReadInt("Settings", "UnitAdjust", 1);
    int32_t stock = ReadInt("Settings", "ApplyStockAdjustments", unit);
    return ReadInt("Settings", "ApplyStockSplits", stock);
}

int32_t TSettings::GetApplyStockDivCap() {
    int32_t unit = ReadInt("Settings", "UnitAdjust", 1);
    int32_t stock = ReadInt("Settings", "ApplyStockAdjustments", unit);
    return ReadInt("Settings", "ApplyStockDivCap", stock);
}

int32_t TSettings::GetApplyCommodityAdjustments() {
    int32_t unit = ReadInt("Settings", "UnitAdjust", 1);
    // This chain runs through ApplyHistoricalAdjustments, so ApplyStockAdjustments has no effect
    // on commodities.
    int32_t historical = ReadInt("Settings", "ApplyHistoricalAdjustments", unit);
    return ReadInt("Settings", "ApplyCommodityAdjustments", historical);
}

int32_t TSettings::GetUse2CharSymbol() {
    int32_t merge = ReadInt("Settings", "SymbolMerge", 0);
    return ReadInt("Settings", "Use2CharSymbol", merge);
}

int32_t TSettings::GetDefaultMarketType() {
    // Narrowed before the range check, so a stored 65538 reads as 2 and is accepted, while 3 or -1
    // falls back to 1.
    int32_t v = Low16(ReadInt("Settings", "DefaultMarketType", 1));
    return (v < 0 || v > 2) ? 1 : v;
}

void TSettings::SetDefaultMarketType(int value) {
    WriteInt("Settings", "DefaultMarketType", (value < 0 || value > 2) ? 1 : value);
}

CString TSettings::GetFilenameMask() {
    CString v = IniFile ? IniFile->ReadString("Settings", "FilenameMask", "SCYA") : CString("SCYA");
    if (v.GetLength() > 24) v = v.Left(24);
    // Drops a single leading R after the cut to 24 characters: "RSCYA" gives "SCYA", and a longer
    // text starting with R ends up with 23. The length test keeps v[0] from being read on an empty
    // text.
    if (v.GetLength() > 0 && v[0] == 'R') v = v.Mid(1);
    return v;
}

void TSettings::SetDefaultFactsheetSortOrder(int16_t value) {
    WriteInt("Settings", "DefaultFactsheetSortOrder", value);
}

void TSettings::SetIncludeInactiveStocks(bool value) {
    WriteInt("Settings", "IncludeInactiveStocks", value ? 1 : 0);
}
void TSettings::SetAccessingLastPrice(bool value) {
    WriteInt("Settings", "AccessingLastPrice", value ? 1 : 0);
}
void TSettings::SetIncludeLastPrice(bool value) {
    WriteInt("Settings", "IncludeLastPrice", value ? 1 : 0);
}
void TSettings::SetIncludeInactiveFutures(bool value) {
    WriteInt("Settings", "IncludeInactiveFutures", value ? 1 : 0);
}

// ---- questions answered by files of the suite ---------------------------------------------------------

void TSettings::LoadIndexLogs() {
    static const char* const files[4] = {"Logs\\Symbol.Change.Index.log", "Logs\\Symbol.Delist.Index.log",
                                         "Logs\\Stock.Dividend.Index.log", "Logs\\Stock.Split.Index.log"};
    // Must stay in the same order as the file names above, since one index picks both.
    ScalingList<int32_t>* lists[4] = {&SymbolChangeIndex, &SymbolDelistIndex, &StockDividendIndex,
                                      &StockSplitIndex};
    CString dir = GetTarnwickDirectory();
    for (int i = 0; i < 4; ++i) {
        // Empties the list first, so loading again does not append to old entries, and a log that
        // cannot be opened leaves its list empty.
        lists[i]->Reserve(0);
        FILE* f = nullptr;
        if (fopen_ss(&f, (dir + files[i]).c_str(), "rt") != 0) continue;
        TSelfClosingFile guard(f);
        int value;
        // Stops at the end of the file or at the first text that is not a number; the values
        // before it are kept.
        while (fscanf(f, "%d", &value) == 1)
            lists[i]->Add(int32_t(value));
    }
}

// The ini value wins unless it is -1, which stands for "not stored". Then the first line of
// datadate.txt is read and its number saved for later calls. The result is -1 when that file
// cannot be opened, and 0 when its first line is absent or holds no number.
int32_t TSettings::GetCollectDate() {
    std::string text = IniFile ? IniFile->ReadString("COLLECT", "DATE", "-1").str() : std::string("-1");
    if (text.size() > 79) text.resize(79);
    int32_t date = LeadingNumber(text.c_str());
    if (date != -1) return date;

    FILE* f = nullptr;
    if (fopen_ss(&f, (GetTarnwickDirectory() + "archives\\c\\datadate.txt").c_str(), "rt") != 0) return -1;
    TSelfClosingFile guard(f);
    char line[32] = {0};
    if (!fgets(line, sizeof line, f)) return 0;
    bool found = false;
    date = LeadingNumber(line, &found);
    // A first line without a number is not stored, so a corrected file is read next time.
    if (!found) return 0;
    SetCollectDate(date);
    return date;
}

void TSettings::SetCollectDate(int32_t date) {
    WriteInt("COLLECT", "DATE", date);
}

// The mere presence of the lock file is the answer; its contents are not read.
bool TSettings::IsDistributing() {
    return DoesFileExist(GetTarnwickDirectory() + "archives\\Distributing.lok");
}

// Read from the server's own ini file, not from tarnwick.ini, so it does not depend on Initialize
// having opened that one.
int32_t TSettings::GetUsePartition() {
    platform::IniFile server((GetTarnwickDirectory() + "archives/svr/pellorin.ini").str());
    return server.ReadInteger("Settings", "UsePartition", 0);
}
