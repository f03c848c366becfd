/*
 * Plays the board's side of the USB link without a thread of its own. Each Write() first runs the
 * list up to the present through Advance(), then either answers a 12-byte command with a reply
 * that ReadAll() collects once, or queues the entries of a 3072-byte packet. Many getters advance
 * the list too, so polling alone lets a job finish. Public methods take the mutex and private
 * helpers expect it to be held; the mutex is not recursive, so a helper must not call a public
 * method.
 */
#include "tests/laser/galvo/JczBoardEmulator.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <cstdlib>

namespace {

// Low byte first: 0x34 0x12 reads as 0x1234. The cast to unsigned char keeps a byte such as 0x80
// from being sign-extended.
unsigned Word(const char *b, int at)
{
    return unsigned(static_cast<unsigned char>(b[at])) | (unsigned(static_cast<unsigned char>(b[at + 1])) << 8);
}

} // namespace

bool WaitUntil(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so it is checked at least once even with ms 0, and
    // a change during the last sleep still counts.
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

JczBoardEmulator::JczBoardEmulator()
{
    clock.start();
    // 64 KiB, one byte for each 16-bit address a control transfer can name.
    firmware = QByteArray(0x10000, '\0');
}

void JczBoardEmulator::SetBoardKind(int kind)
{
    // Indexed by kind; row 0 is a filler. Kinds 4 and 5 share their signature and differ only in
    // the information byte, 0 against 12. A kind outside 1 to 6 leaves the signature as it is.
    static const quint8 rows[7][3] = {{0, 0, 0},       {0x08, 0x84, 0}, {0x20, 0x8C, 0},
                                      {0x21, 0x84, 0}, {0x02, 0x4C, 0}, {0x02, 0x4C, 12},
                                      {0x01, 0x23, 0}};
    if (kind >= 1 && kind <= 6)
        SetSignature(rows[kind][0], rows[kind][1], rows[kind][2]);
}

void JczBoardEmulator::SetSignature(quint8 b2, quint8 b3, quint8 i4)
{
    QMutexLocker lock(&mutex);
    sig2 = b2;
    sig3 = b3;
    info4 = i4;
}

void JczBoardEmulator::SetBootloader(bool on)
{
    QMutexLocker lock(&mutex);
    bootloader = on;
}

void JczBoardEmulator::SetPlugged(bool on)
{
    QMutexLocker lock(&mutex);
    plugged = on;
}

void JczBoardEmulator::PowerCycle()
{
    QMutexLocker lock(&mutex);
    DropList();
    listEnded = false;
    output = 0;
    open = false;
}

void JczBoardEmulator::SetTimeScale(double scale)
{
    QMutexLocker lock(&mutex);
    // Time that has already passed is settled at the old scale; otherwise the new one would apply
    // to it as well.
    Advance();
    timeScale = scale;
}

void JczBoardEmulator::SetInputs(quint16 bits)
{
    QMutexLocker lock(&mutex);
    inputs = bits;
}

void JczBoardEmulator::SetCapacity(int n)
{
    QMutexLocker lock(&mutex);
    capacity = n;
}

void JczBoardEmulator::FailControlTransfer(int index)
{
    QMutexLocker lock(&mutex);
    // Counted from construction, since ClearRecords() does not reset the counter.
    failControlAt = index;
}

void JczBoardEmulator::SetAxisPosition(qint32 steps)
{
    QMutexLocker lock(&mutex);
    // The target moves along with the position, so a move still under way ends here too and does
    // not jump back to its old target.
    axisPos = axisTarget = steps;
}

// --- execution ---

double JczBoardEmulator::Duration(const ListOp &op) const
{
    // A speed word is units per ms × 1.278 (mm/s × 65535 / field × 1.278 / 1000).
    auto travel = [this](const ListOp &o, unsigned speed) {
        // Entries hold signed coordinates around the centre, the position is kept as an unsigned
        // word, hence the 32768. For 1000 mm/s on a 100 mm field the speed word is about 837.5,
        // and 10 mm or 6553.5 steps take 6553.5 * 1278 / 837.5 = 10000 us. A speed of 0 costs no
        // time, so the list cannot hang on it.
        const double d = std::hypot(double(o.x - (int(posX) - 32768)), double(o.y - (int(posY) - 32768)));
        return speed ? d * 1278.0 / speed : 0.0;
    };
    switch (op.kind) {
    case ListOp::Jump: return travel(op, jumpSpeed) + jumpDelayWords * 10.0;
    case ListOp::Mark: return travel(op, markSpeed);
    case ListOp::Delay:
    case ListOp::Dot: return double(op.value);
    default: return 0.0;
    }
}

void JczBoardEmulator::Execute(const ListOp &op) const
{
    switch (op.kind) {
    case ListOp::Jump:
    case ListOp::Mark:
        posX = quint16(op.x + 32768);
        posY = quint16(op.y + 32768);
        break;
    case ListOp::JumpSpeed: jumpSpeed = op.args[0]; break;
    case ListOp::MarkSpeed: markSpeed = op.args[0]; break;
    // Kept in raw words of 10 us, which Duration() multiplies out; the decoder's value is already
    // in us.
    case ListOp::JumpDelay: jumpDelayWords = op.args[0]; break;
    case ListOp::WritePort:
        output = quint16(op.args[0]);
        outputWrites.append(output);
        break;
    default: break;
    }
    // Padding takes its place in the buffer but stays out of the record.
    if (op.kind != ListOp::Nop)
        executed.append(op);
}

void JczBoardEmulator::Advance() const
{
    const qint64 now = clock.nsecsElapsed();
    // Nanoseconds to board microseconds: 1 ms of real time at scale 1000 is 1,000,000 us, or one
    // second on the board.
    const double dt = double(now - lastNs) / 1000.0 * timeScale;
    lastNs = now;
    boardUs += dt;
    // The axis runs on the board clock, so it arrives even while the list is stopped or paused.
    if (axisEndUs >= 0.0 && boardUs >= axisEndUs) {
        axisPos = axisTarget;
        axisEndUs = -1.0;
    }
    // Returns before the budget grows, so time spent stopped or paused is not made up for later.
    if (!executing || paused)
        return;
    budgetUs += dt;
    while (!buffer.empty()) {
        const Entry &e = buffer.front();
        const double d = Duration(e.op);
        // An entry that is too long for the budget stays in front and the time is saved. A 500 us
        // delay with 300 in hand waits; 400 more make 700, it runs, and 200 carry over to the next
        // entry.
        if (d > budgetUs)
            return;
        budgetUs -= d;
        Execute(e.op);
        buffer.pop_front();
        // Counts down the oldest packet's entries. At 0 the packet leaves the queue, which makes
        // room for another.
        if (!packetEntries.empty() && --packetEntries.front() <= 0)
            packetEntries.pop_front();
    }
    // Idle time on an empty buffer is not saved up, or a packet that came late would run in an
    // instant.
    budgetUs = 0.0;
    // An empty buffer alone does not end the run: until the host has declared the list ended, the
    // board stays busy and waits for more.
    if (listEnded)
        executing = false;
}

int JczBoardEmulator::PacketsPending() const { return int(packetEntries.size()); }

quint8 JczBoardEmulator::StatusByte() const
{
    quint8 s = 0;
    if (executing)
        s |= 0x04;
    if (paused)
        s |= 0x08;
    // Ready means room for one more packet. With a capacity of 3, a running board holding 3
    // packets answers 0x04, and 0x24 once one has been used up.
    if (PacketsPending() < capacity)
        s |= 0x20;
    if (axisEndUs >= 0.0)
        s |= 0x40;
    return s;
}

void JczBoardEmulator::DropList()
{
    buffer.clear();
    packetEntries.clear();
    // The ended mark is not touched here; callers that begin a new list clear it themselves.
    executing = paused = false;
}

void JczBoardEmulator::HandleCommand(const Command &c)
{
    // Bytes 0 and 1 echo the code, 2 to 5 carry the answer and 6 the status. An unknown code is
    // still answered with echo and status.
    QByteArray r(8, '\0');
    r[0] = char(c.code & 0xFF);
    r[1] = char(c.code >> 8);
    auto put = [&r](int at, unsigned w) {
        r[at] = char(w & 0xFF);
        r[at + 1] = char((w >> 8) & 0xFF);
    };
    switch (c.code) {
    case 0x0005: executing = true; budgetUs = 0.0; break;
    case 0x0007:
        if (c.args[0] == 1) {
            r[2] = char(sig2);
            r[3] = char(sig3);
        }
        break;
    case 0x0009: r[4] = char(info4); break;
    case 0x000C: put(2, posX); put(4, posY); break;
    case 0x000D:
        // A direct move is ignored while a list runs, since the list owns the position.
        if (!executing) {
            posX = quint16(c.args[0]);
            posY = quint16(c.args[1]);
        }
        break;
    case 0x0012:
        DropList();
        listEnded = false;
        break;
    case 0x0013: paused = false; break;
    case 0x0016:
        if (c.args[0] == 1)
            listEnded = true;
        break;
    case 0x001F: DropList(); break;
    case 0x0020: paused = true; break;
    case 0x0021:
        output = quint16(c.args[0]);
        outputWrites.append(output);
        break;
    case 0x0025: put(2, quint16(~inputs)); break;
    case 0x0029: {
        // Sign and magnitude, not two's complement: bit 15 of the second word is the sign, so -5
        // arrives as 0x0005 0x8000.
        const qint32 m = qint32(c.args[0] | ((c.args[1] & 0x7FFF) << 16));
        axisTarget = axisPos + ((c.args[1] & 0x8000) ? -m : m);
        // Each step takes 100 us of board time. The position changes only on arrival, so a move
        // sent before that starts from the old position.
        axisEndUs = boardUs + std::abs(axisTarget - axisPos) * 100.0;
        break;
    }
    case 0x002A: {
        // The magnitude goes into three bytes, low first, and the sign into the fourth: -300 reads
        // 2C 01 00 80.
        const qint32 m = std::abs(axisPos);
        r[2] = char(m & 0xFF);
        r[3] = char((m >> 8) & 0xFF);
        r[4] = char((m >> 16) & 0xFF);
        r[5] = char(axisPos < 0 ? 0x80 : 0);
        break;
    }
    case 0x0069: put(2, 0x1200 + c.args[0]); break;
    default: break;
    }
    // Taken after the switch, so the reply already shows the effect of its own command.
    r[6] = char(StatusByte());
    reply = r;
}

// --- Connection ---

bool JczBoardEmulator::IsOpen()
{
    QMutexLocker lock(&mutex);
    return open;
}

bool JczBoardEmulator::OpenAndWait(int)
{
    // Open() must have released the lock before IsOpen() takes it again. Opening is immediate, so
    // there is nothing to wait for.
    Open();
    return IsOpen();
}

void JczBoardEmulator::Open()
{
    QMutexLocker lock(&mutex);
    open = plugged;
    reply.clear();
}

void JczBoardEmulator::Close()
{
    QMutexLocker lock(&mutex);
    open = false;
    reply.clear();
}

quint16 JczBoardEmulator::OpenedProductId() const
{
    QMutexLocker lock(&mutex);
    return open ? (bootloader ? 0x9980 : 0x9899) : 0;
}

int JczBoardEmulator::Write(const char *bytes, int n)
{
    QMutexLocker lock(&mutex);
    if (!open || !plugged || bootloader)
        return -1;
    // Brings the list up to date first, so that the capacity check below does not count packets
    // that have already run.
    Advance();
    if (n == 12) {
        Command c;
        c.code = Word(bytes, 0);
        for (int i = 0; i < 5; ++i)
            c.args[i] = Word(bytes, 2 + 2 * i);
        commands.append(c);
        traffic.append(int(c.code));
        HandleCommand(c);
        return n;
    }
    if (n == 3072) {
        const QByteArray packet(bytes, n);
        packets.append(packet);
        traffic.append(-1);
        // A packet too many is counted but still queued, so the job goes on and the test can check
        // the count.
        if (PacketsPending() >= capacity)
            ++overflows;
        JczListDecoder d;
        if (!d.AddPacket(packet))
            return n; // the board ignores what it cannot read; the test sees the packet
        ++packetSerial;
        for (const ListOp &op : qAsConst(d.ops))
            buffer.push_back({op, packetSerial});
        // 3072 bytes of 12 each make 256 entries, padding included.
        packetEntries.push_back(256);
        return n;
    }
    return n; // neither a command nor a packet: ignored
}

bool JczBoardEmulator::ReadAll(QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    if (!open || !plugged || reply.isEmpty())
        return false;
    bytes.append(reply);
    reply.clear();
    return true;
}

bool JczBoardEmulator::ControlTransfer(quint8 requestType, quint8 request, quint16 value,
                                       quint16 index, unsigned char *data, quint16 length)
{
    QMutexLocker lock(&mutex);
    if (!open || !plugged)
        return false;
    const int n = controlCount++;
    ControlWrite w{requestType, request, value, index,
                   QByteArray(reinterpret_cast<const char *>(data), length)};
    // Recorded before the checks, so refused transfers show up too.
    controls.append(w);
    if (n == failControlAt || requestType != 0x40 || request != 0xA0 || !bootloader)
        return false;
    if (value == 0xE600 && length == 1) {
        if (data[0] == 1) {
            cpuHeld = true;
        } else if (cpuHeld) {
            // Starting the firmware closes the link. The host has to open the device again and
            // then finds product 0x9899. A release without a hold before it succeeds but starts
            // nothing.
            cpuHeld = false;
            firmwareRunning = true;
            bootloader = false; // re-enumerates with the working id
            open = false;
            ++reenumerations;
        }
        return true;
    }
    // Code memory takes writes only while the CPU is held.
    if (!cpuHeld)
        return false;
    // Bytes past the end of the 64 KiB are dropped.
    for (int i = 0; i < length && value + i < firmware.size(); ++i)
        firmware[value + i] = char(data[i]);
    return true;
}

// --- records ---

namespace {

// A copy that shares no buffer with the board's record, which the board thread goes on
// appending to (implicit sharing hands a buffer between threads without ordering).
template <typename T>
QVector<T> Detached(const QVector<T> &v)
{
    return QVector<T>(v.cbegin(), v.cend());
}

} // namespace

QVector<JczBoardEmulator::Command> JczBoardEmulator::Commands() const
{
    QMutexLocker lock(&mutex);
    return Detached(commands);
}

QVector<unsigned> JczBoardEmulator::CommandCodes() const
{
    QMutexLocker lock(&mutex);
    QVector<unsigned> out;
    for (const Command &c : commands)
        out.append(c.code);
    return out;
}

int JczBoardEmulator::CountCommands(unsigned code, int arg0) const
{
    QMutexLocker lock(&mutex);
    int n = 0;
    // A negative arg0 counts the code with any first argument.
    for (const Command &c : commands)
        n += c.code == code && (arg0 < 0 || int(c.args[0]) == arg0);
    return n;
}

QVector<QByteArray> JczBoardEmulator::Packets() const
{
    QMutexLocker lock(&mutex);
    return Detached(packets);
}

QVector<int> JczBoardEmulator::Traffic() const
{
    QMutexLocker lock(&mutex);
    return Detached(traffic);
}

QVector<JczBoardEmulator::ControlWrite> JczBoardEmulator::ControlWrites() const
{
    QMutexLocker lock(&mutex);
    return Detached(controls);
}

QVector<ListOp> JczBoardEmulator::Executed() const
{
    QMutexLocker lock(&mutex);
    // Runs what is due by now, so the record is current even if the host has sent nothing since.
    Advance();
    return Detached(executed);
}

QVector<quint16> JczBoardEmulator::OutputWrites() const
{
    QMutexLocker lock(&mutex);
    return Detached(outputWrites);
}

quint16 JczBoardEmulator::Output() const
{
    QMutexLocker lock(&mutex);
    Advance();
    return output;
}

void JczBoardEmulator::GalvoPosition(quint16 &x, quint16 &y) const
{
    QMutexLocker lock(&mutex);
    Advance();
    x = posX;
    y = posY;
}

bool JczBoardEmulator::Busy() const
{
    QMutexLocker lock(&mutex);
    Advance();
    return executing;
}

bool JczBoardEmulator::Paused() const
{
    QMutexLocker lock(&mutex);
    return paused;
}

int JczBoardEmulator::BufferedEntries() const
{
    QMutexLocker lock(&mutex);
    Advance();
    return int(buffer.size());
}

int JczBoardEmulator::Reenumerations() const
{
    QMutexLocker lock(&mutex);
    return reenumerations;
}

int JczBoardEmulator::Overflows() const
{
    QMutexLocker lock(&mutex);
    return overflows;
}

QByteArray JczBoardEmulator::FirmwareImage() const
{
    QMutexLocker lock(&mutex);
    return firmware;
}

bool JczBoardEmulator::FirmwareRunning() const
{
    QMutexLocker lock(&mutex);
    return firmwareRunning;
}

void JczBoardEmulator::ClearRecords()
{
    // The transfer, overflow and re-enumeration counters are kept; a test that wants a difference
    // has to note them first.
    QMutexLocker lock(&mutex);
    commands.clear();
    packets.clear();
    traffic.clear();
    controls.clear();
    executed.clear();
    outputWrites.clear();
}
