// The formula computation against Gnumeric: every formula of the generated workbooks
// (tests/data/formulas: xlwt's source, LibreOffice's saves) is computed from the workbook's own
// cells and held to the value Gnumeric's recalculation gives it (the expected_*.tsv files). A
// computed value equals Gnumeric's, kind and value (a number as the same double, but where
// Gnumeric's long double arithmetic is known to round otherwise, below); a formula may also hold no
// result where the computation refuses it. The refusals are counted by what refused them.
//
// The cells come from a small gatherer of this test's own: the constants as the record walk
// (BiffCells.h) hands them out, the FORMULA, SHRFMLA, ARRAY, EXTERNSHEET and SUPBOOK records from a
// pass over the records of each sheet (BIFF8: the generated workbooks are Excel 97-2003 files).
//
// Then the reading as KOVA makes it, through the walk, which computes only the formulas whose
// stored results it does not believe: each formula cell of the generated workbooks, and of every
// test workbook (tests/data/producers/gnumeric_values.tsv, Gnumeric's recalculation of each),
// reads as Gnumeric's value, as a stored result believed, or as a cell without a result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/Files.h"
#include "workbook/BiffCells.h"
#include "workbook/FormulaCompute.h"
#include "workbook/reader/WorkbookStream.h"

namespace {

using workbook::formula::Computation;
using workbook::formula::Content;
using workbook::formula::Failure;
using workbook::formula::Place;
using workbook::formula::SharedFormula;
using workbook::formula::SheetReference;
using workbook::formula::SheetSpan;
using workbook::formula::Value;

uint16_t Le16(std::string_view bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// A workbook gathered for the computation: its constants, formulas, shared formulas and arrays, and
// the EXTERNSHEET entries of its own sheets.
class GatheredBook : public workbook::formula::Book, public workbook::biff::CellSink {
public:
    // False when the stream cannot be gathered (not BIFF8, a record cut short).
    bool Gather(std::string_view stream) {
        stream_ = stream;
        workbook::biff::ReadCells(stream, *this); // the constants; a refusal of the results is no matter
        return Records();
    }

    std::vector<std::string> names;

    // CellSink: the constants (formula cells are gathered from their records).
    void Sheet(std::string_view utf8Name) override { names.emplace_back(utf8Name); }
    void Cell(const workbook::biff::ResultCell& cell) override {
        if (cell.fromFormula) return;
        using Kind = workbook::biff::ResultCell::Kind;
        Value value;
        switch (cell.kind) {
        case Kind::Number:
            value = Value::Number(cell.number);
            break;
        case Kind::Text:
            value = Value::Text(cell.text);
            break;
        case Kind::Boolean:
            value = Value::Boolean(cell.boolean);
            break;
        case Kind::Error:
            value = Value::Error(cell.error);
            break;
        case Kind::NoResult:
            return;
        }
        Content content;
        content.kind = Content::Kind::Value;
        content.value = std::move(value);
        cells_[{uint32_t(names.size() - 1), cell.row, cell.column}] = content;
    }

    bool Biff8() const override { return true; }
    uint32_t SheetCount() const override { return uint32_t(positions_.size()); }
    Content Cell(const Place& place) const override {
        const auto found = cells_.find({place.sheet, place.row, place.column});
        return found == cells_.end() ? Content() : found->second;
    }
    SharedFormula Shared(const Place& cell, uint32_t row, uint32_t column) const override {
        SharedFormula shared;
        const auto found = shared_.find({cell.sheet, row, column});
        if (found == shared_.end()) return shared;
        const Range& range = found->second;
        if (cell.row < row || cell.row > range.lastRow || cell.column < column ||
            cell.column > range.lastColumn)
            return shared;
        shared.kind = range.array ? SharedFormula::Kind::ArrayOrTable : SharedFormula::Kind::Shared;
        shared.tokens = range.tokens;
        return shared;
    }
    std::optional<SheetSpan> Sheets(const SheetReference& reference) const override {
        if (reference.index >= xti_.size()) return std::nullopt;
        const auto [book, first, last] = xti_[reference.index];
        if (book >= supbookInternal_.size() || !supbookInternal_[book]) return std::nullopt;
        if (first > last || last >= positions_.size()) return std::nullopt;
        return SheetSpan{first, last};
    }
    std::optional<std::string> Text5(std::string_view) const override { return std::nullopt; }

    size_t FormulaCount() const { return formulas_; }

private:
    struct Range {
        uint32_t lastRow = 0, lastColumn = 0;
        bool array = false;
        std::string_view tokens;
    };

    bool Records() {
        size_t at = 0;
        bool globals = true;
        while (globals && at + 4 <= stream_.size()) {
            const uint16_t id = Le16(stream_, at), length = Le16(stream_, at + 2);
            if (at + 4 + length > stream_.size()) return false;
            const std::string_view body = stream_.substr(at + 4, length);
            at += 4 + length;
            if (id == 0x0809 && Le16(body, 0) != 0x0600) return false; // BIFF8 only
            if (id == 0x0085) positions_.push_back(uint32_t(Le16(body, 0) | (Le16(body, 2) << 16)));
            if (id == 0x01AE) supbookInternal_.push_back(body.size() == 4 && Le16(body, 2) == 0x0401);
            if (id == 0x0017)
                for (size_t i = 0, n = Le16(body, 0); i < n && 2 + 6 * i + 6 <= body.size(); ++i)
                    xti_.emplace_back(Le16(body, 2 + 6 * i), Le16(body, 4 + 6 * i), Le16(body, 6 + 6 * i));
            globals = id != 0x000A;
        }
        for (uint32_t sheet = 0; sheet < positions_.size(); ++sheet)
            if (!SheetRecords(sheet)) return false;
        return true;
    }

    bool SheetRecords(uint32_t sheet) {
        size_t at = positions_[sheet];
        for (int depth = 0; at + 4 <= stream_.size();) {
            const uint16_t id = Le16(stream_, at), length = Le16(stream_, at + 2);
            if (at + 4 + length > stream_.size()) return false;
            const std::string_view body = stream_.substr(at + 4, length);
            at += 4 + length;
            if (id == 0x0809) ++depth;
            if (id == 0x000A && --depth == 0) return true;
            if (depth != 1) continue;
            if (id == 0x0006 && body.size() >= 22 && 22u + Le16(body, 20) <= body.size()) {
                Content content;
                content.kind = Content::Kind::Formula;
                content.tokens = body.substr(22, Le16(body, 20));
                cells_[{sheet, Le16(body, 0), Le16(body, 2)}] = content;
                ++formulas_;
            } else if ((id == 0x04BC && body.size() >= 10) || (id == 0x0221 && body.size() >= 14)) {
                const bool array = id == 0x0221;
                const size_t sizeAt = array ? 12 : 8;
                if (sizeAt + 2u + Le16(body, sizeAt) > body.size()) return false;
                Range range;
                range.lastRow = Le16(body, 2);
                range.lastColumn = uint8_t(body[5]);
                range.array = array;
                range.tokens = body.substr(sizeAt + 2, Le16(body, sizeAt));
                shared_[{sheet, Le16(body, 0), uint8_t(body[4])}] = range;
            }
        }
        return false;
    }

    using Key = std::tuple<uint32_t, uint32_t, uint32_t>;
    std::string_view stream_;
    std::vector<uint32_t> positions_;
    std::vector<bool> supbookInternal_;
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> xti_;
    std::map<Key, Content> cells_;
    std::map<Key, Range> shared_;
    size_t formulas_ = 0;
};

// One line of an expected_*.tsv file.
struct Expected {
    std::string sheet, cell, kind, value, loKind, loValue, category, formula;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    }
    return out;
}

std::vector<Expected> ReadExpected(const std::string& path) {
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content), 0) << path;
    std::vector<Expected> rows;
    std::stringstream in(content);
    std::string line;
    std::getline(in, line); // the field names
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 9) {
            ADD_FAILURE() << "a line of " << f.size() << " fields in " << path;
            continue;
        }
        rows.push_back({f[0], f[1], f[2], f[3], f[5], f[6], f[7], f[8]});
    }
    return rows;
}

