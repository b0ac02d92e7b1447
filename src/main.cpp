#include <cstdio>

#include "dialogue/dialogue.h"

int main() {
    try {
        korvale::run_dialogue();
        return 0;
    } catch (const korvale::FatalError& fault) {
        std::fprintf(stderr, "korvale: %s\n", fault.what());
        return fault.exit_status();
    }
}
