/*
 * Creates a pseudo-terminal pair, keeps the master descriptor and the slave's path, and moves
 * bytes through the master by polling. The descriptor is the shared state: -1 means no pair or an
 * unplugged one, and reading and writing then end at once.
 */
#include "PtyPair.h"

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    int slave = -1;
    char name[256] = {};
    termios raw;
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        master = -1;
        return;
    }
    ::close(slave);
    // Non-blocking, so ReadMaster can keep its time limit on a silent line and WriteMaster can
    // sleep and retry on a full one.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    slaveName = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    CloseMaster();
}

void PtyPair::WriteMaster(const QByteArray &bytes)
{
    int done = 0;
    while (master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += int(n);
        else
            QThread::msleep(1);
    }
}

QByteArray PtyPair::ReadMaster(int want, int ms)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    char buffer[4096];
    while (master >= 0 && got.size() < want && timer.elapsed() < ms) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, int(n));
        else
            QThread::msleep(1);
    }
    return got;
}

void PtyPair::CloseMaster()
{
    if (master >= 0)
        ::close(master);
    master = -1;
}
