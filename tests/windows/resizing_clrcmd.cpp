// Stands in for clrcmd in the test of a console window that changes size
// mid-session: a Windows console changes the window a program reads only
// through the Console API, so the change is made by a command the program
// itself runs. Run as clrcmd, it runs the real clrcmd (real_clrcmd.exe
// beside it) and then, if the file "shrink-to" beside it holds a size such
// as "80 22", gives the console window that size, removes the file and
// leaves a copy of itself running that waits for a file "grow-back" beside
// it: then it gives the window 80x25 again and removes that file. The test
// watches the files go to know when each change is made.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD grow_back_poll_ms = 20;
constexpr DWORD grow_back_limit_ms = 300000;  // gives up, so no process is left behind

std::string own_path() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

void set_window_size(SHORT columns, SHORT rows) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(console, TRUE, &window);
    CloseHandle(console);
}

void start(std::string command_line, bool wait) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    if (wait) WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void grow_back_when_asked(const std::string& directory) {
    const std::string request = directory + "grow-back";
    for (DWORD waited = 0; waited < grow_back_limit_ms; waited += grow_back_poll_ms) {
        if (exists(request)) {
            set_window_size(80, 25);
            DeleteFileA(request.c_str());
            return;
        }
        Sleep(grow_back_poll_ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = own_path();
    const std::string directory = self.substr(0, self.find_last_of("\\/") + 1);
    if (argc == 2 && std::string(argv[1]) == "--grow-back") {
        grow_back_when_asked(directory);
        return 0;
    }
    start("\"" + directory + "real_clrcmd.exe\"", true);
    const std::string request = directory + "shrink-to";
    int columns = 0;
    int rows = 0;
    if (FILE* file = std::fopen(request.c_str(), "r")) {
        const bool read = std::fscanf(file, "%d %d", &columns, &rows) == 2;
        std::fclose(file);
        if (!read) return 0;
        set_window_size(static_cast<SHORT>(columns), static_cast<SHORT>(rows));
        start("\"" + self + "\" --grow-back", false);
        DeleteFileA(request.c_str());
    }
    return 0;
}
