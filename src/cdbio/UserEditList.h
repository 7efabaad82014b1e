#pragma once
// The user's corrections of stored price data: each record replaces or removes one contract of one
// market on one day. One list per kind (error, edit, reason, snap quote), each kept in a combined
// text file of the archives folder ("error.adm", "edit.adm", "reason.adm", "snapquot.adm", version
// 103, 16 integers a line); the older per-side files (versions 101 and 102) are converted once into
// the combined file and kept under ".old" names.
#include <cstdint>
#include <functional>
#include <vector>

#include "Util/CString.h"
#include "Util/DayRecords.h"
#include "factsheetdb/MarketId.h"

struct MCDDUserEditListRec {
    SingleContractDataDayCore stored; // the contract as the user wants it
    MarketIdType id;
    int32_t deleteFlag = 0; // nonzero: removes the contract instead of replacing it
    int32_t sequence = 0;   // position in file order
    int32_t marked = 0;
};

class MCDDUserEditList {
public:
    static constexpr int kVersion = 103;

    MCDDUserEditList() = default;
    virtual ~MCDDUserEditList() = default;
    MCDDUserEditList(const MCDDUserEditList&) = delete;
    MCDDUserEditList& operator=(const MCDDUserEditList&) = delete;

    // Market (block base for a plain stock), date, keys, then file order.
    static int Compare(const MCDDUserEditListRec* a, const MCDDUserEditListRec* b);
    static int CompareKeys(const MCDDUserEditListRec* a, const MCDDUserEditListRec* b);

    // The records of one kind for a market (or its block of 50) and a date range, sorted. The edit,
    // reason and snap-quote lists keep records up to 64 weekdays after the last date.
    void LoadAll(const MarketIdType& market, int32_t firstDate, int32_t lastDate, int wholeBlock,
                 int listKind);
    // The whole combined file of a kind.
    void Load(int listKind, bool unsorted);
    // The combined file of a kind, only the market's records in the date range.
    void LoadMarket(const MarketIdType& market, int32_t firstDate, int32_t lastDate, int wholeBlock,
                    int listKind, bool unsorted);
    // Writes the list to the combined file of its kind through the one durable replacement, under
    // the temporary name "<file>t"; raises "Can't write <file>t: <reason>" when it cannot.
    void Save();
    // Reads both per-side files of the list's kind and writes the combined file. A file that stops
    // at a bad line writes nothing: false, and the records read so far stay in the list.
    bool ConvertOldFormat();
    // Numbers the records in file order, sorts them and keeps the later of records with equal keys.
    void SortAndRemoveDuplicates();
    // No records and no entries.
    void Empty();

    int GetCount() const { return static_cast<int>(Entries.size()); }
    const MCDDUserEditListRec& operator[](int i) const { return *Entries[static_cast<size_t>(i)]; }

    std::vector<MCDDUserEditListRec> Records;  // file order
    std::vector<MCDDUserEditListRec*> Entries; // sorted
    int32_t ListKind = -1;
    bool AcceptMarked = true;

private:
    using Filter = std::function<bool(const MCDDUserEditListRec&)>;
    void ReadCombined(int listKind, bool unsorted, const Filter& keep);
    // Renames the per-side files of the kind that the combined file has taken over to ".old" (after
    // a conversion made now, or left unfinished by an earlier run).
    static void RetireOldFiles(int listKind, bool converted);
    // Raises the error of the combined file: "Your <file>" + text, and where (when given) on a line
    // of its own.
    [[noreturn]] void Corrupt(const char* text, const CString& where = CString()) const;
};

// The file name of a list kind: isStock -1 the combined file, 0 and 1 the older per-side files.
CString UserEditFileName(int isStock, int listKind);
// The suite folder + "archives/" + the file name.
CString UserEditFilePath(int isStock, int listKind);
