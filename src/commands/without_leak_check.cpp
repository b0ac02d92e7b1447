// In the sanitizer build only: a screen command skips the leak check at its
// exit. The check stops the process's threads with ptrace, whose attach is
// a SIGSTOP; a SIGCONT sent to the process group at that moment (Ctrl-Z
// and fg while a command runs, or a terminal that continues a stopped job
// of its own accord) discards that SIGSTOP, and the check then waits for
// ever. A command holds nothing to leak; every other check stays on, and
// the program itself keeps its leak check.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
