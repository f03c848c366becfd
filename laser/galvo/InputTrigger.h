#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>

// One debounced board input. Update runs on the board thread; Take may be called from the
// GUI thread, so the flag is atomic.
class InputTrigger
{
public:
    InputTrigger(const QString &name, bool latch, bool releaseMode)
        : name(name), latch(latch), releaseMode(releaseMode) {}

    void Update(bool level);
    // The flag; a latching trigger's flag is consumed.
    bool Take();
    bool Peek() const { return flag.load(); }
    void Reset();

    QString name;
    int minimumMs = 40;
    bool latch = false;
    std::atomic<bool> releaseMode{false};

private:
    bool LongEnough() const { return timer.isValid() && timer.elapsed() > minimumMs; }
    void Log(const char *text) const;

    QElapsedTimer timer;
    int stage = 0;
    std::atomic<bool> flag{false};
};
