#pragma once

// System timer resolution while connections are in use (4 ms) or a job streams (5 ms).
// This system has no settable timer period: the loaded "functions" only record the
// periods begun and ended, so the use counting and pairing are the same everywhere.

// Period functions: take the period in ms, return 0 on success.
using TimerPeriodFunction = unsigned (*)(unsigned periodMs);

struct TimerApi
{
    TimerPeriodFunction timeBeginPeriod = nullptr;
    TimerPeriodFunction timeEndPeriod = nullptr;
    bool loaded = false;
};

void LoadTimerFunctions();
// Ends any period still begun, then drops the functions; counting goes on without them.
void UnloadTimerFunctions();

// Use-counted under the timer mutex: the first user begins the 4 ms period, the last one
// ends it. An off without a matching on is ignored.
void SetHighTimerResolution(bool on);

// What the timer layer holds now (read under the mutex).
struct TimerState
{
    int users = 0;           // SetHighTimerResolution use count
    bool raised = false;     // TimerRaised: a period is begun and not yet ended
    bool connectionPeriod = false; // the 4 ms period is begun
    bool jobPeriod = false;        // the 5 ms period is begun
    int begun = 0;           // begin calls that succeeded, since load
    int ended = 0;           // end calls, since load
    int unmatchedEnds = 0;   // end calls for a period not begun (always 0)
    int activePeriods = 0;   // periods begun and not ended at the system level
};
TimerState CurrentTimerState();

// Shared with KeepSystemAwake: begins the 5 ms job period unless a period is already
// raised, and ends it again when the job ends.
void BeginJobTimerPeriod();
void EndJobTimerPeriod();
