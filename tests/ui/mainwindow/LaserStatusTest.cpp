/*
 * Feeds the status strip states, job times, marks and progress, then reads back its text and its
 * progress bar. Every test builds its own strip, so nothing set in one case reaches another. The
 * text is put together from the state, then the job times while a job runs, then the marks in
 * parentheses. Times arrive in seconds, with -1 for none, and progress as a fraction from 0 to 1.
 */
#include "ui/mainwindow/LaserStatus.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

TEST(LaserStatus, FormBeforeTheFirstUpdate)
{
    // A new strip already reads "Ready", the same text as state 1, though its state is still -1.
    LaserStatus strip;
    EXPECT_EQ(strip.objectName(), "LaserStatus");
    EXPECT_EQ(strip.Text(), "Ready");
    EXPECT_EQ(strip.progressBar->minimum(), 0);
    EXPECT_EQ(strip.progressBar->maximum(), 1000);
    EXPECT_EQ(strip.State(), -1);
    EXPECT_EQ(strip.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST(LaserStatus, TextsByStateTimesAndMarks)
{
    using Steps = std::function<void(LaserStatus &)>;
    // The order of calls within a case counts: the idle cases clear the times before setting the
    // state, the busy ones set state 2 first. 3725 s gives 1:02:05, and 124.6 s is rounded to 125,
    // giving 2:05 where cutting off would give 2:04. An estimate of -1 drops the parentheses.
    const struct
    {
        const char *name;
        Steps steps;
        const char *text;
        bool bar;
    } cases[] = {
        {"ready", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(1); }, "Ready", false},
        {"disconnected", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(0); }, "Disconnected", false},
        {"framing", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(3); }, "Framing", false},
        {"state 17", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(17); }, "Unknown", false},
        // What the controller says of itself.
        {"no reply yet", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(4); }, "No reply yet", false},
        {"not answering", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(5); }, "Not answering", false},
        {"alarm", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(6); }, "Alarm", false},
        {"hold", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(7); }, "Hold", false},
        {"door", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(8); }, "Door", false},
        {"sleep", [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(9); }, "Sleep", false},
        {"busy with times", [](LaserStatus &s) { s.SetState(2); s.SetTimes(125, 3); },
         "Busy : 2:05 (0:03)", true},
        {"rounded seconds", [](LaserStatus &s) { s.SetState(2); s.SetTimes(124.6f, 2.6f); },
         "Busy : 2:05 (0:03)", true},
        {"hours", [](LaserStatus &s) { s.SetState(2); s.SetTimes(3725, -1); }, "Busy : 1:02:05", true},
        {"estimate in hours", [](LaserStatus &s) { s.SetState(2); s.SetTimes(307, 3725); },
         "Busy : 5:07 (1:02:05)", true},
        {"print and cut unscaled",
         [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(1); s.SetIndicators(true, false); },
         "Ready    (Print & Cut) (Unscaled)", false},
        {"print and cut scaled",
         [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(1); s.SetIndicators(true, true); },
         "Ready    (Print & Cut)", false},
        {"mirror removes print and cut",
         [](LaserStatus &s) {
             // Mirror output and print and cut exclude each other and the later call wins, so only
             // the mirror mark is left here.
             s.SetTimes(-1, -1);
             s.SetState(1);
             s.SetIndicators(true, false);
             s.SetMirrorOutput(true);
         },
         "Ready    (Mirror output)", false},
        {"print and cut removes mirror",
         [](LaserStatus &s) {
             s.SetTimes(-1, -1);
             s.SetState(1);
             s.SetMirrorOutput(true);
             s.SetIndicators(true, true);
         },
         "Ready    (Print & Cut)", false},
        {"marks hidden while a job runs, auto feed stays",
         [](LaserStatus &s) {
             // 61 s gives 1:01 and the estimate of 10 s gives 0:10; state 2 hides the print and
             // cut mark although it was set.
             s.SetState(2);
             s.SetIndicators(true, false);
             s.SetAutoFeed(true);
             s.SetTimes(61, 10);
         },
         "Busy : 1:01 (0:10)    (Auto Feed)", true},
        {"auto feed while idle",
         [](LaserStatus &s) { s.SetTimes(-1, -1); s.SetState(1); s.SetMirrorOutput(true); s.SetAutoFeed(true); },
         "Ready    (Mirror output)    (Auto Feed)", false},
    };
    for (const auto &c : cases) {
        LaserStatus strip;
        c.steps(strip);
        EXPECT_EQ(strip.Text(), c.text) << c.name;
        EXPECT_EQ(strip.ProgressShown(), c.bar) << c.name;
        // The strip is never shown, so isVisible() would be false in all cases; isHidden() tells
        // whether the bar itself was hidden.
        EXPECT_EQ(strip.progressBar->isHidden(), !c.bar) << c.name;
    }
}

TEST(LaserStatus, ANewEstimateAloneDoesNotChangeTheText)
{
    LaserStatus strip;
    strip.SetState(2);
    strip.SetTimes(10, 100);
    EXPECT_EQ(strip.Text(), "Busy : 0:10 (1:40)");
    // 10.2 rounds to the 10 already shown, so the text keeps the old estimate of 1:40 although 50
    // s came in.
    strip.SetTimes(10.2f, 50);
    EXPECT_EQ(strip.Text(), "Busy : 0:10 (1:40)");
    // The shown second changes from 10 to 11, and only now does the estimate of 50 s appear.
    strip.SetTimes(11, 50);
    EXPECT_EQ(strip.Text(), "Busy : 0:11 (0:50)");
    // Back to idle: the job time goes and the bar hides.
    strip.SetTimes(-1, -1);
    strip.SetState(1);
    EXPECT_EQ(strip.Text(), "Ready");
    EXPECT_TRUE(strip.progressBar->isHidden());
}

TEST(LaserStatus, ProgressInThousandths)
{
    LaserStatus strip;
    strip.SetProgress(0.4567f);
    // 0.4567 of 1000 is 456.7, and the fraction is cut off; rounding would give 457.
    EXPECT_EQ(strip.progressBar->value(), 456);
    strip.SetProgress(1.0f);
    EXPECT_EQ(strip.progressBar->value(), 1000);
    strip.SetProgress(0.0f);
    EXPECT_EQ(strip.progressBar->value(), 0);
}
