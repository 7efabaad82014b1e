#pragma once
// How the workbook layer runs its reader program (Workbook.h opens workbooks through it,
// ReaderProcess.h runs it): a header of its own, so that both stand on it and neither includes
// the other.
#include <chrono>
#include <cstddef>
#include <string>

namespace workbook {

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

    static ReaderSettings Default();
};

} // namespace workbook
