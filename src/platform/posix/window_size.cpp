#include "platform/window_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace korvale {
namespace {

// Touched by the handler.
std::atomic<unsigned> resizes_so_far{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted inside a signal handler");

extern "C" void count_resize(int) {
    resizes_so_far.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::optional<WindowSize> console_window_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
    // A terminal that does not know its size reports zero.
    if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

struct SystemConsoleWindow::Handler {
    struct sigaction before {};
    bool installed = false;
};

// SA_RESTART: a read waiting for a typed line goes on waiting, so a change
// of size never cuts into the line being typed; it is seen at the next look.
SystemConsoleWindow::SystemConsoleWindow() : handler_(std::make_unique<Handler>()) {
    struct sigaction action {};
    action.sa_handler = count_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    handler_->installed = sigaction(SIGWINCH, &action, &handler_->before) == 0;
}

SystemConsoleWindow::~SystemConsoleWindow() {
    if (handler_->installed) sigaction(SIGWINCH, &handler_->before, nullptr);
}

unsigned SystemConsoleWindow::resizes() {
    return handler_->installed ? resizes_so_far.load(std::memory_order_relaxed) : 0;
}

}  // namespace korvale
