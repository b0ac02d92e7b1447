#include "platform/command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace korvale {

// The interpreter gets the arguments "/c" and the command text, with no shell
// in between.
bool run_through_named_interpreter(std::string_view command) {
    const char* interpreter = std::getenv("COMSPEC");
    if (interpreter == nullptr) return false;
    std::string program = interpreter;
    std::string option = "/c";
    std::string text{command};
    char* argv[] = {program.data(), option.data(), text.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return true;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace korvale
