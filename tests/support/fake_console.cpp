/*
 * Simulates a text terminal for tests: scripted keystrokes go in, and program output lands both in
 * a flat transcript and on a character grid. Reads step through one typed buffer, echoing bytes
 * onto the grid, so the screen shows typing and output interleaved in call order. Stops are
 * positions in that buffer, so input and stops must be queued in the order they are to be read.
 */
#include "support/fake_console.h"

#include <algorithm>

namespace korvale::testing {

std::array<std::string, ScreenModel::rows> ScreenModel::blank_screen() {
    std::array<std::string, rows> screen;
    screen.fill(std::string(columns, ' '));
    return screen;
}

void ScreenModel::clear() {
    cells_ = blank_screen();
    row_ = 0;
    column_ = 0;
}

void ScreenModel::new_line() {
    column_ = 0;
    if (row_ + 1 < rows) {
        ++row_;
        return;
    }
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
    cells_.back() = std::string(columns, ' ');
}

void ScreenModel::put(char c) {
    if (c == '\n') return new_line();
    if (c == '\r') {
        column_ = 0;
        return;
    }
    // The wrap waits for the next character, so a newline after an exactly full row moves down one
    // row, not two.
    if (column_ == columns) new_line();
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_++)] = c;
}

void ScreenModel::write(std::string_view bytes) {
    for (char c : bytes) put(c);
}

void ScreenModel::echo_typed(unsigned char byte) {
    // Other control bytes, '\r' included, leave no mark on the screen, though the reader still
    // receives them.
    if (byte == '\n' || (byte >= 32 && byte < 127)) put(static_cast<char>(byte));
}

void ScreenModel::run(ScreenCommand command) {
    switch (command) {
        case ScreenCommand::StartupScreen:
        case ScreenCommand::Cls: clear(); break;
        case ScreenCommand::Home: row_ = column_ = 0; break;
        case ScreenCommand::ClrCmd:
            // The rows below the cursor down to row 24, where a long answer
            // wraps; row 25, the instruction line, and the cursor stay.
            for (int r = row_ + 1; r < last_cleared_row; ++r)
                cells_[static_cast<std::size_t>(r)] = std::string(columns, ' ');
            break;
    }
}

std::string ScreenModel::row(int r) const {
    std::string text = cells_[static_cast<std::size_t>(r - 1)];
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> ScreenModel::all_rows() const {
    std::vector<std::string> result;
    for (int r = 1; r <= rows; ++r) result.push_back(row(r));
    return result;
}

void FakeConsole::stop_and_continue(std::string_view held) {
    // Taken before the append, so the stop comes ahead of the held bytes: after "12", holding "3"
    // stops at 2.
    stops_.push_back({typed_.size()});
    typed_ += held;
}

void FakeConsole::stop_and_continue_with_buffered(std::string_view buffered) {
    // After "12", buffering "34" covers the screen at 2 but reports the stop at 4, once both bytes
    // are read.
    counted_at_.push_back(typed_.size());
    typed_ += buffered;
    stops_.push_back({typed_.size(), true});
}

// Other lines cover the screen while the program is stopped.
void FakeConsole::continue_after_stop() {
    ++continuations_;
    for (int line = 1; line <= 30; ++line) screen_.write("\nother output " + std::to_string(line));
}

InputEvent FakeConsole::next() {
    if (!counted_at_.empty() && counted_at_.front() == next_) {
        counted_at_.erase(counted_at_.begin());
        continue_after_stop();
    }
    if (!stops_.empty() && stops_.front().at == next_) {
        const Stop stop = stops_.front();
        stops_.erase(stops_.begin());
        if (!stop.already_continued) continue_after_stop();
        return {InputEvent::Kind::ContinuedAfterStop};
    }
    // Tested after the stops, so a stop at the very end is still reported before the end of input.
    if (next_ == typed_.size()) return {InputEvent::Kind::EndOfInput};
    const auto byte = static_cast<unsigned char>(typed_[next_++]);
    screen_.echo_typed(byte);
    return {InputEvent::Kind::Byte, byte};
}

std::optional<unsigned char> FakeConsole::read_byte() {
    for (;;) {
        const InputEvent event = next();
        // A stop event is dropped here, but its effect on the screen and the count remains.
        if (event.kind == InputEvent::Kind::Byte) return event.byte;
        if (event.kind == InputEvent::Kind::EndOfInput) return std::nullopt;
    }
}

void FakeConsole::write(std::string_view bytes) {
    transcript_ += bytes;
    screen_.write(bytes);
}

void FakeConsole::run_screen_command(ScreenCommand command) {
    transcript_ += '{';
    transcript_ += command_text(command);
    transcript_ += '}';
    commands_.push_back(command);
    screen_.run(command);
    // Counts from 1, so a value of zero never matches.
    if (commands_.size() == stopped_in_command_) {
        // Counted at once; the next read reports it, as the real input does.
        continue_after_stop();
        // Goes in front because next() examines only the first stop; true prevents a second count.
        stops_.insert(stops_.begin(), {next_, true});
    }
}

std::size_t FakeConsole::commands_run(ScreenCommand command) const {
    return static_cast<std::size_t>(std::count(commands_.begin(), commands_.end(), command));
}

}  // namespace korvale::testing
