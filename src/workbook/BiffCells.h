#pragma once
// Every cell of an .xls workbook stream, read by one walk of its records: the compound document's
// "Workbook" stream (Excel 97-2003, BIFF8) or "Book" stream (Excel 5.0/95, BIFF5/BIFF7). Records
// stand one after the other, each a header and a body; every integer is little-endian and read
// byte by byte at its offset, bounds-checked against its record (no read-ahead past a record). A
// workbook-globals substream (BOF ... EOF) holds the shared tables (code page, date system, number
// formats, cell formats, the shared strings) and lists the sheets (BOUNDSHEET, each with the stream
// offset of its own BOF); each sheet's substream runs from that BOF to its EOF and may hold the
// substreams of embedded charts (BOF ... EOF again), whose records are skipped.
//
// | record     | id     | field       | offset | width | form                                      |
// |------------|--------|-------------|--------|-------|-------------------------------------------|
// | (header)   |        | id          | 0      | 2     | uint16                                    |
// |            |        | length      | 2      | 2     | uint16: bytes of the body after the header|
// | BOF        | 0x0809 | version     | 0      | 2     | 0x0600 BIFF8, 0x0500 BIFF5/7: the globals'|
// |            |        |             |        |       | says; a sheet's is not read (below)       |
// |            |        | type        | 2      | 2     | 0x0005 workbook globals, others a sheet   |
// |            |        | build       | 4      | 2     | uint16: the writer's build (a mark)       |
// |            |        | year        | 6      | 2     | uint16: the writer's build year (a mark)  |
// | BOF BIFF2  | 0x0009 |             |        |       | an Excel 2.1 file (BIFF3 0x0209, BIFF4    |
// |            |        |             |        |       | 0x0409): refused, named by its version    |
// | EOF        | 0x000A |             |        |       | empty                                     |
// | FILEPASS   | 0x002F |             |        |       | the records after it are encrypted        |
// | CODEPAGE   | 0x0042 | code page   | 0      | 2     | uint16: the code page of BIFF5 texts      |
// | DATEMODE   | 0x0022 | 1904        | 0      | 2     | uint16: 1 for the 1904 date system        |
// | FORMAT     | 0x041E | index       | 0      | 2     | uint16: the number format's index         |
// |            |        | code        | 2      | ...   | BIFF8: a text of a uint16 length (below); |
// |            |        |             |        |       | BIFF5: uint8 length, code-page bytes      |
// | XF         | 0x00E0 | format      | 2      | 2     | uint16: the number format's index; the    |
// |            |        |             |        |       | n-th XF record is cell format n           |
// | BOUNDSHEET | 0x0085 | position    | 0      | 4     | uint32: stream offset of the sheet's BOF  |
// |            |        | visibility  | 4      | 1     | 0 visible, 1 hidden, 2 very hidden        |
// |            |        | type        | 5      | 1     | 0x00 worksheet or dialog, 0x01 Excel 4.0  |
// |            |        |             |        |       | macro sheet, 0x02 chart, 0x06 VB module   |
// |            |        | name        | 6      | ...   | uint8 length, then BIFF8 an options byte  |
// |            |        |             |        |       | and the characters, BIFF5 code-page bytes |
// | RECALCID   | 0x01C1 | engine      | 4      | 4     | uint32: the engine that last calculated   |
// | WRITEACCESS| 0x005C | user        | 0      | ...   | a text as BOUNDSHEET's name (BIFF8 uint16 |
// |            |        |             |        |       | length), padded with blanks to 112 bytes; |
// |            |        |             |        |       | some writers put bare bytes (a mark)      |
// | UNCALCED   | 0x005E |             |        |       | in a sheet: saved before recalculating    |
// | SST        | 0x00FC | count       | 4      | 4     | uint32: the unique strings that follow at |
// |            |        |             |        |       | 8, each a rich text (below), split over   |
// |            |        |             |        |       | CONTINUE records as the text rules say    |
// | CONTINUE   | 0x003C |             |        |       | the rest of the record before it          |
// | DIMENSIONS | 0x0200 |             |        |       | BIFF8 14 bytes, BIFF5 10: not relied on,  |
// |            |        |             |        |       | skipped whatever its size                 |
// | (cell)     |        | row         | 0      | 2     | uint16, 0-based                           |
// |            |        | column      | 2      | 2     | uint16, 0-based, below 256                |
// |            |        | format      | 4      | 2     | uint16: the cell's XF                     |
// | NUMBER     | 0x0203 | value       | 6      | 8     | IEEE double; length 14                    |
// | RK         | 0x027E | value       | 6      | 4     | RK number (below); length 10              |
// | MULRK      | 0x00BD | cells       | 4      | 6 n   | XF uint16 and RK uint32 for each column   |
// |            |        | last column | 4+6n   | 2     | uint16; length 6 + 6n                     |
// | LABEL      | 0x0204 | text        | 6      | ...   | BIFF8 a text of a uint16 length; BIFF5    |
// |            |        |             |        |       | uint16 length and code-page bytes         |
// | LABELSST   | 0x00FD | string      | 6      | 4     | uint32: index into the SST; length 10     |
// | RSTRING    | 0x00D6 | text        | 6      | ...   | as LABEL, then its formatting runs: BIFF8 |
// |            |        |             |        |       | uint16 count, 4 bytes each; BIFF5 uint8   |
// |            |        |             |        |       | count, 2 bytes each                       |
// | BLANK      | 0x0201 |             |        |       | length 6; no value                        |
// | MULBLANK   | 0x00BE | formats     | 4      | 2 n   | one XF for each column, then the last     |
// |            |        |             |        |       | column uint16; length 6 + 2n; no value    |
// | BOOLERR    | 0x0205 | value       | 6      | 1     | the boolean (0, 1) or the error code      |
// |            |        | is error    | 7      | 1     | 0 a boolean, 1 an error value; length 8   |
// | FORMULA    | 0x0006 | result      | 6      | 8     | IEEE double; or, when its bytes 6 and 7   |
// |            |        |             |        |       | are FF FF, byte 0 the kind (0 a text in   |
// |            |        |             |        |       | the STRING record that follows, 1 a       |
// |            |        |             |        |       | boolean, 2 an error, 3 an empty text),    |
// |            |        |             |        |       | byte 2 the value                          |
// |            |        | flags       | 14     | 2     | uint16: 0x0001 always calculate, 0x0002   |
// |            |        |             |        |       | calculate on load                         |
// |            |        | size        | 20     | 2     | uint16: bytes of the parsed formula at 22 |
// | STRING     | 0x0207 | text        | 0      | ...   | the formula's text result, as LABEL's     |
// | FORMULA    | 0x0406 |             |        |       | the older id of FORMULA, same fields      |
//
// Whether a formula's stored result was ever computed is told by the marks of its writer
// (WriterMarks.h); where it was not, the formula is computed from the workbook's own cells
// (HeldBook.h, FormulaCompute.h).
//
// | record      | id     | field     | offset | width | form                                     |
// |-------------|--------|-----------|--------|-------|------------------------------------------|
// | SHRFMLA     | 0x04BC | range     | 0      | 6     | first row, last row (uint16 each), first |
// |             | 0x00BC |           |        |       | column, last column (uint8 each)         |
// |             |        | size      | 8      | 2     | uint16: bytes of the shared expression   |
// |             |        | tokens    | 10     | size  | its tRefN/tAreaN relative to each cell   |
// | ARRAY       | 0x0221 | range     | 0      | 6     | as SHRFMLA's                             |
// | TABLE       | 0x0236 | range     | 0      | 6     | as SHRFMLA's                             |
// | EXTERNSHEET | 0x0017 | count     | 0      | 2     | BIFF8, in the globals: uint16, then that |
// |             |        |           |        |       | many 6-byte entries (CONTINUE may follow)|
// |             |        | book      | 2+6i   | 2     | uint16: the SUPBOOK, by its place        |
// |             |        | first     | 4+6i   | 2     | int16: the first sheet (BOUNDSHEET order)|
// |             |        | last      | 6+6i   | 2     | int16: the last sheet; -1 deleted        |
// | SUPBOOK     | 0x01AE | sheets    | 0      | 2     | uint16: the sheets of the book           |
// |             |        | marker    | 2      | 2     | 0x0401: this workbook's own sheets       |
// (A BIFF5 3-D reference names its own workbook's sheets in the token itself.)
//
// A BIFF8 text: its length in characters (uint8 or uint16 as the record says), an options byte
// (0x01 16-bit characters, 0x04 phonetic data, 0x08 formatting runs), the runs' count (uint16, with
// 0x08), the phonetic data's size (uint32, with 0x04), the characters (Latin-1 bytes or UTF-16LE
// units), 4 bytes a run, the phonetic data. A text split over CONTINUE records goes on in the next
// record with an options byte of its own when the split falls within its characters. BIFF5 texts
// are bytes in the workbook's code page (CODEPAGE; 1252 when it names none; in 1200, UTF-16, the
// low bytes of the characters, as BIFF8's 8-bit texts are).
//
// An RK number: bit 0 set, the value is divided by 100; bit 1 set, bits 2-31 are a signed integer,
// else they are the high 30 bits of an IEEE double whose other bits are 0.
//
// Between a FORMULA record and its STRING record may stand the formula's SHRFMLA (0x04BC, in early
// BIFF5 0x00BC), ARRAY (0x0221) or TABLE (0x0236) record. Error codes: 0x00 #NULL!, 0x07 #DIV/0!,
// 0x0F #VALUE!, 0x17 #REF!, 0x1D #NAME?, 0x24 #NUM!, 0x2A #N/A. A formula's result that is an
// infinity (Gnumeric saves one where a result is beyond a double's range) is the error #NUM!, as
// Excel computes it; a NaN, or an infinity in a NUMBER or RK record, is damage.
//
// A number whose cell format is a date or time format (the built-in formats 14-22 and 45-47, or a
// FORMAT code that holds date or time fields) is given as the text of its date and time: "2004-01-14"
// (a date), "18:00:00" (a time), "2004-01-14 18:00:00" (both); see BiffDates.h. A formula's result is
// always its number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BiffDates.h"
#include "BiffErrors.h"
#include "CellValue.h"
#include "CodePageText.h"

