#include "core/platform/TimerResolution.h"

#include <QMutex>

#include <map>

namespace {

constexpr unsigned kConnectionPeriodMs = 4;
constexpr unsigned kJobPeriodMs = 5;

// Zero-initialised, so usable before main and from any thread.
QBasicMutex g_timerMutex;
TimerApi g_api;
int g_users = 0;
bool g_connectionPeriod = false;
bool g_jobPeriod = false;

// The recording stand-in for the system's period functions (called under g_timerMutex).
std::map<unsigned, int> g_activeByPeriod;
int g_begun = 0;
int g_ended = 0;
int g_unmatchedEnds = 0;

unsigned RecordBegin(unsigned periodMs)
{
    ++g_activeByPeriod[periodMs];
    ++g_begun;
    return 0;
}

unsigned RecordEnd(unsigned periodMs)
{
    ++g_ended;
    auto it = g_activeByPeriod.find(periodMs);
    if (it == g_activeByPeriod.end() || it->second == 0) {
        ++g_unmatchedEnds;
        return 1;
    }
    if (--it->second == 0)
        g_activeByPeriod.erase(it);
    return 0;
}

bool Raised()
{
    return g_connectionPeriod || g_jobPeriod;
}

void EndPeriod(bool &begun, unsigned periodMs)
{
    if (!begun)
        return;
    if (g_api.timeEndPeriod)
        g_api.timeEndPeriod(periodMs);
    begun = false;
}

} // namespace

void LoadTimerFunctions()
{
    QMutexLocker lock(&g_timerMutex);
    if (g_api.loaded)
        return;
    g_api.timeBeginPeriod = RecordBegin;
    g_api.timeEndPeriod = RecordEnd;
    g_api.loaded = true;
    g_begun = g_ended = g_unmatchedEnds = 0;
    g_activeByPeriod.clear();
}

void UnloadTimerFunctions()
{
    QMutexLocker lock(&g_timerMutex);
    EndPeriod(g_connectionPeriod, kConnectionPeriodMs);
    EndPeriod(g_jobPeriod, kJobPeriodMs);
    g_api = TimerApi();
}

void SetHighTimerResolution(bool on)
{
    QMutexLocker lock(&g_timerMutex);
    if (on) {
        if (g_users == 0 && !g_connectionPeriod && g_api.timeBeginPeriod
            && g_api.timeBeginPeriod(kConnectionPeriodMs) == 0)
            g_connectionPeriod = true;
        ++g_users;
        return;
    }
    if (g_users == 0)
        return;
    if (--g_users == 0)
        EndPeriod(g_connectionPeriod, kConnectionPeriodMs);
}

void BeginJobTimerPeriod()
{
    QMutexLocker lock(&g_timerMutex);
    if (!Raised() && g_api.timeBeginPeriod && g_api.timeBeginPeriod(kJobPeriodMs) == 0)
        g_jobPeriod = true;
}

void EndJobTimerPeriod()
{
    QMutexLocker lock(&g_timerMutex);
    EndPeriod(g_jobPeriod, kJobPeriodMs);
}

TimerState CurrentTimerState()
{
    QMutexLocker lock(&g_timerMutex);
    TimerState s;
    s.users = g_users;
    s.raised = Raised();
    s.connectionPeriod = g_connectionPeriod;
    s.jobPeriod = g_jobPeriod;
    s.begun = g_begun;
    s.ended = g_ended;
    s.unmatchedEnds = g_unmatchedEnds;
    for (const auto &p : g_activeByPeriod)
        s.activePeriods += p.second;
    return s;
}
