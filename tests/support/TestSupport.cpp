/*
 * Gives tests their folders, file access, sample projects and a way to make writes fail. The
 * folders hang off one root string, which SetSandboxRoot must fill before MakeTempFolder is
 * called; the file size limit is process-wide, so overlapping scopes must end in reverse order.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace kxtest {

static QString g_root;

void SetSandboxRoot(const QString &root) { g_root = root; }

QString SandboxRoot() { return g_root; }

QString MakeTempFolder(const QString &tag)
{
    // One counter serves every tag, so tags "shx" and then "tmp" give shx-0 and tmp-1.
    static QAtomicInt counter;
    const QString path = QStringLiteral("%1/%2-%3").arg(g_root, tag).arg(counter.fetchAndAddOrdered(1));
    QDir().mkpath(path);
    return path;
}

QString FixturePath(const char *dataDir, const QString &name)
{
    return QString::fromUtf8(dataDir) + QLatin1Char('/') + name;
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size()) << qPrintable(path);
}

QByteArray TrianglesProject(int count, const QByteArray &extra)
{
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
    // Only the x offset differs: shape 3 gets "1 0 0 1 3 0".
    for (int i = 0; i < count; ++i)
        file += "  <Shape Type=\"Path\" CutIndex=\"1\"><XForm>1 0 0 1 " + QByteArray::number(i)
                + " 0</XForm><VertList>V0 0c0x1c1x1V2 0c0x1c1x1V2 2c0x1c1x1</VertList>"
                  "<PrimList>LineClosed</PrimList></Shape>\n";
    return file + extra + "</KerfXpertProject>\n";
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes)
{
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    previousCurrent = old.rlim_cur;
    previousMaximum = old.rlim_max;
    // Ignored before the limit drops, since the signal's default action ends the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The hard limit stays, so the soft one can be raised again without privileges.
    small.rlim_cur = rlim_t(bytes);
    active = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    // The limit goes back before the handler, so no write meets the low limit with the old
    // handler.
    if (active) {
        rlimit old{};
        old.rlim_cur = rlim_t(previousCurrent);
        old.rlim_max = rlim_t(previousMaximum);
        setrlimit(RLIMIT_FSIZE, &old);
    }
    if (previousHandler != SIG_ERR)
        std::signal(SIGXFSZ, previousHandler);
}

} // namespace kxtest
