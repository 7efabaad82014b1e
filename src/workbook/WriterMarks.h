#pragma once
// The marks that the program which wrote an .xls workbook leaves in it, and what they say of the
// results its formulas hold.
//
// Whether a formula's stored result was ever computed is told by the marks of the program that
// wrote the workbook, never by the value alone; an engine's flags (0x0001, 0x0002) ask for a
// recalculation and leave the stored result a result. The marks of each writer are one table
// (kWriters in WriterMarks.cpp): LibreOffice and Excel name their engine in RECALCID, LibreOffice
// its own (101716) beside the BOF of Excel 97 (build 3515 of 1996), which no Excel that names an
// engine writes, and LibreOffice saves the result of a formula of an .xls workbook it opened in the
// kind of its cell's format, recalculated or not (a text as the number 0 or as FALSE, a number as a
// boolean, a boolean as a number); Gnumeric's BOF
// says build 10101 of 1997 (BIFF8) or 2412 of 1993 (BIFF7); Apache POI's 4307 of 1996, with
// RECALCID engine 0 when it forced a recalculation, and its results are 0 unless the program had
// them evaluated; PhpSpreadsheet's the same rule, with Excel 97's build 3515 of 1996, Excel 2007's
// RECALCID (124519) and no WRITEACCESS, which every Excel writes; xlwt and WriteExcel write Excel 97's 3515
// of 1996 without RECALCID, xlwt with bare bytes in WRITEACCESS and an empty text for every result,
// WriteExcel without WRITEACCESS and with flags 0x0003 on a formula written without a value; JExcelApi's
// WRITEACCESS is the bare bytes "Java Excel API ...", and it computes no formula (every result 4.0, or a
// template's old result in a 0x0406 record). An UNCALCED record says the results were not brought up to date.
#include <cstdint>
#include <string>
#include <string_view>

namespace workbook::biff {

// The marks a workbook's writer left, as the walk finds them.
struct Marks {
    uint16_t build = 0, year = 0; // of the globals' BOF
    bool writeAccess = false;     // a WRITEACCESS record
    bool bareWriteAccess = false; // ... whose bytes are no text of the format
    std::string writeAccessBytes; // its characters' bytes (8-bit), or its bare bytes unpadded
    bool recalcId = false;        // a RECALCID record
    uint32_t engine = 0;          // ... and the engine it names
    bool uncalced = false;        // an UNCALCED record
};

// What a writer's marks say of the results its formulas hold. A formula whose result is not to be
// believed is computed from the workbook's own cells (FormulaCompute.h); one that cannot be
// computed holds no result, which refuses the report only where the report reads it.
enum class Results : uint8_t {
    Stored,              // computed (or nothing says otherwise): read as stored, whatever the values
    TextsLost,           // results saved in the kind of their cells' formats, a text as 0 (LibreOffice):
                         // a formula stored with a number whose expression can give a text or a
                         // boolean, and one stored with a boolean, is computed
    NoneComputed,        // the writer computes no formula: every formula is computed
    Pending,             // saved before the results were brought up to date: every formula is computed
    Forced,              // the writer asked the reader to compute them: every formula is computed
    ZeroUnlessEvaluated, // 0 unless the program had them evaluated: every formula is computed when
                         // every result is 0 or empty
    NeverStored,         // an empty text in place of every result: every formula is computed
    FlaggedNotGiven,     // flags 0x0003 on a formula written without a value: those are computed
};

// What the first row of the writers' table that holds for `marks` says; Stored when none holds.
Results ResultsOf(const Marks& marks);

// A WRITEACCESS record's marks: a text as the format writes it (BIFF8 a uint16 length, an options
// byte and the characters; BIFF5 a uint8 length and the bytes), padded; else bare bytes.
// `biff8`: the workbook is BIFF8 (else BIFF5/7).
void ReadWriteAccess(std::string_view body, bool biff8, Marks& marks);

} // namespace workbook::biff
