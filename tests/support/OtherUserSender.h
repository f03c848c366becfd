/*
 * Forks children that switch to another user and exchange UDP datagrams over loopback, reporting
 * to the test through a pipe. Both constructors block until the child's first report, so a
 * datagram has been sent or a port bound by the time they return. The listener sends a second
 * report when its time is up, and Received() waits for it. The destructors wait for the children
 * to exit. Call CanActAsOtherUser() first, as without root the switch fails and Sent() or Bound()
 * is false.
 */
#pragma once

// Programs of another user on this machine: child processes that take the uid of "nobody"
// and send from, or listen on, a UDP socket of their own on 127.0.0.1. Only a process
// running as root can do this; the tests skip otherwise.
#include <QByteArray>

#include <arpa/inet.h>
#include <string.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kxtest {

// Used as the group id as well as the user id.
constexpr uid_t kOtherUid = 65534;

inline bool CanActAsOtherUser()
{
    return ::geteuid() == 0;
}

class OtherUserSender
{
public:
    // Sends the datagram to 127.0.0.1:port and keeps the socket open for keepMs.
    OtherUserSender(const QByteArray &datagram, quint16 port, int keepMs)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls from here on.
            ::close(ready[0]);
            char ok = 0;
            // The group has to change first: once the uid is given up, the process may no longer
            // change its group.
            if (::setgid(kOtherUid) == 0 && ::setuid(kOtherUid) == 0) {
                const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                sockaddr_in from = to;
                // Port 0 lets the system choose a free source port.
                from.sin_port = 0;
                if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0
                    && ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                                reinterpret_cast<sockaddr *>(&to), sizeof to)
                           == datagram.size())
                    ok = 1;
                (void)!::write(ready[1], &ok, 1);
                // The report goes out before this sleep, so the test carries on while the socket
                // is still open. A keepMs of 1500 becomes 1 s and 500000000 ns.
                timespec t{keepMs / 1000, long(keepMs % 1000) * 1000000L};
                ::nanosleep(&t, nullptr);
            } else {
                (void)!::write(ready[1], &ok, 1);
            }
            ::_exit(ok ? 0 : 1);
        }
        ::close(ready[1]);
        // The parent has closed its own write end, so a child that dies without reporting gives
        // end-of-file instead of a hang, and sent is false.
        char ok = 0;
        sent = child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~OtherUserSender()
    {
        // Reaps the child, which can take the rest of keepMs.
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    }
    // A copy would wait for the same child a second time.
    OtherUserSender(const OtherUserSender &) = delete;
    OtherUserSender &operator=(const OtherUserSender &) = delete;

    bool Sent() const { return sent; }

private:
    pid_t child = -1;
    bool sent = false;
};

// Listens on 127.0.0.1:port (0: a free port, Port() tells which) for listenMs and tells
// whether a datagram holding the needle came (other programs on the machine may send there too).
class OtherUserListener
{
public:
    OtherUserListener(quint16 port, int listenMs, const QByteArray &needle)
    {
        if (::pipe(report) != 0)
            return;
        child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            // The first report starts with 'b' for bound or 'f' for failed; the second is 'r' for
            // received or 'n' for not.
            char state = 'f';
            int fd = -1;
            sockaddr_in at{};
            if (::setgid(kOtherUid) == 0 && ::setuid(kOtherUid) == 0) {
                fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                at.sin_family = AF_INET;
                at.sin_port = htons(port);
                at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // getsockname() overwrites the address with the real one, which is how a port
                // requested as 0 becomes known.
                socklen_t len = sizeof at;
                if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0
                    && ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &len) == 0)
                    state = 'b';
            }
            // The port travels as high byte, then low byte: 40000 is sent as 156 and 64, and the
            // parent computes 156 * 256 + 64.
            const char message[3] = {state, char(ntohs(at.sin_port) >> 8), char(ntohs(at.sin_port) & 0xFF)};
            (void)!::write(report[1], message, 3);
            if (state != 'b')
                ::_exit(1);
            char got = 'n';
            timespec now{}, end{};
            ::clock_gettime(CLOCK_MONOTONIC, &end);
            end.tv_sec += listenMs / 1000;
            // The nanoseconds may exceed one second; only the difference is used below, so the sum
            // needs no carry.
            end.tv_nsec += long(listenMs % 1000) * 1000000L;
            for (;;) {
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                // Worked out anew on each round, so unrelated datagrams do not prolong the
                // listening time.
                const long left = (end.tv_sec - now.tv_sec) * 1000
                                  + (end.tv_nsec - now.tv_nsec) / 1000000L;
                pollfd p{fd, POLLIN, 0};
                if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                    break;
                // Larger than the largest UDP datagram, and static so that it needs neither the
                // heap nor 64 KB of stack.
                static char buf[65536];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // A match does not end the loop, so the report comes only when the full time has
                // passed.
                if (n > 0 && ::memmem(buf, size_t(n), needle.constData(), size_t(needle.size())))
                    got = 'r';
            }
            (void)!::write(report[1], &got, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        // Unsigned, because a port byte above 127 could turn negative in a plain char and spoil
        // the sum.
        unsigned char message[3] = {0, 0, 0};
        bound = child > 0 && ::read(report[0], message, 3) == 3 && message[0] == 'b';
        boundPort = quint16(message[1] << 8 | message[2]);
    }
    ~OtherUserListener()
    {
        ::close(report[0]);
        if (child > 0) {
            // The child is not told to stop, so this can last until the listening time is over.
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    }
    OtherUserListener(const OtherUserListener &) = delete;
    OtherUserListener &operator=(const OtherUserListener &) = delete;

    bool Bound() const { return bound; }
    quint16 Port() const { return boundPort; }
    // Waits for the end of the listening time.
    bool Received()
    {
        // The report can be read only once: a second call finds the pipe at its end and returns
        // false.
        char got = 0;
        return bound && ::read(report[0], &got, 1) == 1 && got == 'r';
    }

private:
    // With -1 here, the close in the destructor does nothing if the pipe could not be made.
    int report[2] = {-1, -1};
    pid_t child = -1;
    bool bound = false;
    quint16 boundPort = 0;
};

} // namespace kxtest
