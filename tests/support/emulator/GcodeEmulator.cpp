// A G-code controller on a pseudo-terminal, for tests: GRBL 1.1 (128-byte receive buffer,
// ok / error:N / ALARM:N, status reports, real-time bytes, $ settings), Marlin and Smoothie.
// It prints the terminal's path on its first output line, then serves one client after
// another until killed. Every line it executes goes to the log file with the laser state.
// With --planner N a line is acknowledged when it enters a motion queue of N lines and is
// executed later, as GRBL's planner does; --say-at sends a text after the Nth line.
//
//   kx_gcode_emulator --dialect grbl|marlin|smoothie [--log FILE] [--rx BYTES]
//                     [--ms-per-line MS] [--alarm-at N] [--error-at N:CODE] [--vanish-at N]
//                     [--greeting TEXT] [--planner N] [--say-at N:TEXT]
//                     [--build-info LINES] [--sync-words W,W,...] [--home-moves N]
//                     [--busy-every MS] [--no-setting N]... [--refuse-setting N]...
//                     [--vanish-on-setting N] [--xtool-name NAME]
//                     [--xtool-state WORD]
// --build-info replaces the "[OPT:...]" answer to "$I" (lines split at line feeds).
// --sync-words: with --planner, a line holding one of these words (such as M5 or G4) is
// acknowledged only once every move before it is done, as GRBL does for such commands.
// --home-moves: with --planner, "$H" runs as N moves towards X0 and is acknowledged after them.
// --busy-every: while such a line waits, "echo:busy: processing" every MS (Marlin's keep-alive).
// G91 makes X, Y and Z words relative until G90; "G28.3 Z" declares the height without a
// move; with --log-z 1 the executed lines' log gives "Z.. H.." after X and Y (H the height
// the head moved since start-up, Z the declared one); a "$J=" jog is logged "JOG <words>".
// --alarm-code N: the alarm of --alarm-at is ALARM:N; 1 and 2 (hard and soft limit) are
// followed by "[MSG:Reset to continue]" as GRBL does.
// --log-status 1: every status query is logged "STATUS <ms since start> <state>".
// GRBL keeps its "$n" settings: "$$" lists them, "$n=v" writes a known one (logged as
// "SET $n=v"), --no-setting leaves $N out, --refuse-setting N answers "error:7" to a
// write of $N (logged "REFUSED $n=v"), --vanish-on-setting N drops the link when $N is written. Marlin keeps M92, M201 and M203 to M206: M503
// reports them, M500 logs "STORE", M114 tells the position.
// --console: the console commands of Smoothie-style firmware with a file store in memory
// ("ls DIR", "cat PATH", "rm PATH", "mv FROM TO", "mkdir DIR", "upload PATH" + bytes up to
// byte 26, "upbin PATH" then hexadecimal text up to byte 26, "reset", "fire P" (P a power
// in percent, or "off"; logged "FIRE on P" or "FIRE off")); --file
// PATH=TEXT puts a file in the store (repeatable); --refuse WORD answers "error" to console
// commands beginning with WORD. The log gets "FILE <path> <size>" for every stored file.
// --ivorta-info TEXT / --ivorta-adc TEXT: the iVorta's answers to its query bytes 178 and
// 177 (the line end that follows is acknowledged with "ok"); "SetCameraValue:" is logged.
// --tcp 1: serves TCP clients on 127.0.0.1 instead of a terminal; the first output line is
// then "tcp:PORT".
// --xtool-name: an xTool machine (on the GRBL dialect): "M100" answers 'M100 "NAME"', and
// with --xtool-state "M2002" answers "ok:WORD" (WORKING_ONLINE, IDLE).
// --silent 1: never answers, as a controller at another baud rate may seem; --noise 1:
// answers every text as bytes with the high bit set (line ends kept), as at a wrong baud
// rate; --state-on LINE:WORD: once the line LINE has run, the controller is in WORD (Hold,
// Door, Sleep or Alarm) and runs no further line; WORD Freeze: from that line on it reads
// and answers nothing, status queries included (logged "FREEZE"). --strict-homing 1: "$H"
// while $22 is 0 answers "error:5" as GRBL does (logged "HOME REFUSED").
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Dialect { Grbl, Marlin, Smoothie };

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find(separator, from);
        parts.push_back(text.substr(from, end == std::string::npos ? end : end - from));
        if (end == std::string::npos)
            return parts;
        from = end + 1;
    }
}

