// The stream a command-line program prints its results on, one line at a time, each flushed
// so that a pipeline sees it at once. The first failure to write is told on the error stream
// and later lines are still tried (a full disk may have room again); a reader that has gone
// away (a closed pipe) is noted, so that the program can end its run in order.
#pragma once

#include <atomic>
#include <mutex>

#include <cstdio>
#include <string>

namespace cli {

class LineOutput {
public:
    // `name` is what the error message calls the stream ("standard output").
    LineOutput(std::FILE* stream, std::string name, std::string program, std::FILE* errors);

    void print(const std::string& line);

    bool failed() const { return failed_; }         // a line could not be written
    bool readerGone() const { return readerGone_; } // the stream is a pipe nobody reads any more

private:
    std::FILE* stream_;
    std::string name_;
    std::string program_;
    std::FILE* errors_;
    std::mutex printing_; // stations of a run print at once, a line at a time
    // Read by every receiver of a run while one of them prints.
    std::atomic<bool> failed_{false};
    std::atomic<bool> readerGone_{false};
};

} // namespace cli
