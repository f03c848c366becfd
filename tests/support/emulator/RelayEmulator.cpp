// A KerfXpert Bridge relay played on this machine: it accepts TCP links on 127.0.0.1 and
// carries each message to a controller on UDP and back.
//
//   kx_relay_emulator [--controller UDP-PORT]
//
// The first line on stdout is "READY <tcp port>". Messages on the link are a type byte, a
// big-endian 16-bit length and the payload: 'L' toward the controller, 'D' from it. Each
// 'L' payload leaves as one datagram to 127.0.0.1:UDP-PORT; each datagram that comes back
// returns as one 'D' message. Without --controller the relay has no laser: it takes every
// message and answers none. Links are served one after another.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool SendAll(int fd, const uint8_t *b, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, b, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        b += w;
        n -= size_t(w);
    }
    return true;
}

// One link from connect to hang-up.
void Serve(int client, int udp, uint16_t controller)
{
    std::vector<uint8_t> in;
    const sockaddr_in to = Loopback(controller);
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {udp, POLLIN, 0}};
        if (::poll(fds, udp >= 0 ? 2 : 1, 1000) < 0)
            return;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            in.insert(in.end(), buf, buf + n);
            while (in.size() >= 3) {
                const size_t length = (size_t(in[1]) << 8) | in[2];
                if (in.size() < 3 + length)
                    break;
                if (in[0] == 'L' && udp >= 0)
                    ::sendto(udp, in.data() + 3, length, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
                in.erase(in.begin(), in.begin() + long(3 + length));
            }
        }
        if (udp >= 0 && (fds[1].revents & POLLIN)) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(udp, buf + 3, sizeof buf - 3, 0);
            if (n > 0) {
                buf[0] = 'D';
                buf[1] = uint8_t(n >> 8);
                buf[2] = uint8_t(n & 0xFF);
                if (!SendAll(client, buf, size_t(n) + 3))
                    return;
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    uint16_t controller = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--controller") == 0)
            controller = uint16_t(std::atoi(argv[++i]));
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = Loopback(0);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(server, 4) != 0)
        return 1;
    socklen_t len = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
    std::printf("READY %u\n", unsigned(ntohs(a.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        int udp = -1;
        if (controller) {
            udp = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local = Loopback(0);
            ::bind(udp, reinterpret_cast<sockaddr *>(&local), sizeof local);
        }
        Serve(client, udp, controller);
        if (udp >= 0)
            ::close(udp);
        ::close(client);
    }
}
