#pragma once
// The guard each of the factsheet's tables is read under: a failure of the reader empties the
// table, marks the load failed and becomes the table's corrupt-file error, whose text is the
// table's message followed, on a line of its own, by what went wrong when that is known.
#include <cstdint>
#include <exception>

#include "MetaFileError.h"
#include "Util/CString.h"

namespace factsheet_tables {

// A failure inside one table, with the detail shown after the table's message (none when empty).
struct TableFailure {
    CString detail;
};

[[noreturn]] inline void FailTable(const CString& detail = CString()) {
    throw TableFailure{detail};
}

// Runs one table's reader (read) under its guard: any failure empties the table (clear), sets
// loadFailed and raises ECorruptOrMissingMetaFileError(file, message). The detail is a
// TableFailure's own, or the text of any other exception the reader let through, so that the
// cause of an unexpected failure is not lost.
template <typename Reader, typename Clear>
void Guarded(int32_t& loadFailed, const char* file, const char* message, Reader read, Clear clear) {
    CString detail;
    try {
        read();
        return;
    } catch (const TableFailure& f) {
        detail = f.detail;
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
    }
    clear();
    loadFailed = 1;
    CString text(message);
    if (!detail.IsEmpty()) text += CString("\n") + detail;
    throw ECorruptOrMissingMetaFileError(file, text);
}

} // namespace factsheet_tables
