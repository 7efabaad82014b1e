// The computation of formulas from a workbook's own cells: hand-made token streams (BIFF8 and
// BIFF5) and their values as Gnumeric and Excel give them, the set's edges (refused where the
// programs disagree), cycles, long chains of formulas, the work budget and damaged expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FormulaTestBook.h"
#include "platform/heap/CountedHeap.h"
#include "workbook/FormulaCompute.h"
#include "workbook/FormulaTokens.h"

namespace {

using formula_test::MemoryBook;
using formula_test::Tokens;
using workbook::formula::Computation;
using workbook::formula::Failure;
using workbook::formula::Place;
using workbook::formula::SheetSpan;
using workbook::formula::Value;

// Builds formula expressions token by token, stores them in an in-memory workbook, computes chosen
// cells and compares the values, or the reason why there is none, with the expected ones. The
// tables of cases go through ExpectCases, which puts one expression at a time into a book filled
// by FillCaseBook. The later tests build books of their own, because they look at what happens
// between formulas: results kept and used again, cycles, shared expressions. A Computation keeps
// its results and its spent work from one call of Compute to the next, so the order of calls on
// the same object is part of what those tests check. LastFailure has to be read before the next
// Compute on that object.
constexpr int kAdd = 0x03, kSub = 0x04, kMul = 0x05, kDiv = 0x06, kPow = 0x07, kConcat = 0x08, kLt = 0x09,
              kLe = 0x0A, kEq = 0x0B, kGt = 0x0D, kNe = 0x0E, kIsect = 0x0F, kUplus = 0x12, kUminus = 0x13,
              kPercent = 0x14, kParen = 0x15;
using workbook::formula::kErrorDivZero;
using workbook::formula::kErrorNa;
using workbook::formula::kErrorNum;
using workbook::formula::kErrorRef;
using workbook::formula::kErrorValue;
using namespace workbook::biff::function;
constexpr unsigned kVlookup = 102; // outside the set

// Starts an empty BIFF8 expression, to which the chained calls append in Reverse Polish order:
// operands first, then their operator or function. For 7 - 2.5 that is Int(7), Num(2.5), Op(kSub).
Tokens T8() {
    return Tokens(true);
}

// IF(c, a, b) as Excel and LibreOffice write it: the condition, tAttrIf, the first branch, a
// tAttrSkip, the second branch, a tAttrSkip past the function.
Tokens IfElse(const Tokens& condition, const Tokens& a, const Tokens& b) {
    // The result takes its format from the condition. Both branches must be of the same format,
    // since their tokens are joined to the condition's without conversion.
    Tokens t(condition.Biff8());
    // The tAttrIf distance runs from the end of that token to the second branch, so it covers the
    // first branch and the 4-byte tAttrSkip behind it. With "n/a" as the first branch (3 bytes of
    // header and 3 characters in BIFF8) it is 6 + 4 = 10.
    t.Then(condition).Attr(0x02, unsigned(a.Bytes().size()) + 4).Then(a);
    // A tAttrSkip stores one less than the bytes it passes over. The first passes the second
    // branch, the other 4-byte tAttrSkip and the 4-byte function token: for Int(0), of 3 bytes,
    // that is 3 + 4 + 4 - 1 = 10. The last has the function token alone before it, hence 4 - 1 =
    // 3. A change in the size of a token here must go into these sums.
    t.Attr(0x08, unsigned(b.Bytes().size()) + 4 + 4 - 1).Then(b).Attr(0x08, 3).FuncVar(3, kIf);
    return t;
}

// CHOOSE(i, ...) as Excel writes it: the index, tAttrChoose with its jump table, each branch with
// a tAttrSkip after it.
Tokens ChooseOf(const Tokens& index, const std::vector<Tokens>& branches) {
    // As in IfElse, the index decides the format, and the branches must share it. At least one
    // branch is needed, because the loop over the skips starts from the unsigned count less one.
    Tokens t(index.Biff8());
    t.Then(index).Raw({0x19, 0x04}).U16(unsigned(branches.size()));
    // Offsets in the jump table count from the table's own start. The table has an entry of 2
    // bytes for each branch and one more for the function, so the first branch begins at 2 * n +
    // 2, which is 6 for two branches.
    unsigned offset = 2 * unsigned(branches.size()) + 2;
    // The last branch has just the 4-byte function token behind its skip, stored as 3; the loop
    // below works back from there.
    std::vector<unsigned> skips(branches.size(), 3);
    // Going from the last branch to the first, each skip adds the branch that follows and that
    // branch's own 4-byte skip. For "CL-Crude" and "ES", of 11 and 5 bytes, the skips become 3 + 5
    // + 4 = 12 and 3. The index stops at 1 because the body writes the entry before it.
    for (size_t i = branches.size() - 1; i > 0; --i)
        skips[i - 1] = skips[i] + unsigned(branches[i].Bytes().size()) + 4;
    t.U16(offset);
    // Each step writes where the next part starts, past this branch and its 4-byte skip, so the
    // final entry points at the function token. For "CL-Crude" and "ES" the table reads 6, 6 + 11
    // + 4 = 21 and 21 + 5 + 4 = 30.
    for (const Tokens& branch : branches) {
        offset += unsigned(branch.Bytes().size()) + 4;
        t.U16(offset);
    }
    // The branches must come in the order the table was computed in, each directly followed by its
    // skip, or the offsets would point into the middle of a token.
    for (size_t i = 0; i < branches.size(); ++i)
        t.Then(branches[i]).Attr(0x08, skips[i]);
    // The index counts as an argument too, hence one more than the branches.
    return t.FuncVar(unsigned(branches.size()) + 1, kChoose);
}

Value Num(double n) {
    return Value::Number(n);
}
Value Text(const std::string& t) {
    return Value::Text(t);
}
Value Bool(bool b) {
    return Value::Boolean(b);
}
// Error codes are a single byte in the format, so the int is narrowed here; #VALUE! is code 15,
// which Shown prints as "error 15".
Value Err(int code) {
    return Value::Error(uint8_t(code));
}

// Sheet, row and column count from 0. The position decides results: an area used as a single value
// gives the cell in line with row 3 or column C, so B1:B10 gives B3. It also lies outside the
// cells that FillCaseBook fills, so that storing a case's formula here replaces none of them.
const Place kFormulaCell{0, 2, 2}; // C3 of the first sheet

// The workbook of the cases: the first sheet's A1 1, A2 2.5, A3 "abc", A4 TRUE, A5 empty, A6 "3",
// A7 #DIV/0!, A8 the formula A1+1, A9 a cell without a value, B1:B10 1 to 10; the second sheet's A1
// 7 and A2 "t2". EXTERNSHEET 0 names the second sheet, 1 both, 2 another workbook's.
void FillCaseBook(MemoryBook& book) {
    // The format matters for the formula in A8 alone, whose tokens must be in the book's own
    // format; the plain values are the same in both.
    const bool biff8 = book.Biff8();
    book.Set({0, 0, 0}, Num(1));
    book.Set({0, 1, 0}, Num(2.5));
    book.Set({0, 2, 0}, Text("abc"));
    book.Set({0, 3, 0}, Bool(true));
    book.Set({0, 5, 0}, Text("3"));
    book.Set({0, 6, 0}, Err(kErrorDivZero));
    // A8 comes to 1 + 1 = 2, but as a formula it has to be computed before a case can use it, as
    // in A8 * 2 = 4.
    book.SetFormula({0, 7, 0}, Tokens(biff8).Ref(0, 0).Int(1).Op(kAdd));
    // Reading A9 ends a computation with Failure::NoValue. Cases put it in a branch that must not
    // be taken, where a value in the result proves that the branch was left alone.
    book.SetNoValue({0, 8, 0});
    // The number in column B equals the row as the spreadsheet counts it, so a result tells which
    // cell was read: 3 means B3, and the whole column adds up to 55.
    for (unsigned row = 0; row < 10; ++row)
        book.Set({0, row, 1}, Num(row + 1));
    book.Set({1, 0, 0}, Num(7));
    book.Set({1, 1, 0}, Text("t2"));
    book.SetSheets(0, SheetSpan{1, 1});
    // A span of two sheets adds the same cells of both: SUM over A1:A2 gives 1 + 2.5 from the
    // first and 7 from the second, whose A2 is a text and is left out.
    book.SetSheets(1, SheetSpan{0, 1});
    // A span of nothing stands for a reference that cannot be followed in this book; a formula
    // using it ends with Failure::Outside.
    book.SetSheets(2, std::nullopt);
    // BIFF5 references carry an index together with the first and last sheet, so the span is
    // looked up by all three: Ref3d(-2, 0, 0, 1, 1) finds this entry. An index that was not set,
    // such as 3 in the BIFF5 cases, is not resolved.
    book.SetSheets5(-2, 1, 1, SheetSpan{1, 1});
    book.SetSheets5(-1, 0, 1, SheetSpan{0, 1});
}

// A case expects either a value or a failure. With a value given, the failure keeps its default
// and is not looked at.
struct ComputeCase {
    const char* what;
    Tokens tokens;
    std::optional<Value> value; // nothing: no result, for `failure`
    Failure failure = Failure::None;
};

// Turns a result into a text that keeps kinds apart, so one string comparison checks both the kind
// and the content and a failed test prints both sides readably. The number 1, the text "1" and
// TRUE come out as 1, "1" in quotes and TRUE.
std::string Shown(const std::optional<Value>& value) {
    if (!value) return "no result";
    switch (value->kind) {
    case Value::Kind::Empty:
        return "empty";
    case Value::Kind::Number: {
        char text[64];
        // Seventeen significant digits tell any two different doubles apart, so equal texts mean
        // equal numbers and no tolerance slips into the comparison. Zero and minus zero print
        // differently as well. The longest such text is about 24 characters, well within the
        // buffer.
        std::snprintf(text, sizeof text, "%.17g", value->number);
        return text;
    }
    case Value::Kind::Text:
        return "\"" + value->text + "\"";
    case Value::Kind::Boolean:
        return value->boolean ? "TRUE" : "FALSE";
    case Value::Kind::Error:
        return "error " + std::to_string(value->error);
    }
    return "?";
}

// Runs each case in a book and a Computation of its own. Results are kept inside a Computation and
// the cases share the one cell `where`, so reusing either could let one case answer for another.
// The tokens in the cases must be of the format that `biff8` names.
void ExpectCases(const std::vector<ComputeCase>& cases, bool biff8, const Place& where = kFormulaCell) {
    for (const ComputeCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBook book(biff8);
        FillCaseBook(book);
        book.SetFormula(where, c.tokens);
        Computation computation(book);
        const std::optional<Value> value = computation.Compute(where);
        EXPECT_EQ(Shown(value), Shown(c.value));
        // The reason is compared just for cases without a value. The casts to int let the test
        // framework print the two reasons when they differ.
        if (!c.value) EXPECT_EQ(int(computation.LastFailure()), int(c.failure));
    }
}

// The expected outcome where no single answer can be given: the spreadsheet programs disagree, or
// the formula uses something that is not computed here. Such a case must give no value rather than
// one program's choice.
const Failure kOutside = Failure::Outside;

// Covers how operands are converted, which error wins, and when a number may become text. A number
// joins a text where its decimal form is exact and short: 12.75 and 0.00048828125 (2 to the power
// -11) do, while 0.1, which has no exact binary form, is refused. Likewise 100000.5 - 99999.25 is
// exactly 1.25, but 0.1 + 0.2 - 0.3 leaves rounding noise and is refused.
TEST(FormulaCompute, OperatorsConvertAndCompareAsTheSpreadsheetProgramsDo) {
    // An empty cell takes the type of the other side, so A5 equals 0, "" and FALSE alike. Values
    // of different types are ordered numbers, then texts, then booleans, without conversion: "1" =
    // 1 is FALSE although "12" + 1 is 13. Errors are met from left to right, and a left text that
    // fails to convert counts before an error on the right.
    const std::vector<ComputeCase> cases = {
        {"1 + 2", T8().Int(1).Int(2).Op(kAdd), Num(3)},
        {"7 - 2.5", T8().Int(7).Num(2.5).Op(kSub), Num(4.5)},
        {"3 * 0.1", T8().Int(3).Num(0.1).Op(kMul), Num(3 * 0.1)},
        {"1 / 3", T8().Int(1).Int(3).Op(kDiv), Num(1.0 / 3)},
        {"2 ^ 10", T8().Int(2).Int(10).Op(kPow), Num(1024)},
        {"(-2) ^ 3", T8().Int(2).Op(kUminus).Op(kParen).Int(3).Op(kPow), Num(-8)},
        {"50%", T8().Int(50).Op(kPercent), Num(0.5)},
        {"-A1", T8().Ref(0, 0).Op(kUminus), Num(-1)},
        {"+A1", T8().Ref(0, 0).Op(kUplus), Num(1)},
        {"+\"3\": Excel keeps the text, Gnumeric takes its number", T8().Str("3").Op(kUplus), std::nullopt,
         kOutside},
        {"\"12\" + 1", T8().Str("12").Int(1).Op(kAdd), Num(13)},
        {"\" 12 \" + 1", T8().Str(" 12 ").Int(1).Op(kAdd), Num(13)},
        {"\"1e3\" + 1", T8().Str("1e3").Int(1).Op(kAdd), Num(1001)},
        {"\"-.5\" * 2", T8().Str("-.5").Int(2).Op(kMul), Num(-1)},
        {"\"abc\" + 1", T8().Str("abc").Int(1).Op(kAdd), Err(kErrorValue)},
        {"\"\" + 1", T8().Str("").Int(1).Op(kAdd), Err(kErrorValue)},
        {"\"$5\" + 1: a currency, read by Gnumeric and Excel", T8().Str("$5").Int(1).Op(kAdd), std::nullopt,
         kOutside},
        {"\"1/2\" + 1: a date", T8().Str("1/2").Int(1).Op(kAdd), std::nullopt, kOutside},
        {"\"5%\" + 1", T8().Str("5%").Int(1).Op(kAdd), std::nullopt, kOutside},
        {"\"TRUE\" + 1: Gnumeric 2, Excel #VALUE!", T8().Str("TRUE").Int(1).Op(kAdd), std::nullopt, kOutside},
        {"\"1e400\" + 1: beyond a double", T8().Str("1e400").Int(1).Op(kAdd), std::nullopt, kOutside},
        {"TRUE + 1", T8().Bool(true).Int(1).Op(kAdd), Num(2)},
        {"A5 (empty) + 1", T8().Ref(4, 0).Int(1).Op(kAdd), Num(1)},
        {"A3 (\"abc\") * 2", T8().Ref(2, 0).Int(2).Op(kMul), Err(kErrorValue)},
        {"A6 (\"3\") * 2", T8().Ref(5, 0).Int(2).Op(kMul), Num(6)},
        {"1 / 0", T8().Int(1).Int(0).Op(kDiv), Err(kErrorDivZero)},
        {"1 / A5 (empty)", T8().Int(1).Ref(4, 0).Op(kDiv), Err(kErrorDivZero)},
        {"(-8) ^ (1/3)", T8().Int(8).Op(kUminus).Int(1).Int(3).Op(kDiv).Op(kPow), Err(kErrorNum)},
        {"0 ^ 0", T8().Int(0).Int(0).Op(kPow), Err(kErrorNum)},
        {"0 ^ -1: Excel #DIV/0!, Gnumeric #NUM!", T8().Int(0).Int(1).Op(kUminus).Op(kPow), std::nullopt,
         kOutside},
        {"2 ^ 1024: beyond a double", T8().Int(2).Int(1024).Op(kPow), std::nullopt, kOutside},
        {"1E308 * 10", T8().Num(1e308).Int(10).Op(kMul), std::nullopt, kOutside},
        {"0.1 + 0.2 - 0.3: Excel 0, Gnumeric the rounding noise",
         T8().Num(0.1).Num(0.2).Op(kAdd).Num(0.3).Op(kSub), std::nullopt, kOutside},
        {"100000.5 - 99999.25", T8().Num(100000.5).Num(99999.25).Op(kSub), Num(1.25)},
        {"the left operand's error first", T8().Err(kErrorDivZero).Err(kErrorNa).Op(kAdd),
         Err(kErrorDivZero)},
        {"... then the right one's", T8().Err(kErrorNa).Err(kErrorDivZero).Op(kAdd), Err(kErrorNa)},
        {"\"abc\" + #DIV/0!: the text's conversion first", T8().Str("abc").Err(kErrorDivZero).Op(kAdd),
         Err(kErrorValue)},
        {"#DIV/0! + \"abc\"", T8().Err(kErrorDivZero).Str("abc").Op(kAdd), Err(kErrorDivZero)},
        {"A7 (#DIV/0!) + 1", T8().Ref(6, 0).Int(1).Op(kAdd), Err(kErrorDivZero)},
        {"\"CL\" & \"-Crude\"", T8().Str("CL").Str("-Crude").Op(kConcat), Text("CL-Crude")},
        {"\"CL\" & 5", T8().Str("CL").Int(5).Op(kConcat), Text("CL5")},
        {"12.75 & \"\"", T8().Num(12.75).Str("").Op(kConcat), Text("12.75")},
        {"-0.5 & \"\"", T8().Num(-0.5).Str("").Op(kConcat), Text("-0.5")},
        {"123456789012345 & \"\"", T8().Num(123456789012345.0).Str("").Op(kConcat), Text("123456789012345")},
        {"0.00048828125 & \"\"", T8().Num(0.00048828125).Str("").Op(kConcat), Text("0.00048828125")},
        {"0.1 & \"\": Excel \"0.1\", Gnumeric more digits", T8().Num(0.1).Str("").Op(kConcat), std::nullopt,
         kOutside},
        {"1/3 & \"\"", T8().Int(1).Int(3).Op(kDiv).Str("").Op(kConcat), std::nullopt, kOutside},
        {"1E15 & \"\": Excel \"1E+15\"", T8().Num(1e15).Str("").Op(kConcat), std::nullopt, kOutside},
        {"6.103515625E-05 & \"\": Gnumeric writes \"e-05\"", T8().Num(6.103515625e-05).Str("").Op(kConcat),
         std::nullopt, kOutside},
        {"TRUE & \"\"", T8().Bool(true).Str("").Op(kConcat), Text("TRUE")},
        {"A5 (empty) & \"x\"", T8().Ref(4, 0).Str("x").Op(kConcat), Text("x")},
        {"\"a\" & #N/A", T8().Str("a").Err(kErrorNa).Op(kConcat), Err(kErrorNa)},
        {"REPT(\"a\", 32767) & \"b\": beyond a cell's text",
         T8().Str("a").Int(32767).Func(kRept).Str("b").Op(kConcat), Err(kErrorValue)},
        {"a 16-bit text", T8().Str16(u"\u00e9t\u00e9").Str("").Op(kConcat), Text("\xc3\xa9t\xc3\xa9")},
        {"a Latin-1 text", T8().Str("\xe9t\xe9").Str("").Op(kConcat), Text("\xc3\xa9t\xc3\xa9")},
        {"\"a\" < \"B\"", T8().Str("a").Str("B").Op(kLt), Bool(true)},
        {"\"Z\" < \"a\"", T8().Str("Z").Str("a").Op(kLt), Bool(false)},
        {"\"a\" = \"A\"", T8().Str("a").Str("A").Op(kEq), Bool(true)},
        {"\"LExit\" = \"lexit\"", T8().Str("LExit").Str("lexit").Op(kEq), Bool(true)},
        {"\"a-b\" = \"A-B\"", T8().Str("a-b").Str("A-B").Op(kEq), Bool(true)},
        {"\"10\" < \"9\"", T8().Str("10").Str("9").Op(kLt), Bool(true)},
        {"\"a \" > \"a\"", T8().Str("a ").Str("a").Op(kGt), Bool(true)},
        {"\"\" < \"+7\": the empty text first", T8().Str("").Str("+7").Op(kLt), Bool(true)},
        {"\"caf\xe9\" > \"\"", T8().Str("caf\xe9").Str("").Op(kGt), Bool(true)},
        {"\"a-b\" < \"ab\": the collations differ", T8().Str("a-b").Str("ab").Op(kLt), std::nullopt,
         kOutside},
        {"1 < \"a\"", T8().Int(1).Str("a").Op(kLt), Bool(true)},
        {"\"a\" < TRUE", T8().Str("a").Bool(true).Op(kLt), Bool(true)},
        {"TRUE > 1", T8().Bool(true).Int(1).Op(kGt), Bool(true)},
        {"\"1\" = 1", T8().Str("1").Int(1).Op(kEq), Bool(false)},
        {"A5 = 0", T8().Ref(4, 0).Int(0).Op(kEq), Bool(true)},
        {"A5 = \"\"", T8().Ref(4, 0).Str("").Op(kEq), Bool(true)},
        {"A5 = FALSE", T8().Ref(4, 0).Bool(false).Op(kEq), Bool(true)},
        {"A5 < \"a\"", T8().Ref(4, 0).Str("a").Op(kLt), Bool(true)},
        {"A5 <> A5", T8().Ref(4, 0).Ref(4, 0).Op(kNe), Bool(false)},
        {"2.5 <= A2", T8().Num(2.5).Ref(1, 0).Op(kLe), Bool(true)},
        {"1 = 1.0000000000000002: Excel's tolerance", T8().Int(1).Num(1.0000000000000002).Op(kEq),
         std::nullopt, kOutside},
        {"#N/A = 1", T8().Err(kErrorNa).Int(1).Op(kEq), Err(kErrorNa)},
        {"the intersection operator", T8().Area(0, 0, 2, 0).Area(1, 0, 3, 0).Op(kIsect), std::nullopt,
         kOutside},
    };
    ExpectCases(cases, true);
}

// Covers the functions that are computed, and with them the edges of their arguments: left out,
// empty, fractional, negative and past the end. Where a fraction is accepted it is cut, not
// rounded: CHOOSE(2.9, ...) takes the second branch and INDEX(B1:B10, 2.9) gives B2.
TEST(FormulaCompute, FunctionsOfTheSet) {
    // Several functions return references, which the caller may use whole. SUM(OFFSET(B1, 1, 0, 3,
    // 1)) adds B2:B4, 2 + 3 + 4 = 9, while the same kind of area as a plain result is cut down to
    // the formula's row. The grid ends at row 65536 and column 256, so OFFSET(B1, 0, 255) would
    // need column index 1 + 255 = 256 and gives #REF!. ROUND accepts ties that are exact in
    // binary, such as 1.25, and refuses 2.675, which is not.
    const std::vector<ComputeCase> cases = {
        {"IF(TRUE, \"n/a\", 0)", IfElse(T8().Bool(true), T8().Str("n/a"), T8().Int(0)), Text("n/a")},
        {"IF(A1 > 0, \"--\", 0)", IfElse(T8().Ref(0, 0).Int(0).Op(kGt), T8().Str("--"), T8().Int(0)),
         Text("--")},
        {"IF without tAttr tokens (Gnumeric's BIFF5 form)",
         T8().Ref(0, 0).Int(0).Op(kGt).Str("x").Str("y").FuncVar(3, kIf), Text("x")},
        {"IF(FALSE, 1)", T8().Bool(false).Int(1).FuncVar(2, kIf), Bool(false)},
        {"IF(FALSE, 1, )", T8().Bool(false).Int(1).Missing().FuncVar(3, kIf), Num(0)},
        {"IF(TRUE, , 1)", T8().Bool(true).Missing().Int(1).FuncVar(3, kIf), Num(0)},
        {"IF(TRUE, A5)", T8().Bool(true).Ref(4, 0).FuncVar(2, kIf), Num(0)},
        {"the branch not taken is not computed (A9 holds no value)",
         IfElse(T8().Bool(false), T8().Ref(8, 0), T8().Str("ES")), Text("ES")},
        {"the branch taken needs A9", IfElse(T8().Bool(true), T8().Ref(8, 0), T8().Str("ES")), std::nullopt,
         Failure::NoValue},
        {"IF(\"true\", 1, 2)", IfElse(T8().Str("true"), T8().Int(1), T8().Int(2)), Num(1)},
        {"IF(\"abc\", 1, 2): Excel #VALUE!, Gnumeric FALSE",
         IfElse(T8().Str("abc"), T8().Int(1), T8().Int(2)), std::nullopt, kOutside},
        {"IF(#N/A, 1, 2)", IfElse(T8().Err(kErrorNa), T8().Int(1), T8().Int(2)), Err(kErrorNa)},
        {"IF(2, A1:A2, 0) as a reference in SUM",
         T8().Int(2).Area(0, 0, 1, 0).Int(0).FuncVar(3, kIf).FuncVar(1, kSum), Num(3.5)},
        {"CHOOSE(1, \"CL-Crude\", \"ES\")", ChooseOf(T8().Int(1), {T8().Str("CL-Crude"), T8().Str("ES")}),
         Text("CL-Crude")},
        {"CHOOSE(2.9, \"a\", \"b\", \"c\")",
         ChooseOf(T8().Num(2.9), {T8().Str("a"), T8().Str("b"), T8().Str("c")}), Text("b")},
        {"CHOOSE(0, ...)", ChooseOf(T8().Int(0), {T8().Str("a"), T8().Str("b")}), Err(kErrorValue)},
        {"CHOOSE(3, a, b)", ChooseOf(T8().Int(3), {T8().Str("a"), T8().Str("b")}), Err(kErrorValue)},
        {"CHOOSE(1, , 2)", ChooseOf(T8().Int(1), {T8().Missing(), T8().Int(2)}), Num(0)},
        {"CHOOSE(\"2\", ...): Excel \"b\", Gnumeric #VALUE!",
         ChooseOf(T8().Str("2"), {T8().Str("a"), T8().Str("b")}), std::nullopt, kOutside},
        {"CHOOSE(2, A9, 5) leaves A9 alone", ChooseOf(T8().Int(2), {T8().Ref(8, 0), T8().Int(5)}), Num(5)},
        {"AND(TRUE, 1)", T8().Bool(true).Int(1).FuncVar(2, kAnd), Bool(true)},
        {"AND(B1:B10)", T8().Area(0, 1, 9, 1).FuncVar(1, kAnd), Bool(true)},
        {"AND(A1:A6): texts and empty cells left out", T8().Area(0, 0, 5, 0).FuncVar(1, kAnd), Bool(true)},
        {"AND(A3) (a text only)", T8().Ref(2, 0).FuncVar(1, kAnd), Err(kErrorValue)},
        {"OR(A5) (empty)", T8().Ref(4, 0).FuncVar(1, kOr), Err(kErrorValue)},
        {"OR(FALSE, 0)", T8().Bool(false).Int(0).FuncVar(2, kOr), Bool(false)},
        {"AND(1, \"a\"): Excel #VALUE!, Gnumeric TRUE", T8().Int(1).Str("a").FuncVar(2, kAnd), std::nullopt,
         kOutside},
        {"AND(#DIV/0!, FALSE)", T8().Err(kErrorDivZero).Bool(false).FuncVar(2, kAnd), Err(kErrorDivZero)},
        {"NOT(0)", T8().Int(0).Func(kNot), Bool(true)},
        {"NOT(\"TRUE\")", T8().Str("TRUE").Func(kNot), Bool(false)},
        {"NOT(\"abc\")", T8().Str("abc").Func(kNot), Err(kErrorValue)},
        {"NOT(A5)", T8().Ref(4, 0).Func(kNot), Bool(true)},
        {"TRUE()", T8().Func(kTrue), Bool(true)},
        {"NA(): LibreOffice's form of the constant #N/A", T8().Func(10), Err(kErrorNa)},
        {"SUM(B1:B10)", T8().Area(0, 1, 9, 1).FuncVar(1, kSum), Num(55)},
        {"SUM(A1:A6): texts, booleans and empty cells left out", T8().Area(0, 0, 5, 0).FuncVar(1, kSum),
         Num(3.5)},
        {"SUM(A1:A7): the error", T8().Area(0, 0, 6, 0).FuncVar(1, kSum), Err(kErrorDivZero)},
        {"SUM(#N/A, A7): the first argument's error", T8().Err(kErrorNa).Ref(6, 0).FuncVar(2, kSum),
         Err(kErrorNa)},
        {"SUM(A7:B7, A1:A2)", T8().Area(6, 0, 6, 1).Area(0, 0, 1, 0).FuncVar(2, kSum), Err(kErrorDivZero)},
        {"SUM of one argument by tAttrSum", T8().Area(0, 1, 3, 1).Attr(0x10, 0), Num(10)},
        {"SUM(1, 2.5, A3)", T8().Int(1).Num(2.5).Ref(2, 0).FuncVar(3, kSum), Num(3.5)},
        {"SUM(\"3\", 1): Excel 4, Gnumeric 1", T8().Str("3").Int(1).FuncVar(2, kSum), std::nullopt, kOutside},
        {"SUM over both sheets", T8().Area3d(1, 0, 0, 1, 0).FuncVar(1, kSum), Num(1 + 2.5 + 7)},
        {"ROUND(2.5, 0)", T8().Num(2.5).Int(0).Func(kRound), Num(3)},
        {"ROUND(-2.5, 0)", T8().Num(-2.5).Int(0).Func(kRound), Num(-3)},
        {"ROUND(1.25, 1): a tie in the binary value too", T8().Num(1.25).Int(1).Func(kRound), Num(1.3)},
        {"ROUND(1234.5, -2)", T8().Num(1234.5).Int(2).Op(kUminus).Func(kRound), Num(1200)},
        {"ROUND(1250, -2)", T8().Int(1250).Int(2).Op(kUminus).Func(kRound), Num(1300)},
        {"ROUND(2.5, 0.9)", T8().Num(2.5).Num(0.9).Func(kRound), Num(3)},
        {"ROUND(1/3, 4)", T8().Int(1).Int(3).Op(kDiv).Int(4).Func(kRound), Num(0.3333)},
        {"ROUND(123, -5)", T8().Int(123).Int(5).Op(kUminus).Func(kRound), Num(0)},
        {"ROUND(2.675, 2): Excel 2.68, Gnumeric 2.67", T8().Num(2.675).Int(2).Func(kRound), std::nullopt,
         kOutside},
        {"ROUND(1.005, 2)", T8().Num(1.005).Int(2).Func(kRound), std::nullopt, kOutside},
        {"ROUND(\"2.5\", 0)", T8().Str("2.5").Int(0).Func(kRound), Num(3)},
        {"ROUND(#N/A, #DIV/0!)", T8().Err(kErrorNa).Err(kErrorDivZero).Func(kRound), Err(kErrorNa)},
        {"ABS(-2)", T8().Int(2).Op(kUminus).Func(kAbs), Num(2)},
        {"ABS(A3)", T8().Ref(2, 0).Func(kAbs), Err(kErrorValue)},
        {"OFFSET(B1, 1, 0)", T8().Ref(0, 1).Int(1).Int(0).FuncVar(3, kOffset), Num(2)},
        {"OFFSET(B1, -1, 0)", T8().Ref(0, 1).Int(1).Op(kUminus).Int(0).FuncVar(3, kOffset), Err(kErrorRef)},
        {"SUM(OFFSET(B1, 1, 0, 3, 1))",
         T8().Ref(0, 1).Int(1).Int(0).Int(3).Int(1).FuncVar(5, kOffset).FuncVar(1, kSum), Num(9)},
        {"OFFSET(B1, 0, 0, 3, 1) in row 3: B3 by intersection",
         T8().Ref(0, 1).Int(0).Int(0).Int(3).Int(1).FuncVar(5, kOffset), Num(3)},
        {"OFFSET(B1, 65535, 0): the last row", T8().Ref(0, 1).Int(65535).Int(0).FuncVar(3, kOffset), Num(0)},
        {"OFFSET(B1, 65536, 0): beyond the grid", T8().Ref(0, 1).Num(65536).Int(0).FuncVar(3, kOffset),
         Err(kErrorRef)},
        {"OFFSET(B1, 0, 255): beyond the grid", T8().Ref(0, 1).Int(0).Int(255).FuncVar(3, kOffset),
         Err(kErrorRef)},
        {"OFFSET(B1, A5, 0)", T8().Ref(0, 1).Ref(4, 0).Int(0).FuncVar(3, kOffset), Num(1)},
        {"OFFSET(B1, 0, 0, 0, 1): Gnumeric #VALUE!, Excel #REF!",
         T8().Ref(0, 1).Int(0).Int(0).Int(0).Int(1).FuncVar(5, kOffset), std::nullopt, kOutside},
        {"OFFSET(B1, \"1\", 0)", T8().Ref(0, 1).Str("1").Int(0).FuncVar(3, kOffset), std::nullopt, kOutside},
        {"OFFSET(1, 0, 0)", T8().Int(1).Int(0).Int(0).FuncVar(3, kOffset), std::nullopt, kOutside},
        {"INDEX(B1:B10, 3)", T8().Area(0, 1, 9, 1).Int(3).FuncVar(2, kIndex), Num(3)},
        {"INDEX(A1:B10, 2, 2)", T8().Area(0, 0, 9, 1).Int(2).Int(2).FuncVar(3, kIndex), Num(2)},
        {"INDEX(B1:B10, 2.9)", T8().Area(0, 1, 9, 1).Num(2.9).FuncVar(2, kIndex), Num(2)},
        {"INDEX(B1:B10, 11)", T8().Area(0, 1, 9, 1).Int(11).FuncVar(2, kIndex), Err(kErrorRef)},
        {"INDEX(B1:B10, 3, 2)", T8().Area(0, 1, 9, 1).Int(3).Int(2).FuncVar(3, kIndex), Err(kErrorRef)},
        {"INDEX(B1:B10, 1, 1, 2)", T8().Area(0, 1, 9, 1).Int(1).Int(1).Int(2).FuncVar(4, kIndex),
         Err(kErrorRef)},
        {"INDEX(B1:B10, 0): Excel the column, Gnumeric #REF!",
         T8().Area(0, 1, 9, 1).Int(0).FuncVar(2, kIndex), std::nullopt, kOutside},
        {"INDEX(A1:B1, 2): Excel the column, Gnumeric #REF!", T8().Area(0, 0, 0, 1).Int(2).FuncVar(2, kIndex),
         std::nullopt, kOutside},
        {"SUM(INDEX(B1:B10, 2))", T8().Area(0, 1, 9, 1).Int(2).FuncVar(2, kIndex).FuncVar(1, kSum), Num(2)},
        {"CONCATENATE(1, TRUE, A5, \"x\")",
         T8().Int(1).Bool(true).Ref(4, 0).Str("x").FuncVar(4, kConcatenate), Text("1TRUEx")},
        {"CONCATENATE(\"ES\", #N/A)", T8().Str("ES").Err(kErrorNa).FuncVar(2, kConcatenate), Err(kErrorNa)},
        {"LEN(\"abc\")", T8().Str("abc").Func(kLen), Num(3)},
        {"LEN(1/4)", T8().Int(1).Int(4).Op(kDiv).Func(kLen), Num(4)},
        {"LEN(TRUE)", T8().Bool(true).Func(kLen), Num(4)},
        {"LEN of a character beyond the BMP: Excel 2, Gnumeric 1", T8().Str16(u"\U0001F600").Func(kLen),
         std::nullopt, kOutside},
        {"LEFT(\"abc\")", T8().Str("abc").FuncVar(1, kLeft), Text("a")},
        {"LEFT(\"abc\", 1.9)", T8().Str("abc").Num(1.9).FuncVar(2, kLeft), Text("a")},
        {"LEFT(\"abc\", -1)", T8().Str("abc").Int(1).Op(kUminus).FuncVar(2, kLeft), Err(kErrorValue)},
        {"LEFT(123.5, 2)", T8().Num(123.5).Int(2).FuncVar(2, kLeft), Text("12")},
        {"LEFT of a 16-bit text", T8().Str16(u"\u00e9t\u00e9").Int(2).FuncVar(2, kLeft), Text("\xc3\xa9t")},
        {"RIGHT(\"abc\", 10)", T8().Str("abc").Int(10).FuncVar(2, kRight), Text("abc")},
        {"RIGHT(12.5, 2)", T8().Num(12.5).Int(2).FuncVar(2, kRight), Text(".5")},
        {"MID(\"abc\", 2, 100)", T8().Str("abc").Int(2).Int(100).Func(kMid), Text("bc")},
        {"MID(\"abc\", 5, 1)", T8().Str("abc").Int(5).Int(1).Func(kMid), Text("")},
        {"MID(\"abc\", 0, 1)", T8().Str("abc").Int(0).Int(1).Func(kMid), Err(kErrorValue)},
        {"UPPER(\"abc1\")", T8().Str("abc1").Func(kUpper), Text("ABC1")},
        {"LOWER(\"ABC\")", T8().Str("ABC").Func(kLower), Text("abc")},
        {"UPPER of another script's letter", T8().Str("\xe9").Func(kUpper), std::nullopt, kOutside},
        {"PROPER", T8().Str("hello wORLD 2a o'neil x-y").Func(kProper), Text("Hello World 2A O'Neil X-Y")},
        {"TRIM", T8().Str("  a   b  ").Func(kTrim), Text("a b")},
        {"TRIM keeps tabs", T8().Str(" a\tb ").Func(kTrim), Text("a\tb")},
        {"CLEAN",
         T8().Str("a\x07"
                  "b")
             .Func(kClean),
         Text("ab")},
        {"REPT(\"ab\", 2.5)", T8().Str("ab").Num(2.5).Func(kRept), Text("abab")},
        {"REPT(\"a\", -1)", T8().Str("a").Int(1).Op(kUminus).Func(kRept), Err(kErrorValue)},
        {"EXACT(\"a\", \"A\")", T8().Str("a").Str("A").Func(kExact), Bool(false)},
        {"EXACT(1, \"1\")", T8().Int(1).Str("1").Func(kExact), Bool(true)},
        {"FIND(\"b\", \"abcb\", 3)", T8().Str("b").Str("abcb").Int(3).FuncVar(3, kFind), Num(4)},
        {"FIND(\"\", \"abc\")", T8().Str("").Str("abc").FuncVar(2, kFind), Num(1)},
        {"FIND(\"B\", \"abc\")", T8().Str("B").Str("abc").FuncVar(2, kFind), Err(kErrorValue)},
        {"FIND(\"b\", \"\")", T8().Str("b").Str("").FuncVar(2, kFind), Err(kErrorValue)},
        {"FIND(\"\", \"\"): Excel 1", T8().Str("").Str("").FuncVar(2, kFind), std::nullopt, kOutside},
        {"FIND(\"b\", \"abc\", 4)", T8().Str("b").Str("abc").Int(4).FuncVar(3, kFind), Err(kErrorValue)},
        {"SEARCH(\"B\", \"abcb\", 3)", T8().Str("B").Str("abcb").Int(3).FuncVar(3, kSearch), Num(4)},
        {"SEARCH with a wildcard", T8().Str("a?").Str("abc").FuncVar(2, kSearch), std::nullopt, kOutside},
        {"SUBSTITUTE(\"aaa\", \"a\", \"b\", 2)",
         T8().Str("aaa").Str("a").Str("b").Int(2).FuncVar(4, kSubstitute), Text("aba")},
        {"SUBSTITUTE(\"abab\", \"ab\", \"x\")", T8().Str("abab").Str("ab").Str("x").FuncVar(3, kSubstitute),
         Text("xx")},
        {"SUBSTITUTE(\"aaa\", \"\", \"b\")", T8().Str("aaa").Str("").Str("b").FuncVar(3, kSubstitute),
         Text("aaa")},
        {"SUBSTITUTE(..., 0)", T8().Str("aaa").Str("a").Str("b").Int(0).FuncVar(4, kSubstitute),
         Err(kErrorValue)},
        {"REPLACE(\"abcdef\", 2, 3, \"X\")", T8().Str("abcdef").Int(2).Int(3).Str("X").Func(kReplace),
         Text("aXef")},
        {"REPLACE(\"abc\", 5, 1, \"X\")", T8().Str("abc").Int(5).Int(1).Str("X").Func(kReplace),
         Text("abcX")},
        {"REPLACE(\"abc\", 0, 1, \"X\")", T8().Str("abc").Int(0).Int(1).Str("X").Func(kReplace),
         Err(kErrorValue)},
        {"CHAR(65.9)", T8().Num(65.9).Func(kChar), Text("A")},
        {"CHAR(0)", T8().Int(0).Func(kChar), Err(kErrorValue)},
        {"CHAR(200): the code page's", T8().Int(200).Func(kChar), std::nullopt, kOutside},
        {"CODE(\"a\")", T8().Str("a").Func(kCode), Num(97)},
        {"CODE(\"\")", T8().Str("").Func(kCode), Err(kErrorValue)},
        {"T(1): Excel \"\", Gnumeric an empty value", T8().Int(1).Func(kT), std::nullopt, kOutside},
        {"CHOOSE(#N/A, ...): Excel #N/A, Gnumeric #VALUE!", ChooseOf(T8().Err(kErrorNa), {T8().Str("a")}),
         std::nullopt, kOutside},
        {"CHOOSE(0.5, ...)", ChooseOf(T8().Num(0.5), {T8().Str("a")}), std::nullopt, kOutside},
        {"RIGHT(\"2\", A5): an empty count, Excel 0, Gnumeric left out",
         T8().Str("2").Ref(4, 0).FuncVar(2, kRight), std::nullopt, kOutside},
        {"SUBSTITUTE(\"aaa\", \"a\", \"b\", 0.5)",
         T8().Str("aaa").Str("a").Str("b").Num(0.5).FuncVar(4, kSubstitute), std::nullopt, kOutside},
        {"MID(\"abc\", 0.5, 1)", T8().Str("abc").Num(0.5).Int(1).Func(kMid), std::nullopt, kOutside},
        {"INDEX(B1:B10, 0.5)", T8().Area(0, 1, 9, 1).Num(0.5).FuncVar(2, kIndex), std::nullopt, kOutside},
        {"T(A3)", T8().Ref(2, 0).Func(kT), Text("abc")},
        {"T(#N/A)", T8().Err(kErrorNa).Func(kT), Err(kErrorNa)},
        {"VALUE(\" 12 \")", T8().Str(" 12 ").Func(kValue), Num(12)},
        {"VALUE(\"a\")", T8().Str("a").Func(kValue), Err(kErrorValue)},
        {"VALUE(TRUE): Excel #VALUE!, Gnumeric TRUE", T8().Bool(true).Func(kValue), std::nullopt, kOutside},
        {"VLOOKUP: outside the set", T8().Int(1).Area(0, 0, 3, 1).Int(2).FuncVar(3, kVlookup), std::nullopt,
         kOutside},
        {"a macro's function", T8().Int(1).FuncVar(1, 0x8000 | 5), std::nullopt, kOutside},
        {"a name", T8().Raw({0x23, 1, 0, 0, 0}), std::nullopt, kOutside},
        {"an array constant", T8().Raw({0x60, 0, 0, 0, 0, 0, 0, 0}), std::nullopt, kOutside},
    };
    ExpectCases(cases, true);
}

// Shows how references become values seen from C3. An area of one column gives the cell in row 3
// and an area of one row the cell in column C; without such a cell, or with several rows and
// columns or several sheets, the result is #VALUE!. A reference to an empty cell shows 0, but
// joins a text as the empty text.
TEST(FormulaCompute, ReferencesAreasAndOtherSheets) {
    // Relative tokens count from the formula's own cell at row 2, column 2: RefN(-2, -1) is row 0,
    // column 1, so B1, and AreaN(-2, -1, 7, -1) covers rows 0 to 9 of that column, B1:B10, with
    // the sum 55.
    const std::vector<ComputeCase> cases = {
        {"A1", T8().Ref(0, 0), Num(1)},
        {"A5 (empty) shows 0", T8().Ref(4, 0), Num(0)},
        {"A3", T8().Ref(2, 0), Text("abc")},
        {"A7", T8().Ref(6, 0), Err(kErrorDivZero)},
        {"A8, a formula computed first", T8().Ref(7, 0).Int(2).Op(kMul), Num(4)},
        {"A9, which holds no value", T8().Ref(8, 0), std::nullopt, Failure::NoValue},
        {"B1:B10 in row 3: B3", T8().Area(0, 1, 9, 1), Num(3)},
        {"B5:B10 in row 3: no intersection", T8().Area(4, 1, 9, 1), Err(kErrorValue)},
        {"A3:B3 in column C: no intersection", T8().Area(2, 0, 2, 1), Err(kErrorValue)},
        {"A1:C1 in column C: C1", T8().Area(0, 0, 0, 2).Str("").Op(kConcat), Text("")},
        {"A1:B2 (rows and columns) as a value", T8().Area(0, 0, 1, 1), Err(kErrorValue)},
        {"tRefN, two rows up and a column left: B1", T8().RefN(-2, -1), Num(1)},
        {"tAreaN", T8().AreaN(-2, -1, 7, -1).FuncVar(1, kSum), Num(55)},
        {"Sheet2!A1", T8().Ref3d(0, 0, 0), Num(7)},
        {"Sheet2!A2 & \"x\"", T8().Ref3d(0, 1, 0).Str("x").Op(kConcat), Text("t2x")},
        {"Sheet1:Sheet2!A1 as a value", T8().Ref3d(1, 0, 0), Err(kErrorValue)},
        {"another workbook's sheet", T8().Ref3d(2, 0, 0), std::nullopt, kOutside},
        {"an EXTERNSHEET index the workbook lacks", T8().Ref3d(9, 0, 0), std::nullopt, kOutside},
        {"tRefErr", T8().Raw({0x2A, 0, 0, 0, 0}), Err(kErrorRef)},
        {"tAreaErr in SUM", T8().Raw({0x2B, 0, 0, 0, 0, 0, 0, 0, 0}).FuncVar(1, kSum), Err(kErrorRef)},
        {"tRefErr3d", T8().Raw({0x3C, 0, 0, 0, 0, 0, 0}), Err(kErrorRef)},
    };
    ExpectCases(cases, true);
}

// Repeats the points where BIFF5 stores things differently: texts are bytes of a Windows code
// page, references are narrower, and 3-D references carry their sheets with them.
TEST(FormulaCompute, Biff5Tokens) {
    const auto T5 = [] { return Tokens(false); };
    // Byte 0x80 is the euro sign in Windows-1252 and must come out as its three UTF-8 bytes. A row
    // offset of -2 kept in 14 bits is 0x3FFE, which has to be read with its sign to reach B1 from
    // C3.
    const std::vector<ComputeCase> cases = {
        {"a Windows-1252 text", T5().Str("\x80 5").Str("").Op(kConcat), Text("\xe2\x82\xac 5")},
        {"A1 + B2", T5().Ref(0, 0).Ref(1, 1).Op(kAdd), Num(3)},
        {"SUM(B1:B10)", T5().Area(0, 1, 9, 1).FuncVar(1, kSum), Num(55)},
        {"tRefN in BIFF5's 14 bits", T5().RefN(-2, -1), Num(1)},
        {"T!A1 (ixals -2, sheets 1 to 1)", T5().Ref3d(-2, 0, 0, 1, 1), Num(7)},
        {"SUM(S:T!A1:A2): tArea3d's 21 bytes", T5().Area3d(-1, 0, 0, 1, 0, 0, 1).FuncVar(1, kSum), Num(10.5)},
        {"IF without jumps", T5().Ref(0, 0).Int(0).Op(kGt).Str("x").Str("y").FuncVar(3, kIf), Text("x")},
        {"a 3-D reference the workbook does not resolve", T5().Ref3d(3, 0, 0, 1, 1), std::nullopt, kOutside},
    };
    // The flag must match the T5 tokens above: it makes the book BIFF5, and so the way the stored
    // bytes are read.
    ExpectCases(cases, false);
}

// A broken expression is reported as Damaged, apart from a readable one that is not computed,
// which is Outside; the tTbl case marks that line. Damage includes tokens that can be read but do
// not fit together, such as two values left at the end or MID with a single argument.
TEST(FormulaCompute, DamagedExpressionsHoldNoResult) {
    // Lengths inside the tokens must be checked against the bytes that follow: one text claims 5
    // characters and has 2, and one jump table claims 0xFFFF branches and has none. The eight
    // bytes ending in 0xF8, 0x7F are a NaN, which must not enter the arithmetic as a number.
    const std::vector<ComputeCase> cases = {
        {"nothing", T8(), std::nullopt, Failure::Damaged},
        {"a number cut short", T8().Raw({0x1F, 0, 0, 0}), std::nullopt, Failure::Damaged},
        {"a text cut short", T8().Raw({0x17, 5, 0, 'E', 'S'}), std::nullopt, Failure::Damaged},
        {"a reference cut short", T8().Raw({0x44, 0, 0}), std::nullopt, Failure::Damaged},
        {"a tAttrChoose whose table reaches past the end", T8().Int(1).Raw({0x19, 0x04, 0xFF, 0xFF}),
         std::nullopt, Failure::Damaged},
        {"an unknown token", T8().Int(1).Raw({0x18, 0x00}), std::nullopt, Failure::Damaged},
        {"two values left", T8().Int(1).Int(2), std::nullopt, Failure::Damaged},
        {"an operator without operands", T8().Op(kAdd), std::nullopt, Failure::Damaged},
        {"a function with too many arguments", T8().Int(1).Int(2).FuncVar(2, kAbs), std::nullopt,
         Failure::Damaged},
        {"a function short of its arguments", T8().Int(1).FuncVar(1, kMid), std::nullopt, Failure::Damaged},
        {"a number that is no number", T8().Raw({0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F}), std::nullopt,
         Failure::Damaged},
        {"an error code the format lacks", T8().Err(0x55), std::nullopt, Failure::Damaged},
        {"a tExp with another token after it", T8().Exp(0, 0).Int(1), std::nullopt, Failure::Damaged},
        {"a tExp that names no shared formula", T8().Exp(0, 9), std::nullopt, Failure::Damaged},
        {"a tTbl", T8().Raw({0x02, 0, 0, 0, 0}), std::nullopt, kOutside},
    };
    ExpectCases(cases, true);
}

// Random bytes and cut or altered copies of valid expressions: each gives a value or no result.
TEST(FormulaCompute, ArbitraryBytesNeverCrash) {
    // The fixed seed gives the same sequence in each run, so a round that fails can be repeated.
    std::mt19937 random(52);
    // Valid expressions with jumps, a jump table, a 3-D area and a returned reference, so that
    // cutting or altering them reaches code that purely random bytes would seldom get to.
    const std::vector<Tokens> seeds = {
        IfElse(T8().Ref(0, 0).Int(0).Op(kGt), T8().Str("--"), T8().Int(0)),
        ChooseOf(T8().Int(1), {T8().Str("CL-Crude"), T8().Str("ES")}),
        T8().Area3d(1, 0, 0, 1, 0).FuncVar(1, kSum).Ref(0, 1).Int(1).Int(0).FuncVar(3, kOffset).Op(kAdd),
    };
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // Odd rounds damage a valid expression and even rounds make one up. The odd numbers still
        // reach all three seeds: rounds 1, 3 and 5 take seeds 1, 0 and 2.
        if (round % 2) {
            bytes = seeds[round % seeds.size()].Bytes();
            // The new length runs from 0 to the full size, both included, so an expression may
            // stay whole and have one byte changed, or vanish altogether. The check on the next
            // line avoids a remainder by zero in that last case.
            bytes.resize(random() % (bytes.size() + 1));
            if (!bytes.empty()) bytes[random() % bytes.size()] = char(random());
        } else {
            bytes.resize(random() % 24);
            // About two bytes in three are kept below 0x80, where the token numbers used in these
            // tests lie; the rest may be any byte. Evenly spread bytes would more often stop at
            // the first token.
            for (char& c : bytes)
                c = char(random() % 3 ? random() % 0x80 : random());
        }
        // The same bytes are read in both formats, since the sizes of the tokens differ and the
        // same damage falls on different fields.
        for (bool biff8 : {true, false}) {
            MemoryBook book(biff8);
            FillCaseBook(book);
            book.SetFormula(kFormulaCell, bytes);
            Computation computation(book);
            const std::optional<Value> value = computation.Compute(kFormulaCell);
            // The rule that callers rely on: there is a value exactly when LastFailure is None.
            // Which of the two comes out does not matter here.
            EXPECT_EQ(value.has_value(), computation.LastFailure() == Failure::None);
        }
    }
}

