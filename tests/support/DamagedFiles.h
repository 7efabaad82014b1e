#pragma once
// Damaged copies of a good text file, as a crash can leave one: a zero-filled block where text
// was, or a NUL byte in a line. Every reader of the suite's text files must refuse each of them,
// naming the first line that holds a NUL; none may take the damage for the end of the file or for
// an empty line.
#include <string>
#include <vector>

struct DamagedFile {
    std::string what;    // the damage, for SCOPED_TRACE
    std::string content; // the file's bytes
    int line;            // the first line holding a NUL byte, counted from 1
};

// The damaged copies of the file made of lines (at least three, each written with eol after it):
// a NUL at the head of the first line, of a middle line and of the last line (written without its
// line feed); a zero-filled block in place of everything after the first line; one that begins
// inside the middle line and runs over its line feed into the next line; NULs inside the middle
// line and after its text (where a trim of trailing white space would hide them).
std::vector<DamagedFile> DamagedCopies(const std::vector<std::string>& lines,
                                       const std::string& eol = "\r\n");
