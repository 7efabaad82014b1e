#pragma once
// The workbook stream of an .xls file: the stream of its compound document that holds the BIFF
// records, read through libgsf for the record walk of workbook/BiffCells.h (FreeXL reads the same
// stream itself but hands out no records).
#include <optional>
#include <string>
#include <string_view>

namespace workbook {

// The "Workbook" stream (Excel 97-2003) of the compound document in `file`, else its "Book"
// stream (Excel 5.0/95): the stream FreeXL reads when a file holds both. Nothing when the bytes
// are no compound document that libgsf reads, hold neither stream, or the stream cannot be read
// whole.
std::optional<std::string> WorkbookStream(std::string_view file);

} // namespace workbook
