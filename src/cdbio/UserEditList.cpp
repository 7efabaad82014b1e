/*
 * Reads the user's price corrections from a comma-separated text file into records, sorts them
 * with one entry per key, and writes them back. ReadCombined is the centre: Load and LoadMarket
 * pass through it, LoadAll narrows its result further, and when the combined file is missing it
 * first has ConvertOldFormat build that file from the per-side ones. Records owns the data, while
 * Entries holds pointers into it, so SortAndRemoveDuplicates must run after each change to Records
 * and before Save or the index operator, which see only Entries. ListKind, set at the start of a
 * read, decides the file names, the flags and what Save writes.
 */
#include "UserEditList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Util/Dates.h"
#include "Util/Errors.h"
#include "Util/FileUtil.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"
#include "factsheetdb/MetaFileError.h"
#include "factsheetdb/TextLines.h"
#include "platform/Files.h"

namespace {

// An option on a stock is not plain: it is compared by its own number, while plain stocks are
// compared by their block's base and told apart by firstKey.
bool IsPlainStock(const MarketIdType& id) {
    return id.IsStock == 1 && id.IsOption == 0;
}

// A number of a line, held within 32 bits: a number beyond them saturates and never wraps into
// another value (another market, another date).
int32_t Field(const ScalingList<CString>& fields, int i) {
    // A field the line does not have reads as 0, so callers that must tell "absent" from "zero"
    // check the field count themselves.
    return i < fields.GetCount() ? factsheet_text::LeadingNumber(fields[i].c_str()) : 0;
}

// The number of a "Version " line; -1 when the line is no version line.
int32_t VersionOf(const CString& line) {
    // The 8 skips the length of "Version ", so "Version 103" gives 103.
    return StartsWith(line.c_str(), "Version ") ? factsheet_text::LeadingNumber(line.c_str() + 8) : -1;
}

// The flags are not written to the file. They follow from the list kind alone, so each reader sets
// them again: kind 1 gives 1, kind 3 gives 2, the others 0.
void SetFlags(SingleContractDataDayCore& stored, int listKind) {
    stored.flags = 0;
    if (listKind == 1) stored.flags |= 1;
    if (listKind == 3) stored.flags |= 2;
}

// Both ends are inclusive, and a bound of 0 or less leaves its side open. With firstDate 0 and
// lastDate 20240131, the date 20240131 passes and 20240201 does not.
bool InDates(int32_t date, int32_t firstDate, int32_t lastDate) {
    return !(firstDate > 0 && date < firstDate) && !(lastDate > 0 && date > lastDate);
}

} // namespace

CString UserEditFileName(int isStock, int listKind) {
    static const char* const names[3][4] = {
        {"error.adm", "edit.adm", "reason.adm", "snapquot.adm"},
        {"cdberror.adm", "cdbedit.adm", "creason.adm", "cquote.adm"},
        {"sdberror.adm", "sdbedit.adm", "sreason.adm", "squote.adm"},
    };
    // Both arguments index the table below, so they are checked first. isStock is shifted by one:
    // -1 takes row 0, the combined names, and isStock 1 with listKind 2 gives "sreason.adm".
    if (isStock < -1 || isStock > 1) RaiseError(CString("unknown IsStock value: ") + LongToCString(isStock));
    if (listKind < 0 || listKind > 3) RaiseError(CString("unknown list type ") + LongToCString(listKind));
    return names[isStock + 1][listKind];
}

CString UserEditFilePath(int isStock, int listKind) {
    return GetTarnwickDirectory() + "archives/" + UserEditFileName(isStock, listKind);
}

// The keys that make two records the same correction. deleteFlag and the prices are left out, so a
// later removal of a contract displaces an earlier replacement of it, and the other way round.
int MCDDUserEditList::CompareKeys(const MCDDUserEditListRec* a, const MCDDUserEditListRec* b) {
    if (a->id.IsStock != b->id.IsStock) return a->id.IsStock - b->id.IsStock;
    if (a->id.IsOption != b->id.IsOption) return a->id.IsOption - b->id.IsOption;
    const bool stock = IsPlainStock(a->id);
    // Members of one block share this value, so their records sort by date first and then by
    // firstKey, which the readers set to the member's place in the block.
    const int32_t ma = stock ? StockBlockBase(a->id.number) : a->id.number;
    const int32_t mb = stock ? StockBlockBase(b->id.number) : b->id.number;
    // Numbers, dates and keys are compared rather than subtracted, because a difference of two
    // 32-bit values can overflow and turn the order round.
    if (ma != mb) return ma < mb ? -1 : 1;
    if (a->stored.date != b->stored.date) return a->stored.date < b->stored.date ? -1 : 1;
    if (a->stored.firstKey != b->stored.firstKey) return a->stored.firstKey < b->stored.firstKey ? -1 : 1;
    if (a->stored.secondKey != b->stored.secondKey) return a->stored.secondKey < b->stored.secondKey ? -1 : 1;
    return 0;
}