// A column of formulas, each the one above plus the cell beside it (a report's equity column),
// computed from its last cell: tens of thousands of formula cells deep, without recursion.
TEST(FormulaCompute, LongChainsOfFormulasAreComputedWithoutRecursion) {
    // Deep enough that a call for each formula in the chain would risk running out of stack.
    constexpr unsigned kRows = 40000;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared formula (tExp, tRefN)" : "a formula in every cell");
        MemoryBook book(true, 1);
        // B1 is a plain number, which ends the chain; the formulas start in the second row.
        book.Set({0, 0, 1}, Num(0));
        for (unsigned row = 0; row < kRows; ++row)
            book.Set({0, row, 0}, Num(row % 2 ? 1.0 : 2.0));
        // The shared expression adds the cell above and the cell to the left of whichever cell
        // uses it. It is stored under B2, the place that Exp(1, 1) names in the cells below.
        if (shared) book.SetShared({0, 1, 1}, T8().RefN(-1, 0).RefN(0, -1).Op(kAdd).Bytes());
        for (unsigned row = 1; row < kRows; ++row)
            book.SetFormula({0, row, 1}, shared ? T8().Exp(1, 1) : T8().Ref(row - 1, 1).Ref(row, 0).Op(kAdd));
        Computation computation(book);
        // Asking for the last cell first forces the whole chain to be worked out from one call,
        // since none of the cells above has been computed yet.
        const std::optional<Value> last = computation.Compute({0, kRows - 1, 1});
        ASSERT_TRUE(last.has_value()) << int(computation.LastFailure());
        // Column A adds 1 in odd rows and 2 in even ones, counted from 0, which averages 1.5. Rows
        // 1 to 39999 hold 20000 ones and 19999 twos, 59998 in all, and the formula agrees: 1.5 *
        // 39999 - 0.5 = 59998.
        EXPECT_EQ(last->number, 1.5 * (kRows - 1) - 0.5 * ((kRows - 1) % 2));
        // Every formula was computed once, and is kept: the one above it costs nothing more.
        const uint64_t work = computation.WorkDone();
        // The limit grows with the number of rows, 40 units for each, so computing cells again for
        // every formula below them would go far past it.
        EXPECT_LT(work, 40u * kRows);
        // The cell above the last lacks just the last row's number. Row 39999 is odd and added 1,
        // so 59997 is expected, and the work counter must stand still while it is fetched.
        EXPECT_EQ(computation.Compute({0, kRows - 2, 1})->number, last->number - (kRows % 2 ? 2.0 : 1.0));
        EXPECT_EQ(computation.WorkDone(), work);
    }
}

