// The reader program's default settings.
#include "ReaderSettings.h"

#include "platform/Paths.h"

namespace workbook {

ReaderSettings ReaderSettings::Default() {
    // Never a bare name: posix_spawn would look for it in the current folder.
    ReaderSettings settings;
    const std::string folder = platform::ExecutableDirectory();
    if (!folder.empty()) settings.program = folder + "kova-xls-reader";
    return settings;
}

} // namespace workbook
