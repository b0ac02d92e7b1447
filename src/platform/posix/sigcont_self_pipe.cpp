#include "platform/posix/sigcont_self_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace korvale {
namespace {

// Touched by the handler.
int write_end = -1;
std::atomic<unsigned> sigconts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted inside a signal handler");

extern "C" void note_sigcont(int) {
    const int saved_errno = errno;
    sigconts.fetch_add(1, std::memory_order_relaxed);
    const char note = 0;
    // A full pipe already holds a note: losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(write_end, &note, 1);
    errno = saved_errno;
}

bool set_flags(int fd) {
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
           fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

}  // namespace

// SA_RESTART: only the wait for typed input, which polls, wakes up; every
// other call goes on as it would without the handler. The keys that stop
// the program keep their own default action: only continuing is noted.
SigcontSelfPipe::SigcontSelfPipe() {
    int ends[2];
    if (pipe(ends) != 0) return;
    read_end_ = ends[0];
    write_end = ends[1];
    if (!set_flags(read_end_) || !set_flags(write_end)) return;
    struct sigaction action {};
    action.sa_handler = note_sigcont;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = sigaction(SIGCONT, &action, &before_) == 0;
}

SigcontSelfPipe::~SigcontSelfPipe() {
    if (installed_) sigaction(SIGCONT, &before_, nullptr);
    if (read_end_ < 0) return;
    close(read_end_);
    close(write_end);
    write_end = -1;
}

bool SigcontSelfPipe::drain() const {
    bool any = false;
    char drained[64];
    while (::read(read_end_, drained, sizeof drained) > 0) any = true;
    return any;
}

unsigned sigcont_count() {
    return sigconts.load(std::memory_order_relaxed);
}

}  // namespace korvale
