#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;

// Makes Qt rebuild its font lists: adds a small font to the application font database and
// removes it again. The font is the compiled-in ":/res/fonts/GarbageFont.ttf"; false when
// it can't be read or registered.
bool RefreshFontDatabase();

// Watches the font folders and, a moment after a change settles, calls RefreshFontDatabase;
// Qt then emits QGuiApplication::fontDatabaseChanged, which the font pickers follow. A font
// folder that does not exist yet is watched for through its parent folder.
class FontFolderWatcher : public QObject
{
    Q_OBJECT
public:
    // Empty folders: the user's and the system's font folders.
    explicit FontFolderWatcher(const QStringList &folders = QStringList(), QObject *parent = nullptr);
    ~FontFolderWatcher() override;

    QStringList WatchedFolders() const;
    static QStringList DefaultFontFolders();

signals:
    // After each refresh.
    void fontsRefreshed();

private:
    void OnChanged(const QString &path);
    void Refresh();
    void WatchRoot(const QString &root);
    void WatchTree(const QString &folder);
    bool InWatchedTree(const QString &path) const;

    QStringList roots;
    QFileSystemWatcher *watcher;
    QTimer settle;
};
