// The workbook reader against an independent one: xlrd (Debian's python3-xlrd), which reads the
// cached results of formulas as well. Every workbook in tests/data, tests/data/producers and
// tests/data/formulas, and a fixed set of mutated copies of each (tests/workbook/xlrd_cells.py),
// must read alike in every cell (its kind and value; a date as xlrd's number or as the reader's
// date text), or be refused by both. The workbooks and the cells where the two differ for a reason
// are listed below with the reason: above all the formulas that KOVA computes where xlrd reads the
// result their writer stored, each cell with the value KOVA gives it.
#include <gtest/gtest.h>

#include "PatientReader.h"
#include "support/TempSuite.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "BiffStreams.h"
#include "Util/Windows1252.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "workbook/BiffCells.h"
#include "workbook/ReaderAnswer.h"
#include "workbook/ReaderProcess.h"
#include "workbook/Workbook.h"

namespace {

namespace fs = std::filesystem;
namespace answer = workbook::answer;

constexpr const char* kPython = "/usr/bin/python3";

std::string DataFolder() {
    return std::string(KOVA_SOURCE_DIR) + "/tests/data/";
}

// Runs the xlrd script with the arguments; its standard output.
std::string RunXlrd(const TempSuite& temp, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kPython, std::string(KOVA_SOURCE_DIR) + "/tests/workbook/xlrd_cells.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string output = temp.WriteFile("xlrd.out", "");
    const int fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    pid_t pid = 0;
    int status = -1;
    if (platform::SpawnWithOutput(argv, fd, &pid) == 0) status = platform::WaitForProcess(pid);
    ::close(fd);
    EXPECT_EQ(status, 0) << "xlrd_cells.py failed";
    return temp.ReadFile("xlrd.out");
}

std::string Unhex(const std::string& hex) {
    if (hex == "-") return std::string();
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// One cell as xlrd reads it.
struct XlrdCell {
    char kind = 0; // N, D, T, B, X as xlrd_cells.py writes them
    double number = 0;
    std::string text; // a text in Windows-1252, an error's text, or a date's text
};

// A workbook as one reader reads it: refused, or its sheets (a name in Windows-1252 and its cells).
struct Reading {
    bool refused = false;
    bool timedOut = false; // KOVA's reader ran into its time-out: neither a refusal nor a reading
    std::string why;       // the refusal
    std::vector<std::pair<std::string, std::map<uint64_t, XlrdCell>>> xlrdSheets;
    std::vector<answer::DecodedSheet> ourSheets;
};

std::map<std::string, Reading> ParseXlrd(const std::string& output) {
    std::map<std::string, Reading> books;
    std::istringstream lines(output);
    std::string line;
    Reading* book = nullptr;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "FILE") {
            book = &books[line.substr(5)];
        } else if (!book || tag == "END") {
            book = nullptr;
        } else if (tag == "REFUSED") {
            book->refused = true;
            book->why = line.substr(8);
        } else if (tag == "SHEET") {
            std::string name;
            fields >> name;
            book->xlrdSheets.emplace_back(Utf8ToWindows1252(Unhex(name)), std::map<uint64_t, XlrdCell>());
        } else if (!book->xlrdSheets.empty()) {
            int row = 0, column = 0;
            std::string value, rest;
            fields >> row >> column >> value;
            XlrdCell cell;
            cell.kind = tag[0];
            if (cell.kind == 'N' || cell.kind == 'D') {
                cell.number = std::strtod(value.c_str(), nullptr);
                std::getline(fields, rest);
                cell.text = rest.empty() ? rest : rest.substr(1);
            } else if (cell.kind == 'T') {
                cell.text = Utf8ToWindows1252(Unhex(value));
            } else if (cell.kind == 'B') {
                cell.text = value == "1" ? "TRUE" : "FALSE";
            } else {
                cell.text = value;
            }
            book->xlrdSheets.back().second[workbook::CellKey(row, column)] = cell;
        }
    }
    return books;
}

