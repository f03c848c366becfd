#pragma once

// A protocol message sink that keeps every text posted to it, for tests that look for them.
#include "CoreGui/laser/ProtocolMsgCallback.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

class RecordedMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override
    {
        QMutexLocker lock(&mutex);
        list.append({text, kind});
    }
    // A message starting with start was posted (of that kind, unless kind is -99).
    bool Has(const QString &start, int kind = -99)
    {
        QMutexLocker lock(&mutex);
        for (const auto &m : list)
            if (m.first.startsWith(start) && (kind == -99 || m.second == kind))
                return true;
        return false;
    }
    bool WaitFor(const QString &start, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (Has(start))
                return true;
            QThread::msleep(5);
        }
        return false;
    }
    QStringList Texts()
    {
        QMutexLocker lock(&mutex);
        QStringList out;
        for (const auto &m : list)
            out << m.first;
        return out;
    }

    QMutex mutex;
    QVector<QPair<QString, int>> list;
};
