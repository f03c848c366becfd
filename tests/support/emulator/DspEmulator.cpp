// A DSP laser controller played on this machine, written from the documented wire protocol:
// a Ruida or Trocen peer on a free UDP port of 127.0.0.1 (a Ruida on a pseudo-terminal with
// --serial) or a TopWisdom peer on a pseudo-terminal. It checks and unscrambles what arrives, acknowledges, answers
// register reads and logs every command it received.
//
//   kx_dsp_emulator --family ruida|trocen|topwisdom --key HEX [--ack HEX] --log FILE
//                   [--reg ADDR=VALUE]... [--text ADDR=STRING] [--stranger] [--short-id]
//                   [--drop-after K:N] [--damage-after K:N] [--serial]
//
// The first line on stdout is "READY <UDP port or pseudo-terminal>"; answers go to the port a
// datagram came from. Log lines:
//   "CMD <hex>"       a packet's plain command bytes
//   "BADSUM <hex>"    a Ruida datagram whose checksum did not match (refused: answered
//                     with the scrambled checksum refusal 0xCF and not taken)
//   "WRONGKEY <hex>"  a Trocen datagram whose prefix was not this controller's key
//   "WRITE <addr> <value>"  a register write (both copies equal)
// --stranger: every answer comes from another port of this host instead of the
// controller's own. --short-id: the hardware register answers with 5 bytes only.
// --drop-after K:N: after K answered packets the next N go unanswered ("DROP <hex>").
// --damage-after K:N (Ruida): after K datagrams with a good checksum the next N arrive as
// if damaged on the way, and are refused as a bad checksum is.
// TopWisdom answers an XY move (85 x y) with its own 11 bytes.
//
// File memory: --file NAME[=MS] (repeatable) or --files N (JOB1 ... JOBN) stored files with
// their running times; --bad-entry N (Trocen) gives file N a wrong name-list header;
// --silent-after-delete (Ruida) answers nothing once a deletion was acknowledged;
// --silent-on-write ADDR (Ruida on UDP) takes and answers nothing from the first write of
// register ADDR on, as if the link had dropped ("SILENT").
// Further log lines: "DATA <length> <microseconds>" a job packet (its bytes are not logged
// as CMD), "STORED <name> <size>", "DELETE <first> <last>", "RUN <n>", "CALC <n>",
// "START" (the job just sent runs). --store FILE keeps the bytes of a Ruida job run at
// once, which then come as DATA too.
// A Ruida that runs (UDP): --run-ms MS reports a job running (status bit 0) from its first
// datagram of job bytes (one of 200 bytes or more, or one ending in D7, outside a named
// file) until MS ms after its last, and framing (bit 17) for MS ms after each D9 move;
// D8 01 stops both ("STOP"). --slow-data MS answers each datagram of job bytes MS ms late,
// as a slow link does.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A Ruida's plain answer to a datagram whose checksum does not match.
constexpr uint8_t kChecksumRefusal = 0xCF;

void Log(const std::string &line);
std::string Hex(const uint8_t *b, size_t n);

struct Options
{
    std::string family;
    std::string logPath;
    uint8_t key = 0;
    uint8_t ack = 0;
    std::map<uint16_t, int32_t> registers;
    std::map<uint16_t, std::string> texts;
    bool stranger = false;
    bool shortId = false;
    bool serial = false;
    int dropAfter = -1;
    int dropCount = 0;
    int damageAfter = -1;
    int damageCount = 0;
    int badEntry = -1;
    bool silentAfterDelete = false;
    int silentOnWrite = -1;
    std::string storePath;
    int runMs = 0;
    int slowDataMs = 0;
};

struct StoredFile
{
    std::string name;
    int32_t ms = 0;
    size_t size = 0;
};
std::vector<StoredFile> gFiles;

long long Micros()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

// Job bytes that arrived, to the --store file.
void Store(const Options &o, const uint8_t *b, size_t n)
{
    static FILE *f = nullptr;
    if (o.storePath.empty())
        return;
    if (!f)
        f = std::fopen(o.storePath.c_str(), "wb");
    if (f) {
        std::fwrite(b, 1, n, f);
        std::fflush(f);
    }
}

int Get14(const uint8_t *b)
{
    return (b[0] << 7) | b[1];
}