// The workbook as KOVA's reader reads it: refused (the reader failed, or answered with a failure
// frame), or its cells. (Workbook::Open reads the same answer; it refuses before the reader starts
// only a file that is no compound document, which the reader refuses too.) The reader has a
// patient time-out, so that a slow machine does not make a refusal of a read; a read that still
// runs into it is told apart.
Reading ReadOurs(const std::string& path) {
    Reading ours;
    const workbook::ReaderRun run = workbook::RunReader(workbooktests::PatientReader(), path);
    if (run.end == workbook::ReaderRun::End::TimedOut) {
        ours.timedOut = true;
        return ours;
    }
    auto decoded = answer::DecodeAnswer(run.answer);
    if (run.end != workbook::ReaderRun::End::Answered || !decoded || decoded->failure) {
        ours.refused = true;
        ours.why = run.end != workbook::ReaderRun::End::Answered ? "the reader failed"
                   : !decoded                                    ? "a malformed answer"
                                                                 : "a failure frame";
        return ours;
    }
    ours.ourSheets = std::move(decoded->sheets);
    return ours;
}

// ReadOurs of each file, by a few readers at a time (each a child process of its own).
std::vector<Reading> ReadAllOurs(const std::vector<std::string>& files) {
    std::vector<Reading> readings(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (size_t i; (i = next++) < files.size();)
                readings[i] = ReadOurs(files[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    return readings;
}

std::string Describe(const XlrdCell& cell) {
    if (cell.kind == 'N') return "number " + std::to_string(cell.number);
    if (cell.kind == 'D') return "date " + std::to_string(cell.number) + " (" + cell.text + ")";
    return std::string(1, cell.kind) + " \"" + cell.text + "\"";
}

std::string Describe(const workbook::CellValue& cell) {
    if (cell.IsNumber()) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", cell.NumberValue());
        return std::string("number ") + text;
    }
    return std::string(cell.IsError() ? "error" : "text") + " \"" + cell.TextValue() + "\"";
}

bool Alike(const XlrdCell& theirs, const workbook::CellValue& ours) {
    switch (theirs.kind) {
    case 'N':
        return ours.IsNumber() && ours.NumberValue() == theirs.number;
    case 'D':
        return (ours.IsNumber() && ours.NumberValue() == theirs.number) ||
               (ours.IsText() && ours.TextValue() == theirs.text);
    case 'T':
    case 'B':
        return ours.IsText() && ours.TextValue() == theirs.text;
    case 'X':
        return ours.IsError() && ours.TextValue() == theirs.text;
    }
    return false;
}

// Where a difference lies: 'sheet "Trades" B3: '.
std::string Where(const std::string& sheetName, uint64_t key) {
    return "sheet \"" + sheetName + "\" " +
           workbook::CellName(workbook::CellKeyRow(key), workbook::CellKeyColumn(key)) + ": ";
}

// A cell's place as the list of computed cells names it: 'Trades!F3'.
std::string Place(const std::string& sheetName, uint64_t key) {
    return sheetName + "!" + workbook::CellName(workbook::CellKeyRow(key), workbook::CellKeyColumn(key));
}

// The listed cells of a workbook (kCellDifferences, the generated workbooks' formulas), by Place:
// KOVA's value as Describe gives it, or null where the cell is not compared at all.
using ListedCells = std::map<std::string, const char*>;

// The differences between the two readings of a workbook both read, the listed computed cells
// aside (each of which must read as listed); `seen` gets the listed cells met.
// A mutated copy's formula that KOVA holds without a result, where xlrd reads the stored one, goes
// to `noResults` (the mutation damaged what the computation reads).
std::vector<std::string> Differences(const Reading& xlrd, const Reading& ours, const ListedCells& computed,
                                     bool mutant, std::vector<std::string>& seen,
                                     std::vector<std::string>& noResults) {
    if (xlrd.xlrdSheets.size() != ours.ourSheets.size())
        return {std::to_string(xlrd.xlrdSheets.size()) + " sheets in xlrd, " +
                std::to_string(ours.ourSheets.size()) + " in ours"};
    std::vector<std::string> differences;
    for (size_t s = 0; s < ours.ourSheets.size(); ++s) {
        const auto& [name, cells] = xlrd.xlrdSheets[s];
        const answer::DecodedSheet& sheet = ours.ourSheets[s];
        if (name != sheet.name) {
            differences.push_back("sheet " + std::to_string(s + 1) + ": \"" + name + "\" / \"" + sheet.name +
                                  "\"");
            continue;
        }
        for (const auto& [key, value] : sheet.cells) {
            const auto listed = computed.find(Place(name, key));
            if (listed == computed.end()) continue;
            seen.push_back(listed->first);
            if (listed->second && Describe(value) != listed->second)
                differences.push_back(Where(name, key) + "computed " + Describe(value) + ", listed as " +
                                      listed->second);
        }
        for (const auto& [key, cell] : cells) {
            if (computed.count(Place(name, key))) continue;
            const auto it = sheet.cells.find(key);
            if (it == sheet.cells.end())
                differences.push_back(Where(name, key) + Describe(cell) + " in xlrd, empty in ours");
            else if (mutant && it->second.IsNoResult())
                noResults.push_back(Place(name, key));
            else if (!Alike(cell, it->second))
                differences.push_back(Where(name, key) + Describe(cell) + " in xlrd, " +
                                      Describe(it->second) + " in ours");
        }
        for (const auto& [key, value] : sheet.cells)
            if (!cells.count(key) && !computed.count(Place(name, key)))
                differences.push_back(Where(name, key) + "empty in xlrd, " + Describe(value) + " in ours");
    }
    return differences;
}

enum class Outcome { Alike, BothRefuse, OnlyWeRefuse, OnlyXlrdRefuses, Differ };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Alike:
        return "read alike";
    case Outcome::BothRefuse:
        return "refused by both";
    case Outcome::OnlyWeRefuse:
        return "refused by KOVA, read by xlrd";
    case Outcome::OnlyXlrdRefuses:
        return "read by KOVA, refused by xlrd";
    case Outcome::Differ:
        return "read differently";
    }
    return "";
}

