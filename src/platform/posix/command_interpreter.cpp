#include "platform/command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

namespace korvale {
namespace {

// A command that the interrupt or quit key ended ends the program by the
// same signal, as a shell or make does for a child that the key ended: the
// key was meant for the whole job. Where the program ignores the signal
// (started with nohup, say), it goes on.
void end_as_the_command_ended(int status) {
    if (!WIFSIGNALED(status)) return;
    const int signal = WTERMSIG(status);
    if (signal == SIGINT || signal == SIGQUIT) std::raise(signal);
}

// Waits for the child's end; false when the wait failed (errno set).
bool wait_for(pid_t child) {
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) return false;
    end_as_the_command_ended(status);
    return true;
}

}  // namespace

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
    wait_for(child);
    return true;
}

// "/bin/sh -c <command>", as system() runs it, but without system()'s
// ignoring of the interrupt and quit keys in the caller while the command
// runs: Ctrl-C then ends the program at once, as at a prompt. A shell that
// cannot be started counts, as there, as a command that ran and failed.
bool run_through_command_service(std::string_view command) {
    std::string shell = "/bin/sh";
    std::string name = "sh";
    std::string option = "-c";
    std::string text{command};
    char* argv[] = {name.data(), option.data(), text.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, shell.c_str(), nullptr, nullptr, argv, environ) != 0) return true;
    return wait_for(child);
}

}  // namespace korvale