// One Computation is asked for all the cells in turn, so the answer must not depend on where a
// cycle was entered. A3 lies outside the cycle but needs A1, and reports Cycle as well.
TEST(FormulaCompute, CyclesHoldNoResult) {
    MemoryBook book(true, 1);
    book.SetFormula({0, 0, 0}, T8().Ref(0, 1).Int(1).Op(kAdd));         // A1 = B1 + 1
    book.SetFormula({0, 0, 1}, T8().Ref(0, 2).Int(1).Op(kAdd));         // B1 = C1 + 1
    // The cycle is closed through an area inside a function, so cells reached by way of SUM have
    // to be followed like single references.
    book.SetFormula({0, 0, 2}, T8().Area(0, 0, 0, 0).FuncVar(1, kSum)); // C1 = SUM(A1)
    book.SetFormula({0, 1, 0}, T8().Ref(1, 0));                         // A2 = A2
    book.SetFormula({0, 2, 0}, T8().Ref(0, 0));                         // A3 = A1, outside the cycle
    // A4 = IF(FALSE, A5, 1), A5 = A4: the branch that closes the cycle is not taken.
    book.SetFormula({0, 3, 0}, IfElse(T8().Bool(false), T8().Ref(4, 0), T8().Int(1)));
    book.SetFormula({0, 4, 0}, T8().Ref(3, 0).Int(1).Op(kAdd));
    Computation computation(book);
    for (const Place& place :
         {Place{0, 0, 0}, Place{0, 0, 1}, Place{0, 0, 2}, Place{0, 1, 0}, Place{0, 2, 0}}) {
        // The label is the row's digit followed by the column's, counted from 0: 20 is A3.
        SCOPED_TRACE(place.row * 10 + place.column);
        EXPECT_FALSE(computation.Compute(place).has_value());
        EXPECT_EQ(int(computation.LastFailure()), int(Failure::Cycle));
    }
    // A5 is asked for first, so A4 is computed on its behalf while A5 is still waiting. A4 names
    // A5 in the branch not taken; taking that for a need would report a cycle. A4 gives 1 and A5
    // gives 1 + 1 = 2.
    EXPECT_EQ(Shown(computation.Compute({0, 4, 0})), "2");
    EXPECT_EQ(Shown(computation.Compute({0, 3, 0})), "1");
    // A new Computation has nothing kept, so here A4 is the starting point instead of being
    // fetched from the results of the line above.
    EXPECT_EQ(int(Computation(book).Compute({0, 3, 0}).has_value()), 1);
}

