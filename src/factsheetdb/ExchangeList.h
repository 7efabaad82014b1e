#pragma once
// The exchange list: the exchanges the suite knows, read once at start-up from the suite's
// scrambled binary file "archives\ExchList.adm".
#include <cstdint>

#include "Util/ScalingList.h"

// One exchange, a plain record copied whole.
struct ExchangeListElement {
    char Name[15] = {}; // short name (14 characters and a NUL); the key of FindByName
    char Code[2] = {};  // one-character code and a NUL
    int32_t Flag1 = 0, Flag2 = 0, Flag3 = 0, Flag4 = 0, Flag5 = 0, Flag6 = 0;
    char LongName[81] = {}; // full name (80 characters and a NUL)
    char Currency[5] = {};  // currency code (4 characters and a NUL)
    int32_t Flag7 = 0;
    int16_t Value1 = 0, Value2 = 0, Value3 = 0;
};

class ExchangeListType : public ScalingList<ExchangeListElement> {
public:
    ExchangeListType() = default;
    ExchangeListType(const ExchangeListType&) = delete;
    ExchangeListType& operator=(const ExchangeListType&) = delete;
    virtual ~ExchangeListType();

    // With reading true: replaces the list with the contents of the suite folder's
    // "archives\ExchList.adm". A missing or corrupt file is reported in a box captioned
    // "Exception" and leaves the list empty; start-up goes on. Writing is not offered here: the
    // file is written by WriteExchangeListFile (ExchListFile.h).
    void ReadOrWrite(bool reading);

    // Index of the last element whose Name equals name without regard to case; -1 when none.
    int FindByName(const char* name) const;

    // True after a successful read (and until the next read of this list fails).
    bool IsLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// The exchange list that was last read successfully, or null: the factsheet consults it when a
// stock has no currency of its own. Set by ReadOrWrite, cleared when that list is destroyed or
// fails a later read.
const ExchangeListType* LoadedExchangeList();