bool CellName(const std::string& name, uint32_t& row, uint32_t& column) {
    size_t i = 0;
    column = 0;
    for (; i < name.size() && name[i] >= 'A' && name[i] <= 'Z'; ++i)
        column = column * 26 + uint32_t(name[i] - 'A' + 1);
    if (i == 0 || i == name.size()) return false;
    row = uint32_t(std::stoul(name.substr(i))) - 1;
    --column;
    return true;
}

std::string ErrorName(uint8_t code) {
    return std::string(workbook::biff::ErrorCodeText(code).value_or("?"));
}

// A value in the files' encoding: its kind and its value.
std::pair<std::string, std::string> Encoded(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Empty:
        return {"empty", ""};
    case Value::Kind::Number: {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value.number);
        return {"number", text};
    }
    case Value::Kind::Text:
        return {"text", value.text};
    case Value::Kind::Boolean:
        return {"boolean", value.boolean ? "TRUE" : "FALSE"};
    case Value::Kind::Error:
        return {"error", ErrorName(value.error)};
    }
    return {"?", ""};
}

const char* FailureName(Failure failure) {
    switch (failure) {
    case Failure::None:
        return "none";
    case Failure::Outside:
        return "outside the set";
    case Failure::Cycle:
        return "a cycle";
    case Failure::NoValue:
        return "needs a cell without a value";
    case Failure::Budget:
        return "beyond the budget";
    case Failure::Damaged:
        return "a damaged expression";
    case Failure::NotAFormula:
        return "not a formula";
    }
    return "?";
}

