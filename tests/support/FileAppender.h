#pragma once
// Another program appending to a file in place: a child process that opens the file for appending
// and writes the pieces given in order, each in one system call, then closes it. Stepped, it
// reports each write and waits for the test's word before it goes on, holding the file open all
// the while; otherwise it pauses between its writes for the microseconds given, as a writer that
// waits on its input or is descheduled does.
#include <string>
#include <sys/types.h>
#include <vector>

class FileAppender {
public:
    FileAppender(const std::string& path, const std::vector<std::string>& pieces, bool stepped,
                 const std::vector<unsigned>& pausesUs = {});
    // Lets a stepped child go on and waits for its end.
    ~FileAppender();
    FileAppender(const FileAppender&) = delete;
    FileAppender& operator=(const FileAppender&) = delete;

    // Stepped: waits until the child has made its next write (false when it made none: it ended,
    // or could not open the file).
    bool AwaitWrite();
    // Stepped: lets the child go on to its next write, or to its end after the last.
    void Proceed();
    // Whether the child still runs.
    bool Running();
    // Waits for the child's end; its exit status (0 when every write was made whole, -1 when it did
    // not exit).
    int Finish();

private:
    void Ended(int status);
    pid_t pid_ = -1;
    int written_ = -1, proceed_ = -1;
    int status_ = -1;
};