// A formula computed once serves every formula that needs it; a formula that needs one that holds
// no result holds none either.
TEST(FormulaCompute, FormulasThatNeedAFailedFormulaHoldNoResult) {
    MemoryBook book(true, 1);
    book.SetFormula({0, 0, 0}, T8().Int(1).FuncVar(1, kVlookup)); // outside the set (and damaged)
    book.SetFormula({0, 0, 1}, T8().Ref(0, 0).Str("x").Op(kConcat));
    // The failing B1 stands in the branch that is not taken, so this formula must still give its
    // text.
    book.SetFormula({0, 0, 2}, IfElse(T8().Bool(true), T8().Str("kept"), T8().Ref(0, 1)));
    Computation computation(book);
    EXPECT_FALSE(computation.Compute({0, 0, 1}).has_value());
    // The formula that needs A1 reports NoValue, not A1's own reason. A cycle is different: there
    // the cells that depend on it report Cycle too.
    EXPECT_EQ(int(computation.LastFailure()), int(Failure::NoValue));
    EXPECT_EQ(Shown(computation.Compute({0, 0, 2})), "\"kept\"");
    // B2 was never given a formula. Asking for such a cell is answered with NotAFormula, not with
    // an empty value.
    EXPECT_FALSE(computation.Compute({0, 1, 1}).has_value());
    EXPECT_EQ(int(computation.LastFailure()), int(Failure::NotAFormula));
}