// Whether the computed value is Gnumeric's: the same kind and value, a number as the same double
// (0 and -0 alike) or one within 4 units in the last place of it. Gnumeric computes in long double
// and rounds to double only at the end; the computation, as Excel does, rounds every step to
// double, so that a sum of several fractions may end an ulp or two away.
bool SameAsGnumeric(const Value& value, const Expected& expected) {
    const auto [kind, text] = Encoded(value);
    if (kind != expected.kind) return false;
    if (kind == "text") return value.text == Unescaped(expected.value);
    if (kind != "number") return text == expected.value;
    const double gnumeric = std::strtod(expected.value.c_str(), nullptr);
    if (value.number == gnumeric) return true;
    double step = gnumeric;
    for (int ulps = 0; ulps < 4; ++ulps)
        step = std::nextafter(step, value.number);
    return value.number >= std::fmin(gnumeric, step) && value.number <= std::fmax(gnumeric, step);
}

struct Tally {
    size_t formulas = 0, computed = 0, equal = 0;
    std::map<std::string, size_t> refusals;                                 // by failure
    std::map<std::string, std::map<std::string, size_t>> refusedCategories; // by failure, category group
    std::vector<std::string> disagreements;
};

Tally Differential(const std::string& workbookFile, const std::string& expectedFile) {
    Tally tally;
    const std::string folder = std::string(KOVA_SOURCE_DIR) + "/tests/data/formulas/";
    std::string file;
    EXPECT_EQ(platform::ReadWholeFile(folder + workbookFile, file), 0) << workbookFile;
    std::optional<workbook::StreamBytes> stream = workbook::WorkbookStream(file);
    if (!stream) {
        ADD_FAILURE() << workbookFile << ": no workbook stream";
        return tally;
    }
    GatheredBook book;
    if (!book.Gather(stream->View())) {
        ADD_FAILURE() << workbookFile << ": not gathered";
        return tally;
    }
    const std::vector<Expected> rows = ReadExpected(folder + expectedFile);
    EXPECT_EQ(rows.size(), book.FormulaCount()) << workbookFile << ": every formula cell has its line";
    Computation computation(book);
    for (const Expected& row : rows) {
        ++tally.formulas;
        uint32_t sheet = 0;
        while (sheet < book.names.size() && book.names[sheet] != row.sheet)
            ++sheet;
        Place place;
        place.sheet = sheet;
        if (sheet == book.names.size() || !CellName(row.cell, place.row, place.column)) {
            ADD_FAILURE() << workbookFile << ": no cell " << row.sheet << "!" << row.cell;
            continue;
        }
        const std::optional<Value> value = computation.Compute(place);
        if (!value) {
            const std::string failure = FailureName(computation.LastFailure());
            ++tally.refusals[failure];
            ++tally.refusedCategories[failure][row.category.substr(0, row.category.find(':'))];
            continue;
        }
        ++tally.computed;
        if (SameAsGnumeric(*value, row)) {
            ++tally.equal;
            continue;
        }
        const auto [kind, text] = Encoded(*value);
        tally.disagreements.push_back(row.sheet + "!" + row.cell + " =" + row.formula + " [" + row.category +
                                      "]: Gnumeric " + row.kind + " " + row.value + ", computed " + kind +
                                      " " + text);
    }
    std::cout << workbookFile << ": " << tally.formulas << " formulas, " << tally.computed << " computed, "
              << tally.equal << " equal to Gnumeric's, " << tally.disagreements.size() << " not\n";
    for (const auto& [failure, count] : tally.refusals) {
        std::cout << "  no result, " << failure << ": " << count << " (";
        for (const auto& [category, n] : tally.refusedCategories[failure])
            std::cout << category << " " << n << ", ";
        std::cout << ")\n";
    }
    for (const std::string& disagreement : tally.disagreements)
        std::cout << "  DIFFERS " << disagreement << "\n";
    return tally;
}