// A workbook (its name under tests/data; a mutated copy as "<name>.<mutation>") on which the two
// readers differ for a reason.
struct KnownDifference {
    const char* file;
    Outcome outcome;
    const char* reason;
};

constexpr const char* kFormulaTakesInRecords =
    "a FORMULA record made longer takes in the records after it and ends inside one, whose bytes read "
    "as records neither reader knows: xlrd takes one of them for a record it knows and fails on its "
    "length, KOVA skips them as the format has a reader skip a record it does not know";

constexpr const char* kLabelPastItsEnd =
    "a LABEL record whose character count runs past its end: xlrd takes the characters that are there";

const KnownDifference kKnownDifferences[] = {
    // Workbooks of formats or with contents that KOVA rightly refuses and xlrd reads.
    {"producers/sheetjs2_layout3.xls", Outcome::OnlyWeRefuse,
     "an Excel 2.1 worksheet, no compound document: KOVA reads Excel 97-2003 and 5.0/95 workbooks only"},
    {"producers/damaged_label_biff8.xls", Outcome::OnlyWeRefuse, kLabelPastItsEnd},
    {"producers/damaged_label_biff5.xls", Outcome::OnlyWeRefuse, kLabelPastItsEnd},
    {"producers/gnm_layout2_late_uncalced.xls", Outcome::OnlyWeRefuse,
     "an UNCALCED record after the Trades sheet's first cell, after the walk has handed out results "
     "saved before a recalculation (F3's 125 stale, 135 in the sheet): KOVA refuses the workbook, xlrd "
     "reads the stored results"},
    // Workbooks that KOVA reads and xlrd refuses.
    {"lo_formulas.flip-formula", Outcome::OnlyXlrdRefuses, kFormulaTakesInRecords},
    {"gnm95_resaved_layout2.xls", Outcome::OnlyXlrdRefuses,
     "Gnumeric's Excel 5.0/95 save of an Excel 97-2003 file keeps its code page, 1200 (UTF-16), and "
     "writes its texts in 8 bits: xlrd decodes them as UTF-16 and fails, KOVA reads them as written"},
    // Workbooks that the two read differently.
    {"gnm_layout1.xls", Outcome::OnlyXlrdRefuses,
     "Gnumeric continues a formula's text result of 8,306 characters (its STRING record) in a "
     "CONTINUE record without the options byte that the format puts first: xlrd takes the first "
     "character for it, wants one character more and refuses; KOVA reads the 8,306 characters"},
};

