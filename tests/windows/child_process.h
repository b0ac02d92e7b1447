// Starting a program on this console, as the test helpers do.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace korvale::wine_tests {

// Runs `command_line` on this console, with no creation flags, and waits for
// it to end; gives its exit status, or nothing when it could not be started.
// With `inherit_handles`, the program gets this process's inheritable
// handles, its standard ones among them.
inline std::optional<DWORD> run_and_wait(std::string command_line, bool inherit_handles = false) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, inherit_handles, 0, nullptr,
                        nullptr, &startup, &process))
        return std::nullopt;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return status;
}

}  // namespace korvale::wine_tests