// The first error of an area: where the order of rows and the order of columns meet another error
// first, the programs may give either.
TEST(FormulaCompute, AnAreasErrorsInEitherOrder) {
    // A1 is left empty, so the first error in A1:B2 depends on the direction of reading. The areas
    // of the two formulas differ in just that respect: B1:B2 has a single column and both
    // directions meet the same error.
    MemoryBook book(true, 1);
    book.Set({0, 0, 1}, Err(kErrorNa));                                 // B1
    book.Set({0, 1, 0}, Err(kErrorDivZero));                            // A2
    book.Set({0, 1, 1}, Err(kErrorNa));                                 // B2
    book.SetFormula({0, 5, 0}, T8().Area(0, 0, 1, 1).FuncVar(1, kSum)); // A1:B2: B1 by rows, A2 by columns
    book.SetFormula({0, 5, 1}, T8().Area(0, 1, 1, 1).FuncVar(1, kOr));  // B1:B2: #N/A either way
    Computation computation(book);
    EXPECT_FALSE(computation.Compute({0, 5, 0}).has_value());
    EXPECT_EQ(int(computation.LastFailure()), int(Failure::Outside));
    EXPECT_EQ(Shown(computation.Compute({0, 5, 1})), Shown(Err(kErrorNa)));
}

TEST(FormulaCompute, SharedAndArrayFormulas) {
    // Column A holds "a" to "d", all different, so the texts joined below show which rows an
    // offset reached.
    MemoryBook book(true, 1);
    for (unsigned row = 0; row < 4; ++row)
        book.Set({0, row, 0}, Text(std::string(1, char('a' + row))));
    // B2:B4 share =IF(A2="b","LExit",A1&A2) (tRefN relative to each cell); C2 is an array formula.
    book.SetShared({0, 1, 1}, IfElse(T8().RefN(0, -1).Str("b").Op(kEq), T8().Str("LExit"),
                                     T8().RefN(-1, -1).RefN(0, -1).Op(kConcat))
                                  .Bytes());
    // These cells hold no tokens of their own but a tExp naming B2, where the shared expression is
    // stored; its offsets are then applied from the cell being computed.
    for (unsigned row = 1; row < 4; ++row)
        book.SetFormula({0, row, 1}, T8().Exp(1, 1));
    // The last argument marks the stored expression as an array formula. Even a constant 1 is
    // refused with Outside then, so the mark decides and not the content.
    book.SetShared({0, 1, 2}, T8().Int(1).Bytes(), true);
    book.SetFormula({0, 1, 2}, T8().Exp(1, 2));
    Computation computation(book);
    EXPECT_EQ(Shown(computation.Compute({0, 1, 1})), "\"LExit\"");
    // From B3 the offsets reach A3, which is "c" and not "b", so the second branch joins A2 and A3
    // to "bc". Reading the offsets from B2 would give "LExit" again.
    EXPECT_EQ(Shown(computation.Compute({0, 2, 1})), "\"bc\"");
    EXPECT_EQ(Shown(computation.Compute({0, 3, 1})), "\"cd\"");
    EXPECT_FALSE(computation.Compute({0, 1, 2}).has_value());
    EXPECT_EQ(int(computation.LastFailure()), int(Failure::Outside));
}