// A cell that the two read differently for a reason: mostly one that KOVA computes where xlrd reads
// the result the writer stored, which KOVA does not believe (WriterMarks.h): xlrd's value is the
// stored one, KOVA's the computed one, which is the value the sheet shows.
struct CellDifference {
    const char* file;  // under tests/data
    const char* place; // "Trades!F3"
    const char* ours;  // KOVA's value, as Describe gives it
};

const CellDifference kCellDifferences[] = {
    // Gnumeric computes in long double and saves 1E+308*10 and 10^400 as an infinity, which xlrd
    // reads; KOVA reads Excel's #NUM!.
    {"formulas/gnm_formulas.xls", "Formulas!Z117", "error \"#NUM!\""},
    {"formulas/gnm_formulas.xls", "Formulas!Z118", "error \"#NUM!\""},
    // JExcelApi computes no formula: xlrd reads the 4.0 it stores in place of every result (a
    // template's old result in a copied 0x0406 record); KOVA computes the formula, or holds no result
    // where it cannot.
    {"producers/jxl_layout2_formulas.xls", "Settings!E10", "text \"ESH05\""},
    {"producers/jxl_layout2_formulas.xls", "Trades!F3", "number 1306.04"},
    {"producers/jxl_layout2_formulas.xls", "Trades!F5", "number -261.5"},
    {"producers/jxl_layout2_formulas.xls", "Trades!F7", "number 0"},
    {"producers/jxl_layout2_formulas.xls", "Trades!F9", "number 9.6699999999999982"},
    {"producers/jxl_layout2_summary_max.xls", "Summary!B1",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_template_copy.xls", "Trades!F3", "number 1125"},
    {"producers/jxl_layout2_template_copy.xls", "Trades!F5", "number -1062.5"},
    {"producers/jxl_layout2_template_copy.xls", "Trades!F7", "number 1865"},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!F3",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!H3",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!F5",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!H5",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!F7",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_layout2_vlookup_costs.xls", "Trades!H7",
     "error \"(no result: its writer computes none)\""},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!L4", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!M4", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!L5", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!M5", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!L6", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!M6", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!L7", "number 0"},
    {"producers/jxl_rina5_zero_costs.xls", "Trades List!M7", "number 0"},
    // LibreOffice saves the text of a formula of an .xls file it opened as the number 0: xlrd reads
    // the 0; KOVA computes the text, or holds no result where it cannot.
    {"producers/lo_choose_symbol.xls", "Settings!B3", "text \"CL-Crude\""},
    {"producers/lo_concat_symbol.xls", "Settings!B3", "text \"CL-Crude\""},
    {"producers/lo_if_true_symbol.xls", "Settings!B3", "text \"CL-Crude\""},
    {"producers/lo_jxl_layout2_formulas.xls", "Settings!E10", "text \"ESH05\""},
    {"producers/lo_layout1_open_marker.xls", "Trades!H19", "text \"--\""},
    {"producers/lo_layout2_empty_notes.xls", "Trades!I3", "text \"\""},
    {"producers/lo_layout2_empty_notes.xls", "Trades!I5", "text \"\""},
    {"producers/lo_layout2_empty_notes.xls", "Trades!I7", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F2", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F4", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F6", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F8", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F9", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F10", "text \"\""},
    {"producers/lo_layout2_template.xls", "Trades!F11", "text \"\""},
    {"producers/lo_resaved_lo_layout2.xls", "Settings!B3", "text \"CL-Crude\""},
    {"producers/lo_resaved_lo_layout2.xls", "trades!G4", "text \"\""},
    {"producers/lo_resaved_lo_layout2.xls", "trades!G6", "text \"\""},
    {"producers/lo_resaved_lo_layout2.xls", "trades!G8", "text \"\""},
    {"producers/lo_resaved_lo_layout2.xls", "trades!G10", "text \"\""},
    {"producers/lo_resaved_lo_layout2.xls", "trades!G12", "text \"\""},
    {"producers/lo_rina4_open_na.xls", "Trades List!F13", "text \"n/a\""},
    {"producers/lo_settings_if_symbol.xls", "Settings!E10", "text \"@CLZ05\""},
    {"producers/lo_settings_ref_symbol.xls", "Settings!E10", "text \"@CLZ05\""},
    {"producers/lo_settings_text_symbol.xls", "Settings!E10", "error \"(no result: its text lost)\""},
    {"producers/lo_settings_vlookup_symbol.xls", "Settings!E10", "error \"(no result: not computed)\""},
    // Apache POI without evaluateAll saves 0 as every result: xlrd reads the 0, KOVA computes it.
    {"producers/poi_layout1_not_evaluated.xls", "Trades!H3", "number 1575"},
    {"producers/poi_layout1_not_evaluated.xls", "Trades!H5", "number -500"},
    {"producers/poi_layout1_not_evaluated.xls", "Trades!H7", "text \"--\""},
    {"producers/poi_layout1_not_evaluated.xls", "Trades!H8", "number 1075"},
    // WriteExcel's write_formula without a value saves 0: xlrd reads the 0, KOVA computes it.
    {"producers/wxl_layout3_formulas_no_values.xls", "Trades!E3", "number -40"},
    {"producers/wxl_layout3_formulas_no_values.xls", "Trades!E5", "number 80"},
    {"producers/wxl_layout3_formulas_no_values.xls", "Trades!E7", "number 15.5"},
    // xlwt saves an empty text as every result: xlrd reads it; KOVA computes the formula, or holds no
    // result where it cannot.
    {"producers/xlwt_layout2_formulas.xls", "Trades!F3", "number 125"},
    {"producers/xlwt_layout2_formulas.xls", "Trades!F5", "number -62.5"},
    {"producers/xlwt_layout2_formulas.xls", "Trades!F7", "number 865"},
    {"producers/xlwt_layout2_summary_max.xls", "Summary!B1", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!F3", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!H3", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!F5", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!H5", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!F7", "error \"(no result: saved without it)\""},
    {"producers/xlwt_layout2_vlookup_costs.xls", "Trades!H7", "error \"(no result: saved without it)\""},
    {"producers/xlwt_settings_text_symbol.xls", "Settings!E10", "error \"(no result: saved without it)\""},
    {"producers/xlwt_settings_vlookup_symbol.xls", "Settings!E10", "error \"(no result: saved without it)\""},
    // Mutated copies: a FORMULA record whose length was made longer takes in the records after it,
    // which both readers then lose; KOVA computes from what is left.
    {"jxl_layout2_formulas.flip-formula", "Settings!F9", "number 9.6699999999999982"},
    {"jxl_layout2_formulas.flip-formula", "Settings!E10", "text \"ESH05\""},
    {"jxl_layout2_formulas.flip-formula", "Trades!F3", "number 1306.04"},
    {"jxl_layout2_formulas.flip-formula", "Trades!F5", "number -261.5"},
    {"jxl_layout2_formulas.flip-formula", "Trades!F7", "number 0"},
    {"jxl_layout2_formulas.flip-formula", "Trades!F9", "number 9.6699999999999982"},
    {"jxl_layout2_vlookup_costs.flip-formula", "Trades!F3", "number 0"},
    {"xlwt_layout2_vlookup_costs.flip-formula", "Trades!F3", "number 0"},
};

