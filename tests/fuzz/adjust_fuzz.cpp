// Fuzzes the adjuster's text files on the demo suite. The first byte picks the file: the commodity
// adjustment file read for market 17, one of the four combined user-edit files, or one of the older
// per-side files, which a load converts. Errors must be the readers' own (EErrort), never a crash.
// Every line must be read or the file refused: a file holding a NUL byte (a damaged line) is always
// refused and never converted; a user-edit file that is read yields one record per line that is
// not empty (the first line being the version line), and a conversion that writes the combined file
// has taken every record of the per-side file.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "../Util/RecordingUiHooks.h"
#include "FuzzSupport.h"
#include "Util/Errors.h"
#include "Util/PortfolioDescription.h"
#include "Util/Settings.h"
#include "cdbio/Adjuster.h"
#include "cdbio/UserEditList.h"
#include "factsheetdb/DbFact.h"

namespace {

struct Services {
    Services() {
        fuzz::Suite::Get(); // the suite and the Windows folder that names it, before the settings
        settings.Initialize();
        db.Load();
        choices.ApplyCommodityAdjustments = 1;
        choices.ForceToTick = 1;
        choices.DefaultAdjustment = 1;
    }
    RecordingUiHooks ui; // installed first: the boxes of a load are counted
    TSettings settings;
    CDbFact db;
    PortfolioDescription choices;
};

Services& Get() {
    static Services s;
    return s;
}

// Runs f; true when it raised one of the readers' errors.
template <typename F> bool Guarded(F&& f) {
    try {
        f();
    } catch (const EErrort&) {
        return true;
    }
    return false;
}

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// The lines a reader sees (split after each line feed, a last line without one), with their
// trailing white space, NULs and Ctrl-Z removed.
std::vector<std::string> TrimmedLines(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string line(text.substr(at, end - at));
        while (!line.empty() && (line.back() == 0 || line.back() == 26 ||
                                 std::isspace(static_cast<unsigned char>(line.back()))))
            line.pop_back();
        lines.push_back(line);
        at = end;
    }
    return lines;
}

// The records a user-edit file holds: its lines that are not empty, but for a first line that is a
// version line (always one in the combined file; one beginning with "Version " in a per-side file).
size_t RecordLines(std::string_view text, bool combined) {
    const std::vector<std::string> lines = TrimmedLines(text);
    size_t n = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        if (i == 0 && (combined || lines[i].rfind("Version ", 0) == 0)) continue;
        ++n;
    }
    return n;
}

