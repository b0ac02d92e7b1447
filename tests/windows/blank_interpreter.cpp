// Runs a program with ComSpec set to an empty value, which neither cmd's
// "set" (it unsets the variable) nor Wine (it always sets ComSpec) can give:
//   blank_interpreter PROGRAM
// PROGRAM gets this console and these standard handles; the exit status is
// PROGRAM's, or 3 when it could not be started.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (!SetEnvironmentVariableW(L"ComSpec", L"")) return 3;
    std::string command_line = std::string("\"") + argv[1] + "\"";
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