namespace workbook::biff {

// Record ids.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kBofBiff2 = 0x0009, kBofBiff3 = 0x0209, kBofBiff4 = 0x0409;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kRecalcId = 0x01C1;
constexpr uint16_t kWriteAccess = 0x005C;
constexpr uint16_t kUncalced = 0x005E;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kFormulaOld = 0x0406;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kSharedFormulaBiff5 = 0x00BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;
constexpr uint16_t kExternSheet = 0x0017;
constexpr uint16_t kSupBook = 0x01AE;

// Fields (offsets within a record's body) and values.
constexpr size_t kHeaderBytes = 4;
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kBiff5 = 0x0500;
constexpr uint16_t kGlobals = 0x0005;
constexpr size_t kBofVersionAt = 0, kBofTypeAt = 2, kBofMinBytes = 4;
constexpr size_t kBofBuildAt = 4, kBofYearAt = 6, kBofMarkBytes = 8;
constexpr size_t kCodePageAt = 0, kDateModeAt = 0;
constexpr size_t kFormatIndexAt = 0, kFormatCodeAt = 2;
constexpr size_t kXfFormatAt = 2, kXfMinBytes = 4;
constexpr size_t kBoundSheetPositionAt = 0, kBoundSheetTypeAt = 5, kBoundSheetNameAt = 6;
// A BOUNDSHEET's sheet type: a worksheet (or dialog sheet), an Excel 4.0 macro sheet, a chart, a
// VB module.
constexpr uint8_t kWorksheet = 0x00, kMacroSheet = 0x01, kChartSheet = 0x02, kVbModule = 0x06;
constexpr size_t kRecalcEngineAt = 4, kRecalcIdBytes = 8;
constexpr size_t kSstCountAt = 4, kSstStringsAt = 8;
constexpr size_t kCellRowAt = 0, kCellColumnAt = 2, kCellFormatAt = 4, kCellValueAt = 6;
constexpr size_t kNumberBytes = 14, kRkBytes = 10, kLabelSstBytes = 10, kBlankBytes = 6;
constexpr size_t kMulCellsAt = 4, kMulRkCellBytes = 6, kMulBlankCellBytes = 2;
constexpr size_t kFormulaResultAt = 6, kFormulaFlagsAt = 14, kFormulaSizeAt = 20, kFormulaExpressionAt = 22;
constexpr uint16_t kAlwaysCalculate = 0x0001, kCalculateOnLoad = 0x0002;
constexpr uint8_t kResultText = 0, kResultBoolean = 1, kResultError = 2, kResultEmptyText = 3;
constexpr uint8_t kErrorNum = 0x24; // #NUM!
constexpr size_t kBoolErrValueAt = 6, kBoolErrIsErrorAt = 7, kBoolErrBytes = 8;
constexpr size_t kRangeRowsAt = 0, kRangeColumnsAt = 4, kRangeBytes = 6;
constexpr size_t kSharedSizeAt = 8, kSharedTokensAt = 10;
constexpr size_t kExternCountAt = 0, kExternEntriesAt = 2, kExternEntryBytes = 6;
constexpr size_t kExternBookAt = 0, kExternFirstAt = 2, kExternLastAt = 4;
constexpr size_t kSupBookMarkerAt = 2;
constexpr uint16_t kSupBookOwnSheets = 0x0401;
constexpr uint32_t kColumns = 256;

// The value of an RK number.
double RkValue(uint32_t rk);

// One cell's value.
struct ResultCell {
    // NoResult: a formula whose stored result is not to be believed (its writer's marks say so, or
    // it can give nothing but a text and holds a number) and which could not be computed from the
    // workbook's own cells: `noResult` says why.
    enum class Kind { Number, Text, Boolean, Error, NoResult };
    uint32_t row = 0, column = 0; // 0-based
    Kind kind = Kind::Number;
    bool fromFormula = false; // a FORMULA record's result
    double number = 0.0;      // Number: a finite double; also a number given as its date's text
    std::string text;         // Text: UTF-8
    bool boolean = false;     // Boolean
    uint8_t error = 0;        // Error: one of the codes above
    NoResultWhy noResult = NoResultWhy::TextLost; // NoResult
    // What the computation of formulas reads beside the value (the walk sets them as it reads the
    // record; a sink that hands cells on ignores them):
    bool dateNumber = false;     // a number given as its date's text (kind Text): `number` holds it
    std::string_view expression; // fromFormula: the parsed expression (the bytes at 22 of the
                                 // FORMULA record, a view of the stream being read)
    uint16_t formulaFlags = 0;   // fromFormula: the flags at 14
};

// Why a workbook stream is not read.
struct Refusal {
    enum class Reason {
        Damaged,           // a record or a substream is not what the format says, or is cut short
        PasswordProtected, // FILEPASS: the workbook is encrypted
        OtherVersion,      // not BIFF5 or BIFF8: `version` names what it is
        CodePage,          // a BIFF5 workbook in a code page this program cannot convert
        NoResults,         // formulas saved without their results, said (UNCALCED) only after formulas
                           // were handed out: `sheet`, `row`, `column` name the first
    };
    Reason reason = Reason::Damaged;
    std::string version;          // OtherVersion: "Excel 2.1", "Excel 3.0", "Excel 4.0" or empty for none
    uint16_t codePage = 0;        // CodePage
    std::string sheet;            // NoResults: the sheet's name, UTF-8
    uint32_t row = 0, column = 0; // NoResults: 0-based
};

// Receives the cells of the walk as it reads them: each sheet, then its cells in stream order.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void Sheet(std::string_view utf8Name) = 0;
    virtual void Cell(const ResultCell& cell) = 0;
    // A text cell of the workbook's shared strings (LABELSST): the string's index in the SST and
    // its text, which the walk holds while it reads (`cell.text` is not set: a string that many
    // cells show is not copied for each). By default it is handed on to Cell with its text.
    virtual void SharedText(const ResultCell& cell, uint32_t index, std::string_view utf8Text);
};