// The G-code word at line[i]: its letter and the number after it; i moves past both.
double ReadWord(const std::string &line, size_t &i, char &letter)
{
    letter = line[i++];
    const size_t start = i;
    while (i < line.size()
           && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.' || line[i] == '-'))
        ++i;
    return std::atof(line.substr(start, i - start).c_str());
}

enum class State { Idle, Run, Hold, Alarm, Door, Sleep };

struct Options
{
    Dialect dialect = Dialect::Grbl;
    std::string log;
    size_t rx = 128;
    int msPerLine = 0;
    long alarmAt = -1;
    int alarmCode = 0; // 0: ALARM:1 without the reset notice
    long errorAt = -1;
    int errorCode = 22;
    long vanishAt = -1;
    size_t planner = 0;
    long sayAt = -1;
    std::string sayText;
    std::string greeting = "Grbl 1.1h ['$' for help]";
    std::vector<std::string> buildInfo{"[OPT:V,15,128]"};
    std::vector<std::string> syncWords;
    int homeMoves = 0;
    int busyEvery = 0;
    std::vector<int> missingSettings;
    std::vector<int> refusedSettings;
    int vanishOnSetting = -1;
    bool console = false;
    std::map<std::string, std::string> files;
    std::vector<std::string> refuse;
    bool tcp = false;
    std::string ivortaInfo, ivortaAdc;
    std::string xtoolName;
    std::string xtoolState;
    bool silent = false;
    bool noise = false;
    bool logZ = false;
    bool logStatus = false;
    bool strictHoming = false; // "$H" refused with error:5 while $22 is 0
    std::string stateOnLine;
    std::string stateOnWord;
};

class Emulator
{
public:
    Emulator(int master, const Options &o) : fd(master), opt(o)
    {
        if (!opt.log.empty())
            log = std::fopen(opt.log.c_str(), "w");
        // GRBL 1.1's settings as a stock machine reports them.
        settings = {{0, 10},    {1, 25},     {2, 0},      {3, 0},      {4, 0},     {5, 0},
                    {6, 0},     {10, 1},     {11, 0.01},  {12, 0.002}, {13, 0},    {20, 0},
                    {21, 0},    {22, 0},     {23, 0},     {24, 25},    {25, 500},  {26, 250},
                    {27, 1},    {30, 1000},  {31, 0},     {32, 1},     {100, 80},  {101, 80},
                    {102, 250}, {110, 6000}, {111, 6000}, {112, 500},  {120, 1000},
                    {121, 1000}, {122, 10},  {130, 400},  {131, 300},  {132, 200}};
        marlin = {{"M92", {{'X', 80}, {'Y', 80}, {'Z', 400}}},
                  {"M201", {{'X', 3000}, {'Y', 3000}, {'Z', 100}}},
                  {"M203", {{'X', 300}, {'Y', 300}, {'Z', 5}}},
                  {"M204", {{'P', 3000}, {'T', 3000}}},
                  {"M205", {{'B', 20000}, {'S', 0}, {'T', 0}, {'J', 0.08}}},
                  {"M206", {{'X', 0}, {'Y', 0}, {'Z', 0}}}};
        for (int n : opt.missingSettings)
            settings.erase(n);
    }
    ~Emulator()
    {
        if (log)
            std::fclose(log);
    }

    // Serves clients until the process is killed; returns false when the terminal fails.
    bool Run()
    {
        for (;;) {
            if (!WaitForClient())
                return false;
            // A board greets once it has booted: after the client dropped what the port held
            // when it opened.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Reset(false);
            Greet();
            if (!Serve())
                return true; // vanished on purpose
        }
    }

    // One TCP client from greeting to hang-up.
    void ServeSocket(int client)
    {
        fd = client;
        Reset(false);
        Greet();
        Serve();
    }

private:
    void Write(const std::string &text)
    {
        if (quietOk && text == "ok")
            return; // acknowledged when it entered the planner
        if (opt.silent || frozen)
            return;
        std::string line = text + "\r\n";
        if (opt.noise)
            for (size_t i = 0; i + 2 < line.size(); ++i)
                line[i] = char(0x80 | ((uchar(line[i]) * 37 + 11) & 0x7F));
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }

    void Log(const char *fmt, const std::string &text)
    {
        if (!log)
            return;
        std::fprintf(log, fmt, text.c_str());
        std::fflush(log);
    }

    // Linux reports hang-up on the master while no client holds the terminal open.
    bool WaitForClient()
    {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) < 0)
                return false;
            if (!(p.revents & POLLHUP))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void Reset(bool fromClient)
    {
        if (fromClient && state == State::Run && opt.dialect == Dialect::Grbl) {
            state = State::Alarm;
            alarmText = "ALARM:3";
        } else if (!fromClient || state != State::Alarm) {
            state = State::Idle; // a hold, an open door or sleep end with a reset
        }
        received = 0;
        relative = false;
        homingOkPending = false;
        pending.clear();
        planned.clear();
        current.clear();
        laserMode = false;
        power = 0;
        spindle = laserOn = false;
    }

    void Greet()
    {
        switch (opt.dialect) {
        case Dialect::Grbl:
            Write("");
            Write(opt.greeting);
            if (state == State::Alarm) {
                Write(alarmText);
                Write("[MSG:'$H'|'$X' to unlock]");
            }
            break;
        case Dialect::Marlin:
            Write("start");
            Write("echo: External Reset");
            Write("Marlin 2.1.2");
            break;
        case Dialect::Smoothie:
            Write("Smoothie");
            Write("ok");
            break;
        }
    }

    bool Serve()
    {
        auto last = std::chrono::steady_clock::now();
        auto lastBusy = last;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Lines already due run without waiting for more input.
            const bool ready = (!pending.empty() || !planned.empty()) && !Holding()
                && opt.msPerLine == 0;
            const int r = ::poll(&p, 1, ready ? 0 : 2);
            if (r < 0)
                return true;
            if (p.revents & POLLHUP) {
                Log("CLIENT GONE%s\n", "");
                return true;
            }
            if (p.revents & POLLIN) {
                char buf[512];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0)
                    return true;
                for (ssize_t i = 0; i < n; ++i)
                    if (!Receive(uchar(buf[i])))
                        return false;
            }
            while (opt.planner > 0 && !pending.empty() && planned.size() < opt.planner) {
                if (IsSync(pending.front())) {
                    if (!planned.empty() || Holding())
                        break; // waits, and so does every line behind it
                    const std::string line = pending.front();
                    pending.pop_front();
                    received -= line.size() + 1;
                    if (!Execute(line))
                        return false;
                    continue;
                }
                planned.push_back(pending.front());
                received -= pending.front().size() + 1;
                pending.pop_front();
                Write("ok");
            }
            std::deque<std::string> &queue = opt.planner > 0 ? planned : pending;
            const auto now = std::chrono::steady_clock::now();
            const bool syncWaits = opt.planner > 0 && !pending.empty() && !planned.empty()
                && IsSync(pending.front());
            if (syncWaits && opt.busyEvery > 0
                && std::chrono::duration_cast<std::chrono::milliseconds>(now - lastBusy).count() >= opt.busyEvery) {
                lastBusy = now;
                Write("echo:busy: processing");
            }
            const bool due = std::chrono::duration_cast<std::chrono::milliseconds>(now - last)
                                 .count() >= opt.msPerLine;
            if (!queue.empty() && !Holding() && due) {
                last = now;
                std::string line = queue.front();
                queue.pop_front();
                if (opt.planner == 0)
                    received -= line.size() + 1;
                quietOk = opt.planner > 0;
                const bool alive = Execute(line);
                quietOk = false;
                if (!alive)
                    return false;
                if (executed == opt.sayAt)
                    Write(opt.sayText);
            }
            if (homingOkPending && planned.empty()) {
                homingOkPending = false;
                Write("ok");
            }
            if (pending.empty() && planned.empty() && state == State::Run)
                state = State::Idle;
        }
    }

    using uchar = unsigned char;

    // Lines wait in these states; only a reset or a resume moves on.
    bool Holding() const
    {
        return state == State::Hold || state == State::Door || state == State::Sleep;
    }

    void EnterStateAfter(const std::string &raw)
    {
        if (opt.stateOnLine.empty() || raw != opt.stateOnLine)
            return;
        const std::string &w = opt.stateOnWord;
        state = w == "Hold" ? State::Hold : w == "Door" ? State::Door
              : w == "Sleep" ? State::Sleep : State::Alarm;
        if (state == State::Alarm)
            alarmText = "ALARM:1";
        Log("STATE %s\n", w);
    }

    bool Receive(uchar c)
    {
        if (frozen)
            return true;
        if (!uploadPath.empty())
            return UploadByte(c);
        if (swallowLineEnd) {
            swallowLineEnd = false;
            if (c == '\n')
                return true;
        }
        if (opt.dialect == Dialect::Grbl) {
            if (c == '?') {
                StatusReport();
                return true;
            }
            if (c == '!') {
                Log("HOLD%s\n", "");
                if (state == State::Run || state == State::Idle)
                    state = State::Hold;
                return true;
            }
            if (c == '~') {
                if (state == State::Hold || state == State::Door)
                    state = pending.empty() && planned.empty() ? State::Idle : State::Run;
                return true;
            }
            if (c == 0x18) {
                Log("RESET laser=off%s\n", "");
                Reset(true);
                Greet();
                return true;
            }
            if (IVortaQuery(c))
                return true;
            if (c >= 0x80) {
                Log("OVERRIDE %s\n", std::to_string(int(c)));
                return true;
            }
        } else if (opt.dialect == Dialect::Smoothie && c == '?') {
            StatusReport();
            return true;
        } else if (opt.dialect == Dialect::Smoothie && c == 0x18) {
            // Smoothie's kill: queued lines dropped, laser off, no greeting.
            Log("RESET laser=off%s\n", "");
            Reset(true);
            return true;
        }
        // Every other byte takes a place in the receive buffer until its line is done.
        ++received;
        if (received > opt.rx) {
            Log("OVERFLOW%s\n", "");
            Write("error:overflow");
        }
        if (c == '\r')
            return true;
        if (c == '\n' && opt.console
            && (current.rfind("upload ", 0) == 0 || current.rfind("upbin ", 0) == 0)) {
            // The data follows at once: the transfer starts here, not when the line is run.
            received -= current.size() + 1;
            ConsoleCommand(current);
            current.clear();
            return true;
        }
        if (c == '\n') {
            pending.push_back(current);
            current.clear();
            if (state == State::Idle)
                state = State::Run;
            return true;
        }
        current.push_back(char(c));
        return true;
    }

    void StatusReport()
    {
        const char *name = state == State::Idle    ? "Idle"
                           : state == State::Run   ? "Run"
                           : state == State::Hold  ? "Hold:0"
                           : state == State::Door  ? "Door:1"
                           : state == State::Sleep ? "Sleep"
                                                   : "Alarm";
        if (opt.logStatus) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started).count();
            Log("STATUS %s\n", std::to_string(ms) + " " + name);
        }
        char text[256];
        if (opt.dialect == Dialect::Smoothie)
            std::snprintf(text, sizeof text,
                          "<%s,MPos:%.4f,%.4f,0.0000,WPos:%.4f,%.4f,0.0000>", name, x, y, x, y);
        else
            std::snprintf(text, sizeof text,
                          "<%s|MPos:%.3f,%.3f,0.000|FS:%d,%d|WCO:0.000,0.000,0.000>", name, x,
                          y, int(feed), int(power));
        Write(text);
    }

    bool IsSync(const std::string &raw) const
    {
        const std::string line = Clean(raw);
        if (opt.homeMoves > 0 && line == "$H")
            return true;
        for (const std::string &w : opt.syncWords) {
            for (size_t at = line.find(w); !w.empty() && at != std::string::npos; at = line.find(w, at + 1)) {
                const size_t next = at + w.size();
                if (next >= line.size() || !(std::isdigit(uchar(line[next])) || line[next] == '.'))
                    return true;
            }
        }
        return false;
    }

    // Text without spaces and comments, upper case.
    static std::string Clean(const std::string &line)
    {
        std::string out;
        int paren = 0;
        for (char ch : line) {
            if (ch == '(')
                ++paren;
            else if (ch == ')')
                paren = paren > 0 ? paren - 1 : 0;
            else if (ch == ';')
                break;
            else if (!paren && !std::isspace(uchar(ch)))
                out.push_back(char(std::toupper(uchar(ch))));
        }
        return out;
    }

    bool Execute(const std::string &raw)
    {
        ++executed;
        if (raw == opt.stateOnLine && opt.stateOnWord == "Freeze") {
            Log("FREEZE%s\n", "");
            frozen = true;
            return true;
        }
        if (opt.vanishAt >= 0 && executed >= opt.vanishAt) {
            Log("VANISH%s\n", "");
            return false;
        }
        if (raw.rfind("SetCameraValue:", 0) == 0) {
            Log("C %s\n", raw);
            Write("ok");
            return true;
        }
        if (opt.dialect == Dialect::Grbl && raw.size() > 80) {
            Log("E11 %s\n", raw);
            Write("error:11");
            return true;
        }
        const std::string line = Clean(raw);
        if (opt.alarmAt >= 0 && executed == opt.alarmAt) {
            state = State::Alarm;
            alarmText = "ALARM:" + std::to_string(opt.alarmCode > 0 ? opt.alarmCode : 1);
            laserOn = false;
            Log("ALARM %s\n", raw);
            Write(alarmText);
            if (opt.alarmCode == 1 || opt.alarmCode == 2)
                Write("[MSG:Reset to continue]");
            return true;
        }
        if (opt.errorAt >= 0 && executed == opt.errorAt) {
            Log("ERROR %s\n", raw);
            Write("error:" + std::to_string(opt.errorCode));
            return true;
        }
        if (line.empty()) {
            Write("ok");
            return true;
        }
        if (!opt.xtoolName.empty() && XToolReply(raw, line))
            return true;
        if (opt.console && ConsoleCommand(raw))
            return true;
        if (line[0] == '$')
            return Settings(line);
        if (opt.dialect == Dialect::Marlin && MarlinSettings(line))
            return true;
        if (state == State::Alarm) {
            Write("error:9");
            return true;
        }
        if (!Motion(line)) {
            Write(opt.dialect == Dialect::Grbl ? "error:20" : "echo:Unknown command: \"" + raw + "\"");
            if (opt.dialect != Dialect::Grbl)
                Write("ok");
            return true;
        }
        Log("L %s", raw);
        if (log) {
            if (opt.logZ)
                std::fprintf(log, " | X%.3f Y%.3f Z%.3f H%.3f laser=%s\n", x, y, z, head, laserOn ? "on" : "off");
            else
                std::fprintf(log, " | X%.3f Y%.3f laser=%s\n", x, y, laserOn ? "on" : "off");
            std::fflush(log);
        }
        Write("ok");
        EnterStateAfter(raw);
        return true;
    }

    static std::string FromHex(const std::string &hex)
    {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
        return out;
    }

    // A byte of an "upload" or "upbin" transfer; byte 26 ends it.
    bool UploadByte(uchar c)
    {
        if (c != 26) {
            uploadData.push_back(char(c));
            return true;
        }
        swallowLineEnd = !uploadHex;
        if (uploadRefused) {
            uploadRefused = false;
            uploadPath.clear();
            uploadData.clear();
            Write("error:refused");
            return true;
        }
        opt.files[uploadPath] = uploadHex ? FromHex(uploadData) : uploadData;
        Log("FILE %s", uploadPath);
        Log(" %s\n", std::to_string(opt.files[uploadPath].size()));
        uploadPath.clear();
        uploadData.clear();
        Write("ok");
        return true;
    }

    bool IVortaQuery(uchar c)
    {
        const std::string &reply = c == 0xB2 ? opt.ivortaInfo : c == 0xB1 ? opt.ivortaAdc : empty;
        if (reply.empty())
            return false;
        Log("Q %s\n", std::to_string(int(c)));
        Write(reply);
        return true;
    }

    // Console commands; false for a line the G-code dialect handles.
    bool ConsoleCommand(const std::string &raw)
    {
        static const char *const words[] = {"ls ", "cat ", "rm ", "mv ", "mkdir ", "upload ",
                                            "upbin ", "reset", "fire ", "M23 "};
        bool known = false;
        for (const char *w : words)
            known = known || raw.rfind(w, 0) == 0;
        if (!known)
            return false;
        Log("C %s\n", raw);
        const size_t space = raw.find(' ');
        const std::string arg = space == std::string::npos ? std::string() : raw.substr(space + 1);
        const bool transfer = raw.rfind("upload ", 0) == 0 || raw.rfind("upbin ", 0) == 0;
        for (const std::string &w : opt.refuse) {
            if (!w.empty() && raw.rfind(w, 0) == 0) {
                if (transfer && raw[2] != 'b') {
                    uploadPath = arg; // the data still comes: take it, then refuse
                    uploadHex = false;
                    uploadRefused = true;
                    return true;
                }
                Write("error:refused");
                return true;
            }
        }
        if (raw.rfind("ls ", 0) == 0) {
            const std::string dir = arg.back() == '/' ? arg : arg + "/";
            bool any = false;
            for (const auto &f : opt.files) {
                if (f.first.rfind(dir, 0) == 0) {
                    Write(f.first.substr(dir.size()));
                    any = true;
                }
            }
            if (!any && !dirs.count(arg))
                Write("Could not open directory " + arg);
        } else if (raw.rfind("cat ", 0) == 0) {
            const auto f = opt.files.find(arg);
            if (f == opt.files.end()) {
                Write("File not found: " + arg);
            } else {
                for (const std::string &l : Split(f->second, '\n'))
                    Write(l);
            }
        } else if (raw.rfind("rm ", 0) == 0) {
            if (!opt.files.erase(arg)) {
                Write("Could not delete " + arg);
            }
        } else if (raw.rfind("mv ", 0) == 0) {
            const size_t gap = arg.find(' ');
            const auto f = opt.files.find(arg.substr(0, gap));
            if (gap == std::string::npos || f == opt.files.end()) {
                Write("error:no such file");
                return true;
            }
            const std::string text = f->second;
            opt.files.erase(f);
            opt.files[arg.substr(gap + 1)] = text;
        } else if (raw.rfind("mkdir ", 0) == 0) {
            dirs.insert(arg);
        } else if (raw.rfind("fire ", 0) == 0) {
            const bool on = arg != "off" && std::atof(arg.c_str()) != 0.0;
            Log("FIRE %s\n", on ? "on " + arg : std::string("off"));
        } else if (raw.rfind("upload ", 0) == 0 || raw.rfind("upbin ", 0) == 0) {
            uploadPath = arg;
            uploadHex = raw[2] == 'b';
            uploadData.clear();
            if (!uploadHex)
                return true; // answered once the data is in
        }
        Write("ok");
        return true;
    }

    // The xTool queries; false for a line the common dialect handles.
    bool XToolReply(const std::string &raw, const std::string &line)
    {
        if (line == "M100") {
            Log("L %s\n", raw);
            Write("M100 \"" + opt.xtoolName + "\"");
            Write("ok");
            return true;
        }
        if (line == "M2002" && !opt.xtoolState.empty()) {
            Log("L %s\n", raw);
            Write("ok:" + opt.xtoolState);
            return true;
        }
        return false;
    }

    bool Settings(const std::string &line)
    {
        if (opt.dialect != Dialect::Grbl) {
            Write("ok");
            return true;
        }
        if (line == "$$") {
            for (const auto &s : settings) {
                char t[64];
                std::snprintf(t, sizeof t, "$%d=%g", s.first, s.second);
                Write(t);
            }
        } else if (line == "$I") {
            Write("[VER:1.1h.20190825:]");
            for (const std::string &l : opt.buildInfo)
                Write(l);
        } else if (line == "$G") {
            Write(std::string("[GC:G0 G54 G17 G21 G90 G94 ") + (laserMode ? "M4" : "M5")
                  + " M9 T0 F0 S0]");
        } else if (line == "$#") {
            Write("[G54:0.000,0.000,0.000]");
            Write("[PRB:0.000,0.000,0.000:0]");
        } else if (line == "$X") {
            if (state == State::Alarm) {
                state = State::Idle;
                Log("UNLOCK%s\n", "");
                Write("[MSG:Caution: Unlocked]");
            }
        } else if (line == "$H" && opt.strictHoming && settings[22] == 0.0) {
            Log("HOME REFUSED%s\n", "");
            Write("error:5");
            return true;
        } else if (line == "$H" && opt.homeMoves > 0 && opt.planner > 0) {
            for (int i = 1; i <= opt.homeMoves; ++i)
                planned.push_back("G0X" + std::to_string(opt.homeMoves - i));
            state = State::Run;
            homingOkPending = true;
            return true;
        } else if (line == "$H") {
            x = y = 0;
            state = State::Idle;
        } else if (line.rfind("$J=", 0) == 0) {
            // A jog's G90/G91 holds for the jog line alone.
            const bool wasRelative = relative;
            Motion(line.substr(3));
            relative = wasRelative;
            Log("JOG %s\n", line.substr(3));
        } else {
            const size_t eq = line.find('=');
            if (eq == std::string::npos || eq < 2) {
                Write("error:3");
                return true;
            }
            const int number = std::atoi(line.c_str() + 1);
            if (!settings.count(number)) {
                Write("error:3");
                return true;
            }
            if (number == opt.vanishOnSetting) {
                Log("VANISH%s\n", "");
                return false;
            }
            for (int n : opt.refusedSettings) {
                if (n == number) {
                    Log("REFUSED %s\n", line);
                    Write("error:7");
                    return true;
                }
            }
            settings[number] = std::atof(line.c_str() + eq + 1);
            Log("SET %s\n", line);
        }
        Write("ok");
        return true;
    }

    // Marlin's settings codes: M92, M201, M203 to M206 set words, M503 reports them all,
    // M500 stores them; M114 reports the position. False for any other line.
    bool MarlinSettings(const std::string &line)
    {
        size_t end = 1;
        while (end < line.size() && std::isdigit(uchar(line[end])))
            ++end;
        const std::string code = line.substr(0, end);
        if (code == "M503") {
            Write("echo:; Linear Units:");
            Write("echo:  G21 ; (mm)");
            for (const auto &group : marlin) {
                std::string text = "echo:  " + group.first;
                for (const auto &w : group.second) {
                    char t[48];
                    std::snprintf(t, sizeof t, " %c%.2f", w.first, w.second);
                    text += t;
                }
                Write(text);
            }
            Write("ok");
            return true;
        }
        if (code == "M114") {
            char t[96];
            std::snprintf(t, sizeof t, "X:%.2f Y:%.2f Z:0.00 E:0.00 Count X:0 Y:0 Z:0", x, y);
            Write(t);
            Write("ok");
            return true;
        }
        if (code == "M500") {
            Log("STORE%s\n", "");
            Write("echo:Settings Stored (612 bytes; crc 12345)");
            Write("ok");
            return true;
        }
        auto group = marlin.find(code);
        if (group == marlin.end())
            return false;
        for (size_t i = end; i < line.size();) {
            char letter = 0;
            const double v = ReadWord(line, i, letter);
            group->second[letter] = v;
        }
        Log("SET %s\n", line);
        Write("ok");
        return true;
    }

    // G0/G1/G2/G3 moves, M3/M4/M5, F and S words; false for a word it does not know.
    bool Motion(const std::string &line)
    {
        size_t i = 0;
        int g = -1;
        bool hasXY = false, setZ = false, hasZ = false;
        double nx = x, ny = y, nz = z;
        while (i < line.size()) {
            char letter = 0;
            const double v = ReadWord(line, i, letter);
            switch (letter) {
            case 'G':
                g = int(v);
                setZ = setZ || std::fabs(v - 28.3) < 1e-6; // G28.3: declare the position
                if (g == 0 || g == 1 || g == 2 || g == 3)
                    motion = g;
                else if (g == 90 || g == 91)
                    relative = g == 91;
                break;
            case 'M':
                if (v == 3 || v == 4) { spindle = true; laserMode = v == 4; }
                else if (v == 5) spindle = false;
                break;
            case 'X': nx = relative ? x + v : v; hasXY = true; break;
            case 'Y': ny = relative ? y + v : v; hasXY = true; break;
            case 'Z': nz = relative ? z + v : v; hasZ = true; break;
            case 'I': case 'J': case 'N': case 'T': case 'P': break;
            case 'F': feed = v; break;
            case 'S': power = v; break;
            default: return false;
            }
        }
        (void)g;
        laserOn = spindle && power > 0 && motion != 0;
        if (hasXY) {
            x = nx;
            y = ny;
        }
        if (hasZ) {
            if (!setZ)
                head += nz - z; // a move; G28.3 only renames where the head is
            z = nz;
        }
        return true;
    }

    int fd;
    Options opt;
    FILE *log = nullptr;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    State state = State::Idle;
    std::string alarmText;
    size_t received = 0;
    std::deque<std::string> pending;
    std::deque<std::string> planned;
    bool quietOk = false;
    bool frozen = false;
    bool relative = false; // G91
    std::string uploadPath, uploadData;
    bool uploadHex = false;
    bool uploadRefused = false;
    const std::string empty;
    bool swallowLineEnd = false;
    std::set<std::string> dirs;
    bool homingOkPending = false;
    std::string current;
    long executed = 0;
    // z as the controller counts it; head: the height moved since power-on.
    double x = 0, y = 0, z = 0, head = 0, feed = 0, power = 0;
    int motion = 0;
    bool spindle = false, laserMode = false, laserOn = false;
    std::map<int, double> settings;
    std::map<std::string, std::map<char, double>> marlin;
};

} // namespace

