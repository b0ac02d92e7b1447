// Shows what a screen command does to the whole screen buffer of a console,
// not only to the part of it in the window, which is all a terminal shows:
// run in a console as
//   console_probe REPORT COMMAND
// it makes the buffer wider and taller than the window, scrolls the window
// away from the buffer's top-left corner, fills every cell with 'x' in one
// set of colours, sets other colours as the ones in use and puts the cursor
// on a row in the middle of the window. Then it runs COMMAND, waits for it,
// and writes to the file REPORT what became of the buffer:
//   buffer COLUMNS ROWS
//   window LEFT TOP RIGHT BOTTOM
//   cursor COLUMN ROW      (before the command, then after it)
//   row N KIND             (for each row of the buffer, from 0)
// where KIND is "filled" (as the probe left it), "blank" (spaces in the
// colours in use, the whole width of the buffer) or "mixed". Exit status 0,
// or 3 when the console could not be set up, 4 when COMMAND could not be
// started, 5 when REPORT could not be written.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

constexpr SHORT buffer_columns = 100;
constexpr SHORT buffer_rows = 60;
constexpr SHORT window_left = 0;
constexpr SHORT window_top = 20;
constexpr SHORT window_columns = 80;
constexpr SHORT window_rows = 25;
constexpr SHORT cursor_window_row = 10;
constexpr WORD fill_colours = BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN;
constexpr WORD colours_in_use = FOREGROUND_GREEN | FOREGROUND_INTENSITY;

bool set_up(HANDLE console) {
    if (!SetConsoleScreenBufferSize(console, COORD{buffer_columns, buffer_rows})) return false;
    const SMALL_RECT window{window_left, window_top,
                            static_cast<SHORT>(window_left + window_columns - 1),
                            static_cast<SHORT>(window_top + window_rows - 1)};
    if (!SetConsoleWindowInfo(console, TRUE, &window)) return false;
    const DWORD cells = static_cast<DWORD>(buffer_columns) * static_cast<DWORD>(buffer_rows);
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L'x', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(console, fill_colours, cells, COORD{0, 0}, &written);
    SetConsoleTextAttribute(console, colours_in_use);
    return SetConsoleCursorPosition(console,
                                    COORD{5, static_cast<SHORT>(window_top + cursor_window_row)});
}

const char* row_kind(HANDLE console, SHORT row) {
    std::vector<wchar_t> characters(buffer_columns);
    std::vector<WORD> colours(buffer_columns);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, characters.data(), buffer_columns, COORD{0, row}, &read);
    ReadConsoleOutputAttribute(console, colours.data(), buffer_columns, COORD{0, row}, &read);
    bool filled = true;
    bool blank = true;
    for (SHORT column = 0; column < buffer_columns; ++column) {
        filled = filled && characters[column] == L'x' && colours[column] == fill_colours;
        blank = blank && characters[column] == L' ' && colours[column] == colours_in_use;
    }
    return filled ? "filled" : blank ? "blank" : "mixed";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (console == INVALID_HANDLE_VALUE || !set_up(console) ||
        !GetConsoleScreenBufferInfo(console, &before))
        return 3;
    if (!korvale::wine_tests::run_and_wait(std::string("\"") + argv[2] + "\"")) return 4;
    CONSOLE_SCREEN_BUFFER_INFO after{};
    if (!GetConsoleScreenBufferInfo(console, &after)) return 3;
    FILE* report = std::fopen(argv[1], "w");
    if (!report) return 5;
    std::fprintf(report, "buffer %d %d\n", before.dwSize.X, before.dwSize.Y);
    std::fprintf(report, "window %d %d %d %d\n", before.srWindow.Left, before.srWindow.Top,
                 before.srWindow.Right, before.srWindow.Bottom);
    std::fprintf(report, "cursor %d %d\n", before.dwCursorPosition.X, before.dwCursorPosition.Y);
    std::fprintf(report, "cursor %d %d\n", after.dwCursorPosition.X, after.dwCursorPosition.Y);
    for (SHORT row = 0; row < buffer_rows; ++row)
        std::fprintf(report, "row %d %s\n", row, row_kind(console, row));
    return std::fclose(report) == 0 ? 0 : 5;
}
