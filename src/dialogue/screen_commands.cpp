#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dialogue/dialogue.h"

extern char** environ;

namespace korvale {
namespace {

// Starts `interpreter` with the arguments "/c" and the command text, with no
// shell in between, and waits for it. An interpreter that cannot be started
// runs nothing, and the dialogue goes on.
void run_through_interpreter(const char* interpreter, std::string_view text) {
    std::string program = interpreter;
    std::string option = "/c";
    std::string command{text};
    char* argv[] = {program.data(), option.data(), command.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string default_search_path() {
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    std::string path(size, '\0');
    if (size > 0) confstr(_CS_PATH, path.data(), size);
    path.resize(std::strlen(path.c_str()));
    return path;
}

}  // namespace

CommandServiceFailed::CommandServiceFailed(ScreenCommand command, int error_number)
    : FatalError("the system command service could not run \"" +
                     std::string(command_text(command)) + "\": " + system_error_text(error_number),
                 console_failure_status) {}

void SystemScreenCommands::run_screen_command(ScreenCommand command) {
    const std::string text{command_text(command)};
    if (const char* interpreter = std::getenv("COMSPEC")) {
        run_through_interpreter(interpreter, text);
        return;
    }
    if (std::system(text.c_str()) == -1) throw CommandServiceFailed(command, errno);
}

void put_command_directory_on_path() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    const auto directory = (executable.parent_path() / KORVALE_LIBEXEC_FROM_BIN).lexically_normal();
    if (!std::filesystem::is_directory(directory, error)) return;
    const char* path = std::getenv("PATH");
    const std::string rest = path != nullptr ? path : default_search_path();
    const std::string command_path = directory.string() + (rest.empty() ? "" : ":" + rest);
    setenv("PATH", command_path.c_str(), 1);
}

}  // namespace korvale