// Deletes files first to last (1-based); 0 and 0 delete all.
void DeleteFiles(int first, int last)
{
    char t[64];
    std::snprintf(t, sizeof t, "DELETE %d %d", first, last);
    Log(t);
    if (first == 0 && last == 0) {
        gFiles.clear();
        return;
    }
    if (first < 1 || last < first || size_t(first) > gFiles.size())
        return;
    const size_t end = std::min(gFiles.size(), size_t(last));
    gFiles.erase(gFiles.begin() + (first - 1), gFiles.begin() + long(end));
}

void LogNumber(const char *what, int n)
{
    char t[64];
    std::snprintf(t, sizeof t, "%s %d", what, n);
    Log(t);
}

void LogStored(const StoredFile &f)
{
    Log("STORED " + f.name + " " + std::to_string(f.size));
}

// Whether this packet goes unanswered (--drop-after); counts the answered ones.
bool Dropped(Options &o, const uint8_t *b, size_t n)
{
    static int answered = 0;
    if (o.dropAfter >= 0 && answered >= o.dropAfter && o.dropCount > 0) {
        --o.dropCount;
        Log("DROP " + Hex(b, n));
        return true;
    }
    ++answered;
    return false;
}

// Whether this datagram counts as damaged on the way (--damage-after).
bool Damaged(Options &o)
{
    static int good = 0;
    if (o.damageAfter >= 0 && good >= o.damageAfter && o.damageCount > 0) {
        --o.damageCount;
        return true;
    }
    ++good;
    return false;
}

FILE *gLog = nullptr;

std::string Hex(const uint8_t *b, size_t n)
{
    std::string s;
    char t[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, i ? " %02X" : "%02X", b[i]);
        s += t;
    }
    return s;
}

void Log(const std::string &line)
{
    if (!gLog)
        return;
    std::fprintf(gLog, "%s\n", line.c_str());
    std::fflush(gLog);
}

// Five 7-bit groups, most significant first.
void Put5(Bytes &out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    out.push_back(uint8_t((u >> 28) & 0x0F));
    out.push_back(uint8_t((u >> 21) & 0x7F));
    out.push_back(uint8_t((u >> 14) & 0x7F));
    out.push_back(uint8_t((u >> 7) & 0x7F));
    out.push_back(uint8_t(u & 0x7F));
}

int32_t Get5(const uint8_t *b)
{
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | b[i];
    return int32_t(v);
}

// Ruida: bit 7 and bit 0 exchanged, XOR key, plus one; and back.
uint8_t Swap(uint8_t b)
{
    return uint8_t((b & 0x7E) | ((b & 1) << 7) | (b >> 7));
}
uint8_t RdScramble(uint8_t k, uint8_t p) { return uint8_t((Swap(p) ^ k) + 1); }
uint8_t RdUnscramble(uint8_t k, uint8_t s) { return Swap(uint8_t(uint8_t(s - 1) ^ k)); }

int32_t Register(const Options &o, uint16_t a)
{
    const auto it = o.registers.find(a);
    return it == o.registers.end() ? 0 : it->second;
}

// A socket on a free UDP port of 127.0.0.1, or -1.
int UdpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The port a socket is bound to, announced as the first line on stdout.
bool AnnouncePort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return false;
    std::printf("READY %u\n", unsigned(ntohs(a.sin_port)));
    std::fflush(stdout);
    return true;
}

void SendTo(int fd, const sockaddr_in &to, const Bytes &b)
{
    ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

std::map<uint16_t, int32_t> RuidaRegisters(const Options &o)
{
    std::map<uint16_t, int32_t> regs = o.registers;
    if (!regs.count(0x0407))
        regs[0x0407] = 100000000;
    return regs;
}

// The scrambled answer to the register read DA 00 <addr>.
Bytes RuidaRead(const Options &o, std::map<uint16_t, int32_t> &regs, const uint8_t *c)
{
    const uint16_t a = uint16_t(c[2] << 8 | c[3]);
    Bytes reply{0xDA, 0x01, c[2], c[3]};
    if (a == 0x0405)
        regs[a] = int32_t(gFiles.size());
    if (a > 0x0710 && a <= 0x0710 + gFiles.size())
        regs[a] = gFiles[a - 0x0711].ms;
    const auto text = o.texts.find(a);
    if (text != o.texts.end()) {
        reply.insert(reply.end(), text->second.begin(), text->second.end());
        reply.push_back(0);
    } else {
        const auto it = regs.find(a);
        Put5(reply, it == regs.end() ? 0 : it->second);
        if (o.shortId && a == 0x057E)
            reply.resize(5);
    }
    for (uint8_t &b : reply)
        b = RdScramble(o.key, b);
    return reply;
}

// The register write DA 01 <addr> <value> <value>, taken when both copies agree.
void RuidaWrite(std::map<uint16_t, int32_t> &regs, const uint8_t *c)
{
    const uint16_t a = uint16_t(c[2] << 8 | c[3]);
    const int32_t v = Get5(&c[4]);
    if (v != Get5(&c[9]))
        return;
    regs[a] = v;
    char t[64];
    std::snprintf(t, sizeof t, "WRITE %04X %d", a, v);
    Log(t);
}

// A raw pseudo-terminal, announced on stdout; its master side, or -1.
int OpenPty()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -1;
    const char *name = ::ptsname(master);
    if (!name)
        return -1;
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
        ::close(slave);
    }
    std::printf("READY %s\n", name);
    std::fflush(stdout);
    return master;
}