// Removes every user-edit file of a kind, so each input starts from the same suite.
void ClearUserEdits(const fuzz::Suite& suite, int kind) {
    for (int side = -1; side <= 1; ++side) {
        const std::string name = UserEditFileName(side, kind).str();
        std::remove(suite.Path("archives/" + name).c_str());
        std::remove(suite.Path("archives/" + name + "t").c_str());
        std::remove(suite.Path("archives/" + name.substr(0, name.size() - 4) + ".old").c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Services& services = Get();
    const fuzz::Suite& suite = fuzz::Suite::Get();
    const std::string_view text = fuzz::Bytes(data + 1, size - 1);
    const int pick = data[0] % 9;
    services.ui.boxes.clear();
    if (pick == 0) {
        suite.Write("archives/cdbadjst.adm", text);
        const bool raised = Guarded([&] {
            Adjuster adjuster;
            adjuster.Open(MarketIdType(17, 0, 0), -1, -1, 0, suite.Dir().c_str(), 0, &services.choices);
            Adjuster::FloatDay day;
            adjuster.ConvertDay(day, StoredDay());
            adjuster.DoAdjustmentsAndTickRounding(day);
        });
        // A damaged line refuses the file: an error, or the box of an unknown version, which ends
        // the reading before it.
        if (HoldsNul(text) && !raised && services.ui.boxes.empty()) abort();
        suite.Restore("archives/cdbadjst.adm");
        return 0;
    }
    const int kind = (pick - 1) % 4;
    ClearUserEdits(suite, kind);
    const int side = pick <= 4 ? -1 : (data[0] / 9) % 2;
    const std::string combined = suite.Path("archives/" + UserEditFileName(-1, kind).str());
    suite.Write("archives/" + UserEditFileName(side, kind).str(), text);
    if (side == -1) {
        // The whole file, every record taken: one per line, or an error.
        MCDDUserEditList whole;
        const bool raised = Guarded([&] { whole.Load(kind, true); });
        if (HoldsNul(text) && !raised) abort();
        if (!raised && whole.Records.size() != RecordLines(text, true)) abort();
    } else {
        // The conversion: the combined file written with every record, or nothing written.
        MCDDUserEditList converted;
        converted.ListKind = kind;
        bool complete = false;
        const bool raised = Guarded([&] { complete = converted.ConvertOldFormat(); });
        const bool written = access(combined.c_str(), F_OK) == 0;
        if (written != (complete && !raised)) abort();
        if (HoldsNul(text) && written) abort();
        if (written && converted.Records.size() != RecordLines(text, false)) abort();
        // The load below converts afresh.
        std::remove(combined.c_str());
    }
    Guarded([&] {
        MCDDUserEditList list;
        list.AcceptMarked = (data[0] & 0x80) == 0;
        list.LoadAll(MarketIdType(17, 0, 0), -1, 20041231, 0, kind);
    });
    ClearUserEdits(suite, kind);
    return 0;
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    Get();
    const fuzz::Suite& suite = fuzz::Suite::Get();
    sink.Add("cdbadjst", std::string(1, '\0') +
                             "Version 101\r\n17,P,20040101,20041231,200403,200412,N,1.5,B,0,0,0,0,A,0.25\r\n"
                             "17,20040101,0,0,0,A,2\r\n33,T,0,0,0,0,A,3\r\n");
    // Numbers beyond 32 bits (2^32 + 17 as a market, 2^32 + 20040105 as a date).
    sink.Add("cdbadjst-wide", std::string(1, '\0') + "4294967313,P,0,0,0,0,A,2\r\n"
                                                     "17,P,4315007401,-4274927191,0,0,A,2\r\n");
    // A combined file as the list writes it.
    ClearUserEdits(suite, 1);
    MCDDUserEditList list;
    list.ListKind = 1;
    for (int i = 0; i < 3; ++i) {
        MCDDUserEditListRec r;
        r.id = i == 2 ? MarketIdType(5110, 1, 0) : MarketIdType(17, 0, 0);
        r.stored.date = 20040105 + i;
        r.stored.firstKey = i == 2 ? 10 : 200403;
        r.stored.open = r.stored.high = r.stored.low = r.stored.close = 1000 + i;
        r.stored.volume = 7;
        r.deleteFlag = i == 1;
        r.marked = i == 0;
        list.Records.push_back(r);
    }
    list.SortAndRemoveDuplicates();
    list.Save();
    sink.Add("combined-edit", std::string(1, '\2') + fuzz::ReadFile(suite.Path("archives/edit.adm")));
    ClearUserEdits(suite, 1);
    sink.Add("side-error-101", std::string(1, '\5') +
                                   "Version 101\r\n17,20040105,200403,100,110,90,105,7,8,0,0,0\r\n"
                                   "17,20040106,200403,-2,0,0,-2\r\n");
    sink.Add("side-error-102", std::string(1, static_cast<char>(14)) +
                                   "Version 102\r\n5110,20040105,0,0,10,11,9,10,0,0,5,6,0\r\n");
    // Damaged files: a line led by a NUL byte, a zero-filled block, a per-side file without a
    // version line.
    const std::string nul(1, '\0');
    sink.Add("cdbadjst-nul-led", nul + "17,P,0,0,0,0,A,2\r\n" + nul + "17,V,0,0,0,0,A,4\r\n");
    sink.Add("combined-zero-block", std::string(1, '\2') + "Version 103\r\n" +
                                        "17,0,0,20040105,200403,0,4,4,4,4,0,0,0,0,0,0\r\n" +
                                        std::string(700, '\0'));
    sink.Add("side-edit-nul-led", std::string(1, '\6') + "1,20040105,200403,100,110,90,105,7,8,0,0,0\r\n" +
                                      nul + "2,20040106,200403,1,1,1,1\r\n");
}
