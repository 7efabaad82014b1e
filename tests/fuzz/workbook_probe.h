#pragma once
// What the workbook fuzz targets share: the reader settings for fuzzing, the reader's answers to
// the committed reports as seeds, and a read of a workbook as the report import reads it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

namespace fuzz {

inline workbook::ReaderSettings FuzzReader() {
    workbook::ReaderSettings reader;
    reader.program = KOVA_XLS_READER;
    // Below the fuzzer's time-out for one input: a reader that runs long is killed, not reported.
    reader.timeout = std::chrono::seconds(3);
    reader.maxAnswerBytes = 16u << 20;
    return reader;
}

// Adds the reader's answer to each committed report (tests/data/<name>) as the seed
// "<name>.answer"; raises std::runtime_error naming the report when the reader gives none. The
// reports must be answered, so the reader has a patient time-out here, far beyond a sanitised read
// of one on a loaded machine (and beyond the reader's own CPU-time limit of 10 s), not the
// fuzzing's few seconds.
inline void AddReaderAnswers(SeedSink& sink, std::initializer_list<const char*> reports) {
    workbook::ReaderSettings reader = FuzzReader();
    reader.timeout = std::chrono::minutes(2);
    for (const char* name : reports) {
        const std::string path = std::string(KOVA_SOURCE_DIR) + "/tests/data/" + name;
        const workbook::ReaderRun run = workbook::RunReader(reader, path);
        if (run.end != workbook::ReaderRun::End::Answered)
            throw std::runtime_error(std::string("the reader gave no answer for ") + name);
        sink.Add(std::string(name) + ".answer", run.answer);
    }
}

template <typename F> void Quietly(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Every sheet found by its name, cells by A1 name, the used range and its conversions.
inline void ReadAsTheImportDoes(const workbook::Workbook& book) {
    for (int i = 1; i <= book.Count(); ++i) {
        const workbook::Worksheet& sheet = book.Item(i);
        if (book.FindByName(sheet.Name()) == nullptr) {
            std::fprintf(stderr, "worksheet %d (\"%s\") is not found by its name\n", i, sheet.Name().c_str());
            std::abort();
        }
        for (const char* name : {"E10", "B3", "A1", "IV65536"})
            Quietly([&] { sheet.Cell(name).AsText(); });
        const workbook::UsedRangeValue range = sheet.UsedRange();
        if (!range.IsArray) {
            Quietly([&] { range.Single.AsDouble(range.SingleDescription); });
            continue;
        }
        const workbook::CellArray& cells = range.Array;
        for (int r = 1; r <= std::min(cells.Rows(), 40); ++r)
            for (int c = 1; c <= std::min(cells.Columns(), 16); ++c) {
                Quietly([&] { cells.Text(r, c); }); // an error value converts to no text
                Quietly([&] { cells.Double(r, c); });
                Quietly([&] { cells.Long(r, c); });
            }
    }
}

} // namespace fuzz