int RunRuida(Options &o)
{
    const int fd = UdpSocket();
    const int other = o.stranger ? UdpSocket() : -1;
    if (!AnnouncePort(fd))
        return 2;
    const int out = o.stranger ? other : fd;
    std::map<uint16_t, int32_t> regs = RuidaRegisters(o);
    bool receiving = false, silent = false;
    long long runningUntil = 0, framingUntil = 0;
    for (;;) {
        uint8_t buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            return 1;
        if (n < 2) {
            Log("SHORT");
            continue;
        }
        uint16_t sum = 0;
        for (ssize_t i = 2; i < n; ++i)
            sum = uint16_t(sum + buf[i]);
        if (sum != uint16_t(buf[0] << 8 | buf[1]) || Damaged(o)) {
            Log("BADSUM " + Hex(buf, size_t(n)));
            SendTo(out, from, Bytes{RdScramble(o.key, kChecksumRefusal)});
            continue;
        }
        Bytes plain;
        for (ssize_t i = 2; i < n; ++i)
            plain.push_back(RdUnscramble(o.key, buf[i]));
        if (silent)
            continue;
        // Job bytes: those of a named file, and with --store those of a job run at once.
        const bool command = plain.empty() || plain[0] == 0xDA || plain[0] == 0xE8
            || (plain.size() == 3 && plain[0] == 0xE7 && plain[1] == 0x00 && plain[2] == 0xD7)
            || (!receiving && o.storePath.empty());
        if (command)
            Log("CMD " + Hex(plain.data(), plain.size()));
        if (o.silentOnWrite >= 0 && plain.size() >= 14 && plain[0] == 0xDA && plain[1] == 0x01
            && (plain[2] << 8 | plain[3]) == o.silentOnWrite) {
            Log("SILENT");
            silent = true;
            continue;
        }
        if (Dropped(o, plain.data(), plain.size()))
            continue;
        const bool jobBytes = !receiving && !plain.empty() && plain[0] != 0xDA && plain[0] != 0xE8
            && plain[0] != 0xE7 && (plain.size() >= 200 || plain.back() == 0xD7);
        if (jobBytes && o.slowDataMs > 0)
            ::usleep(useconds_t(o.slowDataMs) * 1000);
        if (o.runMs > 0) {
            const long long until = Micros() + (long long)o.runMs * 1000;
            if (jobBytes)
                runningUntil = until;
            else if (plain[0] == 0xD9)
                framingUntil = until;
            else if (plain.size() == 2 && plain[0] == 0xD8 && plain[1] == 0x01) {
                runningUntil = framingUntil = 0;
                Log("STOP");
            }
        }
        SendTo(out, from, Bytes{RdScramble(o.key, o.ack)});
        if (!command) {
            Log("DATA " + std::to_string(plain.size()) + " " + std::to_string(Micros()));
            if (receiving)
                gFiles.back().size += plain.size();
            else
                Store(o, plain.data(), plain.size());
            continue;
        }
        if (plain.size() >= 2 && plain[0] == 0xE8) {
            const uint8_t sub = plain[1];
            if (sub == 0x01 && plain.size() >= 4) {
                const int i = Get14(&plain[2]);
                Bytes reply{0xE8, 0x01, plain[2], plain[3]};
                if (i >= 1 && size_t(i) <= gFiles.size())
                    reply.insert(reply.end(), gFiles[i - 1].name.begin(), gFiles[i - 1].name.end());
                reply.push_back(0);
                for (uint8_t &b : reply)
                    b = RdScramble(o.key, b);
                SendTo(out, from, reply);
            } else if (sub == 0x00 && plain.size() >= 6) {
                DeleteFiles(Get14(&plain[2]), Get14(&plain[4]));
                silent = o.silentAfterDelete;
            } else if (sub == 0x03 && plain.size() >= 4) {
                LogNumber("RUN", Get14(&plain[2]));
            } else if (sub == 0x04 && plain.size() >= 4) {
                LogNumber("CALC", Get14(&plain[2]));
            } else if (sub == 0x02 && plain.size() >= 5 && plain[2] == 0xE7 && plain[3] == 0x01) {
                StoredFile f;
                for (size_t i = 4; i < plain.size() && plain[i]; ++i)
                    f.name.push_back(char(plain[i]));
                gFiles.push_back(f);
                receiving = true;
            }
            continue;
        }
        if (plain[0] == 0xE7) {
            if (receiving)
                LogStored(gFiles.back());
            receiving = false;
            continue;
        }
        if (plain.size() >= 4 && plain[0] == 0xDA && plain[1] == 0x00) {
            if (o.runMs > 0) {
                const long long now = Micros();
                regs[0x0400] = (Register(o, 0x0400) & ~0x20001) | (now < runningUntil ? 1 : 0)
                    | (now < framingUntil ? 0x20000 : 0);
            }
            SendTo(out, from, RuidaRead(o, regs, plain.data()));
        }
        else if (plain.size() >= 14 && plain[0] == 0xDA && plain[1] == 0x01)
            RuidaWrite(regs, plain.data());
    }
}

