#pragma once

#include <QElapsedTimer>
#include <QString>

// A status line message about the machine. It stands while the laser strip stays in the
// state it was said in and goes when that changes. A message that announces a run (a
// frame) has a sequel instead: once the run the strip showed is over the sequel takes its
// place; when no run showed within a few seconds the message just goes.
class MachineMessage
{
public:
    enum class Step { Keep, Clear, Sequel };

    // state: the strip's state (LaserStatus) at the time the text is said.
    void Say(const QString &text, int state, const QString &sequel = QString());
    // The strip's state on a tick, and what becomes of the message; after Sequel the
    // sequel is the message, said in that state.
    Step Follow(int state);
    void Forget();
    const QString &Text() const { return text; }

    // How long an announced run may take to show on the strip.
    static constexpr int kRunShowsWithinMs = 3000;

private:
    static int Kind(int state);

    QString text;
    QString sequel;
    int saidIn = -1;
    bool runSeen = false;
    QElapsedTimer since;
};
