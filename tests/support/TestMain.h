#pragma once

// Test entry: an application of type App on the offscreen platform, with home, settings
// and data folders redirected into a temporary folder so no test touches the user's files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace kxtest {

// Makes the sandbox folders and points the environment at them; false when it cannot.
bool PrepareSandbox(QTemporaryDir &sandbox);

// Fails the running test on Qt's warning that a name-based slot ("on_<object>_<signal>") or a
// string connection found no signal: a renamed widget or signal breaks them silently.
void FailOnBrokenConnections();

template <class App>
int RunTests(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/kxtest-XXXXXX"));
    if (!PrepareSandbox(sandbox))
        return 2;
    App app(argc, argv);
    FailOnBrokenConnections();
    QCoreApplication::setApplicationName(QStringLiteral("KerfXpert"));
    QCoreApplication::setOrganizationName(QStringLiteral("KerfXpert"));
    return RUN_ALL_TESTS();
}

} // namespace kxtest