int MCDDUserEditList::Compare(const MCDDUserEditListRec* a, const MCDDUserEditListRec* b) {
    const int keys = CompareKeys(a, b);
    if (keys != 0) return keys;
    // File order breaks the tie, which puts the latest of several equal records last in its group;
    // the removal of duplicates depends on that.
    return a->sequence - b->sequence;
}

void MCDDUserEditList::Empty() {
    Entries.clear();
    Records.clear();
}

void MCDDUserEditList::SortAndRemoveDuplicates() {
    const size_t n = Records.size();
    // The pointers are rebuilt from scratch because Records may have grown, shrunk or moved since
    // the last call. The records themselves stay in file order, and duplicates leave only Entries.
    Entries.resize(n);
    for (size_t i = n; i-- > 0;) {
        Records[i].sequence = static_cast<int32_t>(i);
        Entries[i] = &Records[i];
    }
    if (n >= 2)
        std::stable_sort(
            Entries.begin(), Entries.end(),
            [](const MCDDUserEditListRec* a, const MCDDUserEditListRec* b) { return Compare(a, b) < 0; });
    // Without this return the final resize would leave one null entry in an empty list.
    if (n == 0) return;
    size_t i = 0;
    // i is the last entry kept and j the one looked at. For keys A, A, B the second A overwrites
    // the first at 0, B moves i to 1, and the list is cut to 2 entries.
    for (size_t j = 1; j < n; ++j) {
        if (CompareKeys(Entries[i], Entries[j]) != 0) ++i;
        Entries[i] = Entries[j]; // of equal keys the later record stays
    }
    Entries.resize(i + 1);
}

void MCDDUserEditList::Corrupt(const char* text, const CString& where) const {
    const CString name = UserEditFileName(-1, ListKind);
    CString message = CString("Your ") + name + text;
    if (!where.IsEmpty()) message += CString("\n") + where;
    throw ECorruptOrMissingMetaFileError(name, message);
}

void MCDDUserEditList::Load(int listKind, bool unsorted) {
    ReadCombined(listKind, unsorted, nullptr);
}

void MCDDUserEditList::LoadMarket(const MarketIdType& market, int32_t firstDate, int32_t lastDate,
                                  int wholeBlock, int listKind, bool unsorted) {
    // The block test looks at the number alone, not at IsStock or IsOption; LoadAll applies those
    // afterwards. The filter runs on a fully checked record, as ReadCombined calls it last.
    ReadCombined(listKind, unsorted, [&](const MCDDUserEditListRec& r) {
        const bool ofMarket =
            wholeBlock ? StockBlockBase(r.id.number) == StockBlockBase(market.number) : r.id == market;
        return ofMarket && InDates(r.stored.date, firstDate, lastDate);
    });
}

