// The formula computation against Gnumeric: every formula of the generated workbooks
// (tests/data/formulas: xlwt's source, LibreOffice's saves) and of the workbooks of tests/data and
// tests/data/producers is computed from the workbook's own cells and held to the value Gnumeric's
// recalculation gives it (tests/data/formulas/expected_*.tsv, tests/data/producers/
// gnumeric_values.tsv). A computed value equals Gnumeric's, kind and value (a number as the same double, but
// where Gnumeric's long double arithmetic is known to round otherwise, below); a formula may also hold no
// result where the computation refuses it. The refusals are counted by what refused them.
//
// The cells come from a small gatherer of this test's own: the constants as the record walk
// (BiffCells.h) hands them out, the FORMULA, SHRFMLA, ARRAY, EXTERNSHEET and SUPBOOK records from a
// pass over the records of each sheet.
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

#include "FormulaTestBook.h"
#include "platform/Files.h"
#include "workbook/BiffCells.h"
#include "workbook/CodePageText.h"
#include "workbook/FormulaCompute.h"
#include "workbook/reader/WorkbookStream.h"

namespace {

using workbook::formula::Computation;
using workbook::formula::Content;
using workbook::formula::Failure;
using workbook::formula::Place;
using workbook::formula::Value;

uint16_t Le16(std::string_view bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// A workbook gathered for the computation: its constants, formulas, shared formulas and arrays, and
// the EXTERNSHEET entries of its own sheets.
class GatheredBook : public formula_test::GatheredCells, public workbook::biff::CellSink {
public:
    using GatheredCells::Cell;

    // False when the stream cannot be gathered (a record cut short).
    bool Gather(std::string_view stream) {
        stream_ = stream;
        workbook::biff::ReadCells(stream, *this); // the constants; a refusal of the results is no matter
        if (!Records()) return false;
        for (Listed& cell : listed_)
            if (cell.sheet < worksheets_.size())
                cells[{worksheets_[cell.sheet], cell.row, cell.column}] = std::move(cell.content);
        return true;
    }

    std::vector<std::string> names;

    // CellSink: the constants (formula cells are gathered from their records).
    // The walk lists worksheets alone, in BOUNDSHEET order; the computation's sheet indices count
    // every sheet of BOUNDSHEET (charts and macro sheets too), as EXTERNSHEET does.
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
        listed_.push_back({uint32_t(names.size() - 1), cell.row, cell.column, std::move(content)});
    }

    std::optional<std::string> Text5(std::string_view bytes) const override {
        return workbook::biff::CodePageText(bytes, codePage_);
    }

    size_t FormulaCount() const { return formulas_; }
    // The BOUNDSHEET index of the `listed`th sheet of `names`.
    uint32_t BookSheet(uint32_t listed) const {
        return listed < worksheets_.size() ? worksheets_[listed] : 0;
    }

private:
    bool Records() {
        size_t at = 0;
        bool globals = true;
        while (globals && at + 4 <= stream_.size()) {
            const uint16_t id = Le16(stream_, at), length = Le16(stream_, at + 2);
            if (at + 4 + length > stream_.size()) return false;
            const std::string_view body = stream_.substr(at + 4, length);
            at += 4 + length;
            if (id == 0x0809) biff8 = Le16(body, 0) == 0x0600;
            if (id == 0x0042 && body.size() >= 2) codePage_ = Le16(body, 0);
            if (id == 0x0085 && body.size() >= 6) {
                if (uint8_t(body[5]) == workbook::biff::kWorksheet)
                    worksheets_.push_back(uint32_t(positions_.size()));
                positions_.push_back(uint32_t(Le16(body, 0) | (Le16(body, 2) << 16)));
            }
            if (id == 0x01AE) supbookInternal_.push_back(body.size() == 4 && Le16(body, 2) == 0x0401);
            if (id == 0x0017)
                for (size_t i = 0, n = Le16(body, 0); i < n && 2 + 6 * i + 6 <= body.size(); ++i)
                    xti_.emplace_back(Le16(body, 2 + 6 * i), Le16(body, 4 + 6 * i), Le16(body, 6 + 6 * i));
            globals = id != 0x000A;
        }
        sheets = uint32_t(positions_.size());
        for (const auto& [book, first, last] : xti_)
            externs.push_back({book < supbookInternal_.size() && supbookInternal_[book], first, last});
        for (uint32_t sheet : worksheets_)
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
            if ((id == 0x0006 || id == 0x0406) && body.size() >= 22 && 22u + Le16(body, 20) <= body.size()) {
                Content content;
                content.kind = Content::Kind::Formula;
                content.tokens = body.substr(22, Le16(body, 20));
                cells[{sheet, Le16(body, 0), Le16(body, 2)}] = content;
                ++formulas_;
            } else if (((id == 0x04BC || id == 0x00BC) && body.size() >= 10) ||
                       (id == 0x0221 && body.size() >= 14)) {
                const bool array = id == 0x0221;
                const size_t sizeAt = array ? 12 : 8;
                if (sizeAt + 2u + Le16(body, sizeAt) > body.size()) return false;
                Range range;
                range.lastRow = Le16(body, 2);
                range.lastColumn = uint8_t(body[5]);
                range.array = array;
                range.tokens = body.substr(sizeAt + 2, Le16(body, sizeAt));
                shared[{sheet, Le16(body, 0), uint8_t(body[4])}] = range;
            }
        }
        return false;
    }