// The formula cells of a generated workbook of tests/data/formulas (its expected_<name>.tsv, with
// the values Gnumeric computes for them): KOVA computes them where their writer's results are not
// to be believed, and FormulaDifferentialTest holds those to Gnumeric's values; here only the other
// cells are compared. Nothing for a workbook without such a file (Gnumeric's save, whose results
// are believed and read as xlrd reads them).
std::vector<std::string> GeneratedFormulaCells(const std::string& stem) {
    std::string content;
    if (platform::ReadWholeFile(DataFolder() + "formulas/expected_" + stem + ".tsv", content) != 0) return {};
    std::vector<std::string> places;
    std::istringstream lines(content);
    std::string line;
    std::getline(lines, line); // the field names
    while (std::getline(lines, line)) {
        const size_t sheetEnd = line.find('\t'), cellEnd = line.find('\t', sheetEnd + 1);
        if (cellEnd != std::string::npos)
            places.push_back(line.substr(0, sheetEnd) + "!" +
                             line.substr(sheetEnd + 1, cellEnd - sheetEnd - 1));
    }
    return places;
}

// Mutated copies that KOVA refuses and xlrd reads are not listed one by one: xlrd reads a record
// whose length was made wrong as far as its bytes go (a text cut short, the next record's bytes
// taken as characters) and goes on, where KOVA refuses the damaged file. They are counted and
// shown. A mutated copy that KOVA reads must read as xlrd reads it.

} // namespace

