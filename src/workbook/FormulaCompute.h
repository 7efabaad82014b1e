#pragma once
// The computation of a workbook's formulas from its own cells, for the formulas whose stored
// result is lost (LibreOffice writes the text result of a formula it read from an .xls file as the
// number 0) or was never computed (JExcelApi, xlwt, WriteExcel, Apache POI unevaluated). It
// computes a small, stated set (the table below) as the spreadsheet programs do; a formula outside
// that set, or one that needs a cell it cannot compute, holds no result: a wrong value is worse
// than none.
//
// The parsed expression is outside input: every token is read through the token table of
// FormulaTokens.h, bounds-checked against the expression, and nothing is read past its end; a
// token cut short, a token the table does not know, a jump that leaves the expression or goes
// backwards, or a stack that does not end with one value is a damaged expression (no result).
//
// What is computed (Excel's semantics, held to Gnumeric's recalculation of generated workbooks:
// tests/workbook/FormulaDifferentialTest.cpp). "No result" marks where the spreadsheet programs
// answer differently from one another, so that no one answer can be taken for the file's:
//
// | token or function      | id / number  | what it computes                                       |
// |------------------------|--------------|--------------------------------------------------------|
// | tInt, tNum             | 0x1E, 0x1F   | the number                                             |
// | tStr                   | 0x17         | the text (BIFF8 Latin-1 or UTF-16LE; BIFF5 the book's  |
// |                        |              | code page through Book::Text5)                         |
// | tBool, tErr            | 0x1D, 0x1C   | the boolean, the error code                            |
// | tMissArg               | 0x16         | a branch of IF or CHOOSE left out: 0; anywhere else    |
// |                        |              | no result                                              |
// | tParen                 | 0x15         | nothing (the parenthesis is in the token order)        |
// | tAdd tSub tMul tDiv    | 0x03-0x06    | number op number, each step rounded to a double; an    |
// |                        |              | operand converted: a text that is a plain decimal      |
// |                        |              | (" 12 ", "-1.5e3") its number, a text of ASCII letters |
// |                        |              | and signs without a digit #VALUE!, a boolean 1/0, an   |
// |                        |              | empty cell 0; x/0 #DIV/0!. No result: any other text   |
// |                        |              | ("$5", "5%", "1/2", "12:00", "TRUE", non-ASCII), a     |
// |                        |              | result beyond a double's range, a sum or difference of |
// |                        |              | opposite signs below 1e-13 of the larger operand       |
// |                        |              | (Excel gives 0, Gnumeric the remainder)                |
// | tPower                 | 0x07         | x^y; 0^0 and a negative base with a fraction exponent  |
// |                        |              | #NUM!; 0^negative no result (Excel #DIV/0!, Gnumeric   |
// |                        |              | #NUM!)                                                 |
// | tUminus tPercent       | 0x13 0x14    | -x, x/100, the operand converted as in +               |
// | tUplus                 | 0x12         | +x of a number; of any other value no result (Excel    |
// |                        |              | leaves it as it is, Gnumeric takes its number)         |
// | tConcat                | 0x08         | text & text: a number in general form (GeneralNumber-  |
// |                        |              | Text), a boolean "TRUE"/"FALSE", an empty cell "";     |
// |                        |              | beyond 32,767 characters #VALUE!. A number whose       |
// |                        |              | general form is not its exact value (0.1+0.2; below    |
// |                        |              | 1e-4 or from 1e15 on): no result (the programs write   |
// |                        |              | 15, 17 or 20 digits)                                   |
// | tLT tLE tEQ tGE tGT tNE| 0x09-0x0E    | numbers by value; texts without regard to case; the    |
// |                        |              | kinds in the order number < text < boolean; an empty   |
// |                        |              | cell as 0, "" or FALSE beside the other side's kind;   |
// |                        |              | "" before every text. No result: numbers apart by less |
// |                        |              | than 1e-13 of the larger (Excel takes them for equal), |
// |                        |              | an ordering of texts not of ASCII letters, digits and  |
// |                        |              | spaces alone, different non-ASCII texts                |
// | tRef tArea tRefN tAreaN| 0x24 0x25    | a reference (tRefN/tAreaN relative to the formula's    |
// |                        | 0x2C 0x2D    | own cell, wrapping at the grid's edge); as a value, a  |
// |                        |              | cell's value, an area's by implicit intersection with  |
// |                        |              | the formula's row or column (else #VALUE!)             |
// | tRef3d tArea3d         | 0x3A 0x3B    | the same on the sheets Book::Sheets names (relative    |
// |                        |              | offsets only in a shared formula); another workbook's: |
// |                        |              | no result; several sheets as a value #VALUE! (SUM,     |
// |                        |              | AND, OR take them)                                     |
// | tRefErr tAreaErr (3d)  | 0x2A 0x2B    | #REF!                                                  |
// |                        | 0x3C 0x3D    |                                                        |
// | tExp                   | 0x01         | the shared formula (SHRFMLA) of Book::Shared, computed |
// |                        |              | at the formula's own cell; an ARRAY or TABLE formula:  |
// |                        |              | no result                                              |
// | tAttr                  | 0x19         | SUM of one argument (tAttrSum); IF's and CHOOSE's      |
// |                        |              | jumps, volatile and spaces: nothing (the expression is |
// |                        |              | read whole; only the branch taken is computed)         |
// | IF                     | 1            | IF(c, a [, b]): c converted to a boolean (a number     |
// |                        |              | other than 0 TRUE, the texts "TRUE"/"FALSE"); a        |
// |                        |              | missing b gives FALSE; any other text c no result      |
// |                        |              | (Excel #VALUE!, Gnumeric FALSE)                        |
// | CHOOSE                 | 100          | CHOOSE(i, ...): i truncated, an empty cell 0; out of   |
// |                        |              | range #VALUE!; i a text, boolean, error or between 0   |
// |                        |              | and 1: no result                                       |
// | AND, OR                | 36, 37       | areas' numbers and booleans (texts and empty cells     |
// |                        |              | left out), values given themselves; none left #VALUE!; |
// |                        |              | a text given itself no result                          |
// | NOT                    | 38           | NOT(x), x converted as IF's condition                  |
// | TRUE, FALSE, NA        | 34, 35, 10   | the booleans; #N/A (LibreOffice writes #N/A as NA())   |
// | SUM                    | 4            | areas' numbers (texts, booleans and empty cells left   |
// |                        |              | out) and numbers given themselves, added in order; a   |
// |                        |              | text or boolean given itself no result (Excel takes    |
// |                        |              | its number, Gnumeric leaves it out); a cancellation as |
// |                        |              | in +                                                   |
// | ROUND                  | 27           | ROUND(x, n), n truncated, half away from zero; where   |
// |                        |              | the double's exact value and its 15-, 16- and 17-digit |
// |                        |              | decimals round apart (ROUND(2.675, 2)), no result:     |
// |                        |              | Excel rounds the decimal, Gnumeric the binary value    |
// | ABS                    | 24           | ABS(x)                                                 |
// | OFFSET                 | 78           | OFFSET(ref, rows, columns [, height, width]) of a      |
// |                        |              | reference of one sheet: a reference; beyond the grid   |
// |                        |              | #REF!; a height or width below 1, a text or boolean    |
// |                        |              | argument: no result                                    |
// | INDEX                  | 29           | INDEX(area, row [, column [, 1]]) of a reference of    |
// |                        |              | one sheet: a reference to one cell; beyond the area    |
// |                        |              | #REF!; an index of 0 or below, one cell, one index of  |
// |                        |              | a row or of rows and columns: no result                |
// | CONCATENATE            | 336          | the texts of its arguments, as &                       |
// | LEN LEFT RIGHT MID     | 32 115 116 31| on characters; a text with a character beyond the BMP  |
// | REPLACE                | 119          | no result (Excel counts UTF-16 units)                  |
// | UPPER LOWER PROPER     | 113 112 114  | ASCII texts; any other: no result                      |
// | TRIM CLEAN             | 118 162      | spaces, control characters of ASCII texts; any other:  |
// |                        |              | no result                                              |
// | REPT                   | 30           | beyond 32,767 characters #VALUE!                       |
// | EXACT FIND SUBSTITUTE  | 117 124 120  | case-sensitive; FIND("", "") no result                 |
// | SEARCH                 | 82           | without regard to ASCII case; a pattern with a wildcard|
// |                        |              | (?, *, ~) or non-ASCII texts: no result                |
// | CHAR CODE              | 111 121      | ASCII characters 1-127; others: no result              |
// | T                      | 130          | a text or an error as it is; anything else no result   |
// |                        |              | (Excel "", Gnumeric an empty value)                    |
// | VALUE                  | 33           | a number; a text converted as in +; a boolean or an    |
// |                        |              | empty cell no result                                   |
//
// The text functions' counts (LEFT's, MID's, REPT's, ...) are truncated toward 0; a negative
// fraction, a position between 0 and 1, and an empty cell as an optional count give no result
// (the programs truncate, floor or leave out differently). In every operator and function the
// first error in evaluation order is the result (the left operand, or its conversion, before the
// right one; an area's cells by rows, and where its first error by rows is not its first by
// columns, no result: Gnumeric reads by columns). A formula whose result is an empty cell (=A1 of
// an empty A1) gives 0.
//
// Every other token and function gives no result: tName, tNameX, tArray, the tMem tokens, the
// intersection, union and range operators, tTbl, macro functions and every built-in function not
// in the table; so does an expression nested more than 1,000 deep.
//
// The computation never recurses per reference: a formula that needs a formula cell not yet
// computed is set aside, the cells it needs are computed first (an explicit work list, on which a
// cell is once at most: one needed again moves to the top), and it is computed again. Every
// formula computed is kept (a memo), so each is computed once however many formulas need it; a
// formula that needs itself, through any chain of cells, gives no result. The work is bounded
// (Computation::kWorkBudget): every token evaluated counts one, every cell read one, every cell of
// an area visited one, every byte of an expression read (once, when it is first met) one, every
// byte of a text made one and every 64 bytes of a text read one; a formula set aside counts its
// tokens again when it is computed again. Past the budget, no result. What it holds is bounded by
// the workbook (an entry for each formula cell met, a tree for each expression read) and, for the
// texts, by Computation::kHeldTextBytes; the evaluation of one expression recurses over its tree,
// at most 1,000 deep.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace workbook::formula {

