#pragma once
// The error values of the .xls format, by the codes that BOOLERR, FORMULA results and formula
// tokens (tErr) hold them in: 0x00 #NULL!, 0x07 #DIV/0!, 0x0F #VALUE!, 0x17 #REF!, 0x1D #NAME?,
// 0x24 #NUM!, 0x2A #N/A.
#include <cstdint>
#include <optional>
#include <string_view>

namespace workbook::biff {

// The text of an error code ("#DIV/0!"); nothing for a code the format does not define.
std::optional<std::string_view> ErrorCodeText(uint8_t code);

} // namespace workbook::biff