void MCDDUserEditList::ReadCombined(int listKind, bool unsorted, const Filter& keep) {
    // Must be set before anything else here: ConvertOldFormat, Save and Corrupt all take their
    // file name from it.
    ListKind = listKind;
    Empty();
    const CString path = UserEditFilePath(-1, listKind);
    bool converted = false;
    if (!DoesFileExist(path)) {
        if (!ConvertOldFormat()) {
            // The per-side files stopped at a bad line: nothing was written, and what was read serves
            // this run.
            if (keep)
                Records.erase(std::remove_if(Records.begin(), Records.end(),
                                             [&](const MCDDUserEditListRec& r) { return !keep(r); }),
                              Records.end());
            SortAndRemoveDuplicates();
            return;
        }
        if (!DoesFileExist(path)) {
            Empty();
            return;
        }
        converted = true;
        // The converted records are dropped and read back from the file just saved, so that they
        // pass the same checks and the same filter as those of any other load.
        Empty();
    }
    CustomFile file;
    if (!file.Open(path.c_str(), 0x88040))
        throw ECorruptOrMissingMetaFileError(UserEditFileName(-1, listKind),
                                             CString("unable to open file ") + path + " for reading");
    // Reserves for about 60 bytes a line, so a file of 6000 bytes gets room for 100 records. A
    // negative size is raised to 0, since the cast would make it a huge count.
    Records.reserve(static_cast<size_t>(std::max<int64_t>(file.GetSize(), 0) / 60));
    CString line;
    ScalingList<CString> fields;
    for (int lineNumber = 0;; ++lineNumber) {
        const TextLineRead read = ReadTextLine(line, file);
        if (read == TextLineRead::End) break;
        // A damaged line is refused like a line of the wrong shape, whatever its place.
        if (read == TextLineRead::HoldsNul)
            Corrupt(" file seems to be corrupt.\nPlease allow RQ to replace/empty this file.",
                    NulLineText(path, lineNumber + 1));
        TrimTrailingWhiteSpace(line);
        if (line.IsEmpty()) continue;
        if (lineNumber == 0) {
            const int32_t version = VersionOf(line);
            // Exactly version 103 is accepted. A first line that holds a record gives -1 and is
            // refused as well.
            if (version < kVersion || version > kVersion)
                Corrupt(" file is either corrupt or from a newer version.\nRQ can replace/empty it.");
            continue;
        }
        fields.Clear();
        SplitByChar(line, ',', fields, false);
        // A line must hold 15 or 16 fields; a short one would give records of made-up values.
        if (fields.GetCount() > 16 || fields.GetCount() < 15)
            Corrupt(" file seems to be corrupt.\nPlease allow RQ to replace/empty this file.");
        MCDDUserEditListRec r;
        // The 16th field is optional; a line of 15 fields counts as unmarked.
        r.marked = fields.GetCount() == 16 ? Field(fields, 15) : 0;
        // With AcceptMarked off, a marked line is passed over before its values are checked.
        if (r.marked != 0 && !AcceptMarked) continue;
        r.id = MarketIdType(Field(fields, 0), Field(fields, 1), Field(fields, 2));
        SingleContractDataDayCore& s = r.stored;
        s.date = Field(fields, 3);
        s.firstKey = Field(fields, 4);
        s.secondKey = Field(fields, 5);
        s.open = Field(fields, 6);
        s.high = Field(fields, 7);
        s.low = Field(fields, 8);
        s.close = Field(fields, 9);
        s.further1 = Field(fields, 10);
        s.further2 = Field(fields, 11);
        s.volume = Field(fields, 12);
        s.openInterest = Field(fields, 13);
        r.deleteFlag = Field(fields, 14);
        // One value out of range refuses the whole file, not just its line. This stands before the
        // filter, so a bad line of another market also stops a LoadMarket.
        if (r.id.number <= 0 || s.date <= 0 || s.firstKey < 0 || r.id.IsStock < 0 || r.id.IsStock > 1 ||
            r.id.IsOption < 0 || r.id.IsOption > 2)
            Corrupt(" file seems to be corrupt\nPlease allow RQ to correct this.");
        SetFlags(s, listKind);
        // For a plain stock the key in the file is ignored and derived from the number, so that
        // the two cannot disagree when the records of a block are compared.
        if (IsPlainStock(r.id)) s.firstKey = StockBlockMember(r.id.number);
        if (keep && !keep(r)) continue;
        Records.push_back(r);
    }
    file.Close();
    // After a conversion the list is sorted even when unsorted was asked for. Otherwise an
    // unsorted load fills Records only: Entries stays empty and GetCount gives 0 until
    // SortAndRemoveDuplicates is called.
    if (converted || !unsorted) SortAndRemoveDuplicates();
    // Reached only when the whole combined file was read without an error, so the old files keep
    // their names while their replacement is still unproven.
    RetireOldFiles(listKind, converted);
}

void MCDDUserEditList::RetireOldFiles(int listKind, bool converted) {
    // A per-side file beside the combined file is one a conversion has read already: when the
    // conversion ended after saving the combined file and before this step, the step is finished
    // now, so that the old corrections never come back once the combined file is emptied away.
    for (int side = 0; side <= 1; ++side) {
        const CString old = UserEditFilePath(side, listKind);
        const bool present = DoesFileExist(old);
        // After a conversion made now, a side without a file still goes on, which removes a backup
        // left under its ".old" name.
        if (!converted && !present) continue;
        const CString backup = CutAtLastDelimiter(old.c_str(), ".") + ".old";
        // The earlier backup goes first to free the name for the rename.
        ForceDeleteFile(backup);
        if (present) RetryRename(old, backup);
    }
}