// A Ruida on a pseudo-terminal: one scrambled byte stream without checksums or
// acknowledgments. Register reads are answered as soon as their four bytes are in; other
// commands end at the next byte with the top bit or a pause of 30 ms. With --store the
// commands are job bytes: stored and counted per read in "DATA <bytes> <microseconds>".
int RunRuidaSerial(Options &o)
{
    const int master = OpenPty();
    if (master < 0)
        return 2;
    std::map<uint16_t, int32_t> regs = RuidaRegisters(o);
    Bytes cmd;
    size_t jobBytes = 0;
    auto finish = [&]() {
        if (cmd.empty())
            return;
        if (o.storePath.empty() || cmd[0] == 0xDA) {
            Log("CMD " + Hex(cmd.data(), cmd.size()));
        } else {
            Store(o, cmd.data(), cmd.size());
            jobBytes += cmd.size();
        }
        cmd.clear();
    };
    for (;;) {
        pollfd p{master, POLLIN, 0};
        const int r = ::poll(&p, 1, cmd.empty() ? 1000 : 30);
        if (r > 0 && (p.revents & POLLIN)) {
            uint8_t buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                const uint8_t b = RdUnscramble(o.key, buf[i]);
                if (b & 0x80)
                    finish();
                cmd.push_back(b);
                if (cmd[0] != 0xDA || cmd.size() < 2)
                    continue;
                if (cmd[1] == 0x00 && cmd.size() == 4) {
                    Log("CMD " + Hex(cmd.data(), cmd.size()));
                    const Bytes reply = RuidaRead(o, regs, cmd.data());
                    if (::write(master, reply.data(), reply.size()) < 0)
                        return 1;
                    cmd.clear();
                } else if (cmd[1] == 0x01 && cmd.size() == 14) {
                    Log("CMD " + Hex(cmd.data(), cmd.size()));
                    RuidaWrite(regs, cmd.data());
                    cmd.clear();
                }
            }
            if (jobBytes) {
                Log("DATA " + std::to_string(jobBytes) + " " + std::to_string(Micros()));
                jobBytes = 0;
            }
            continue;
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
            ::usleep(20000);
        finish();
    }
}

// Entries <tag> 01 <addr> <value> for every <tag> 00 <addr> request in the commands.
Bytes Answers(const Options &o, const Bytes &cmds, size_t from, uint8_t tag)
{
    Bytes out;
    for (size_t i = from; i + 4 <= cmds.size();) {
        if (cmds[i] == tag && cmds[i + 1] == 0x00) {
            const uint16_t a = uint16_t(cmds[i + 2] << 8 | cmds[i + 3]);
            out.insert(out.end(), {tag, 0x01, cmds[i + 2], cmds[i + 3]});
            Put5(out, Register(o, a));
            i += 4;
        } else {
            ++i;
        }
    }
    return out;
}