// A value as a formula computes it, and as a cell holds it.
struct Value {
    enum class Kind : uint8_t { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty; // Empty: a cell that holds nothing (no cell record, BLANK, MULBLANK)
    double number = 0.0;     // Number: a finite double
    std::string text;        // Text: UTF-8
    bool boolean = false;    // Boolean
    uint8_t error = 0;       // Error: a BIFF error code (BiffCells.h: 0x07 #DIV/0!, 0x0F #VALUE!, ...)

    static Value Empty() { return {}; }
    static Value Number(double number);
    static Value Text(std::string text);
    static Value Boolean(bool boolean);
    static Value Error(uint8_t code);
    bool operator==(const Value& other) const;
};

// The BIFF error codes the computation gives.
constexpr uint8_t kErrorNull = 0x00, kErrorDivZero = 0x07, kErrorValue = 0x0F, kErrorRef = 0x17,
                  kErrorName = 0x1D, kErrorNum = 0x24, kErrorNa = 0x2A;

// A cell's place in the workbook.
struct Place {
    uint32_t sheet = 0;  // 0-based, in the order of the workbook's BOUNDSHEET records (every sheet of
                         // the list, chart and macro sheets too, as EXTERNSHEET's indices count them)
    uint32_t row = 0;    // 0-based, below the version's rows (BIFF8 65,536; BIFF5 16,384)
    uint32_t column = 0; // 0-based, below 256
    bool operator==(const Place& other) const = default;
};

// What a cell holds, as the workbook tells the computation.
struct Content {
    enum class Kind : uint8_t {
        Empty,   // no cell record, or a BLANK or MULBLANK record: an empty cell
        Value,   // a constant (NUMBER, RK, LABEL, BOOLERR, ...) or a formula whose stored result is
                 // taken as it stands: `value`, the number as stored whatever its cell format
        Formula, // a formula to compute: `tokens`
        NoValue, // a cell whose value the workbook does not hold and the computation is not to
                 // compute (a formula whose stored result is lost and that is not to be computed, a
                 // place on a sheet that is no worksheet): a formula that needs it gives no result
    };
    Kind kind = Kind::Empty;
    Value value;             // Value
    std::string_view tokens; // Formula: the parsed expression as the FORMULA record holds it (the
                             // bytes at offset 22, as many as the size at 20 says); the bytes stay
                             // valid while the Computation is used
};

// What a tExp token of a formula names (its row and column: the first cell of a shared formula's
// range, or of an array formula's).
struct SharedFormula {
    enum class Kind : uint8_t {
        None,         // no SHRFMLA or ARRAY record covers the formula's cell from that first cell
        Shared,       // a SHRFMLA record's expression: `tokens`, whose tRefN and tAreaN are relative to
                      // the cell of the formula that names it
        ArrayOrTable, // an ARRAY (or TABLE) formula: not computed
    };
    Kind kind = Kind::None;
    std::string_view tokens; // Shared; the bytes stay valid while the Computation is used
};

// The sheet fields of a 3-D reference token (tRef3d, tArea3d), as the token holds them.
struct SheetReference {
    uint16_t index = 0; // BIFF8: ixti, an index into EXTERNSHEET's list of XTI entries; BIFF5: ixals
                        // (a signed 16-bit number as stored: negative for the workbook's own sheets)
    int16_t first = 0;  // BIFF5: itabFirst as stored (0-based sheet index; -1 for a deleted sheet);
                        // BIFF8: 0
    int16_t last = 0;   // BIFF5: itabLast as stored; BIFF8: 0
};

// The sheets a 3-D reference names, first to last (Place::sheet's numbering).
struct SheetSpan {
    uint32_t first = 0, last = 0;
};

// The workbook as the computation sees it; implemented by the walk that gathered its records.
class Book {
public:
    virtual ~Book() = default;
    // True for a BIFF8 workbook (Excel 97-2003), false for BIFF5 and BIFF7 (Excel 5.0/95).
    virtual bool Biff8() const = 0;
    // The sheets of the BOUNDSHEET list.
    virtual uint32_t SheetCount() const = 0;
    // What the cell at `place` holds (sheet below SheetCount(), row and column within the grid).
    virtual Content Cell(const Place& place) const = 0;
    // The shared formula or array formula that the tExp token of the formula at `cell` names by its
    // first cell (`row`, `column` of the same sheet): BIFF8 SHRFMLA and ARRAY records cover a range
    // of cells whose first cell they name; the integrator checks that `cell` lies in that range.
    virtual SharedFormula Shared(const Place& cell, uint32_t row, uint32_t column) const = 0;
    // The sheets of this workbook that a 3-D reference names (BIFF8: its XTI entry, whose SUPBOOK is
    // this workbook's own, first and last sheet; BIFF5: the token's own fields as the format says);
    // nothing for a reference to another workbook, a deleted sheet or an index the workbook does
    // not hold.
    virtual std::optional<SheetSpan> Sheets(const SheetReference& reference) const = 0;
    // A BIFF5 text constant (tStr's bytes) in the workbook's code page as UTF-8; nothing when it is
    // not text in that code page (BIFF8's tStr texts are read by the computation itself).
    virtual std::optional<std::string> Text5(std::string_view bytes) const = 0;
};

// Why a formula holds no result.
enum class Failure : uint8_t {
    None,
    Outside,     // a token, function or operand outside the set computed (the table above)
    Cycle,       // the formula needs itself, through a chain of cells
    NoValue,     // it needs a cell whose value the workbook does not hold (Content::NoValue), or
                 // another formula that holds no result
    Budget,      // the work budget of the Computation is spent
    Damaged,     // its expression is cut short or is not one the format can hold
    NotAFormula, // Compute was asked for a cell that is no formula to compute
};

// The computation of one workbook's formulas, each computed at most once (the memo).
class Computation {
public:
    // The work a Computation does at most (the units above), for a workbook stream of any size:
    // about a second of the reader's time. Measured (bench/formula.cpp, a workbook of formulas that
    // each SUM a column of 65,536 numbers, a std::map for the cells, on a loaded machine): some
    // 40 ns a unit, most of it
    // the workbook's own reads of its cells, against the reader's CPU limit of 10 s and 20 s a MiB
    // (ReaderLimits.h). A report's formulas need far less: its equity column, 30,000 rows of
    // =L(n-1)+H(n), 13 units a row.
    static constexpr uint64_t kWorkBudget = 25'000'000;
    // The work a Computation may add for each byte of the workbook stream (WorkBudgetFor): some
    // 50 million units, 2 s (a sanitised build's few times more stays within the limit), for each
    // MiB of the file.
    static constexpr uint64_t kWorkPerStreamByte = 50;
    // The budget for a workbook stream of streamBytes bytes: kWorkBudget and kWorkPerStreamByte for
    // each byte.
    static uint64_t WorkBudgetFor(uint64_t streamBytes);
    // The bytes of texts a Computation holds at most: the values of the formulas computed, and the
    // operands an evaluation holds while it evaluates the next (a deep nesting of long texts).
    // Past them, no result (Failure::Budget). The reader's heap is bounded (ReaderLimits.h: 58 MiB
    // and 32 bytes for each byte of the file); an operation holds at most a few copies of these
    // texts, and a report's texts are far fewer (a symbol, a few words a row).
    static constexpr size_t kHeldTextBytes = size_t(8) << 20;

    explicit Computation(const Book& book, uint64_t budget = kWorkBudget);
    ~Computation();
    Computation(const Computation&) = delete;
    Computation& operator=(const Computation&) = delete;

    // The value of the formula at `place` (Content::Formula), with every formula it needs computed
    // first; nothing when it holds no result (`LastFailure` says why).
    std::optional<Value> Compute(const Place& place);
    // Why the last Compute gave nothing (Failure::None when it gave a value).
    Failure LastFailure() const;
    // The work done so far, in the budget's units.
    uint64_t WorkDone() const;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace workbook::formula
