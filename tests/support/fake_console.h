// An in-memory console for driving the program in tests: typed input from a
// string, the exact bytes written, each screen command recorded in its place
// in the stream, and a model of the 80 by 25 screen they produce.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/screen.h"

namespace korvale::testing {

// The screen a terminal shows, as a terminal with the usual line discipline
// draws it: a line feed goes to column 1 of the next row, typed characters
// are echoed, and the four screen commands do what the real ones do.
class ScreenModel {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    // The last row clrcmd blanks; the instruction line below it stays.
    static constexpr int last_cleared_row = 24;

    void write(std::string_view bytes);
    void echo_typed(unsigned char byte);
    void run(ScreenCommand command);

    // Row r (1 to 25), without its trailing blanks.
    std::string row(int r) const;
    std::vector<std::string> all_rows() const;
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }

private:
    void put(char c);
    void new_line();
    void clear();

    std::array<std::string, rows> cells_ = blank_screen();
    int row_ = 0;
    int column_ = 0;

    static std::array<std::string, rows> blank_screen();
};

// Typed input, the output and the screen commands of a console. Read as a
// ConsoleInput it is read as the dialogue reads a session over a pipe: byte
// by byte, a stop passing unseen.
class FakeConsole : public InputSource,
                    public ConsoleInput,
                    public ConsoleOutput,
                    public ScreenCommandRunner {
public:
    explicit FakeConsole(std::string typed = "") : typed_(std::move(typed)) {}

    InputEvent next() override;
    std::optional<unsigned char> read_byte() override;
    unsigned sigcont_count() override { return continuations_; }
    void write(std::string_view bytes) override;
    void run_screen_command(ScreenCommand command) override;

    // Bytes written, with each command as "{home}" and the like.
    const std::string& transcript() const { return transcript_; }
    const ScreenModel& screen() const { return screen_; }
    std::size_t commands_run(ScreenCommand command) const;
    void type(std::string_view more) { typed_ += more; }
    // The program is stopped once everything typed so far has been read, and
    // continued after a shell has written other lines over the screen: the
    // next read reports the SIGCONT, as a wait for more input does.
    // `held` is typed meanwhile without Enter: it waits for the program to
    // read it, and is echoed then.
    void stop_and_continue(std::string_view held = "");
    // The program is stopped and continued once everything typed so far has
    // been read, while `buffered`, typed before the stop, waits in the
    // input's own buffer: the reads of it go on, and the read after them
    // reports the continuation, as the real input reports one only when it
    // waits for more.
    void stop_and_continue_with_buffered(std::string_view buffered);
    // The program is stopped and continued while its `nth` screen command
    // (counted from 1 over the whole run) runs; the read after it reports
    // the continuation.
    void stop_and_continue_in_command(std::size_t nth) { stopped_in_command_ = nth; }

private:
    struct Stop {
        std::size_t at;                  // where in typed_ the next read reports it
        bool already_continued = false;  // counted when it happened
    };
    void continue_after_stop();

    std::string typed_;
    std::size_t next_ = 0;
    std::vector<Stop> stops_;              // in order
    std::vector<std::size_t> counted_at_;  // unreported continuations, where in typed_
    unsigned continuations_ = 0;
    std::size_t stopped_in_command_ = 0;
    std::string transcript_;
    ScreenModel screen_;
    std::vector<ScreenCommand> commands_;
};

}  // namespace korvale::testing
