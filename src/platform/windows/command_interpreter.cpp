#include "platform/command_interpreter.h"

#include <windows.h>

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

}  // namespace korvale