int RunTrocen(Options &o)
{
    const int fd = UdpSocket();
    const int other = o.stranger ? UdpSocket() : -1;
    if (!AnnouncePort(fd))
        return 2;
    const int out = o.stranger ? other : fd;
    bool receiving = false;
    uint16_t sequence = 1;
    for (;;) {
        uint8_t buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            return 1;
        Bytes plain(buf, buf + n);
        for (uint8_t &b : plain)
            b ^= o.key;
        if (plain.size() < 4 || plain[0] != 0 || plain[1] != 0) {
            Log("WRONGKEY " + Hex(buf, size_t(n)));
            continue;
        }
        const uint16_t packetWord = uint16_t(plain[2] << 8 | plain[3]);
        // While a file comes in, packets numbered in turn are its data.
        const bool data = receiving && packetWord == sequence;
        if (data) {
            Log("DATA " + std::to_string(plain.size() - 4) + " " + std::to_string(Micros()));
            gFiles.back().size += plain.size() - 4;
            Store(o, plain.data() + 4, plain.size() - 4);
            sequence = uint16_t(sequence + 1);
        } else {
            if (receiving)
                LogStored(gFiles.back());
            receiving = false;
            Log("CMD " + Hex(plain.data() + 2, plain.size() - 2));
        }
        if (Dropped(o, plain.data() + 2, plain.size() - 2))
            continue;
        const uint16_t word = uint16_t(packetWord + 1);
        Bytes reply{0x00, 0x00, uint8_t(word >> 8), uint8_t(word & 0xFF)};
        o.registers[0x0405] = int32_t(gFiles.size());
        Bytes entries = data ? Bytes() : Answers(o, plain, 4, 0xD7);
        for (size_t i = 4; !data && i + 2 <= plain.size();) {
            const uint8_t *c = &plain[i];
            const bool four = i + 4 <= plain.size();
            if (four && c[0] == 0xE7 && c[1] == 0x01) {
                const int number = c[2] << 8 | c[3];
                const bool bad = number == o.badEntry;
                entries.insert(entries.end(), {0xE7, uint8_t(bad ? 0x09 : 0x01), c[2], c[3]});
                if (number >= 1 && size_t(number) <= gFiles.size()) {
                    const std::string &name = gFiles[number - 1].name;
                    entries.insert(entries.end(), name.begin(), name.end());
                }
                entries.insert(entries.end(), {0, 0});
                i += 4;
            } else if (c[0] == 0xE7 && c[1] == 0x00 && i + 6 <= plain.size()) {
                DeleteFiles(Get14(&c[2]), Get14(&c[4]));
                i += 6;
            } else if (four && c[0] == 0xE7 && c[1] == 0x03) {
                LogNumber("RUN", Get14(&c[2]));
                i += 4;
            } else if (four && c[0] == 0xE7 && c[1] == 0x02 && c[2] == 0xE8 && c[3] == 0x01) {
                StoredFile f;
                for (size_t k = i + 4; k < plain.size() && plain[k]; ++k)
                    f.name.push_back(char(plain[k]));
                gFiles.push_back(f);
                receiving = true;
                sequence = 1;
                break;
            } else if (c[0] == 0xD8 && c[1] == 0x43) {
                Log("START");
                i += 2;
            } else {
                ++i;
            }
        }
        reply.insert(reply.end(), entries.begin(), entries.end());
        for (uint8_t &b : reply)
            b ^= o.key;
        SendTo(out, from, reply);
    }
}