TEST(XlrdDifferential, EveryWorkbookAndMutatedCopyReadsAsXlrdReadsItOrBothRefuse) {
    ASSERT_TRUE(platform::Exists(kPython)) << "scripts/setup installs python3 and python3-xlrd";
    TempSuite temp;
    std::vector<std::string> originals;
    for (const std::string folder : {"", "producers/", "formulas/"})
        for (const auto& entry : fs::directory_iterator(DataFolder() + folder))
            if (entry.is_regular_file() && entry.path().extension() == ".xls")
                originals.push_back(entry.path().string());
    std::sort(originals.begin(), originals.end());
    ASSERT_GE(originals.size(), 70u);

    const std::string mutants = temp.Path("mutants") + "/";
    fs::create_directories(mutants);
    std::vector<std::string> arguments = {"--mutate", mutants};
    arguments.insert(arguments.end(), originals.begin(), originals.end());
    std::vector<std::string> files = originals;
    std::istringstream written(RunXlrd(temp, arguments));
    for (std::string line; std::getline(written, line);)
        if (!line.empty()) files.push_back(line);
    ASSERT_GT(files.size(), 6 * originals.size());

    const std::map<std::string, Reading> xlrd = ParseXlrd(RunXlrd(temp, files));
    std::map<std::string, const KnownDifference*> known;
    for (const KnownDifference& k : kKnownDifferences)
        known[k.file] = &k;

    std::map<std::string, std::vector<std::string>> generated; // by a generated workbook's stem
    for (const auto& entry : fs::directory_iterator(DataFolder() + "formulas/"))
        if (entry.path().extension() == ".xls")
            generated[entry.path().stem().string()] = GeneratedFormulaCells(entry.path().stem().string());

    const std::vector<Reading> readings = ReadAllOurs(files);
    int counts[5] = {};
    size_t listedCells = 0, generatedFormulaCells = 0;
    std::vector<std::string> mutantsNoResults;
    std::vector<std::string> mutantsOnlyWeRefuse;
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string& path = files[f];
        const bool mutant = path.compare(0, mutants.size(), mutants) == 0;
        const std::string name = mutant ? path.substr(mutants.size(), path.size() - mutants.size() - 4)
                                        : path.substr(DataFolder().size());
        SCOPED_TRACE(name);
        const auto theirs = xlrd.find(path);
        ASSERT_NE(theirs, xlrd.end()) << "xlrd_cells.py gave nothing for " << path;
        const Reading& ours = readings[f];
        if (ours.timedOut) {
            ADD_FAILURE() << "KOVA's reader did not finish within " << workbooktests::kPatientTimeOut.count()
                          << " minutes";
            continue;
        }
        // The cells KOVA computes: each as listed; a mutated copy's are not compared.
        ListedCells computed;
        const std::string base = fs::path(name).filename().string();
        const std::string stem = mutant ? base.substr(0, base.find('.')) : fs::path(name).stem().string();
        if (mutant || name.rfind("formulas/", 0) == 0)
            for (const std::string& place : generated[stem])
                computed.emplace(place, nullptr);
        for (const CellDifference& c : kCellDifferences) {
            if (name == c.file)
                computed[c.place] = c.ours;
            else if (mutant && base.rfind(fs::path(c.file).stem().string() + ".", 0) == 0)
                computed.emplace(c.place, nullptr);
        }
        std::string difference;
        Outcome outcome;
        std::vector<std::string> seen;
        if (ours.refused && theirs->second.refused) {
            outcome = Outcome::BothRefuse;
        } else if (ours.refused) {
            outcome = Outcome::OnlyWeRefuse;
        } else if (theirs->second.refused) {
            outcome = Outcome::OnlyXlrdRefuses;
        } else {
            std::vector<std::string> noResults;
            const std::vector<std::string> differences =
                Differences(theirs->second, ours, computed, mutant, seen, noResults);
            if (!noResults.empty())
                mutantsNoResults.push_back(name + " (" + std::to_string(noResults.size()) + ")");
            for (const std::string& d : differences)
                difference += "\n  " + d;
            outcome = differences.empty() ? Outcome::Alike : Outcome::Differ;
        }
        ++counts[static_cast<int>(outcome)];
        for (const std::string& place : seen) {
            if (!mutant) ++(computed[place] ? listedCells : generatedFormulaCells);
            computed.erase(place);
        }
        for (const auto& [place, value] : computed)
            if (value && outcome != Outcome::OnlyWeRefuse && outcome != Outcome::BothRefuse)
                ADD_FAILURE() << "a listed computed cell holds no value: " << place;

        const auto listed = known.find(name);
        if (listed != known.end()) {
            EXPECT_EQ(OutcomeName(outcome), std::string(OutcomeName(listed->second->outcome)))
                << "a listed difference (" << listed->second->reason << ") is now otherwise: " << ours.why
                << theirs->second.why << difference;
            known.erase(listed);
            continue;
        }
        if (outcome == Outcome::Alike || outcome == Outcome::BothRefuse) continue;
        if (mutant && outcome == Outcome::OnlyWeRefuse) {
            mutantsOnlyWeRefuse.push_back(name);
            continue;
        }
        ADD_FAILURE() << OutcomeName(outcome) << ": " << (ours.refused ? ours.why : theirs->second.why)
                      << difference;
    }
    for (const auto& [name, k] : known)
        ADD_FAILURE() << "a listed workbook was not read: " << name;

    std::string shown;
    for (const std::string& name : mutantsOnlyWeRefuse)
        shown += " " + name;
    std::cout << files.size() << " workbooks: " << counts[0] << " read alike, " << counts[1]
              << " refused by both, " << counts[2] << " refused by KOVA only (" << mutantsOnlyWeRefuse.size()
              << " of them mutated copies:" << shown << "), " << counts[3] << " refused by xlrd only, "
              << counts[4] << " read differently; " << listedCells
              << " cells of the workbooks read as listed (" << generatedFormulaCells
              << " formulas of the generated workbooks not compared); mutated copies with formulas KOVA "
                 "holds without a result where xlrd reads one:";
    for (const std::string& name : mutantsNoResults)
        std::cout << " " << name;
    std::cout << "\n";
}

