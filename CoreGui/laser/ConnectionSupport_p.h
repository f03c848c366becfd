#pragma once

// Internal helpers shared by the connection kinds.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QVector>

// Bytes as a traffic log shows them: hexadecimal pairs, or the text itself.
QByteArray TrafficText(const QByteArray &bytes, bool asText = false);
// One traffic line ("O:", "I:", ...) in the debug log; nothing while debug logging is off.
void LogTraffic(const char *prefix, const QByteArray &bytes, bool asText = false);
void LogTraffic(const char *prefix, const char *bytes, int n, bool asText = false);

// Tests done() until it holds, sleeping pollMs between tests, for at most ms; true when
// done() held. A monotonic clock measures the time.
template <typename Done>
bool PollUntil(int ms, int pollMs, Done done)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() >= ms)
            return false;
        QThread::msleep(unsigned(pollMs));
    }
}

// Parses the id-pair text "product:vendor,product:vendor". exactPairs: a part needs
// exactly two fields, otherwise at least two (later fields are ignored).
QVector<quint32> ParseAllowedIds(const QString &text, bool exactPairs);