void MCDDUserEditList::LoadAll(const MarketIdType& market, int32_t firstDate, int32_t lastDate,
                               int wholeBlock, int listKind) {
    if (market.number < 1) RaiseAssertion(__FILE__, __LINE__, "Incorrect LoadAll parameter passed");
    // Kind 0 is filtered while it is read, with the date range as given. The other kinds are read
    // whole, because their range is widened only below.
    if (listKind == 0)
        LoadMarket(market, firstDate, lastDate, wholeBlock, 0, false);
    else
        Load(listKind, false);
    // Only a real date is moved. An open end (0) or a far limit such as 21000101 stays as it is
    // and is kept out of the date arithmetic. For kind 0 the wider range adds nothing, since the
    // later records were already left out.
    if (lastDate > 19200101 && lastDate < 21000101) {
        NDateTime d;
        d.SetByYearMnDy(lastDate);
        NDateTime::AddWeekdays(d, 64);
        lastDate = d.GetYearMnDy();
    }
    Records.erase(std::remove_if(Records.begin(), Records.end(),
                                 [&](const MCDDUserEditListRec& r) {
                                     const bool ofMarket =
                                         wholeBlock
                                             ? StockBlockBase(r.id.number) == StockBlockBase(market.number) &&
                                                   r.id.IsStock == market.IsStock &&
                                                   r.id.IsOption == market.IsOption
                                             : r.id == market;
                                     return !(ofMarket && InDates(r.stored.date, firstDate, lastDate));
                                 }),
                  Records.end());
    // The erase above shifted records inside the vector, so the pointers in Entries no longer
    // match and must be made again.
    SortAndRemoveDuplicates();
}

// Writes Entries, not Records: the list must have been sorted since its last change, and
// duplicates drop out of the file here.
void MCDDUserEditList::Save() {
    const CString path = UserEditFilePath(-1, ListKind);
    // The suite's programs know the temporary by its name, the file's name + "t". The one durable
    // replacement writes it: the mode of the file kept, a link's target replaced and the link kept,
    // the data and the folder pushed to the device (so the flush settings have nothing to add), a
    // write-protected file refused.
    const CString temporary = path + "t";
    std::string content = "Version " + std::to_string(kVersion) + "\r\n";
    content.reserve(content.size() + Entries.size() * 64);
    char buffer[200];
    for (const MCDDUserEditListRec* r : Entries) {
        const SingleContractDataDayCore& s = r->stored;
        // The mark is kept for kind 1 only; the other kinds write 0 whatever the record holds.
        const int marked = ListKind == 1 && r->marked != 0 ? 1 : 0;
        // The order of these 16 values is the one ReadCombined takes them back in, so the two must
        // change together, along with kVersion.
        const int n = std::snprintf(
            buffer, sizeof buffer, "%ld,%d,%d,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%d,%d\r\n",
            static_cast<long>(r->id.number), r->id.IsStock, r->id.IsOption, static_cast<long>(s.date),
            static_cast<long>(s.firstKey), static_cast<long>(s.secondKey), static_cast<long>(s.open),
            static_cast<long>(s.high), static_cast<long>(s.low), static_cast<long>(s.close),
            static_cast<long>(s.further1), static_cast<long>(s.further2), static_cast<long>(s.volume),
            static_cast<long>(s.openInterest), r->deleteFlag != 0 ? 1 : 0, marked);
        // snprintf returns the length it needed, so a result of 200 or more means the line was
        // cut. Sixteen 32-bit values of up to 11 characters, 15 commas and the line end come to
        // 193, which fits.
        if (n < 0 || n >= static_cast<int>(sizeof buffer)) RaiseError("Can't write data to buffer");
        content.append(buffer, static_cast<size_t>(n));
    }
    platform::ReplaceOptions options;
    options.temporarySuffix = "t";
    if (int err = platform::ReplaceFileContent(path.str(), content, options))
        RaiseError(CString("Can't write ") + temporary + ": " + CString(platform::ErrorText(err)));
    if (GlobalSettings && GlobalSettings->GetForceFSFlushBetweenUpdates() && path.GetLength() > 0)
        FlushVolume(path.c_str()[0]);
}

