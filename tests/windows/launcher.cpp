// Runs a program on this console with an environment and a screen buffer
// that the tests cannot give it through Wine or cmd:
//   launcher [--buffer COLUMNS ROWS] [NAME=VALUE | NAME]... PROGRAM
// NAME=VALUE sets a variable, also to an empty value, which neither cmd's
// "set" (it unsets the variable) nor Wine (it always sets ComSpec) can give;
// NAME alone unsets it. --buffer gives the console's screen buffer that size
// and leaves the window as it is, at the buffer's top. PROGRAM gets this
// console and these standard handles.
//
// A Ctrl-C reaches every process on the console: the launcher takes it as
// handled and waits on, so its exit status is always PROGRAM's own, whether
// PROGRAM ended by itself or by the Ctrl-C. It is 2 for bad arguments, 3
// when the buffer could not be set or PROGRAM could not be started.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "child_process.h"

namespace {

BOOL WINAPI outlive_ctrl_c(DWORD) {
    return TRUE;
}

bool set_buffer_size(SHORT columns, SHORT rows) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const bool set = SetConsoleScreenBufferSize(console, COORD{columns, rows}) != 0;
    CloseHandle(console);
    return set;
}

// Unsetting a variable that is not set is no failure.
bool set_variable(const std::string& setting) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos) {
        SetEnvironmentVariableA(setting.c_str(), nullptr);
        return true;
    }
    return SetEnvironmentVariableA(setting.substr(0, equals).c_str(),
                                   setting.c_str() + equals + 1) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    if (argc > 3 && std::string(argv[1]) == "--buffer") {
        if (!set_buffer_size(static_cast<SHORT>(std::atoi(argv[2])),
                             static_cast<SHORT>(std::atoi(argv[3]))))
            return 3;
        next = 4;
    }
    if (next >= argc) return 2;
    for (; next < argc - 1; ++next)
        if (!set_variable(argv[next])) return 3;
    SetConsoleCtrlHandler(outlive_ctrl_c, TRUE);
    const auto status =
        korvale::wine_tests::run_and_wait(std::string("\"") + argv[argc - 1] + "\"", true);
    return status ? static_cast<int>(*status) : 3;
}
