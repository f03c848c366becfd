#include "tests/support/TestSupport.h"

#include <QAtomicInt>
#include <QDir>

namespace kxtest {

static QString g_root;

void SetSandboxRoot(const QString &root) { g_root = root; }

QString SandboxRoot() { return g_root; }

QString MakeTempFolder(const QString &tag)
{
    static QAtomicInt counter;
    const QString path = QStringLiteral("%1/%2-%3").arg(g_root, tag).arg(counter.fetchAndAddOrdered(1));
    QDir().mkpath(path);
    return path;
}

QString FixturePath(const char *dataDir, const QString &name)
{
    return QString::fromUtf8(dataDir) + QLatin1Char('/') + name;
}

} // namespace kxtest
