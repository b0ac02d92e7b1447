#include "platform/standard_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "common/fatal_error.h"
#include "session/typed_lines.h"

namespace korvale {
namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;

bool input_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// The C runtime's raw read: in binary mode it hands on the bytes unchanged,
// and it reports a closed pipe as the end of the input and other failures in
// errno.
std::size_t read_block(std::span<char> block) {
    const int got = _read(standard_input, block.data(),
                          static_cast<unsigned>(std::min<std::size_t>(block.size(), INT_MAX)));
    if (got < 0) throw ReadFailed(errno);
    return static_cast<std::size_t>(got);
}

}  // namespace

// The console's own editing keeps a line to its rows, or does not: the
// program takes no part in it. The console has no suspend: the program is
// never stopped and continued, nor sent to the background. Output goes out
// in binary mode, so that a line feed goes out as the one byte it is, as on
// every other system, and not as CR LF.
class StandardConsole::System : public TypedLines {
public:
    System() : TypedLines(read_block, input_is_console()) {
        _setmode(standard_input, _O_BINARY);
        _setmode(standard_output, _O_BINARY);
    }
};

StandardConsole::StandardConsole() : system_(std::make_unique<System>()) {}
StandardConsole::~StandardConsole() = default;

InputEvent StandardConsole::next() {
    if (const auto byte = system_->read_byte()) return {InputEvent::Kind::Byte, *byte};
    return {};
}

unsigned StandardConsole::sigcont_count() {
    return 0;
}

bool StandardConsole::in_raw_mode() {
    return false;
}

EditingKeys StandardConsole::editing_keys() {
    return {};
}

void StandardConsole::echo(std::string_view) {}

unsigned StandardConsole::window_width() {
    return 80;
}

void StandardConsole::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
        const int written = _write(standard_output, bytes.data(), chunk);
        if (written < 0) throw WriteFailed(errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void StandardConsole::stop_while_in_background() {}

}  // namespace korvale
