#pragma once
// Excel 97-2003 workbooks (.xls) read through FreeXL: the worksheets by name, a cell by its A1
// name and a sheet's used range, with the value conversions that spreadsheet automation applies
// (a number read as text comes in general form, a text read as a number is parsed).
//
// The whole workbook is read when it is opened and the file is closed again at once, so a
// Workbook object never holds the file open. Texts are handed out as Windows-1252 bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace workbook {

// One cell's value: empty, a number or a text.
class CellValue {
public:
    enum class Kind { Empty, Number, Text };

    CellValue() = default;
    static CellValue Number(double value);
    static CellValue Text(std::string text);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsText() const { return kind_ == Kind::Text; }

    // The value as text: a number in general form (up to 15 significant digits, "1E+20" beyond),
    // a text as it is, an empty cell as empty text.
    std::string AsText() const;
    // The value as a double: a number as it is, an empty cell 0, a text that holds a number
    // (blanks around it allowed) that number. Other text raises EErrort naming `where`.
    double AsDouble(const std::string& where = std::string()) const;
    // The value as a 32-bit integer: AsDouble rounded half to even; out of range raises EErrort.
    int32_t AsLong(const std::string& where = std::string()) const;

    // The number of a Number value (0 otherwise) and the text of a Text value (empty otherwise).
    double NumberValue() const { return number_; }
    const std::string& TextValue() const { return text_; }

private:
    Kind kind_ = Kind::Empty;
    double number_ = 0.0;
    std::string text_;
};

// The A1 name of a cell, 1-based ("E10" for row 10, column 5).
std::string CellName(int row, int column);

// The cells of a used range, addressed (row, column) from its top-left cell as (1, 1). A cell
// outside the range reads as empty.
class CellArray {
public:
    CellArray() = default;
    CellArray(std::string sheetName, int firstRow, int firstColumn, int rows, int columns);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The sheet row and column (1-based) of the range's top-left cell.
    int FirstRow() const { return firstRow_; }
    int FirstColumn() const { return firstColumn_; }

    const CellValue& At(int row, int column) const;
    void Set(int row, int column, CellValue value);

    // Conversions of one cell; a failure names the cell and its worksheet.
    std::string Text(int row, int column) const { return At(row, column).AsText(); }
    double Double(int row, int column) const;
    int32_t Long(int row, int column) const;

    // "cell F7 of the worksheet "Trades"", for messages.
    std::string Describe(int row, int column) const;

private:
    std::string sheetName_;
    int firstRow_ = 1, firstColumn_ = 1, rows_ = 0, columns_ = 0;
    std::unordered_map<uint64_t, CellValue> cells_;
};

// What a worksheet's used range holds: one value when it is a single cell, else an array.
struct UsedRangeValue {
    bool IsArray = false;
    CellValue Single;
    std::string SingleName; // the single cell's A1 name
    // "cell C4 of the worksheet "Trades"", for messages about the single value.
    std::string SingleDescription;
    CellArray Array;
};

class Worksheet {
public:
    Worksheet(std::string name, std::unordered_map<uint64_t, CellValue> cells);

    const std::string& Name() const { return name_; }
    // The value of the cell named in A1 style ("E10", "b3", "$E$10"); a bad name raises EErrort.
    CellValue Cell(const std::string& a1Name) const;
    CellValue Cell(int row, int column) const;
    // The used range: from the first to the last row and column that hold a value. A sheet
    // without any value has the used range A1, a single empty value.
    UsedRangeValue UsedRange() const;

private:
    std::string name_;
    std::unordered_map<uint64_t, CellValue> cells_; // key: row << 32 | column, 1-based
    int firstRow_ = 1, lastRow_ = 0, firstColumn_ = 1, lastColumn_ = 0;
};

class Workbook {
public:
    // Reads the workbook at path. A file that is missing or cannot be read as an .xls workbook
    // raises EErrort whose message names the file and the reason.
    static std::unique_ptr<Workbook> Open(const std::string& path);

    const std::string& Path() const { return path_; }
    int Count() const { return static_cast<int>(sheets_.size()); }
    // The worksheet at a 1-based position; outside 1..Count raises EErrort.
    const Worksheet& Item(int index) const;
    // The worksheet whose name equals name without regard to case, searched from the last to
    // the first; null when there is none.
    const Worksheet* FindByName(const std::string& name) const;

private:
    explicit Workbook(std::string path) : path_(std::move(path)) {}
    std::string path_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
};

// Converts FreeXL's UTF-8 text to Windows-1252; characters without a Windows-1252 form become '?'.
std::string Utf8ToWindows1252(const std::string& utf8);

} // namespace workbook