TEST(FormulaDifferential, EveryComputedFormulaIsGnumericsValue) {
    const struct {
        const char* workbook;
        const char* expected;
    } files[] = {
        {"xlwt_formulas.xls", "expected_xlwt_formulas.tsv"},
        {"lo_formulas.xls", "expected_lo_formulas.tsv"},
        {"lo_ods_formulas.xls", "expected_lo_ods_formulas.tsv"},
        {"lo2_ods_formulas.xls", "expected_lo2_ods_formulas.tsv"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.workbook);
        const Tally tally = Differential(f.workbook, f.expected);
        EXPECT_TRUE(tally.disagreements.empty());
        // Most of the set is computed: a computation that refused what it should compute would
        // pass the comparison above.
        EXPECT_GT(tally.computed, tally.formulas / 2);
    }
}

// The cells of a walk (ReadCells), by sheet name and place.
class WalkedCells : public workbook::biff::CellSink {
public:
    void Sheet(std::string_view utf8Name) override { sheet_ = std::string(utf8Name); }
    void Cell(const workbook::biff::ResultCell& cell) override {
        cells[{sheet_, cell.row, cell.column}] = cell;
    }
    std::map<std::tuple<std::string, uint32_t, uint32_t>, workbook::biff::ResultCell> cells;

private:
    std::string sheet_;
};

std::optional<Value> ValueOf(const workbook::biff::ResultCell& cell) {
    using Kind = workbook::biff::ResultCell::Kind;
    switch (cell.kind) {
    case Kind::Number:
        return Value::Number(cell.number);
    case Kind::Text:
        return Value::Text(cell.text);
    case Kind::Boolean:
        return Value::Boolean(cell.boolean);
    case Kind::Error:
        return Value::Error(cell.error);
    case Kind::NoResult:
        break;
    }
    return std::nullopt;
}

// Whether `value` is LibreOffice's own value of the cell (the expected file's lo_kind and
// lo_value): a result its save stored as it computed it. 0 and -0 alike.
bool SameAsLibreOffices(const Value& value, const Expected& expected) {
    Expected own = expected;
    own.kind = expected.loKind;
    own.value = expected.loValue;
    const auto [kind, text] = Encoded(value);
    if (kind == "number" && own.kind == "number")
        return value.number == std::strtod(own.value.c_str(), nullptr);
    return SameAsGnumeric(value, own);
}

