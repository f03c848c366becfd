#pragma once

// A datagram sent on this machine by a program of another user: a child process that takes
// the uid of "nobody" and sends from a socket of its own on 127.0.0.1. Only a process
// running as root can do this; the tests skip otherwise.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kxtest {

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
            if (::setgid(kOtherUid) == 0 && ::setuid(kOtherUid) == 0) {
                const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                sockaddr_in from = to;
                from.sin_port = 0;
                if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0
                    && ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                                reinterpret_cast<sockaddr *>(&to), sizeof to)
                           == datagram.size())
                    ok = 1;
                (void)!::write(ready[1], &ok, 1);
                timespec t{keepMs / 1000, long(keepMs % 1000) * 1000000L};
                ::nanosleep(&t, nullptr);
            } else {
                (void)!::write(ready[1], &ok, 1);
            }
            ::_exit(ok ? 0 : 1);
        }
        ::close(ready[1]);
        char ok = 0;
        sent = child > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~OtherUserSender()
    {
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    }
    OtherUserSender(const OtherUserSender &) = delete;
    OtherUserSender &operator=(const OtherUserSender &) = delete;

    bool Sent() const { return sent; }

private:
    pid_t child = -1;
    bool sent = false;
};

} // namespace kxtest
