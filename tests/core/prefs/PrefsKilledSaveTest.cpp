#include "core/prefs/Prefs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <memory>

namespace {

const char kLoopVariable[] = "KX_TEST_SAVE_LOOP";
constexpr int kLibraries = 4000; // about half a megabyte of text: saves take a while

Prefs *Recognisable(int round)
{
    auto *p = new Prefs;
    p->AutoSaveSeconds = 100 + round % 2;
    for (int i = 0; i < kLibraries; ++i)
        p->MaterialLibraries << QStringLiteral("/libraries/material-%1-with-a-long-name.clb").arg(i);
    return p;
}

// Child side: saves over and over until it is killed. Runs only when started by the test
// below, which names the file in the environment.
TEST(PrefsKilledSave, DISABLED_SaveLoop)
{
    const QString path = QString::fromLocal8Bit(qgetenv(kLoopVariable));
    if (path.isEmpty())
        GTEST_SKIP();
    for (int round = 0;; ++round) {
        std::unique_ptr<Prefs> p(Recognisable(round));
        p->Save(path);
    }
}

// A save killed at any moment leaves a complete preferences file behind.
TEST(PrefsKilledSave, KilledSaveLeavesLoadablePrefs)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("killed"));
    const QString path = folder + QStringLiteral("/prefs.ini");
    const QString childTemp = folder + QStringLiteral("/tmp"); // the child's own sandbox goes here
    ASSERT_TRUE(QDir().mkpath(childTemp));

    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kLoopVariable), path);
        env.insert(QStringLiteral("TMPDIR"), childTemp);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=PrefsKilledSave.DISABLED_SaveLoop")});
        ASSERT_TRUE(child.waitForStarted());

        // Let it save a few times, then kill it somewhere inside a save.
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(path + QStringLiteral(".old")) && clock.elapsed() < 20000)
            QThread::msleep(2);
        ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".old"))) << "the child never saved";
        QThread::msleep(ulong(3 + round * 11));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        Prefs loaded;
        QString error;
        ASSERT_EQ(loaded.LoadFile(path, Prefs::ReadMode::Replace, &error), Prefs::LoadStatus::Loaded)
            << "round " << round << ": " << error.toStdString();
        EXPECT_TRUE(loaded.AutoSaveSeconds == 100 || loaded.AutoSaveSeconds == 101) << round;
        EXPECT_EQ(loaded.MaterialLibraries.size(), kLibraries) << round;
        Prefs old;
        EXPECT_TRUE(old.Load(path + QStringLiteral(".old"))) << round;
    }

    // A ".new" left by the killed save does not stand in the way of the next one.
    std::unique_ptr<Prefs> p(Recognisable(0));
    QString error;
    EXPECT_TRUE(p->Save(path, &error)) << error.toStdString();
}

} // namespace
