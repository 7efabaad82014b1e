#pragma once
// One cell's value in a workbook (empty, a number, a text or an error value such as #DIV/0!) and
// the conversions that spreadsheet automation applies to it.
//
// A value's text is immutable and shared: copying a value copies no text, and a workbook's cells
// that show one text (CellTable.h) all refer to the one copy the workbook holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace workbook {

// Why a formula cell holds no result: the workbook does not hold one that can be believed, and
// its formula could not be computed from the workbook's own cells.
enum class NoResultWhy : uint8_t {
    SavedWithout,       // its writer saved the formulas without their results (xlwt, WriteExcel
                        // without a value, Apache POI unevaluated, a save before recalculating)
    WriterComputesNone, // its writer computes no formula (JExcelApi)
    TextLost,           // a formula that can give only a text, stored with a number: LibreOffice
                        // writes the text of a formula of an .xls file it opened as 0
    NotComputable,      // a formula of a workbook that LibreOffice wrote whose stored result may be
                        // of another kind than its value (a number that may be a lost text or a
                        // boolean, a boolean), and which is outside what KOVA computes
};

class CellValue {
public:
    enum class Kind : uint8_t { Empty, Number, Text, Error };

    CellValue() = default;
    static CellValue Number(double value);
    static CellValue Text(std::string text);
    // An error value, by its text ("#DIV/0!", "#N/A").
    static CellValue Error(std::string text);
    // A formula whose result the workbook does not hold and which was not computed: an error value
    // whose text says why (NoResultText), which no conversion takes; converting it raises the error
    // that names the cell, says why and gives the remedy.
    static CellValue NoResult(NoResultWhy why) { return Error(NoResultText(why)); }
    static const char* NoResultText(NoResultWhy why);
    // A text or an error value whose text is held elsewhere (kind Text or Error): the value
    // shares it (and keeps it alive), without a copy.
    static CellValue Shared(Kind kind, std::shared_ptr<const std::string> text);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsError() const { return kind_ == Kind::Error; }
    bool IsNoResult() const { return NoResultReason().has_value(); }
    // Why a formula holds no result (NoResult); nothing for any other value.
    std::optional<NoResultWhy> NoResultReason() const;

    // The value as text: a number in general form (up to 15 significant digits, "1E+20" beyond),
    // a text as it is, an empty cell as empty text. An error value converts to no text (nor to a
    // number), as in automation: it raises EErrort naming `where`.
    std::string AsText(const std::string& where = std::string()) const;
    // The value as a double: a number as it is, an empty cell 0, a text that holds a number in
    // the form automation takes (Util/Decimal.h, DecimalForm::Automation: a plain decimal such as
    // "-3.5" or "1e3", also with "$" before the digits ("$1,250", "-$5"), a whole part in thousands
    // with "," before each group of three digits ("1,250.00"; not "250,00" or "1,2345"), or in
    // parentheses for a negative number ("(250)"); blanks around it allowed) that number. Other
    // text, and a number beyond the range of a double, raise EErrort naming `where`.
    double AsDouble(const std::string& where = std::string()) const;
    // The value as a 32-bit integer: AsDouble rounded half to even; out of range raises EErrort.
    int32_t AsLong(const std::string& where = std::string()) const;
    // AsDouble and AsLong without the error: nothing where they raise it (so that a caller names
    // the cell only when the conversion fails).
    std::optional<double> ToDouble() const;
    std::optional<int32_t> ToLong() const;

    // The number of a Number value (0 otherwise) and the text of a Text or Error value (empty
    // otherwise).
    double NumberValue() const { return number_; }
    const std::string& TextValue() const { return text_ ? *text_ : EmptyText(); }

private:
    static const std::string& EmptyText();

    Kind kind_ = Kind::Empty;
    double number_ = 0.0;
    std::shared_ptr<const std::string> text_; // a Text's or an Error's; null for an empty text
};

// A number in general form, as automation converts it to text: up to 15 significant digits, in
// exponent form ("1E+20", "1.5E-07") where the plain form would need more than 15 digits or the
// number is below 1E-04; 0 (and -0) as "0".
std::string GeneralNumberText(double value);

// What the user can do about a formula without its result, as the refusals that name such a
// formula end, whatever the reason: the remedies carried out on the producers' files that hold
// such formulas, with the steps a user takes.
std::string NoResultRemedy();

// The key of a cell in a sheet's map of cells: row << 32 | column, both 1-based.
inline uint64_t CellKey(int row, int column) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(column);
}
// The row and the column of a cell's key.
inline int CellKeyRow(uint64_t key) {
    return static_cast<int>(key >> 32);
}
inline int CellKeyColumn(uint64_t key) {
    return static_cast<int>(key & 0xFFFFFFFFu);
}

} // namespace workbook