int RunTopwisdom(Options &o)
{
    const int master = OpenPty();
    if (master < 0)
        return 2;
    Bytes pending;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // A pause of 30 ms ends a packet.
        const int r = ::poll(&p, 1, pending.empty() ? 1000 : 30);
        if (r > 0 && (p.revents & POLLIN)) {
            uint8_t buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                pending.insert(pending.end(), buf, buf + n);
            continue;
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
            ::usleep(20000);
            continue;
        }
        if (pending.empty())
            continue;
        for (uint8_t &b : pending)
            b ^= o.key;
        Log("CMD " + Hex(pending.data(), pending.size()));
        Bytes reply = Answers(o, pending, 0, 0xD4);
        for (size_t i = 0; i + 4 <= pending.size();) {
            const uint8_t *c = &pending[i];
            if (c[0] == 0xE1 && c[1] == 0x01) {
                const int k = Get14(&c[2]);
                reply.insert(reply.end(), {0xE1, 0x01, c[2], c[3]});
                if (k >= 0 && size_t(k) < gFiles.size())
                    reply.insert(reply.end(), gFiles[k].name.begin(), gFiles[k].name.end());
                else
                    reply.push_back(0xFF);
                reply.push_back(0);
                i += 4;
            } else if (c[0] == 0xE1 && c[1] == 0x06) {
                const size_t k = size_t(Get14(&c[2]));
                reply.insert(reply.end(), {0xE1, 0x06, c[2], c[3]});
                Put5(reply, k < gFiles.size() ? gFiles[k].ms : 0);
                i += 4;
            } else if (c[0] == 0xE1 && c[1] == 0x00 && i + 6 <= pending.size()) {
                DeleteFiles(Get14(&c[2]) + 1, Get14(&c[4]) + 1);
                i += 6;
            } else if (c[0] == 0xE1 && c[1] == 0x03) {
                LogNumber("RUN", Get14(&c[2]));
                i += 4;
            } else if (c[0] == 0x85 && i + 11 <= pending.size()) {
                // A move is answered when it was taken: its own 11 bytes.
                reply.insert(reply.end(), c, c + 11);
                i += 11;
            } else if (c[0] == 0xD4 && c[1] == 0x01 && i + 14 <= pending.size()) {
                char t[64];
                std::snprintf(t, sizeof t, "WRITE %04X %d", c[2] << 8 | c[3], Get5(&c[4]));
                Log(t);
                i += 14;
            } else {
                ++i;
            }
        }
        if (!reply.empty() && ::write(master, reply.data(), reply.size()) < 0)
            return 1;
        pending.clear();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A test that dies must not leave a controller holding the port for the next one.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 2;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--family") {
            o.family = v;
            ++i;
        } else if (a == "--log") {
            o.logPath = v;
            ++i;
        } else if (a == "--key") {
            o.key = uint8_t(std::strtoul(v.c_str(), nullptr, 16));
            ++i;
        } else if (a == "--ack") {
            o.ack = uint8_t(std::strtoul(v.c_str(), nullptr, 16));
            ++i;
        } else if (a == "--reg" || a == "--text") {
            const size_t eq = v.find('=');
            if (eq != std::string::npos) {
                const uint16_t addr = uint16_t(std::strtoul(v.substr(0, eq).c_str(), nullptr, 16));
                if (a == "--reg")
                    o.registers[addr] = int32_t(std::strtoll(v.c_str() + eq + 1, nullptr, 0));
                else
                    o.texts[addr] = v.substr(eq + 1);
            }
            ++i;
        } else if (a == "--damage-after") {
            o.damageAfter = std::atoi(v.c_str());
            const size_t colon = v.find(':');
            o.damageCount = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
            ++i;
        } else if (a == "--drop-after") {
            o.dropAfter = std::atoi(v.c_str());
            const size_t colon = v.find(':');
            o.dropCount = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
            ++i;
        } else if (a == "--file") {
            StoredFile f;
            const size_t eq = v.find('=');
            f.name = v.substr(0, eq);
            if (eq != std::string::npos)
                f.ms = int32_t(std::strtol(v.c_str() + eq + 1, nullptr, 10));
            gFiles.push_back(f);
            ++i;
        } else if (a == "--files") {
            for (int k = 1; k <= std::atoi(v.c_str()); ++k)
                gFiles.push_back({"JOB" + std::to_string(k), 1000 * k, 0});
            ++i;
        } else if (a == "--bad-entry") {
            o.badEntry = std::atoi(v.c_str());
            ++i;
        } else if (a == "--store") {
            o.storePath = v;
            ++i;
        } else if (a == "--run-ms") {
            o.runMs = std::atoi(v.c_str());
            ++i;
        } else if (a == "--slow-data") {
            o.slowDataMs = std::atoi(v.c_str());
            ++i;
        } else if (a == "--silent-after-delete") {
            o.silentAfterDelete = true;
        } else if (a == "--silent-on-write") {
            o.silentOnWrite = int(std::strtol(v.c_str(), nullptr, 16));
            ++i;
        } else if (a == "--stranger") {
            o.stranger = true;
        } else if (a == "--serial") {
            o.serial = true;
        } else if (a == "--short-id") {
            o.shortId = true;
        }
    }
    if (!o.logPath.empty())
        gLog = std::fopen(o.logPath.c_str(), "a");
    if (o.family == "ruida")
        return o.serial ? RunRuidaSerial(o) : RunRuida(o);
    if (o.family == "trocen")
        return RunTrocen(o);
    if (o.family == "topwisdom")
        return RunTopwisdom(o);
    std::fprintf(stderr, "unknown family\n");
    return 2;
}
