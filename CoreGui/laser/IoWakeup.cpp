#include "CoreGui/laser/IoWakeup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

IoWakeup::IoWakeup()
{
    if (::pipe(fds) != 0) {
        fds[0] = fds[1] = -1;
        return;
    }
    for (int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

IoWakeup::~IoWakeup()
{
    for (int fd : fds)
        if (fd >= 0)
            ::close(fd);
}

void IoWakeup::Wake()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (asleep.exchange(false) && fds[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], &byte, 1);
    }
}

int IoWakeup::Wait(int fd, bool wantWrite, int ms, const std::function<bool()> &hasWork)
{
    asleep = true;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (hasWork && hasWork()) {
        asleep = false;
        return Woken;
    }
    pollfd p[2] = {{fd, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {fds[0], POLLIN, 0}};
    const int count = fds[0] >= 0 ? 2 : 1;
    const int r = ::poll(p, nfds_t(count), ms);
    asleep = false;
    int result = 0;
    if (count == 2 && (p[1].revents & POLLIN)) {
        char drain[64];
        while (::read(fds[0], drain, sizeof drain) > 0) {}
        result |= Woken;
    }
    if (r <= 0)
        return result | (r == 0 ? TimedOut : 0);
    if (p[0].revents & POLLIN)
        result |= Readable;
    if (p[0].revents & POLLOUT)
        result |= Writable;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        result |= Broken;
    return result;
}
