#pragma once
// Runs the workbook reader program on one file in a child process and collects its answer.
#include <functional>
#include <string>
#include <string_view>

#include "ReaderSettings.h"

namespace workbook {

// How a run of the reader ended.
struct ReaderRun {
    enum class End {
        Answered,       // exited with status 0: `answer` is all it wrote
        NotStarted,     // could not be started: `error` says why
        TimedOut,       // still ran at the time-out, and was killed
        Signalled,      // ended by the signal `code` (a crash, the CPU-time limit, a kill)
        Failed,         // exited with the status `code`, not 0
        AnswerTooLarge, // wrote more than the answer may hold, and was killed
    };
    End end = End::Answered;
    std::string answer; // empty when the answer was handed on as it came

    int code = 0;
    std::string error;
};

// Runs reader.program with the path as its only argument and collects what it writes to its
// standard output, at most reader.maxAnswerBytes of it, within reader.timeout. The child is gone
// (killed if need be, and reaped) whichever way the run ends.
ReaderRun RunReader(const ReaderSettings& reader, const std::string& path);
// The same, each piece of the answer handed to `take` as it is read from the pipe (at most 64 KiB,
// split anywhere), none of it kept; the run ends as the one above does, however `take` took them.
ReaderRun RunReader(const ReaderSettings& reader, const std::string& path,
                    const std::function<void(std::string_view)>& take);

} // namespace workbook
