/*
 * Offers each screen command's text to two runners in turn, the second only when the first returns
 * false; the PATH change affects only commands run after it.
 */
#include <cerrno>
#include <string>
#include <system_error>

#include "dialogue/dialogue.h"
#include "platform/command_directory.h"
#include "platform/command_interpreter.h"

namespace korvale {

CommandServiceFailed::CommandServiceFailed(ScreenCommand command, int error_number)
    : FatalError("the system command service could not run \"" +
                     std::string(command_text(command)) + "\": " + system_error_text(error_number),
                 console_failure_status) {}

void SystemScreenCommands::run_screen_command(ScreenCommand command) {
    const std::string text{command_text(command)};
    if (run_through_named_interpreter(text)) return;
    // errno is read at once, before another library call can overwrite the cause.
    if (!run_through_command_service(text)) throw CommandServiceFailed(command, errno);
}

void put_command_directory_on_path() {
    const auto executable = executable_path();
    if (!executable) return;
    const auto directory =
        (executable->parent_path() / KORVALE_LIBEXEC_FROM_BIN).lexically_normal();
    // With an error code passed, a failed lookup gives false instead of throwing, and PATH stays
    // as it was.
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) return;
    put_first_on_path(directory);
}

}  // namespace korvale