// Walks a workbook stream and hands every worksheet, in the order of its BOUNDSHEET records, and
// every cell that holds a value to `sink`; blank cells give none. Chart sheets, Excel 4.0 macro
// sheets and VB modules are left out. A sheet's records are read in the version of the globals'
// BOF: the spreadsheet program most traders use writes 0x0600 in every sheet's BOF of its Excel
// 5.0/95 workbooks, whose sheets hold BIFF5 records.
//
// Where the writer's marks (WriterMarks.h) say that the stored results of formulas are to be
// believed (Excel, Gnumeric, most writers), and no worksheet says it was saved before
// recalculating (UNCALCED, which the format puts right after the worksheet's BOF; the few records
// before each worksheet's first cell are looked at before any cell is handed out), the cells are
// handed out as they are read. Otherwise (LibreOffice, which saves a formula's text result as 0; a
// writer that computes no formula; Apache POI, whose results only the values at the end tell) the
// workbook's cells are held (HeldBook.h), the formulas whose results are not to be believed are
// computed from them (FormulaCompute.h), and the cells are handed out after that, in the same
// order, each such formula with its computed value or as a cell without its result (NoResult,
// saying why), which refuses a report only where the report reads it.
//
// Nothing when the stream was read whole and right, else why it was not (cells already handed out
// are then to be dropped):
// - Damaged: the stream does not begin with a globals' BOF, a substream ends without its EOF, a
//   BOUNDSHEET does not point at a BOF or points into the globals, a sheet's records reach the
//   place of another sheet listed (a sheet begun inside another), a record reaches past the stream or
//   is shorter or longer than its fields, a text claims more characters or bytes than its records
//   hold, a number is not finite, a kind, boolean or error code is not one the format defines, a
//   cell is given twice or lies beyond the grid, a LABELSST names no string of the SST, a text
//   result has no STRING record, two BOUNDSHEETs point at one place (a cell that names no XF
//   record has no date format);
// - PasswordProtected: the globals hold a FILEPASS;
// - OtherVersion: the stream begins with a BOF of another version;
// - CodePage: a BIFF5 text in a code page this program does not convert;
// - NoResults: an UNCALCED record after a worksheet's first cell (where the format does not put
//   it, and where the cells before it were handed out) in a workbook whose formulas were handed out
//   as stored: the first formula of the workbook is named.
std::optional<Refusal> ReadCells(std::string_view stream, CellSink& sink);

// Whether `bytes` begin with the id of an Excel 2.1, 3.0 or 4.0 BOF record (kBofBiff2, kBofBiff3,
// kBofBiff4): the first record of such a worksheet, whose file is its bare records, no compound
// document.
bool BeginsWithOlderBof(std::string_view bytes);

// The BIFF version of a workbook stream, from the globals' BOF that begins it (kBiff8, kBiff5 or
// another value the record holds); 0 when the stream does not begin with a globals' BOF.
uint16_t StreamVersion(std::string_view stream);

// A whole workbook as the walk reads it, for tests and fuzzing.
struct Sheet {
    std::string name;
    std::vector<ResultCell> cells;
};
using Book = std::vector<Sheet>;
std::variant<Book, Refusal> ReadBook(std::string_view stream);

} // namespace workbook::biff
