// Test entry: a GUI application on the offscreen platform, with home, settings and data
// folders redirected into a temporary folder so no test touches the user's files.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#ifdef KX_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>

namespace kxtest { void SetSandboxRoot(const QString &root); }

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/kxtest-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    for (const char *sub : {"home", "settings", "config", "data", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("KX_SETTINGSFOLDER", QFile::encodeName(root + QStringLiteral("/settings")));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    kxtest::SetSandboxRoot(root);

    TestApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KerfXpert"));
    QCoreApplication::setOrganizationName(QStringLiteral("KerfXpert"));
    return RUN_ALL_TESTS();
}