    struct Listed {
        uint32_t sheet, row, column; // the sheet in the walk's list of worksheets
        Content content;
    };

    std::string_view stream_;
    std::vector<Listed> listed_;
    std::vector<uint32_t> worksheets_; // the BOUNDSHEET index of each worksheet the walk lists
    uint16_t codePage_ = 1252;
    std::vector<uint32_t> positions_;
    std::vector<bool> supbookInternal_;
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t>> xti_;
    size_t formulas_ = 0;
};

// One line of an expected-value file.
struct Expected {
    std::string file, sheet, cell, kind, value, lo, category, formula;
    std::string loKind, loValue; // LibreOffice's own value, where the file gives it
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

// The lines of a file of `fields` fields after its line of field names.
std::vector<std::vector<std::string>> ReadLines(const std::string& path, size_t fields) {
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(path, content), 0) << path;
    std::vector<std::vector<std::string>> lines;
    std::stringstream in(content);
    std::string line;
    std::getline(in, line); // the field names
    while (std::getline(in, line)) {
        lines.push_back(Fields(line));
        if (lines.back().size() != fields)
            ADD_FAILURE() << "a line of " << lines.back().size() << " fields in " << path;
        lines.back().resize(fields);
    }
    return lines;
}

// tests/data/formulas/expected_*.tsv: sheet, cell, kind, value, lo, lo_kind, lo_value, category, formula.
std::vector<Expected> ReadExpected(const std::string& path) {
    std::vector<Expected> rows;
    for (const std::vector<std::string>& f : ReadLines(path, 9))
        rows.push_back({"", f[0], f[1], f[2], f[3], f[4], f[7], f[8], f[5], f[6]});
    return rows;
}

// tests/data/producers/gnumeric_values.tsv: file, sheet, cell, kind, value.
std::vector<Expected> ReadProducerValues(const std::string& path) {
    std::vector<Expected> rows;
    for (const std::vector<std::string>& f : ReadLines(path, 5))
        rows.push_back({f[0], f[1], f[2], f[3], f[4], "", "", "", "", ""});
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
        return {"error", std::string(workbook::biff::ErrorCodeText(value.error).value_or("?"))};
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
    std::vector<std::string> refusedCells; // file sheet!cell: failure

    void Add(const Tally& other) {
        formulas += other.formulas, computed += other.computed, equal += other.equal;
        for (const auto& [failure, count] : other.refusals)
            refusals[failure] += count;
        for (const auto& [failure, categories] : other.refusedCategories)
            for (const auto& [category, count] : categories)
                refusedCategories[failure][category] += count;
        disagreements.insert(disagreements.end(), other.disagreements.begin(), other.disagreements.end());
        refusedCells.insert(refusedCells.end(), other.refusedCells.begin(), other.refusedCells.end());
    }

    void Print(const std::string& name) const {
        std::cout << name << ": " << formulas << " formulas, " << computed << " computed, " << equal
                  << " equal to Gnumeric's, " << disagreements.size() << " not\n";
        for (const auto& [failure, count] : refusals) {
            std::cout << "  no result, " << failure << ": " << count;
            const auto categories = refusedCategories.find(failure);
            if (categories != refusedCategories.end() && !categories->second.begin()->first.empty()) {
                std::cout << " (";
                for (const auto& [category, n] : categories->second)
                    std::cout << category << " " << n
                              << (&n == &categories->second.rbegin()->second ? "" : ", ");
                std::cout << ")";
            }
            std::cout << "\n";
        }
        for (const std::string& disagreement : disagreements)
            std::cout << "  DIFFERS " << disagreement << "\n";
    }
};

// The workbook in tests/data/`file`, gathered; false when it holds no workbook stream or cannot be
// gathered.
bool Gathered(const std::string& file, std::string& bytes, std::optional<workbook::StreamBytes>& stream,
              GatheredBook& book) {
    if (platform::ReadWholeFile(std::string(KOVA_SOURCE_DIR) + "/tests/data/" + file, bytes) != 0)
        return false;
    stream = workbook::WorkbookStream(bytes);
    return stream && book.Gather(stream->View());
}

