#pragma once
// Excel 97-2003 (and Excel 5.0/95) workbooks (.xls): the worksheets by name, a cell by its A1 name and a
// sheet's used range, with the value conversions that spreadsheet automation applies (a number read as text
// comes in general form, a text read as a number is parsed).
//
// The whole workbook is read when it is opened, by the reader program kova-xls-reader in a child
// process of its own: a damaged file must not crash KOVA or exhaust its memory, so the child runs
// under limits on memory and CPU time and sends the sheets back over a pipe (ReaderAnswer.h). A
// Workbook object never holds the file open. Texts are handed out as Windows-1252 bytes. A
// formula cell holds its result (a number, a text, a boolean as the text "TRUE" or "FALSE", or an
// error value such as #DIV/0!), as automation's Value gives it: the result stored, or where the
// workbook's writer leaves results that cannot be believed, the result computed from the
// workbook's cells (BiffCells.h); a formula that could not be computed holds no result, which says
// why and refuses only where it is read (CellValue::NoResult).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CellTable.h"
#include "CellValue.h"
#include "ReaderSettings.h"

namespace workbook {

namespace answer {
struct Decoded;
}

// The A1 name of a cell, 1-based ("E10" for row 10, column 5).
std::string CellName(int row, int column);

// "cell E10 of the worksheet "Settings" in /home/x/sysrep.xls": how messages name a cell.
std::string DescribeCell(const std::string& workbookPath, const std::string& sheetName, int row, int column);

// The cells of a used range, addressed (row, column) from its top-left cell as (1, 1). A cell
// outside the range reads as empty. It reads the worksheet's own table, which it shares: no cell
// is copied.
class CellArray {
public:
    CellArray() = default;
    CellArray(std::string workbookPath, std::string sheetName, std::shared_ptr<const CellTable> cells,
              int firstRow, int firstColumn, int rows, int columns);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The sheet row and column (1-based) of the range's top-left cell.
    int FirstRow() const { return firstRow_; }
    int FirstColumn() const { return firstColumn_; }

    // The value of a cell; it shares its text with the table.
    CellValue At(int row, int column) const;

    // Conversions of one cell; a failure names the cell, its worksheet and the workbook.
    std::string Text(int row, int column) const;
    double Double(int row, int column) const;
    int32_t Long(int row, int column) const;

    // "cell F7 of the worksheet "Trades" in /home/x/sysrep.xls", for messages.
    std::string Describe(int row, int column) const;

private:
    std::string workbookPath_;
    std::string sheetName_;
    std::shared_ptr<const CellTable> cells_;
    int firstRow_ = 1, firstColumn_ = 1, rows_ = 0, columns_ = 0;
};

// What a worksheet's used range holds: one value when it is a single cell, else an array.
struct UsedRangeValue {
    bool IsArray = false;
    CellValue Single;
    std::string SingleName; // the single cell's A1 name
    // "cell C4 of the worksheet "Trades" in /home/x/sysrep.xls", for messages about the single value.
    std::string SingleDescription;
    CellArray Array;
};

class Worksheet {
public:
    // A worksheet of the workbook at workbookPath (named in messages about its cells).
    Worksheet(std::string name, CellTable cells, std::string workbookPath);

