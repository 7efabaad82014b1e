#pragma once
// How the workbook layer runs its reader program (Workbook.h opens workbooks through it,
// ReaderProcess.h runs it): a header of its own, so that both stand on it and neither includes
// the other.
#include <chrono>
#include <cstddef>
#include <string>

namespace workbook {

// The most that a workbook's cells and texts may take in this process, by default: 256 MiB, far
// beyond a sound report (a 32,000-trade report of 12 columns takes about 20 MiB).
constexpr size_t kDefaultMaxHeldBytes = size_t(256) << 20;

// How a workbook is read: the reader program and how long it may take.
struct ReaderSettings {
    // The reader program; by default kova-xls-reader in the running program's folder (empty when
    // that folder is unknown, and then no reader is started).
    std::string program;
    // Wall-clock time after which the reader is killed (it also has a CPU-time limit of its own);
    // Open adds an allowance that grows with the file's size (ReaderLimits.h).
    std::chrono::milliseconds timeout{30000};
    // The largest answer taken from the reader; a longer one is refused.
    size_t maxAnswerBytes = 128u << 20;
    // The most that the workbook's cells and texts may take once decoded (CellTable.h counts
    // them); a workbook that would take more is refused, naming the file. An answer within
    // maxAnswerBytes holds a shared text once and each cell in a few bytes, but a few bytes of
    // answer can still ask for more than that (a long text, the dense slots of a sheet).
    size_t maxHeldBytes = kDefaultMaxHeldBytes;

    static ReaderSettings Default();
};

} // namespace workbook
