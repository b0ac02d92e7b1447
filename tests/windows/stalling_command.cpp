// Stands in for the command interpreter, or for clrcmd, in the tests of a
// Ctrl-C pressed while a screen command runs:
//   stalling_command /c COMMAND    as the interpreter: runs COMMAND
//   stalling_command               as clrcmd: runs real_clrcmd.exe beside it
// When the file "stall" lies beside it, it removes the file and waits five
// minutes before it runs the command, long enough for the test to press
// Ctrl-C meanwhile; the test sees the file go. It handles no Ctrl-C of its
// own, so one ends it the system's default way, as it would end any program
// (the test compares the program's exit status with it). Exit status 0, or
// 3 when the command could not be started.
#include <windows.h>

#include <string>

#include "child_process.h"

namespace {

constexpr DWORD stall_ms = 300000;

std::string own_path() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = own_path();
    const std::string directory = self.substr(0, self.find_last_of("\\/") + 1);
    const std::string request = directory + "stall";
    if (DeleteFileA(request.c_str())) Sleep(stall_ms);
    const std::string command = argc == 3 && std::string(argv[1]) == "/c"
                                    ? std::string(argv[2])
                                    : "\"" + directory + "real_clrcmd.exe\"";
    return korvale::wine_tests::run_and_wait(command) ? 0 : 3;
}