// A 3-D reference in a shared formula is relative where it is marked so (as tRefN is).
TEST(FormulaCompute, ThreeDReferencesOfASharedFormulaAreRelative) {
    // The second sheet holds 10, 20 and 30 in A1:A3, so a result names the row it was read from.
    MemoryBook book(true, 2);
    for (unsigned row = 0; row < 3; ++row)
        book.Set({1, row, 0}, Num(10 * (row + 1)));
    book.SetSheets(0, SheetSpan{1, 1});
    // B1:B3 share =Sheet2!A1 written at the first cell: row and column offsets 0, -1.
    book.SetShared({0, 0, 1}, T8().Raw({0x5A}).U16(0).U16(0).U16(0xFF | 0xC000).Bytes());
    for (unsigned row = 0; row < 3; ++row)
        book.SetFormula({0, row, 1}, T8().Exp(0, 1));
    // An absolute one in a cell formula: =Sheet2!A2 with the relative marks set.
    book.SetFormula({0, 0, 2}, T8().Ref3d(0, 1, 0));
    Computation computation(book);
    // B3 is row 2, column 1. Adding the offsets 0 and -1 gives row 2, column 0 of the second
    // sheet, which holds 30. The low byte 0xFF of the column field is the -1, and the two bits
    // above it mark row and column as relative.
    EXPECT_EQ(Shown(computation.Compute({0, 2, 1})), "30");
    // In a cell's own formula the same marks leave the reference where it is. Applied as offsets
    // from C1 they would lead to C2 of the second sheet, which is empty and would show 0.
    EXPECT_EQ(Shown(computation.Compute({0, 0, 2})), "20");
}

