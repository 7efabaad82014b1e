#include "DamagedFiles.h"

#include <stdexcept>

std::vector<DamagedFile> DamagedCopies(const std::vector<std::string>& lines, const std::string& eol) {
    if (lines.size() < 3) throw std::invalid_argument("DamagedCopies needs three lines or more");
    const std::string nul(1, '\0');
    const size_t middle = lines.size() / 2, last = lines.size() - 1;
    // The file with line at replaced by text; the last line without its line feed when asked.
    auto with = [&](size_t at, const std::string& text, bool lastWithoutBreak = false) {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += i == at ? text : lines[i];
            if (!(lastWithoutBreak && i == last)) out += eol;
        }
        return out;
    };
    // Zeros from the middle of the middle line to the middle of the next, over the line feed.
    std::string overLines = with(middle, lines[middle]);
    size_t start = 0;
    for (size_t i = 0; i < middle; ++i)
        start += lines[i].size() + eol.size();
    const size_t from = start + lines[middle].size() / 2;
    const size_t to = start + lines[middle].size() + eol.size() + lines[middle + 1].size() / 2;
    overLines.replace(from, to - from, std::string(to - from, '\0'));

    const std::string& m = lines[middle];
    const int middleLine = static_cast<int>(middle) + 1;
    return {
        {"a NUL-led first line", with(0, nul + lines[0]), 1},
        {"a NUL-led middle line", with(middle, nul + m), middleLine},
        {"a NUL-led last line without a line feed", with(last, nul + lines[last], true),
         static_cast<int>(last) + 1},
        {"a zero-filled block after the first line", lines[0] + eol + std::string(4096, '\0'), 2},
        {"a zero-filled block over a line feed", overLines, middleLine},
        {"a NUL inside a line", with(middle, m.substr(0, 1) + nul + m.substr(1)), middleLine},
        {"NULs after a line's text", with(middle, m + std::string(3, '\0')), middleLine},
    };
}
