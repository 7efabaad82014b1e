#pragma once
// The workbook stream of an .xls file: the stream of its compound document that holds the BIFF
// records, read through libgsf for the record walk of workbook/BiffCells.h (FreeXL reads the same
// stream itself but hands out no records).
#include <optional>
#include <string>
#include <string_view>

namespace workbook {

// The names of the workbook stream: "Workbook" in Excel 97-2003 (BIFF8), "Book" in Excel 5.0/95
// (BIFF5). A dual-stream save holds both, and FreeXL reads the one whose directory entry comes
// first (Gnumeric writes "Book" first); the caller asks for the one of the version FreeXL read.
enum class StreamName { Workbook, Book };

// The stream `first` of the compound document in `file`, else its other workbook stream. Nothing
// when the bytes are no compound document that libgsf reads, hold neither stream, or the stream
// cannot be read whole.
std::optional<std::string> WorkbookStream(std::string_view file, StreamName first);

} // namespace workbook
