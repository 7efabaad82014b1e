#pragma once
// The every-line property of the factsheet's small text tables, for their fuzz targets: after the
// bytes were written as one table of the fuzz suite, a load (and, for a footnote file, the look-up
// of remarks) must have read every line of the table or refused the table. A table holding a NUL
// byte is always refused, with an error naming its first line that holds one; a table without one
// gives one entry for every line its rules take, or fails with its own message.
#include <string>
#include <string_view>

namespace fuzz {

// file: the table's path in the suite ("archives/Sectors.adm"), as the target wrote bytes to it.
// Aborts when the property does not hold.
void CheckTableLines(const std::string& file, std::string_view bytes);

} // namespace fuzz
