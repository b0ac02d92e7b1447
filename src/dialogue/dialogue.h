// The program's main routine: the opening screen, then the cycle of result
// refresh, menu and coordinate entry until the user quits.
#pragma once

#include <optional>

#include "common/dialogue_state.h"
#include "common/fatal_error.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "session/console_ports.h"

namespace korvale {

// Runs on the process's own console, window and screen commands. Returns
// after the user quits; throws FatalError for the faults that end the run.
void run_dialogue();

// The same dialogue over the given input, output, window and command
// runner, through a terminal session. In a window known to be smaller than
// the screen it first asks the user to enlarge it, and draws nothing until
// it is large enough. When the window has changed size by the start of a
// cycle, the same wait if it is now too small, then the whole screen again
// as it stands, the dialogue unchanged. So too when the program has been
// continued after a stop (in a window of known size only): the rest of a
// drawing under way is dropped, the whole screen is drawn at the next
// cycle, or at once when the stop came while a question waited for its
// answer, and that question is asked again, with the part of the answer
// already typed shown after the prompt; nothing typed is dropped. Nothing
// is written while the program is in the background of its terminal.
void run_dialogue(InputSource& input, ConsoleOutput& output, ScreenCommandRunner& commands,
                  ConsoleWindow& window);

// Computes the route when all four coordinates are set and one changed.
void recompute_if_due(DialogueState& state);

// Runs the screen commands as the system does: through the interpreter named
// by COMSPEC, or else through the standard command service with the
// program's own command directory first on the PATH.
class SystemScreenCommands : public ScreenCommandRunner {
public:
    void run_screen_command(ScreenCommand command) override;
};

// Thrown when the standard command service cannot run a command at all.
class CommandServiceFailed : public FatalError {
public:
    CommandServiceFailed(ScreenCommand command, int error_number);
};

// Puts the directory of the program's own screen commands first on PATH,
// found from where the executable lives; does nothing if it is not there.
void put_command_directory_on_path();

}  // namespace korvale
