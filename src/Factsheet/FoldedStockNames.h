#pragma once
// FoldedStockNames: the stock names the browser's name search matches its terms against, each as
// GetName shows it (its case repaired) and then in lower case. A name is read and repaired on its
// first search and kept for the searches after it, until the names are dropped (a cell edit, a
// reload of the factsheet) or the stock factsheet file is found changed (a write by this program or
// by another program of the suite).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "factsheetdb/DbFact.h"
#include "platform/FileIdentity.h"

class FoldedStockNames {
public:
    // Keeps the names read so far only when they were read from the stock file of db's suite folder
    // and that file is as it was at their first read, else drops them. A search calls it once before
    // its walk.
    void Check(const CDbFact& db);
    // The folded name of stock number (1000 and up), read from db at its first use since Check.
    // The view points into the names held: it is valid only until the next call of Of (reading a
    // name not yet held may move them all), Check or Drop, or the end of this object. Copy it to
    // keep it longer.
    std::string_view Of(CDbFact& db, int number);
    // Forgets every name: the next search reads them again.
    void Drop();
    // The number of names held.
    int Count() const { return held_; }

private:
    struct Slot {
        size_t start = 0;
        uint32_t length = 0;
        bool held = false;
    };
    std::string path_;         // the stock file's path, of db_'s suite folder
    platform::FileRead read_;  // the stock file when the names held were first read
    std::vector<Slot> slots_;  // by number - 1000
    std::string text_;         // the names held, one after the other
    int held_ = 0;
};
