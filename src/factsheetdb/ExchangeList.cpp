// Reading the exchange list from its scrambled file, and the look-up by name.
#include "ExchangeList.h"

#include <cstring>

#include "ExchListFile.h"
#include "FactsheetEnv.h"
#include "MetaFileError.h"
#include "Util/Endian.h"
#include "Util/Text.h"
#include "platform/Files.h"

namespace {

// Loads the exchange list from disk and answers look-ups by name. ReadOrWrite checks the version
// and count, then ReadRecord walks kRecordFields and has Reader fetch and unscramble each stored
// field. Bad data goes through Fail as an exception, which ReadOrWrite turns into an empty list
// and a message box. This pointer does not own its list: it is set only after a complete read, and
// cleared when that list is read again or destroyed.
const ExchangeListType* loadedList = nullptr;

const char* const kMissing = "Your exchlist.adm file is missing.\nRQ can download a new one.";
const char* const kVersion =
    "Your exchlist.adm file is either corrupt or from a newer RQ version.\nRQ can download a new one.";
const char* const kCorrupt = "Your exchlist.adm file is corrupt.\nRQ can download a new one.";

[[noreturn]] void Fail(const char* message) {
    throw ECorruptOrMissingMetaFileError("exchlist.adm", message);
}

// Sequential reader over the file's bytes; every short read is a corrupt file.
class Reader {
public:
    explicit Reader(platform::File& file) : file_(file) {}
    void Bytes(uint8_t* out, int width) {
        if (file_.Read(out, static_cast<size_t>(width)) != width) Fail(kCorrupt);
    }
    // A plain (unscrambled) word: 32 bits, little-endian.
    uint32_t Word() {
        uint8_t b[4];
        Bytes(b, 4);
        return endian::LoadLittle<uint32_t>(b);
    }
    // The same, or false when fewer than four bytes are left.
    bool TryWord(uint32_t& out) {
        uint8_t b[4];
        // A short read is returned, not thrown, so that the caller picks the message: kVersion for
        // the version word, kCorrupt for the count and check words.
        if (file_.Read(b, 4) != 4) return false;
        out = endian::LoadLittle<uint32_t>(b);
        return true;
    }
    // out needs room for width + 1 characters, since the NUL goes after the full width; width may
    // not exceed the 128-byte buffers.
    void Text(char* out, int width) {
        uint8_t stored[128], plain[128];
        Bytes(stored, width);
        exchlist::Unscramble(stored, plain, width);
        std::memcpy(out, plain, static_cast<size_t>(width));
        out[width] = '\0';
    }
    // For example, stored bytes 5A 5A 53 05 unscramble to A0 F6 FF FF, which is -2400.
    int16_t Int() {
        uint8_t stored[4], plain[4];
        Bytes(stored, 4);
        exchlist::Unscramble(stored, plain, 4);
        // Unscrambled, a little-endian int32 that must fit the element's int16.
        const int32_t v = endian::LoadLittle<int32_t>(plain);
        if (v < -32768 || v > 32767) Fail(kCorrupt);
        return static_cast<int16_t>(v);
    }
    int32_t Flag() {
        int f = exchlist::DecodeFlag(Word());
        // A damaged flag word is a corrupt file like any other.
        if (f != 0 && f != 1) Fail(kCorrupt);
        return f;
    }

private:
    platform::File& file_;
};

void ReadRecord(Reader& in, int version, int position, ExchangeListElement& e) {
    // The reset leaves a text empty when the file's version does not store it; flags and values
    // are assigned in either case.
    e = ExchangeListElement{};
    for (const exchlist::RecordField& f : exchlist::kRecordFields) {
        const bool stored = version >= f.since;
        switch (f.form) {
        case exchlist::RecordForm::Text:
            if (stored) in.Text(f.text(e), f.width);
            break;
        case exchlist::RecordForm::Flag:
            e.*f.flag = stored ? in.Flag() : 0;
            break;
        case exchlist::RecordForm::Value:
            e.*f.value = stored ? in.Int() : f.absent;
            break;
        }
    }
    uint8_t filler[16];
    // The filler's content is ignored, but it must be consumed or the next record would start at
    // the wrong byte. The position must be the record's index, as in the writer.
    in.Bytes(filler, exchlist::FillerLength(position));
}

} // namespace

const ExchangeListType* LoadedExchangeList() {
    return loadedList;
}

ExchangeListType::~ExchangeListType() {
    if (loadedList == this) loadedList = nullptr;
}

void ExchangeListType::ReadOrWrite(bool reading) {
    if (!reading) return;
    SetSize(0, ExchangeListElement{});
    // The old state is dropped before the file is touched, so any failure below leaves this list
    // unloaded and unpublished.
    loaded_ = false;
    if (loadedList == this) loadedList = nullptr;
    const CString suite = factsheet_env::SuiteFolder();
    const std::string path = factsheet_env::SuitePath(suite, "archives\\ExchList.adm");
    const std::string tmp = factsheet_env::SuitePath(suite, "archives\\ExchList.tmp");
    platform::Remove(tmp);
    try {
        // Read-only: a write-protected list is still a list.
        platform::File file;
        if (!file.Open(path, platform::Access::Read, platform::Disposition::OpenExisting)) Fail(kMissing);
        Reader in(file);
        uint32_t version = 0, count = 0;
        // The signed comparison makes a word of 0x80000000 or more negative, so it fails the lower
        // bound.
        if (!in.TryWord(version) || static_cast<int32_t>(version) < exchlist::kOldestVersion ||
            static_cast<int32_t>(version) > exchlist::kNewestVersion)
            Fail(kVersion);
        if (!in.TryWord(count) || static_cast<int32_t>(count) < exchlist::kMinCount ||
            static_cast<int32_t>(count) > exchlist::kMaxCount)
            Fail(kCorrupt);
        const int n = static_cast<int>(count);
        // The count has been checked by now, so a damaged file can't ask for more than kMaxCount
        // elements. The elements must exist before ReadRecord fills them in place.
        SetSize(n, ExchangeListElement{});
        for (int i = 0; i < n; ++i)
            ReadRecord(in, static_cast<int>(version), i, (*this)[i]);
        uint32_t check = 0;
        if (!in.TryWord(check) || check != exchlist::CheckWord(n)) Fail(kCorrupt);
        loaded_ = true;
        // Published last, once the check word has matched, so LoadedExchangeList does not hand out
        // a half-read list.
        loadedList = this;
    } catch (const ECorruptOrMissingMetaFileError& e) {
        // Records read before the failure are discarded too.
        SetSize(0, ExchangeListElement{});
        factsheet_env::ShowExceptionBox(e.Message());
    } catch (...) {
        SetSize(0, ExchangeListElement{});
        throw;
    }
}

int ExchangeListType::FindByName(const char* name) const {
    if (!name) return -1;
    // Searching from the end makes the last of several equal names win.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const ExchangeListElement& e = begin()[i];
        // A name of 15 characters or more can't fit in Name with its NUL, so it is passed over
        // without a comparison.
        if (std::strlen(name) < sizeof e.Name &&
            EqualsNoCase(std::string_view(e.Name, strnlen(e.Name, sizeof e.Name)), name))
            return i;
    }
    return -1;
}
