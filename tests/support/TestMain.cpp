#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace kxtest {

void SetSandboxRoot(const QString &root);

bool PrepareSandbox(QTemporaryDir &sandbox)
{
    if (!sandbox.isValid())
        return false;
    const QString root = sandbox.path();
    for (const char *sub : {"home", "settings", "config", "data", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("KX_SETTINGSFOLDER", QFile::encodeName(root + QStringLiteral("/settings")));
    // A window of a test (or a program a test starts) takes a free command port: a copy of
    // the program running beside the tests, or another test run, is never reached.
    qputenv("KX_COMMAND_PORT", "0");
    // Tests never join multicast groups on the machine's own network.
    qputenv("KX_NO_NETWORK_CAMERAS", "1");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetSandboxRoot(root);
    return true;
}

} // namespace kxtest

#ifndef KX_TEST_NO_MAIN
int main(int argc, char **argv)
{
    return kxtest::RunTests<QGuiApplication>(argc, argv);
}
#endif