// The budget bounds the work a hostile file can ask for: areas of millions of cells, formulas
// that each sum a long column, texts made long.
TEST(FormulaCompute, TheWorkBudgetBoundsTheComputation) {
    {
        MemoryBook book(true, 1);
        book.SetFormula({0, 0, 0}, T8().Area(0, 1, 65535, 255).FuncVar(1, kSum)); // 16.7 million cells
        book.SetFormula({0, 1, 0}, T8().Area(0, 1, 999, 1).FuncVar(1, kSum));
        // The first area has 65536 * 255 = 16,711,680 cells against a budget of 1,000,000, while
        // the second, of 1,000 cells, would fit easily on its own.
        Computation computation(book, 1'000'000);
        EXPECT_FALSE(computation.Compute({0, 0, 0}).has_value());
        EXPECT_EQ(int(computation.LastFailure()), int(Failure::Budget));
        EXPECT_LE(book.cellsAsked, 1'000'010u); // the area is refused before its cells are read
        // The budget is the computation's: what is spent stays spent.
        EXPECT_FALSE(computation.Compute({0, 1, 0}).has_value());
        // With the same budget but nothing spent, the small sum succeeds; the refusal before it
        // came from the work already charged and not from the formula.
        EXPECT_EQ(int(Computation(book, 1'000'000).Compute({0, 1, 0}).has_value()), 1);
    }
    {
        // 2,000 formulas, each the SUM of the 20,000 cells above the row: 40 million cells.
        MemoryBook book(true, 1);
        // Each formula also adds the one above it, so asking for the last needs all 2,000 sums. No
        // single sum comes near the budget of 10 million, and only the running total can stop
        // them.
        for (unsigned row = 0; row < 2000; ++row)
            book.SetFormula({0, row, 1},
                            row ? T8().Area(0, 0, 19999, 0).FuncVar(1, kSum).Ref(row - 1, 1).Op(kAdd)
                                : T8().Area(0, 0, 19999, 0).FuncVar(1, kSum));
        Computation computation(book, 10'000'000);
        EXPECT_FALSE(computation.Compute({0, 1999, 1}).has_value());
        EXPECT_EQ(int(computation.LastFailure()), int(Failure::Budget));
        // The count may end past the budget by what one formula adds: the 20,000 cells of its area
        // and one more.
        EXPECT_LE(computation.WorkDone(), 10'000'000u + 20'001u);
    }
    {
        // Long texts: each formula a text of 32,767 characters, more than the texts held allow.
        MemoryBook book(true, 1);
        // The division gives how many texts of 32,767 bytes fit within the limit; two more are
        // asked for, so that the limit is certain to be met.
        const unsigned formulas = Computation::kHeldTextBytes / 32767 + 2;
        for (unsigned row = 0; row < formulas; ++row)
            book.SetFormula({0, row, 0}, T8().Str("x").Int(32767).Func(kRept));
        Computation computation(book);
        unsigned computed = 0;
        for (unsigned row = 0; row < formulas; ++row)
            computed += computation.Compute({0, row, 0}).has_value();
        // Exactly the number that fits is computed. Finished results stay held for later use, so
        // they count against the limit even though no other formula here needs them.
        EXPECT_EQ(computed, Computation::kHeldTextBytes / 32767);
        // The last formula asked for is one of those past the limit, so the reason left behind is
        // its refusal.
        EXPECT_EQ(int(computation.LastFailure()), int(Failure::Budget));
    }
}

// What an evaluation holds is bounded too. An expression nested deep, each level holding a long
// text while it evaluates the next ((A1 & "") & ((A1 & "") & (...))), would hold the text once for each
// level; held texts beyond kHeldTextBytes give no result. A chain of formulas that each need the same many
// formula cells not yet computed keeps each cell on the work list once, however many links need it.
TEST(FormulaCompute, WhatAComputationHoldsIsBounded) {
    const std::string longText(32767, 'x');
    // The smallest number of levels whose texts together go past the limit: with q texts fitting,
    // q + 1 do not.
    const size_t levelsPast = Computation::kHeldTextBytes / longText.size() + 1;
    const auto nested = [](size_t levels) {
        Tokens tokens = T8().Ref(0, 0);
        // Builds from the inside out, putting a joined text and the bracketed rest side by side
        // before the outer &. In Reverse Polish order the left text is complete before the rest
        // begins, so an evaluation has one more text waiting at each level.
        for (size_t level = 0; level < levels; ++level)
            tokens = T8().Ref(0, 0).Str("").Op(kConcat).Then(tokens).Op(kParen).Op(kConcat);
        return tokens;
    };
    {
        MemoryBook book(true, 1);
        book.Set({0, 0, 0}, Value::Text(longText));
        book.SetFormula({0, 1, 0}, nested(levelsPast));
        book.SetFormula({0, 2, 0}, nested(levelsPast / 2));
        // Measured after the book is filled, so that the long text and the nested expressions
        // stored there do not count; what remains is what the computation takes.
        const uint64_t before = platform::heap::BytesInUse();
        platform::heap::ResetPeak();
        Computation computation(book);
        // Goes first on purpose: the half-deep formula that follows can succeed on the same object
        // only if the texts held by this failed evaluation have been let go.
        EXPECT_FALSE(computation.Compute({0, 1, 0}).has_value());
        EXPECT_EQ(int(computation.LastFailure()), int(Failure::Budget));
        // Half as deep: the texts joined are too long for a cell.
        EXPECT_EQ(Shown(computation.Compute({0, 2, 0})), "error 15"); // #VALUE!
        EXPECT_LT(platform::heap::PeakBytes() - before, 4 * Computation::kHeldTextBytes);
    }
    {
        // 100 links W(i) = W(i+1) * 1 + SUM(G1:G20000), each G a formula: W(i+1) is met first,
        // then the G cells, again for every link.
        constexpr unsigned kCells = 20000, kLinks = 100;
        // In this book the links W are B1:B100 and the G cells are A1:A20000, each a formula
        // giving 1.
        MemoryBook book(true, 1);
        for (unsigned row = 0; row < kCells; ++row)
            book.SetFormula({0, row, 0}, T8().Int(1));
        // The last link is the plain sum, which ends the chain. The others name the next link
        // before the area, so that it is met first and the 20,000 cells are still not computed
        // when the next link asks for them too.
        for (unsigned link = 0; link < kLinks; ++link)
            book.SetFormula({0, link, 1}, link + 1 < kLinks
                                              ? T8().Ref(link + 1, 1)
                                                    .Int(1)
                                                    .Op(kMul)
                                                    .Area(0, 0, kCells - 1, 0)
                                                    .FuncVar(1, kSum)
                                                    .Op(kAdd)
                                              : T8().Area(0, 0, kCells - 1, 0).FuncVar(1, kSum));
        // The limit checked at the end is (20,000 + 100) * 512, about 10 million bytes, which
        // grows with the number of formulas and not with links times cells.
        const uint64_t before = platform::heap::BytesInUse();
        platform::heap::ResetPeak();
        Computation computation(book);
        // Each of the 100 links adds 20,000 ones, 2,000,000 in all. The value matters beside the
        // memory: keeping a cell on the work list once must not make a link miss cells that
        // another link asked for earlier.
        EXPECT_EQ(Shown(computation.Compute({0, 0, 1})), std::to_string(kCells * kLinks));
        // An entry and an expression for each formula, not an entry for each link's need (12 bytes
        // each: 24 MB).
        EXPECT_LT(platform::heap::PeakBytes() - before, (kCells + kLinks) * 512u);
    }
}

} // namespace