TEST(XlrdDifferential, EveryCodePageOfExcel5TextsReadsAsXlrdReadsIt) {
    // Every byte from 0x80 on, alone and followed by an "A", in texts of an Excel 5.0/95 workbook of each
    // code page that the walk converts (1200, whose 8-bit texts xlrd takes for UTF-16, aside; the
    // C library has no converter for 720, which the walk refuses): read alike by the walk and by
    // xlrd, or refused by both. The last character is the one that glibc's CP1255 and CP1258
    // converters hold back until the conversion is flushed. Windows-1252's five undefined bytes
    // (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the one difference: KOVA keeps them as the control
    // characters of their numbers, as Windows converts them, where xlrd refuses the workbook.
    namespace biff = workbook::biff;
    using namespace biffstreams;
    ASSERT_TRUE(platform::Exists(kPython)) << "scripts/setup installs python3 and python3-xlrd";
    const uint16_t codePages[] = {437,  737,  775,  850,  852,  855,  857,   858,   860,  861,
                                  862,  863,  864,  865,  866,  869,  874,   1250,  1251, 1252,
                                  1253, 1254, 1255, 1256, 1257, 1258, 10000, 32768, 32769};
    TempSuite temp;
    struct Written {
        std::string path;
        uint16_t codePage;
        int byte;
        std::optional<std::string>
            ours; // the walk's texts (A1, a line break, A2), or nothing when it refused
    };
    std::vector<Written> written;
    std::vector<std::string> paths;
    for (const uint16_t codePage : codePages)
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const std::string text = std::string(1, static_cast<char>(byte)) + "A";
            const std::string stream =
                Stream({Label(0, 0, U16(2) + text) + Label(1, 0, U16(1) + text.substr(0, 1))}, biff::kBiff5,
                       Record(biff::kCodePage, U16(codePage)));
            const std::string path =
                temp.WriteFile("cp" + std::to_string(codePage) + "_" + std::to_string(byte) + ".xls",
                               CompoundDocument({{"Book", stream}}));
            const auto read = biff::ReadBook(stream);
            std::optional<std::string> ours;
            if (const auto* book = std::get_if<biff::Book>(&read))
                ours = book->at(0).cells.at(0).text + "\n" + book->at(0).cells.at(1).text;
            written.push_back({path, codePage, byte, ours});
            paths.push_back(path);
        }
    // xlrd's texts, by file: the UTF-8 bytes, or nothing when it refused.
    std::map<std::string, std::optional<std::string>> theirs;
    std::istringstream lines(RunXlrd(temp, paths));
    std::string file;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("FILE ", 0) == 0) {
            file = line.substr(5);
        } else if (line.rfind("REFUSED", 0) == 0) {
            theirs[file] = std::nullopt;
        } else if (line.rfind("T 1 1 ", 0) == 0) {
            theirs[file] = Unhex(line.substr(6));
        } else if (line.rfind("T 2 1 ", 0) == 0 && theirs[file]) {
            *theirs[file] += "\n" + Unhex(line.substr(6));
        }
    }
    int alike = 0, bothRefuse = 0;
    for (const Written& w : written) {
        SCOPED_TRACE("code page " + std::to_string(w.codePage) + ", byte " + std::to_string(w.byte));
        const auto it = theirs.find(w.path);
        ASSERT_NE(it, theirs.end());
        const bool undefinedIn1252 =
            (w.codePage == 1252 || w.codePage == 32769) &&
            (w.byte == 0x81 || w.byte == 0x8D || w.byte == 0x8F || w.byte == 0x90 || w.byte == 0x9D);
        if (undefinedIn1252) {
            EXPECT_FALSE(it->second.has_value());
            const std::string control = {'\xC2', static_cast<char>(w.byte), 'A', '\n',
                                         '\xC2', static_cast<char>(w.byte)};
            EXPECT_EQ(w.ours, control);
            continue;
        }
        if (!w.ours && !it->second) {
            ++bothRefuse;
            continue;
        }
        EXPECT_TRUE(w.ours.has_value()) << "refused by KOVA, read by xlrd";
        EXPECT_TRUE(it->second.has_value()) << "read by KOVA, refused by xlrd: " << *w.ours;
        if (!w.ours || !it->second) continue;
        EXPECT_EQ(*w.ours, *it->second);
        ++alike;
    }
    std::cout << written.size() << " texts: " << alike << " read alike, " << bothRefuse
              << " refused by both\n";
}