    const std::string& Name() const { return name_; }
    // The value of the cell named in A1 style ("E10", "b3", "$E$10"); a bad name raises EErrort.
    CellValue Cell(const std::string& a1Name) const;
    CellValue Cell(int row, int column) const;
    // The cell named in A1 style as messages name it (DescribeCell); a bad name raises EErrort.
    std::string Describe(const std::string& a1Name) const;
    // The used range: from the first to the last row and column that hold a value. A sheet
    // without any value has the used range A1, a single empty value.
    UsedRangeValue UsedRange() const;

private:
    std::string name_;
    std::shared_ptr<const CellTable> cells_; // shared with the used ranges handed out
    std::string workbookPath_;
};

class Workbook {
public:
    // Reads the workbook at path. A file that is missing, not a regular file (a FIFO, a folder;
    // refused before it is opened) or not an .xls workbook (neither a compound document nor an
    // Excel 2.1 to 4.0 worksheet, which the reader names), and a reader that cannot be started,
    // raise EErrort whose message names the file and the reason ("unable to open the workbook
    // <path>: ..."). A workbook that the reader refuses says why: ReaderFailure(path) when it is
    // damaged, "... the workbook is protected by a password" when it is encrypted,
    // Excel95Failure(path), OtherVersionFailure(path, version) or NoResultsFailure(path, sheet, row,
    // column) as those say; a reader that fails says how, in
    // ReaderFailure(path, reason): it did not finish in time, was ended by a signal (a crash, its
    // CPU-time limit; SIGBUS, a file cut short or a failing disk while it was read: "it was cut
    // short, or its disk failed, while the workbook reader read it (signal 7)"), exited with another status,
    // wrote more than an answer may hold, or wrote a malformed answer. A workbook whose sheets, cells and
    // texts would take more than reader.maxHeldBytes here is refused with ReaderFailure(path, "its cells
    // would take more than 256 MiB of memory"), and one that the memory left does not hold with
    // ReaderFailure(path, "there is not enough memory to hold its cells").
    static std::unique_ptr<Workbook> Open(const std::string& path);
    static std::unique_ptr<Workbook> Open(const std::string& path, const ReaderSettings& reader);

    // The workbook that the reader's answer (ReaderAnswer.h) describes; a malformed answer, a
    // failure frame or cells beyond maxHeldBytes raise the error Open raises for it. Open's last
    // step, on its own for tests.
    static std::unique_ptr<Workbook> FromAnswer(const std::string& path, std::string_view answer,
                                                size_t maxHeldBytes = kDefaultMaxHeldBytes);

    // "the workbook <path> could not be read: it is damaged or not an Excel 97-2003 workbook"
    static std::string ReaderFailure(const std::string& path);
    // "the workbook <path> could not be read: <reason>"
    static std::string ReaderFailure(const std::string& path, const std::string& reason);
    // An Excel 5.0/95 workbook whose texts are in a code page the reader does not convert (it
    // reads the others): "unable to open the workbook <path>: it is an Excel 5.0/95 workbook that
    // KOVA cannot read; save it as an Excel 97-2003 workbook (.xls)".
    static std::string Excel95Failure(const std::string& path);
    // A workbook of another Excel version, by the name the reader gives it: "unable to open the
    // workbook <path>: it is an Excel 2.1 workbook; save it as an Excel 97-2003 workbook (.xls)";
    // with no name, "it is a workbook of an Excel version other than 97-2003 and 5.0/95; ...".
    static std::string OtherVersionFailure(const std::string& path, const std::string& version);
    // Formulas saved before a recalculation, one of them named (1-based), for a worksheet that says
    // so (UNCALCED) only after its cells (every other formula without its result is a cell of its
    // own, which refuses the report only when it is read: CellValue::NoResult): "unable to open the
    // workbook <path>: its formulas were saved before they were recalculated, so their results may
    // be out of date (cell H3 of the worksheet "Trades"); " and NoResultRemedy().
    static std::string NoResultsFailure(const std::string& path, const std::string& sheetName, int row,
                                        int column);
    const std::string& Path() const { return path_; }
    int Count() const { return static_cast<int>(sheets_.size()); }
    // The worksheet at a 1-based position; outside 1..Count raises EErrort.
    const Worksheet& Item(int index) const;
    // The worksheet whose name equals name without regard to case, searched from the last to
    // the first; null when there is none.
    const Worksheet* FindByName(const std::string& name) const;

private:
    explicit Workbook(std::string path) : path_(std::move(path)) {}
    // FromAnswer's and Open's last step: the workbook of a decoded answer, or the error it makes.
    static std::unique_ptr<Workbook> FromDecoded(const std::string& path,
                                                 std::optional<answer::Decoded> decoded, size_t maxHeldBytes);
    static std::string NotEnoughMemory(const std::string& path);
    // What a worksheet of the workbook at `path` takes beside its cells and its name, counted in
    // the bound on held memory with them: its decoded form (answer::kDecodedSheetBytes), its place
    // in the list of worksheets (which may hold twice as many places as sheets), its object, its
    // table's object with the counts that share it, and its copy of the workbook's path.
    static size_t SheetBytes(const std::string& path);
    std::string path_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
};

} // namespace workbook
