/*
 * Follows the counters behind the raised timer resolution, which connections ask for with
 * SetHighTimerResolution and running jobs with KeepSystemAwake. Both act on state shared by the
 * whole process, and CurrentTimerState() returns a copy of it that the tests compare after each
 * step. The fixture loads the timer functions before each test and unloads them after it. Each
 * test has to leave as many users as it found, because the user count outlives an unload.
 */
#include "core/platform/KeepAwake.h"
#include "core/platform/TimerResolution.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <random>
#include <vector>

namespace {

class TimerResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no idle inhibitor to ask here
        // The tests expect exact totals such as begun == 1, so each starts with the functions
        // unloaded and loaded anew.
        UnloadTimerFunctions();
        LoadTimerFunctions();
        // Unloading leaves the user count alone, so a user left over from an earlier test would
        // show up here.
        ASSERT_EQ(CurrentTimerState().users, 0);
    }
    void TearDown() override
    {
        // Read before unloading, so it shows what the test itself did: no period may have been
        // ended that was not begun.
        const TimerState s = CurrentTimerState();
        EXPECT_EQ(s.unmatchedEnds, 0);
        UnloadTimerFunctions();
        if (!savedBus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    }
    QByteArray savedBus;
};

TEST_F(TimerResolutionTest, ConnectionPeriodLastsUntilTheLastUserLeaves)
{
    SetHighTimerResolution(true);
    SetHighTimerResolution(true);
    SetHighTimerResolution(false);
    // On, on, off leaves one user. The second user joined the running period, so only one was
    // begun, and it goes on until the last user has left.
    TimerState s = CurrentTimerState();
    EXPECT_EQ(s.users, 1);
    EXPECT_TRUE(s.connectionPeriod);
    EXPECT_EQ(s.begun, 1);
    EXPECT_EQ(s.activePeriods, 1);
    SetHighTimerResolution(false);
    s = CurrentTimerState();
    EXPECT_EQ(s.users, 0);
    EXPECT_FALSE(s.raised);
    EXPECT_EQ(s.ended, 1);
    EXPECT_EQ(s.activePeriods, 0);
    // An off without an on neither counts below zero nor ends a period.
    SetHighTimerResolution(false);
    s = CurrentTimerState();
    EXPECT_EQ(s.users, 0);
    EXPECT_EQ(s.ended, 1);
}

// The argument reads the other way round from what one may expect: KeepSystemAwake(false) starts a
// job and KeepSystemAwake(true) ends it.
TEST_F(TimerResolutionTest, JobPeriod)
{
    // Alone, a job begins and ends its own period.
    KeepSystemAwake(false);
    TimerState s = CurrentTimerState();
    EXPECT_TRUE(s.jobPeriod);
    EXPECT_TRUE(s.raised);
    KeepSystemAwake(true);
    s = CurrentTimerState();
    EXPECT_FALSE(s.raised);
    EXPECT_EQ(s.begun, 1);
    EXPECT_EQ(s.ended, 1);

    // While a connection holds its period, a job begins none and so ends none.
    SetHighTimerResolution(true);
    KeepSystemAwake(false);
    KeepSystemAwake(true);
    s = CurrentTimerState();
    // The totals run on from the part above: one period of the job and one of the connection make
    // 2 begun, and only the job's has ended.
    EXPECT_EQ(s.begun, 2);
    EXPECT_EQ(s.ended, 1);
    EXPECT_TRUE(s.connectionPeriod);
    EXPECT_TRUE(s.raised);
    EXPECT_EQ(s.users, 1);
    SetHighTimerResolution(false);
    EXPECT_EQ(CurrentTimerState().activePeriods, 0);

    // A job period begun first is still ended when a connection came and went meanwhile.
    KeepSystemAwake(false);
    SetHighTimerResolution(true);
    SetHighTimerResolution(false);
    // The connection has left, but the job's period remains until the job ends.
    EXPECT_TRUE(CurrentTimerState().jobPeriod);
    KeepSystemAwake(true);
    s = CurrentTimerState();
    EXPECT_EQ(s.activePeriods, 0);
    EXPECT_EQ(s.begun, s.ended);
    // A job end without a start changes nothing.
    KeepSystemAwake(true);
    EXPECT_EQ(KeepAwakeUsers(), 0);
    // s still holds the totals from before the extra end, so equality shows that no further period
    // was ended.
    EXPECT_EQ(CurrentTimerState().ended, s.ended);
}

TEST_F(TimerResolutionTest, WithoutFunctionsOnlyTheCountMoves)
{
    // With no functions to call, users are still counted but no period is raised. Both calls are
    // undone below, so the count is 0 again for the next test.
    UnloadTimerFunctions();
    SetHighTimerResolution(true);
    KeepSystemAwake(false);
    TimerState s = CurrentTimerState();
    EXPECT_EQ(s.users, 1);
    EXPECT_FALSE(s.raised);
    KeepSystemAwake(true);
    SetHighTimerResolution(false);
    EXPECT_EQ(CurrentTimerState().users, 0);
}

TEST_F(TimerResolutionTest, UnloadEndsWhatIsStillBegun)
{
    SetHighTimerResolution(true);
    UnloadTimerFunctions();
    const TimerState s = CurrentTimerState();
    EXPECT_EQ(s.activePeriods, 0);
    EXPECT_EQ(s.begun, s.ended);
    EXPECT_EQ(s.users, 1); // the count goes on without functions
    // The user that was counted before the unload still has to leave, or the next SetUp would find
    // a count of 1.
    SetHighTimerResolution(false);
    EXPECT_EQ(CurrentTimerState().users, 0);
}

TEST_F(TimerResolutionTest, ThreadsStayBalanced)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            // Seeded with the thread's number, so each thread draws the same depths on every run;
            // only the interleaving differs.
            std::mt19937 rng(t);
            for (int i = 0; i < kRounds; ++i) {
                // Gives 1 to 3 nested users for each round.
                const int depth = 1 + int(rng() % 3);
                for (int d = 0; d < depth; ++d)
                    SetHighTimerResolution(true);
                // Only threads 0 and 4 of the eight run jobs as well. Their job starts while the
                // thread's connections are on and ends after they are off, so the two kinds of
                // period overlap and do not nest.
                if (t % 4 == 0)
                    KeepSystemAwake(false);
                for (int d = 0; d < depth; ++d)
                    SetHighTimerResolution(false);
                if (t % 4 == 0)
                    KeepSystemAwake(true);
            }
        }));
    }
    // The threads are started only once all have been created, so that they overlap as much as
    // possible.
    for (auto &th : threads)
        th->start();
    for (auto &th : threads)
        th->wait();
    const TimerState s = CurrentTimerState();
    EXPECT_EQ(s.users, 0);
    EXPECT_FALSE(s.raised);
    EXPECT_EQ(s.activePeriods, 0);
    EXPECT_EQ(s.begun, s.ended);
    // Without this, the equal totals above would also hold if nothing had been begun at all.
    EXPECT_GT(s.begun, 0);
    EXPECT_EQ(KeepAwakeUsers(), 0);
}

} // namespace