// A bad line ends its own file only: the other side is still read, but complete stays false and
// nothing is saved. A side without a file does not count as a failure, so with neither present a
// file of just the version line is written.
bool MCDDUserEditList::ConvertOldFormat() {
    Empty();
    bool complete = true;
    CString line;
    ScalingList<CString> fields;
    for (int side = 0; side <= 1; ++side) {
        const CString path = UserEditFilePath(side, ListKind);
        if (!DoesFileExist(path)) continue;
        FILE* stream = nullptr;
        if (fopen_ss(&stream, path.c_str(), "rt") != 0) continue;
        TSelfClosingFile file(stream);
        int version = 101;
        for (int lineNumber = 0;; ++lineNumber) {
            const TextLineRead read = ReadTextLine(line, file);
            if (read == TextLineRead::End) break;
            // A damaged line stops the file as a line of the wrong shape does: nothing is written.
            if (read == TextLineRead::HoldsNul) {
                GenMessageBox(CString("A damaged User Edit/correction line\n") +
                              NulLineText(path, lineNumber + 1));
                complete = false;
                break;
            }
            TrimTrailingWhiteSpace(line);
            if (line.IsEmpty()) continue;
            // A first line of "Version " gives the version; any other first line is a record of
            // version 101.
            if (lineNumber == 0 && StartsWith(line.c_str(), "Version ")) {
                version = VersionOf(line);
                if (version < 101 || version > 102)
                    throw ECorruptOrMissingMetaFileError(UserEditFileName(-1, ListKind),
                                                         CString("Invalid file version number for ") + path);
                continue;
            }
            if (!std::strchr(line.c_str(), ',')) {
                GenMessageBox("A User Edit/correction line without a comma");
                complete = false;
                break;
            }
            fields.Clear();
            SplitByChar(line, ',', fields, false);
            MCDDUserEditListRec r;
            SingleContractDataDayCore& s = r.stored;
            const int32_t number = Field(fields, 0);
            s.date = Field(fields, 1);
            if (number == 0 || s.date == 0) {
                GenMessageBox("Invalid values in User Edit line (3)");
                complete = false;
                break;
            }
            s.firstKey = Field(fields, 2);
            // The two versions differ in order, not only in length: version 102 has secondKey at
            // index 3 and the further values before the volume, while version 101 has open at
            // index 3 and puts secondKey and the further values at 9 to 11.
            if (version == 102) {
                s.secondKey = Field(fields, 3);
                s.open = Field(fields, 4);
                s.high = Field(fields, 5);
                s.low = Field(fields, 6);
                s.close = Field(fields, 7);
                s.further1 = Field(fields, 8);
                s.further2 = Field(fields, 9);
                s.volume = Field(fields, 10);
                s.openInterest = Field(fields, 11);
            } else {
                s.open = Field(fields, 3);
                s.high = Field(fields, 4);
                s.low = Field(fields, 5);
                s.close = Field(fields, 6);
                s.volume = Field(fields, 7);
                s.openInterest = Field(fields, 8);
                s.secondKey = Field(fields, 9);
                s.further1 = Field(fields, 10);
                s.further2 = Field(fields, 11);
            }
            r.deleteFlag = Field(fields, 12);
            SetFlags(s, ListKind);
            // The old lines do not say which side they belong to; the file they came from does.
            r.id = MarketIdType(number, side, 0);
            // Nor do they hold an option field, so a nonzero secondKey is what makes the record an
            // option. This has to come after both layouts have filled secondKey.
            if (s.secondKey != 0) r.id.IsOption = 1;
            if (side == 1 && s.secondKey == 0) s.firstKey = StockBlockMember(number);
            // Lines of fewer than 13 fields have no delete flag, and a removal shows as -2 in both
            // open and close. With -2 in only one of them the record remains a replacement.
            if (fields.GetCount() < 13) r.deleteFlag = s.open == -2 && s.close == -2 ? 1 : 0;
            Records.push_back(r);
        }
    }
    // Needed before Save, which writes Entries, and also when nothing is saved, because the caller
    // goes on with the records read so far.
    SortAndRemoveDuplicates();
    if (complete) Save();
    return complete;
}
