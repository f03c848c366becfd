/*
 * Decides on each tick whether a machine message stays, goes, or gives way to its sequel. Say
 * records the text and the kind of state it was said in; Follow compares later states with that
 * record and reports a Step, updating the message itself before it returns. Text that is empty
 * means no message, and Follow then has nothing to do.
 */
#include "ui/mainwindow/MachineMessage.h"

namespace {

// LaserStatus states of a running machine: busy, framing, paused.
bool Running(int state)
{
    // These three count as one running state for everything below.
    return state == 2 || state == 3 || state == 10;
}

} // namespace

int MachineMessage::Kind(int state)
{
    // Folds the running states into 2, so framing (3) followed by paused (10) is no change and the
    // message stays. Other states stand for themselves.
    return Running(state) ? 2 : state;
}

void MachineMessage::Say(const QString &said, int state, const QString &then)
{
    // The order matters: Follow passes the member sequel in as the new text, so it must be copied
    // before the next line overwrites it with the default empty string.
    text = said;
    sequel = then;
    saidIn = Kind(state);
    runSeen = false;
    // Restarts the clock for each message, as the time allowed for a run to show is counted from
    // here.
    since.start();
}

MachineMessage::Step MachineMessage::Follow(int state)
{
    // An empty text is the only sign of no message; the other fields are not consulted.
    if (text.isEmpty())
        return Step::Keep;
    const int kind = Kind(state);
    // A message with a sequel waits for a run to begin and end, so a change into a running state
    // must not clear it.
    if (!sequel.isEmpty()) {
        if (Running(state)) {
            runSeen = true;
            return Step::Keep;
        }
        // The run was seen on an earlier tick and is now over. Say clears the sequel, so from the
        // next tick this is a plain message tied to the present state.
        if (runSeen) {
            Say(sequel, state);
            return Step::Sequel;
        }
        // No run showed: the announcement goes without a word of its end.
        if (kind == saidIn && since.elapsed() < kRunShowsWithinMs)
            return Step::Keep;
        // Reached when no run was seen and either the state moved to another kind or the wait ran
        // out. Said in state 1 and still in 1, the message stays at 2999 ms and goes at 3000 ms.
        Forget();
        return Step::Clear;
    }
    // A plain message said in state 3 stays in state 10, as both are kind 2, and goes once a state
    // outside the running ones is reported.
    if (kind == saidIn)
        return Step::Keep;
    Forget();
    return Step::Clear;
}

void MachineMessage::Forget()
{
    // Clearing the text is what ends the message; the rest is reset so that no old sequel or seen
    // run carries over. The timer is left alone because Say restarts it.
    text.clear();
    sequel.clear();
    saidIn = -1;
    runSeen = false;
}
