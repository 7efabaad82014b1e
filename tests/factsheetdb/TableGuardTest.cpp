// The guard of the factsheet's tables: whatever a table's reader throws, the table is emptied, the
// load is marked failed and the table's error is raised with the cause kept after its message.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "factsheetdb/TableGuard.h"

namespace {

// Each case throws something different from the reader and compares the whole message: the fixed
// text, then a line feed and the cause, or the fixed text alone when the cause has no text, as
// with the thrown int 42.
TEST(TableGuard, AFailureBecomesTheTablesErrorWithItsCause) {
    struct Case {
        const char* what;
        // Every lambda has its own type; std::function lets them share one array.
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        {"a table failure with its detail", [] { factsheet_tables::FailTable("line 3 is too long"); },
         "Invalid file Sectors.adm\nline 3 is too long"},
        {"a table failure without detail", [] { factsheet_tables::FailTable(); }, "Invalid file Sectors.adm"},
        {"the program's error", [] { throw EErrort("Can't read file Sectors.adm: Permission denied"); },
         "Invalid file Sectors.adm\nCan't read file Sectors.adm: Permission denied"},
        {"a library exception", [] { throw std::length_error("vector::_M_realloc_insert"); },
         "Invalid file Sectors.adm\nvector::_M_realloc_insert"},
        {"an exception without text", [] { throw 42; }, "Invalid file Sectors.adm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags start afresh in each case, so one set by an earlier case cannot satisfy the
        // checks below.
        int32_t loadFailed = 0;
        bool cleared = false;
        try {
            factsheet_tables::Guarded(loadFailed, "Sectors.adm", "Invalid file Sectors.adm", c.fail,
                                      [&] { cleared = true; });
            // Reached only if Guarded returns normally; it records the failure without leaving the
            // loop, so the flags and the remaining cases are still checked.
            ADD_FAILURE() << "no error raised";
        } catch (const ECorruptOrMissingMetaFileError& e) {
            EXPECT_EQ(e.Message().str(), c.message);
            EXPECT_EQ(e.FileName.str(), "Sectors.adm");
        }
        EXPECT_EQ(loadFailed, 1);
        EXPECT_TRUE(cleared);
    }
}

TEST(TableGuard, AReaderThatSucceedsLeavesTheTableAndTheLoadAlone) {
    int32_t loadFailed = 0;
    bool read = false, cleared = false;
    // The first lambda is the reader, the second the clearing step, which must not run here
    // because it would discard what was just read.
    factsheet_tables::Guarded(
        loadFailed, "Sectors.adm", "Invalid file Sectors.adm", [&] { read = true; }, [&] { cleared = true; });
    EXPECT_TRUE(read);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(loadFailed, 0);
}

} // namespace
