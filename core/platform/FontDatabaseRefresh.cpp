#include "core/platform/FontDatabaseRefresh.h"

#include "core/platform/XdgFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>

namespace {

const char kRefreshFontResource[] = ":/res/fonts/GarbageFont.ttf";
constexpr int kSettleMs = 500;
constexpr int kSubFolderDepth = 2;

QByteArray ReadWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds the font and removes it again; false when it can't be registered.
bool AddAndRemove(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return false;
    QFontDatabase::removeApplicationFont(id);
    return true;
}

} // namespace

// The resource sits in a static library: nothing would pull it in without this.
static void InitRefreshFontResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(FontDatabaseRefresh);
        return true;
    }();
    Q_UNUSED(done);
}

bool RefreshFontDatabase()
{
    InitRefreshFontResource();
    return AddAndRemove(ReadWhole(QString::fromLatin1(kRefreshFontResource)));
}

FontFolderWatcher::FontFolderWatcher(const QStringList &folders, QObject *parent)
    : QObject(parent), watcher(new QFileSystemWatcher(this))
{
    settle.setSingleShot(true);
    settle.setInterval(kSettleMs);
    connect(&settle, &QTimer::timeout, this, &FontFolderWatcher::Refresh);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &FontFolderWatcher::OnChanged);
    roots = folders.isEmpty() ? DefaultFontFolders() : folders;
    for (const QString &f : qAsConst(roots))
        WatchRoot(f);
}

FontFolderWatcher::~FontFolderWatcher() = default;

QStringList FontFolderWatcher::DefaultFontFolders()
{
    return {XdgDataHome() + QStringLiteral("/fonts"), QDir::homePath() + QStringLiteral("/.fonts"),
            QStringLiteral("/usr/local/share/fonts"), QStringLiteral("/usr/share/fonts")};
}

QStringList FontFolderWatcher::WatchedFolders() const
{
    return watcher->directories();
}

void FontFolderWatcher::WatchRoot(const QString &root)
{
    if (QFileInfo(root).isDir()) {
        WatchTree(root);
        return;
    }
    // Created later (a first font install makes the user's folder): watch the parent.
    const QString parent = QFileInfo(root).absolutePath();
    if (!QFileInfo(parent).isDir())
        return;
    if (!watcher->directories().contains(parent))
        watcher->addPath(parent);
}

bool FontFolderWatcher::InWatchedTree(const QString &path) const
{
    for (const QString &r : roots) {
        if (path == r || path.startsWith(r + QLatin1Char('/')))
            return true;
    }
    return false;
}

void FontFolderWatcher::WatchTree(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    QStringList add{folder};
    // Fonts usually go into a sub-folder per family or package: watch two levels down.
    const int baseDepth = QDir::cleanPath(folder).count(QLatin1Char('/'));
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sub = it.next();
        if (QDir::cleanPath(sub).count(QLatin1Char('/')) - baseDepth <= kSubFolderDepth)
            add << sub;
    }
    const QStringList watched = watcher->directories();
    QStringList fresh;
    for (const QString &f : add) {
        if (!watched.contains(f))
            fresh << f;
    }
    if (!fresh.isEmpty())
        watcher->addPaths(fresh);
}

void FontFolderWatcher::OnChanged(const QString &path)
{
    if (InWatchedTree(path)) {
        settle.start();
        return;
    }
    // A parent of a missing root: only the root's appearance counts.
    const QStringList watched = watcher->directories();
    for (const QString &r : qAsConst(roots)) {
        if (QFileInfo(r).absolutePath() == path && QFileInfo(r).isDir() && !watched.contains(r)) {
            settle.start();
            return;
        }
    }
}

void FontFolderWatcher::Refresh()
{
    // New sub-folders and folders that appeared get watched too.
    for (const QString &f : qAsConst(roots))
        WatchRoot(f);
    // Adding and removing the font makes Qt emit QGuiApplication::fontDatabaseChanged.
    RefreshFontDatabase();
    emit fontsRefreshed();
}
