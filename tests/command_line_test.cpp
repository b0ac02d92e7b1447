/*
 * Checks the status that handle_command_line() returns and the text it writes for given arguments,
 * with string streams standing in for the two outputs. Nearly all tests go through handle(), which
 * gathers the result and both texts in an Outcome to compare. The last test calls the function
 * itself, because it needs an output stream that has already failed.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "korvale/version.h"

namespace korvale {
namespace {

constexpr std::array<std::string_view, 1> standard_help_spellings{"--help"};

struct Outcome {
    // Empty when the dialogue is to run, otherwise the status the run ends with; 0 and empty are
    // thus different results.
    std::optional<int> status;
    std::string out;
    std::string err;
};

Outcome handle(std::vector<std::string_view> arguments,
               std::span<const std::string_view> help_spellings = standard_help_spellings) {
    std::ostringstream out;
    std::ostringstream err;
    const auto status = handle_command_line(arguments, help_spellings, out, err);
    return {status, out.str(), err.str()};
}

// Without a line feed find() gives npos and the whole text is returned, so a test on empty output
// fails on the comparison and not on an exception.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The line feeds are dropped, and one at the very end adds no empty line: "a\nb\n" gives two
// lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(CommandLine, NoArgumentsRunsTheDialogueAndWritesNothing) {
    const Outcome outcome = handle({});
    EXPECT_FALSE(outcome.status.has_value());
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
}

// The "--" itself is not reported as an operand; what follows it would be.
TEST(CommandLine, OnlyTheEndOfOptionsRunsTheDialogue) {
    const Outcome outcome = handle({"--"});
    EXPECT_FALSE(outcome.status.has_value());
    EXPECT_EQ(outcome.err, "");
}

TEST(CommandLine, HelpWritesTheUsageOnStandardOutput) {
    const Outcome outcome = handle({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(first_line(outcome.out), "Usage: korvale [--help | --version]");
    // The line feed and blanks around a number tie it to the start of a row, so that the 2 in "12"
    // or in "402646.3" does not pass for the row of 2.
    for (const char* part :
         {"interactive and takes no arguments", "DDMMSS.S", "DDDMMSS.S", "402646.3", "0740012.5",
          "\n  0   ", "\n  2   ", "\n  4   ", "\n  12  ", "COMSPEC", "TERM", "PATH", "man korvale"})
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
}

TEST(CommandLine, UsageFitsAnEightyColumnTerminal) {
    for (const std::string& line : lines_of(handle({"--help"}).out))
        EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLine, VersionNamesTheProjectVersionThenTheLicence) {
    const Outcome outcome = handle({"--version"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const std::vector<std::string> lines = lines_of(outcome.out);
    // An assertion that ends the test here, since the two lines are indexed below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "korvale " + std::string(program_version));
    EXPECT_EQ(lines[1], "Copyright (c) 2026 The KORVALE authors. MIT License.");
}

// The first option decides, as getopt reads them; an operand is reported
// only when no option ended the run first.
TEST(CommandLine, ArgumentsAreJudgedInOrder) {
    struct Case {
        std::vector<std::string_view> arguments;
        int status;
        const char* out_starts;  // "" when nothing is written on out
        std::string err;
    };
    const std::string try_help = "; try 'korvale --help'\n";
    // "stray" before "--help" still gives the usage, as the option is found after it, but after
    // "--" the same "--help" is an operand. A lone "-" and an empty argument count as operands
    // too, and "--hel" is not completed to "--help" as getopt_long would do.
    const std::vector<Case> cases = {
        {{"--help", "--bogus"}, 0, "Usage:", ""},
        {{"--version", "--help"}, 0, "korvale ", ""},
        {{"stray", "--help"}, 0, "Usage:", ""},
        {{"--bogus", "--help"}, 2, "", "korvale: unrecognized option '--bogus'" + try_help},
        {{"-h"}, 2, "", "korvale: unrecognized option '-h'" + try_help},
        {{"--hel"}, 2, "", "korvale: unrecognized option '--hel'" + try_help},
        {{"--help=x"}, 2, "", "korvale: unrecognized option '--help=x'" + try_help},
        {{"/?"}, 2, "", "korvale: unexpected argument '/?'" + try_help},
        {{"stray"}, 2, "", "korvale: unexpected argument 'stray'" + try_help},
        {{"-"}, 2, "", "korvale: unexpected argument '-'" + try_help},
        {{""}, 2, "", "korvale: unexpected argument ''" + try_help},
        {{"first", "second"}, 2, "", "korvale: unexpected argument 'first'" + try_help},
        {{"--", "--help"}, 2, "", "korvale: unexpected argument '--help'" + try_help},
    };
    for (const Case& c : cases) {
        const Outcome outcome = handle(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << shown;
        // Every text begins with "", so the prefix check below would pass whatever was written;
        // silence needs a comparison of its own.
        if (*c.out_starts == '\0') {
            EXPECT_EQ(outcome.out, "") << shown;
        } else {
            // With position 0 rfind() tries only the start of the text: 0 when it begins so, npos
            // otherwise.
            EXPECT_EQ(outcome.out.rfind(c.out_starts, 0), 0u) << shown;
        }
        EXPECT_EQ(outcome.err, c.err) << shown;
    }
}

TEST(CommandLine, HelpSpellingsComeFromTheCaller) {
    // With the standard spellings alone "/?" is an unexpected argument and gives 2; listed here,
    // it gives the usage and 0.
    constexpr std::array<std::string_view, 2> spellings{"--help", "/?"};
    EXPECT_EQ(handle({"/?"}, spellings).status, 0);
    EXPECT_EQ(first_line(handle({"/?"}, spellings).out), "Usage: korvale [--help | --version]");
    EXPECT_EQ(handle({"--help"}, spellings).status, 0);
}

TEST(CommandLine, AFailedWriteOfTheUsageIsAConsoleFailure) {
    for (const char* option : {"--help", "--version"}) {
        std::ostringstream out;
        // Set before the call, so that every insertion fails and only the state of the stream can
        // tell it.
        out.setstate(std::ios::badbit);
        std::ostringstream err;
        const std::vector<std::string_view> arguments{option};
        EXPECT_EQ(handle_command_line(arguments, standard_help_spellings, out, err), 12) << option;
        EXPECT_EQ(err.str(), "korvale: write error on standard output\n") << option;
    }
}

}  // namespace
}  // namespace korvale