// Serves one client after another on a loopback port of its own.
int ServeTcp(const Options &opt)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
        return 2;
    std::printf("tcp:%d\n", int(ntohs(addr.sin_port)));
    std::fflush(stdout);
    Emulator emulator(-1, opt);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return 1;
        emulator.ServeSocket(client);
        ::close(client);
    }
}

int main(int argc, char **argv)
{
    // A test that dies must not leave a controller holding its terminal or port.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 2;
    Options opt;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--dialect")
            opt.dialect = value == "marlin" ? Dialect::Marlin
                          : value == "smoothie" ? Dialect::Smoothie : Dialect::Grbl;
        else if (key == "--log")
            opt.log = value;
        else if (key == "--rx")
            opt.rx = size_t(std::atol(value.c_str()));
        else if (key == "--ms-per-line")
            opt.msPerLine = std::atoi(value.c_str());
        else if (key == "--alarm-at")
            opt.alarmAt = std::atol(value.c_str());
        else if (key == "--alarm-code")
            opt.alarmCode = std::atoi(value.c_str());
        else if (key == "--greeting")
            opt.greeting = value;
        else if (key == "--vanish-at")
            opt.vanishAt = std::atol(value.c_str());
        else if (key == "--no-setting")
            opt.missingSettings.push_back(std::atoi(value.c_str()));
        else if (key == "--refuse-setting")
            opt.refusedSettings.push_back(std::atoi(value.c_str()));
        else if (key == "--vanish-on-setting")
            opt.vanishOnSetting = std::atoi(value.c_str());
        else if (key == "--busy-every")
            opt.busyEvery = std::atoi(value.c_str());
        else if (key == "--home-moves")
            opt.homeMoves = std::atoi(value.c_str());
        else if (key == "--build-info")
            opt.buildInfo = Split(value, '\n');
        else if (key == "--sync-words")
            opt.syncWords = Split(value, ',');
        else if (key == "--console") {
            opt.console = value != "0";
        } else if (key == "--file") {
            const size_t eq = value.find('=');
            if (eq != std::string::npos)
                opt.files[value.substr(0, eq)] = value.substr(eq + 1);
        } else if (key == "--refuse")
            opt.refuse.push_back(value);
        else if (key == "--tcp")
            opt.tcp = value != "0";
        else if (key == "--ivorta-info")
            opt.ivortaInfo = value;
        else if (key == "--ivorta-adc")
            opt.ivortaAdc = value;
        else if (key == "--xtool-name")
            opt.xtoolName = value;
        else if (key == "--xtool-state")
            opt.xtoolState = value;
        else if (key == "--log-z")
            opt.logZ = value != "0";
        else if (key == "--log-status")
            opt.logStatus = value != "0";
        else if (key == "--strict-homing")
            opt.strictHoming = value != "0";
        else if (key == "--silent")
            opt.silent = value != "0";
        else if (key == "--noise")
            opt.noise = value != "0";
        else if (key == "--state-on") {
            const size_t colon = value.rfind(':');
            opt.stateOnLine = value.substr(0, colon);
            opt.stateOnWord = colon != std::string::npos ? value.substr(colon + 1) : std::string();
        }
        else if (key == "--planner")
            opt.planner = size_t(std::atol(value.c_str()));
        else if (key == "--say-at") {
            const size_t colon = value.find(':');
            opt.sayAt = std::atol(value.c_str());
            opt.sayText = colon != std::string::npos ? value.substr(colon + 1) : std::string();
        }
        else if (key == "--error-at") {
            opt.errorAt = std::atol(value.c_str());
            const size_t colon = value.find(':');
            if (colon != std::string::npos)
                opt.errorCode = std::atoi(value.c_str() + colon + 1);
        }
    }
    if (opt.tcp)
        return ServeTcp(opt);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 2;
    const char *name = ::ptsname(master);
    if (!name)
        return 2;
    // Raw on the client side, so nothing is echoed back before a client sets it up.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
        ::close(slave);
    }
    std::printf("%s\n", name);
    std::fflush(stdout);
    Emulator emulator(master, opt);
    return emulator.Run() ? 0 : 1;
}
