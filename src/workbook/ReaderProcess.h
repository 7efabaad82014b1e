#pragma once
// Runs the workbook reader program on one file in a child process and collects its answer.
#include <optional>
#include <string>

#include "Workbook.h"

namespace workbook {

// Runs reader.program with the path as its only argument and returns what it wrote to its standard
// output, when it exited with status 0 within reader.timeout and wrote at most
// reader.maxAnswerBytes. Nothing when it died, exited otherwise, took too long (it is killed) or
// wrote too much. A reader that cannot be started raises EErrort naming the program.
std::optional<std::string> RunReader(const ReaderSettings& reader, const std::string& path);

} // namespace workbook
