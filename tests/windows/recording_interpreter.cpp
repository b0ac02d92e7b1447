// Stands in for the command interpreter in the tests of the Windows build:
// run as "<interpreter> /c <command>", it writes "[<command>]" where the
// command would have acted, so the screen commands show in the output
// stream in their places. Other arguments give "[bad arguments: ...]" and
// status 1.
#include <windows.h>

#include <string>

namespace {

void write_out(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "/c") {
        std::string arguments;
        for (int i = 1; i < argc; ++i) arguments += std::string(i > 1 ? " " : "") + argv[i];
        write_out("[bad arguments: " + arguments + "]");
        return 1;
    }
    write_out("[" + std::string(argv[2]) + "]");
    return 0;
}
