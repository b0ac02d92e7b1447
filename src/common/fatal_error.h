// Conditions that end the run at once. They unwind to main, which writes the
// diagnostic on standard error and returns the exit status.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace korvale {

class FatalError : public std::runtime_error {
public:
    FatalError(const std::string& diagnostic, int exit_status)
        : std::runtime_error(diagnostic), exit_status_(exit_status) {}
    int exit_status() const { return exit_status_; }

private:
    int exit_status_;
};

// End of input, a failed read or write on the console, or a command service
// that could not run a screen command.
inline constexpr int console_failure_status = 12;
// A character that no number can hold in a coordinate's number columns.
inline constexpr int invalid_character_status = 4;

// "system error 32 (Broken pipe)": the number and the system's own words.
inline std::string system_error_text(int error_number) {
    return "system error " + std::to_string(error_number) + " (" + std::strerror(error_number) +
           ")";
}

// The input ended before a line began.
class InputEnded : public FatalError {
public:
    InputEnded() : FatalError("end of file reached on standard input", console_failure_status) {}
};

// Reading the console failed.
class ReadFailed : public FatalError {
public:
    explicit ReadFailed(int error_number)
        : FatalError("read error on standard input: " + system_error_text(error_number),
                     console_failure_status) {}
};

// Writing the console failed.
class WriteFailed : public FatalError {
public:
    explicit WriteFailed(int error_number)
        : FatalError("write error on standard output: " + system_error_text(error_number),
                     console_failure_status) {}
};

}  // namespace korvale
