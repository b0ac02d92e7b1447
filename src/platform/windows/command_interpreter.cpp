#include "platform/command_interpreter.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/windows/wide_text.h"

namespace korvale {

// "<COMSPEC> /c <command>", started on our own console: no creation flag
// asks for a console of its own (nor for none, which would hide the
// command's output), and no handle is inherited.
bool run_through_named_interpreter(std::string_view command) {
    const auto interpreter = environment_variable(L"COMSPEC");
    if (!interpreter) return false;
    std::wstring command_line = *interpreter + L" /c " + widened(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process))
        return true;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The C runtime's system(): cmd.exe, found as the runtime finds it.
bool run_through_command_service(std::string_view command) {
    const std::string text{command};
    return std::system(text.c_str()) != -1;
}

}  // namespace korvale
