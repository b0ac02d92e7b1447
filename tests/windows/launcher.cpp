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
    std::string command_line = std::string("\"") + argv[argc - 1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 3;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(status);
}