// Every row's formula computed from `book` and compared with Gnumeric's value.
Tally Compare(const GatheredBook& book, const std::vector<Expected>& rows) {
    Tally tally;
    Computation computation(book);
    for (const Expected& row : rows) {
        ++tally.formulas;
        uint32_t sheet = 0;
        while (sheet < book.names.size() && book.names[sheet] != row.sheet)
            ++sheet;
        Place place;
        if (sheet < book.names.size()) place.sheet = book.BookSheet(sheet);
        if (sheet == book.names.size() || !CellName(row.cell, place.row, place.column)) {
            ADD_FAILURE() << row.file << ": no cell " << row.sheet << "!" << row.cell;
            continue;
        }
        const std::optional<Value> value = computation.Compute(place);
        if (!value) {
            const std::string failure = FailureName(computation.LastFailure());
            ++tally.refusals[failure];
            ++tally.refusedCategories[failure][row.category.substr(0, row.category.find(':'))];
            tally.refusedCells.push_back(row.file + " " + row.sheet + "!" + row.cell + ": " + failure);
            continue;
        }
        ++tally.computed;
        if (SameAsGnumeric(*value, row)) {
            ++tally.equal;
            continue;
        }
        const auto [kind, text] = Encoded(*value);
        tally.disagreements.push_back(row.file + " " + row.sheet + "!" + row.cell + " =" + row.formula +
                                      " [" + row.category + "]: Gnumeric " + row.kind + " " + row.value +
                                      ", computed " + kind + " " + text);
    }
    return tally;
}

TEST(FormulaDifferential, EveryComputedFormulaOfTheGeneratedWorkbooksIsGnumericsValue) {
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
        std::string bytes;
        std::optional<workbook::StreamBytes> stream;
        GatheredBook book;
        ASSERT_TRUE(Gathered(std::string("formulas/") + f.workbook, bytes, stream, book));
        const std::vector<Expected> rows =
            ReadExpected(std::string(KOVA_SOURCE_DIR) + "/tests/data/formulas/" + f.expected);
        EXPECT_EQ(rows.size(), book.FormulaCount()) << "every formula cell has its line";
        const Tally tally = Compare(book, rows);
        tally.Print(f.workbook);
        EXPECT_TRUE(tally.disagreements.empty());
        // Most of the set is computed: a computation that refused what it should compute would
        // pass the comparison above. (xlwt's file and LibreOffice's save of it: 86%; LibreOffice's
        // saves of the formulas xlwt cannot write, more of them outside the set: 76%.)
        EXPECT_GT(tally.computed, tally.formulas * 3 / 4);
    }
}

// The formulas of the reports and other workbooks of tests/data and tests/data/producers: those of
// the computed set give Gnumeric's values.
TEST(FormulaDifferential, EveryComputedFormulaOfTheProducersFilesIsGnumericsValue) {
    const std::vector<Expected> rows =
        ReadProducerValues(std::string(KOVA_SOURCE_DIR) + "/tests/data/producers/gnumeric_values.tsv");
    std::map<std::string, std::vector<Expected>> byFile;
    for (const Expected& row : rows)
        byFile[row.file].push_back(row);
    Tally all;
    for (const auto& [file, fileRows] : byFile) {
        SCOPED_TRACE(file);
        std::string bytes;
        std::optional<workbook::StreamBytes> stream;
        GatheredBook book;
        ASSERT_TRUE(Gathered(file, bytes, stream, book));
        const Tally tally = Compare(book, fileRows);
        tally.Print(file);
        all.Add(tally);
    }
    all.Print("every file");
    for (const std::string& cell : all.refusedCells)
        std::cout << "  no result " << cell << "\n";
    EXPECT_TRUE(all.disagreements.empty());
    EXPECT_GT(all.computed, all.formulas / 2);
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
// (tests/data/producers/gnumeric_values.tsv), or holds no result (the workbook refused whole when
// it says after its cells that they were saved before a recalculation); the few where a writer's
// stored result is believed and the sheet shows otherwise are listed.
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
    std::map<std::string, std::vector<Expected>> byFile;
    for (const Expected& row : ReadProducerValues(data + "producers/gnumeric_values.tsv"))
        byFile[row.file].push_back(row);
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
            // Results said only after they were handed out to have been saved before a
            // recalculation (an UNCALCED after a worksheet's first cell): the workbook is refused,
            // none of its results read.
            EXPECT_EQ(refusal->reason, workbook::biff::Refusal::Reason::NoResults);
            cells += rows.size();
            noResults["(the workbook refused: saved before a recalculation)"] += rows.size();
            filesWithoutResults.insert(name);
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
    // Only the reports written to be refused for such a formula, their neighbours with one in a
    // cell the import does not read, and the report whose results were saved before a
    // recalculation, hold a formula without a result.
    for (const std::string& name : filesWithoutResults)
        EXPECT_TRUE(
            name.find("vlookup") != std::string::npos || name.find("text_symbol") != std::string::npos ||
            name.find("summary_max") != std::string::npos || name.find("late_uncalced") != std::string::npos)
            << name;
}

} // namespace
