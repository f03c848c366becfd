// Status reports, error texts and reply words of G-code controllers.
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

// GRBL may send the work offset (WCO) in some reports and leave it out of others, so the thread
// has to remember it. The second report brings 2,1 and the third has none, yet 10 - 2 = 8 and 5 -
// 1 = 4 come out of the third.
TEST(GCodeReplies, GrblStatusUsesTheWorkOffsetOnceKnown)
{
    Protocol_GRBL grbl;
    Protocol_GCode_Thread_Grbl thread(&grbl);
    thread.ParseStatus("<Idle|MPos:10.000,5.000,0.000|FS:0,0>");
    EXPECT_EQ(float(grbl.reportedX), 0.0f); // no offset known yet: nothing updated
    thread.ParseStatus("<Idle|MPos:10.000,5.000,0.000|FS:0,0|WCO:2.000,1.000,0.000>");
    thread.ParseStatus("<Idle|MPos:10.000,5.000,0.000|FS:0,0>");
    EXPECT_EQ(float(grbl.reportedX), 8.0f);
    EXPECT_EQ(float(grbl.reportedY), 4.0f);
    // The second flag negates both axes. WPos is a work position already, so the remembered offset
    // of 2,1 is not taken off again: 10,20 gives -10,-20.
    grbl.SetJogAxisMapping(false, true);
    thread.ParseStatus("<Run|WPos:10,20,0>");
    EXPECT_EQ(float(grbl.reportedX), -10.0f);
    EXPECT_EQ(float(grbl.reportedY), -20.0f);
    // The first flag swaps the axes: 1,2 is reported as 2,1.
    grbl.SetJogAxisMapping(true, false);
    thread.ParseStatus("<Run|WPos:1,2,0>");
    EXPECT_EQ(float(grbl.reportedX), 2.0f);
    EXPECT_EQ(float(grbl.reportedY), 1.0f);
}

// The window changes the axis mapping while the streaming thread reports positions: every
// report uses one whole mapping (and under ThreadSanitizer the two threads do not race).
TEST(GCodeReplies, AxisMappingChangesWhileTheThreadReports)
{
    Protocol_GRBL grbl;
    Protocol_GCode_Thread_Grbl thread(&grbl);
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::unique_ptr<QThread> reporter(QThread::create([&] {
        while (!done) {
            thread.ParseStatus("<Run|WPos:10,20,0>");
            const float x = std::fabs(float(grbl.reportedX)), y = std::fabs(float(grbl.reportedY));
            // A report that mixed two mappings could give 10,10 or 20,20. Signs are dropped by
            // fabs, so this watches the swap and not the negation.
            if (!((x == 10.0f && y == 20.0f) || (x == 20.0f && y == 10.0f)))
                ++odd;
        }
    }));
    reporter->start();
    // The two low bits of i run through the four combinations of swap and negate.
    for (int i = 0; i < 20000; ++i)
        grbl.SetJogAxisMapping(i & 1, i & 2);
    // Must come before wait(), since the reporter loops until it sees the flag. The lambda holds
    // references to locals, so the thread has to end inside this function.
    done = true;
    reporter->wait();
    EXPECT_EQ(odd, 0);
}

TEST(GCodeReplies, MarlinAndSmoothiePositions)
{
    Protocol_Marlin marlin;
    Protocol_GCode_Thread_Marlin m(&marlin);
    // The numbers after "Count" are stepper counts under the same letters; X:800 must not replace
    // X:10.00.
    m.ParseStatus("X:10.00 Y:20.00 Z:0.50 E:0.00 Count X:800 Y:1600 Z:0");
    EXPECT_EQ(float(marlin.reportedX), 10.0f);
    EXPECT_EQ(float(marlin.reportedY), 20.0f);
    EXPECT_EQ(float(marlin.reportedZ), 0.5f);
    Protocol_Smoothie smoothie;
    Protocol_GCode_Thread_Smoothie s(&smoothie);
    s.ParseStatus("<Idle,MPos:3.5000,4.0000,0.0000,WPos:3.5000,4.0000,0.0000>");
    EXPECT_EQ(float(smoothie.reportedX), 3.5f);
    EXPECT_EQ(float(smoothie.reportedY), 4.0f);
}

TEST(GCodeReplies, AxisValuesErrorTextsAndWordMaps)
{
    float v[4] = {};
    EXPECT_TRUE(ParseAxisValues("MPos:1,2,3>", v));
    EXPECT_EQ(v[2], 3.0f);
    // Fewer than three values, a value that is no number and a text without values all fail.
    EXPECT_FALSE(ParseAxisValues("MPos:1", v));
    EXPECT_FALSE(ParseAxisValues("MPos:1,x,3", v));
    EXPECT_FALSE(ParseAxisValues("nothing", v));
    EXPECT_EQ(GrblErrorText("error:22"), QStringLiteral("Feed rate has not yet been set or is undefined."));
    EXPECT_TRUE(GrblErrorText("ALARM:1").startsWith(QLatin1String("Hard limit triggered.")));
    // An unknown code and a code that is no number give an empty text.
    EXPECT_TRUE(GrblErrorText("error:99").isEmpty());
    EXPECT_TRUE(GrblErrorText("error:x").isEmpty());
    QMap<char, QByteArray> words;
    // Values stay text, so 80.00 keeps its zeros. The later Y81 replaces Y80.00, and the 7 without
    // a letter adds no entry.
    ParseWordMap("M92 X80.00 Y80.00 Y81 7", words);
    EXPECT_EQ(words.value('X'), QByteArray("80.00"));
    EXPECT_EQ(words.value('Y'), QByteArray("81"));
    EXPECT_EQ(words.value('M'), QByteArray("92"));
    EXPECT_EQ(words.size(), 3);
}
