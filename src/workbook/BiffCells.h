#pragma once
// The cells of an .xls workbook stream that FreeXL does not read: the results of formulas and the
// booleans and error values of BOOLERR records. FreeXL gives every formula cell as empty and a
// BOOLERR cell as the number 1 or 0 (an error value too), while spreadsheet automation gives a
// formula's last computed result, which the file keeps in the FORMULA record (a text in the STRING
// record after it). The reader program answers these cells from here and every other from FreeXL.
//
// The stream is the compound document's "Workbook" (Excel 97-2003, BIFF8) or "Book" (Excel 5.0/95,
// BIFF5/BIFF7) stream: records one after the other, each a header and a body, integers
// little-endian. A workbook-globals substream (BOF ... EOF) lists the sheets (BOUNDSHEET, each with
// the stream offset of its own BOF); each sheet's substream runs from that BOF to its EOF and may
// hold the substreams of embedded charts (BOF ... EOF again), whose records are skipped.
//
// | record     | id     | field     | offset | width | form                                         |
// |------------|--------|-----------|--------|-------|----------------------------------------------|
// | (header)   |        | id        | 0      | 2     | uint16                                       |
// |            |        | length    | 2      | 2     | uint16: bytes of the body after the header   |
// | BOF        | 0x0809 | version   | 0      | 2     | 0x0600 BIFF8, 0x0500 BIFF5/7                 |
// |            |        | type      | 2      | 2     | 0x0005 workbook globals, others a sheet      |
// | EOF        | 0x000A |           |        |       | empty                                        |
// | BOUNDSHEET | 0x0085 | position  | 0      | 4     | uint32: stream offset of the sheet's BOF     |
// | CODEPAGE   | 0x0042 | code page | 0      | 2     | uint16: the code page of BIFF5 texts         |
// | FORMULA    | 0x0006 | row       | 0      | 2     | uint16, 0-based                              |
// |            |        | column    | 2      | 2     | uint16, 0-based, below 256                   |
// |            |        | result    | 6      | 8     | IEEE double; or, when its bytes 6 and 7 are  |
// |            |        |           |        |       | FF FF, byte 0 the kind (0 a text in the      |
// |            |        |           |        |       | STRING record that follows, 1 a boolean, 2   |
// |            |        |           |        |       | an error, 3 an empty text), byte 2 the value |
// |            |        | size      | 20     | 2     | uint16: bytes of the parsed formula from 22  |
// | STRING     | 0x0207 | length    | 0      | 2     | uint16: characters                           |
// |            |        | options   | 2      | 1     | BIFF8 only: bit 0 set for 16-bit characters  |
// |            |        | text      | 3 (2)  | ...   | BIFF8: Latin-1 bytes or UTF-16LE; BIFF5:     |
// |            |        |           |        |       | bytes in the workbook's code page            |
// | CONTINUE   | 0x003C |           |        |       | the rest of a text too long for its STRING   |
// |            |        |           |        |       | record; in BIFF8 an options byte first       |
// | BOOLERR    | 0x0205 | row       | 0      | 2     | uint16, 0-based                              |
// |            |        | column    | 2      | 2     | uint16, 0-based, below 256                   |
// |            |        | value     | 6      | 1     | the boolean (0, 1) or the error code         |
// |            |        | is error  | 7      | 1     | 0 a boolean, 1 an error value; length 8      |
//
// Between a FORMULA record and its STRING record may stand the formula's SHRFMLA (0x04BC, in early
// BIFF5 0x00BC), ARRAY (0x0221) or TABLE (0x0236) record. Error codes: 0x00 #NULL!, 0x07 #DIV/0!,
// 0x0F #VALUE!, 0x17 #REF!, 0x1D #NAME?, 0x24 #NUM!, 0x2A #N/A.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbook::biff {

// Record ids.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kSharedFormulaBiff5 = 0x00BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;

// Fields (offsets within a record's body) and values.
constexpr size_t kHeaderBytes = 4;
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kBiff5 = 0x0500;
constexpr uint16_t kGlobals = 0x0005;
constexpr size_t kBofVersionAt = 0, kBofTypeAt = 2, kBofMinBytes = 4;
constexpr size_t kBoundSheetPositionAt = 0, kBoundSheetMinBytes = 4;
constexpr size_t kCellRowAt = 0, kCellColumnAt = 2;
constexpr size_t kFormulaResultAt = 6, kFormulaSizeAt = 20, kFormulaExpressionAt = 22;
constexpr uint8_t kResultText = 0, kResultBoolean = 1, kResultError = 2, kResultEmptyText = 3;
constexpr size_t kStringLengthAt = 0, kStringOptionsAt = 2;
constexpr uint8_t kHighBytes = 0x01; // the options byte's bit for 16-bit characters
constexpr size_t kBoolErrValueAt = 6, kBoolErrIsErrorAt = 7, kBoolErrBytes = 8;
constexpr uint32_t kColumns = 256;

// The text of an error code ("#DIV/0!"); nothing for a code the format does not define.
std::optional<std::string_view> ErrorCodeText(uint8_t code);

// One cell's value from a FORMULA or BOOLERR record.
struct ResultCell {
    enum class Kind { Number, Text, Boolean, Error };
    uint32_t row = 0, column = 0; // 0-based
    Kind kind = Kind::Number;
    bool fromFormula = false; // a FORMULA record (else BOOLERR)
    double number = 0.0;      // Number: a finite double
    std::string text;         // Text: UTF-8
    bool boolean = false;     // Boolean
    uint8_t error = 0;        // Error: one of the codes above
};

// What the stream holds for these cells: its BIFF version and, for every sheet in the order of
// the BOUNDSHEET records, its FORMULA and BOOLERR cells in stream order.
struct ResultCells {
    uint16_t version = 0; // kBiff8 or kBiff5
    std::vector<std::vector<ResultCell>> sheets;
};

// Reads the result cells of a workbook stream. Nothing when the stream is not read whole and
// right: it does not begin with the globals' BOF of BIFF5 or BIFF8, a substream ends without its
// EOF, a BOUNDSHEET does not point at a BOF of the same version, a record reaches past the stream
// or is shorter than its fields, a text result has no STRING record or its text does not fill
// the STRING and CONTINUE records exactly, a number is not finite, a kind, boolean or error code
// is not one the format defines, a cell is given twice, or a BIFF5 text has bytes beyond ASCII in
// a code page other than Windows-1252.
std::optional<ResultCells> ReadResultCells(std::string_view stream);

// The BIFF version of a workbook stream, from the globals' BOF that begins it (kBiff8, kBiff5 or
// another value the record holds); 0 when the stream does not begin with a globals' BOF.
uint16_t StreamVersion(std::string_view stream);

} // namespace workbook::biff