// The walk (ReadCells) gives each formula cell of these workbooks Gnumeric's value, LibreOffice's
// own stored one where that is to be believed, or no result saying why; never the 0 or FALSE that
// LibreOffice's save stores for a text, nor xlwt's empty text. xlwt saves no result: every formula
// is computed. LibreOffice stores a result in the kind of its cell's format: a formula that can
// give a text or a boolean and holds a number, and one that holds a boolean, is computed; every
// other result is believed.
TEST(FormulaDifferential, TheWalkGivesGnumericsValueWhereTheStoredResultIsNotBelieved) {
    const struct {
        const char* workbook;
        const char* expected;
        bool libreOffice;
    } files[] = {
        {"xlwt_formulas.xls", "expected_xlwt_formulas.tsv", false},
        {"lo_formulas.xls", "expected_lo_formulas.tsv", true},
        {"lo_ods_formulas.xls", "expected_lo_ods_formulas.tsv", true},
        {"lo2_ods_formulas.xls", "expected_lo2_ods_formulas.tsv", true},
    };
    const std::string folder = std::string(KOVA_SOURCE_DIR) + "/tests/data/formulas/";
    for (const auto& f : files) {
        SCOPED_TRACE(f.workbook);
        std::string file;
        ASSERT_EQ(platform::ReadWholeFile(folder + f.workbook, file), 0);
        const std::optional<workbook::StreamBytes> stream = workbook::WorkbookStream(file);
        ASSERT_TRUE(stream);
        WalkedCells walked;
        const std::optional<workbook::biff::Refusal> refusal =
            workbook::biff::ReadCells(stream->View(), walked);
        ASSERT_FALSE(refusal);
        size_t gnumerics = 0, texts = 0, libreOffices = 0;
        std::map<std::string, size_t> noResults;
        std::vector<std::string> others;
        for (const Expected& row : ReadExpected(folder + f.expected)) {
            uint32_t r = 0, c = 0;
            ASSERT_TRUE(CellName(row.cell, r, c)) << row.cell;
            const auto found = walked.cells.find({row.sheet, r, c});
            if (found == walked.cells.end()) {
                others.push_back(row.sheet + "!" + row.cell + ": no cell");
                continue;
            }
            const std::optional<Value> value = ValueOf(found->second);
            if (!value) {
                ++noResults[workbook::CellValue::NoResultText(found->second.noResult)];
                continue;
            }
            if (SameAsGnumeric(*value, row)) {
                ++gnumerics;
                texts += row.kind == "text";
                continue;
            }
            // A stored result believed: LibreOffice's own value (never a lost text: its own value
            // of such a cell is the text).
            if (f.libreOffice && SameAsLibreOffices(*value, row)) {
                ++libreOffices;
                continue;
            }
            const auto [kind, text] = Encoded(*value);
            others.push_back(row.sheet + "!" + row.cell + " =" + row.formula + ": Gnumeric " + row.kind +
                             " " + row.value + ", LibreOffice " + row.loKind + " " + row.loValue + ", read " +
                             kind + " " + text);
        }
        std::cout << f.workbook << " through the walk: " << gnumerics << " Gnumeric's value (" << texts
                  << " of them texts), " << libreOffices << " LibreOffice's own stored value";
        for (const auto& [why, count] : noResults)
            std::cout << ", " << count << " " << why;
        std::cout << "\n";
        for (const std::string& other : others)
            std::cout << "  NEITHER " << other << "\n";
        EXPECT_TRUE(others.empty());
        EXPECT_GT(texts, 0u);
        if (!f.libreOffice) {
            EXPECT_EQ(noResults.size(), noResults.count("(no result: saved without it)"));
        } else {
            EXPECT_EQ(noResults.count("(no result: saved without it)") +
                          noResults.count("(no result: its writer computes none)"),
                      0u);
        }
    }
}

