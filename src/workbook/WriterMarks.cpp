// The writers' marks and the table of what they say (WriterMarks.h).
#include "WriterMarks.h"

#include <cstring>

#include "CodePageText.h"
#include "Util/Endian.h"

namespace workbook::biff {

namespace {

// How a row of the table below looks at a mark.
enum class Mark : uint8_t { Any, Absent, Text, Bare, Zero, NonZero };

struct Writer {
    const char* name;
    uint16_t build, year;          // the globals' BOF; 0 for any
    Mark writeAccess;              // Any, Absent, Text (a text of the format) or Bare
    const char* writeAccessBegins; // what its bytes begin with; null for anything
    Mark recalcId;                 // Any, Absent, Zero (engine 0) or NonZero
    uint32_t engine;               // NonZero: the engine RECALCID names; 0 for any
    bool uncalced;                 // the row holds only with an UNCALCED record
    Results results;
};

// Every writer whose marks tell of its results, measured on its files (tests/data/producers); the
// first row that holds decides, and a workbook that none holds is read as stored, as Gnumeric's and
// xlrd's readers read it. Flags a writer sets on formulas (0x0001 on volatile functions by
// LibreOffice and Gnumeric, 0x0002 by POI) ask for a recalculation: no row reads them as "no result".
constexpr Writer kWriters[] = {
    // Writes 4.0 as every FORMULA's result, the template's old results in the 0x0406 records it
    // copies; its BOF says build 5618 of 1996, and it writes no RECALCID.
    {"JExcelApi", 0, 0, Mark::Bare, "Java Excel API", Mark::Any, 0, false, Results::NoneComputed},
    {"any writer that saved before recalculating (UNCALCED)", 0, 0, Mark::Any, nullptr, Mark::Any, 0, true,
     Results::Pending},
    // LibreOffice names its engine, 101716, in every save, beside the BOF of Excel 97 (whose
    // RECALCID no Excel that names an engine writes: each writes its own build): it saves the
    // result of a formula of an .xls workbook it opened in the kind of its cell's format (a text
    // as 0, a boolean as a number), whether it recalculated it or not (its first save of its own
    // sheet keeps the texts).
    {"LibreOffice", 3515, 1996, Mark::Any, nullptr, Mark::NonZero, 101716, false, Results::TextsLost},
    // PhpSpreadsheet (and PHPExcel before it) writes Excel 2007's RECALCID (engine 124519) in every
    // save, beside Excel 97's build and no WRITEACCESS, which every Excel writes; its results are 0
    // unless it was asked to calculate them before saving (its pre-calculation).
    {"PhpSpreadsheet", 3515, 1996, Mark::Absent, nullptr, Mark::NonZero, 0, false,
     Results::ZeroUnlessEvaluated},
    // Excel names its engine (191029 for Excel 2019).
    {"an engine that names itself in RECALCID (Excel)", 0, 0, Mark::Any, nullptr, Mark::NonZero, 0, false,
     Results::Stored},
    {"Apache POI with a forced recalculation", 4307, 1996, Mark::Any, nullptr, Mark::Zero, 0, false,
     Results::Forced},
    {"Apache POI", 4307, 1996, Mark::Any, nullptr, Mark::Absent, 0, false, Results::ZeroUnlessEvaluated},
    // Gnumeric computes what it saves and never sets 0x0002.
    {"Gnumeric (Excel 97-2003)", 10101, 1997, Mark::Any, nullptr, Mark::Any, 0, false, Results::Stored},
    {"Gnumeric (Excel 5.0/95)", 2412, 1993, Mark::Any, nullptr, Mark::Any, 0, false, Results::Stored},
    // Excel 97's build, which Excel 97 writes with a text in WRITEACCESS.
    {"xlwt", 3515, 1996, Mark::Bare, nullptr, Mark::Absent, 0, false, Results::NeverStored},
    {"Spreadsheet::WriteExcel", 3515, 1996, Mark::Absent, nullptr, Mark::Absent, 0, false,
     Results::FlaggedNotGiven},
};

bool Holds(const Writer& writer, const Marks& marks) {
    if (writer.build != 0 && (marks.build != writer.build || marks.year != writer.year)) return false;
    switch (writer.writeAccess) {
    case Mark::Absent:
        if (marks.writeAccess) return false;
        break;
    case Mark::Text:
    case Mark::Bare:
        if (!marks.writeAccess || marks.bareWriteAccess != (writer.writeAccess == Mark::Bare)) return false;
        break;
    default:
        break;
    }
    if (writer.writeAccessBegins &&
        std::string_view(marks.writeAccessBytes).substr(0, std::strlen(writer.writeAccessBegins)) !=
            writer.writeAccessBegins)
        return false;
    switch (writer.recalcId) {
    case Mark::Absent:
        if (marks.recalcId) return false;
        break;
    case Mark::Zero:
    case Mark::NonZero:
        if (!marks.recalcId || (marks.engine == 0) != (writer.recalcId == Mark::Zero)) return false;
        if (writer.engine != 0 && marks.engine != writer.engine) return false;
        break;
    default:
        break;
    }
    return !writer.uncalced || marks.uncalced;
}

} // namespace

Results ResultsOf(const Marks& marks) {
    for (const Writer& writer : kWriters)
        if (Holds(writer, marks)) return writer.results;
    return Results::Stored;
}

void ReadWriteAccess(std::string_view body, bool biff8, Marks& marks) {
    marks.writeAccess = true;
    marks.bareWriteAccess = true;
    marks.writeAccessBytes.clear();
    if (biff8 && body.size() >= 3 && (static_cast<uint8_t>(body[2]) & ~kHighBytes) == 0) {
        const size_t width = (body[2] & kHighBytes) ? 2 : 1;
        const size_t count = endian::LoadLittle<uint16_t>(body.data());
        if (3 + count * width <= body.size()) {
            marks.bareWriteAccess = false;
            for (size_t i = 0; i < count; ++i)
                marks.writeAccessBytes += body[3 + i * width];
            return;
        }
    } else if (!biff8 && !body.empty() && 1 + size_t(static_cast<unsigned char>(body[0])) <= body.size()) {
        marks.bareWriteAccess = false;
        marks.writeAccessBytes = body.substr(1, static_cast<unsigned char>(body[0]));
        return;
    }
    const size_t end = body.find_last_not_of(std::string_view(" \0", 2));
    marks.writeAccessBytes = body.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

} // namespace workbook::biff
