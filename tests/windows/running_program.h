// Runs a built Windows program as a user would: with arguments, its standard input a pipe the
// test writes to, its standard output and error read to their ends; the exit status.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1; // -1 when it could not be started, or was ended for not ending
    std::string out;
    std::string err;
};

class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~RunningProgram(); // ends the input and waits for the program
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const;
    // The system's number for the program's process, while it runs.
    unsigned long processId() const;
    // Writes to the program's standard input; closeInput() ends it.
    bool write(const void* data, std::size_t size);
    void closeInput();
    // True once `text` has appeared on standard output or error; false when the program ends
    // or the time is up first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // Ends the input, waits for the program to end and its streams to close. One that has not
    // ended within minutes is ended, its exit status then -1.
    const ProgramResult& finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs the program to its end with `input` (and then its end) on standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = {});