// Every formula cell of every test workbook (tests/data, its producers and their remedies' outputs)
// reads through the walk as the sheet shows it, Gnumeric's recalculation of the file
// (tests/data/producers/gnumeric_values.tsv), or holds no result; the few where a writer's stored
// result is believed and the sheet shows otherwise are listed.
TEST(FormulaDifferential, EveryTestWorkbooksFormulasReadAsTheSheetShowsThem) {
    // Cells whose stored result is believed where Gnumeric's recalculation differs, by
    // "file sheet!cell": KOVA's value.
    const std::map<std::string, const char*> believed = {
        // A running total, L2 =N(H2) of an empty cell and L3 =L2+N(H3) down: Gnumeric's N of an
        // empty cell is #NUM!, Excel's and LibreOffice's 0, whose results LibreOffice stored.
        {"lo_layout1.xls Trades!L2", "number 0"},       {"lo_layout1.xls Trades!L3", "number 500"},
        {"lo_layout1.xls Trades!L4", "number 500"},     {"lo_layout1.xls Trades!L5", "number 362.5"},
        {"lo_layout1.xls Trades!L6", "number 362.5"},   {"lo_layout1.xls Trades!L7", "number 625"},
        {"lo_layout1.xls Trades!L8", "number 625"},     {"lo_layout1.xls Trades!L9", "number 612.5"},
        {"lo_layout1.xls Trades!L10", "number 612.5"},  {"lo_layout1.xls Trades!L11", "number 1862.5"},
        {"lo_layout1.xls Trades!L12", "number 1862.5"}, {"lo_layout1.xls Trades!L13", "number 1862"},
    };
    const std::string data = std::string(KOVA_SOURCE_DIR) + "/tests/data/";
    std::string content;
    ASSERT_EQ(platform::ReadWholeFile(data + "producers/gnumeric_values.tsv", content), 0);
    std::map<std::string, std::vector<Expected>> byFile;
    std::stringstream lines(content);
    std::string line;
    std::getline(lines, line); // the field names
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 5u) << line;
        byFile[f[0]].push_back({f[1], f[2], f[3], f[4], "", "", "", ""});
    }
    ASSERT_GT(byFile.size(), 90u);
    size_t cells = 0, asShown = 0, listed = 0;
    std::map<std::string, size_t> noResults;
    std::set<std::string> filesWithoutResults;
    for (const auto& [name, rows] : byFile) {
        SCOPED_TRACE(name);
        std::string file;
        ASSERT_EQ(platform::ReadWholeFile(data + name, file), 0);
        const std::optional<workbook::StreamBytes> stream = workbook::WorkbookStream(file);
        ASSERT_TRUE(stream);
        WalkedCells walked;
        if (const std::optional<workbook::biff::Refusal> refusal =
                workbook::biff::ReadCells(stream->View(), walked)) {
            ADD_FAILURE() << "refused, reason " << int(refusal->reason);
            continue;
        }
        for (const Expected& row : rows) {
            ++cells;
            uint32_t r = 0, c = 0;
            ASSERT_TRUE(CellName(row.cell, r, c)) << row.cell;
            const auto found = walked.cells.find({row.sheet, r, c});
            ASSERT_NE(found, walked.cells.end()) << row.sheet << "!" << row.cell;
            const std::optional<Value> value = ValueOf(found->second);
            if (!value) {
                ++noResults[workbook::CellValue::NoResultText(found->second.noResult)];
                filesWithoutResults.insert(name);
                continue;
            }
            if (SameAsGnumeric(*value, row)) {
                ++asShown;
                continue;
            }
            const auto [kind, text] = Encoded(*value);
            const std::string place = name + " " + row.sheet + "!" + row.cell;
            const auto known = believed.find(place);
            if (known != believed.end() && kind + " " + text == known->second) {
                ++listed;
                continue;
            }
            ADD_FAILURE() << place << ": the sheet shows " << row.kind << " " << row.value << ", read "
                          << kind << " " << text;
        }
    }
    std::cout << cells << " formula cells of " << byFile.size() << " workbooks: " << asShown
              << " as the sheet shows them, " << listed << " stored results believed where the sheet shows "
              << "otherwise";
    for (const auto& [why, count] : noResults)
        std::cout << ", " << count << " " << why;
    std::cout << "; without a result in:";
    for (const std::string& name : filesWithoutResults)
        std::cout << " " << name;
    std::cout << "\n";
    // Only the reports written to be refused for such a formula, and their neighbours with one in a
    // cell the import does not read, hold a formula without a result.
    for (const std::string& name : filesWithoutResults)
        EXPECT_TRUE(name.find("vlookup") != std::string::npos ||
                    name.find("text_symbol") != std::string::npos ||
                    name.find("summary_max") != std::string::npos)
            << name;
}

} // namespace
