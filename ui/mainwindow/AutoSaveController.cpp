// Auto-save copies of unsaved work and their restore at the next start.
#include "ui/mainwindow/AutoSaveController.h"

#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ProjectFile.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/geometry/DebugFlag.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QTextStream>
#include <QTimerEvent>

namespace {
// Keeps a backup of a modified project on disk and offers it again at the next start. The first
// change sets lastAutoSaveTime, a coarse timer calls AutoSaveTick, and once the preferred number
// of seconds has passed AutoSave writes the copy, then a small restore file naming the project and
// its copy. OfferRestore reads that file at startup and DiscardAutoSave deletes both. Times are
// whole seconds, while this tick is in milliseconds.
const int kAutoSaveTick = 10000;

// Callers treat zero or less as auto-save switched off, which is also the result without
// preferences.
int AutoSaveSeconds()
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs ? prefs->AutoSaveSeconds : 0;
}

qint64 Now(const std::function<qint64()> &clock)
{
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}
} // namespace

// lastAutoSaveTime is the start of the countdown to the next copy: the first unsaved change
// since the last copy or save (0: none pending). Later changes do not push it back.
void AutoSaveController::StartAutoSaveTimer()
{
    // Timer id 0 means not running. A second startTimer would overwrite the first id, and
    // timerEvent would no longer recognise that timer's ticks.
    if (!autoSaveTimer && AutoSaveSeconds() > 0)
        autoSaveTimer = startTimer(kAutoSaveTick, Qt::CoarseTimer);
    if (lastAutoSaveTime == 0)
        lastAutoSaveTime = Now(autoSaveClock);
}

void AutoSaveController::AutoSaveTick()
{
    const Project *project = CurrentProject();
    if (!Prefs::Singleton() || !project)
        return;
    if (!project->modified) {
        lastAutoSaveTime = 0;
        return;
    }
    const qint64 now = Now(autoSaveClock);
    if (lastAutoSaveTime == 0)
        lastAutoSaveTime = now; // a change no event told of
    // Moving the start on by one tick cancels what the clock gained: with start 1000 and now 1060
    // it becomes 1010, so the tick at 1070 still sees 60 s.
    if (QApplication::activeModalWidget()) {
        // Time spent in dialogs does not count.
        lastAutoSaveTime += kAutoSaveTick / 1000;
        return;
    }
    // The preference is read at every tick, so a new interval applies to a running countdown. With
    // a start of 1000 and 120 s, the first tick at 1120 or later writes the copy.
    const int seconds = AutoSaveSeconds();
    if (seconds > 0 && now - lastAutoSaveTime >= seconds)
        AutoSave();
}

// Leaves lastAutoSaveTime as it is, so a pause does not restart the countdown.
void AutoSaveController::StopAutoSaveTimer()
{
    if (autoSaveTimer)
        killTimer(autoSaveTimer);
    autoSaveTimer = 0;
}

QString AutoSaveController::RestoreFilePath()
{
    return SettingsFolder() + QStringLiteral("/restore.kx");
}

// A named project's copy sits beside it: "sign.v2.kxpt2" gives "sign.v2_backup.kxpt2". An untitled
// one goes to the documents folder under the process id in hex, so process 4660 writes
// "AutoSave_1234.kxpt2". Without a project the path is empty.
QString AutoSaveController::AutoSavePath() const
{
    const Project *project = CurrentProject();
    if (!project)
        return QString();
    if (project->filePath.isEmpty()) {
        if (untitledAutoSavePath.isEmpty())
            return DocumentsFolder() + QLatin1Char('/')
                   + QString::asprintf("AutoSave_%llx.", static_cast<unsigned long long>(
                                                            QCoreApplication::applicationPid()))
                   + QStringLiteral("kxpt2");
        return untitledAutoSavePath;
    }
    const QFileInfo info(project->filePath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_backup.kxpt2");
}

void AutoSaveController::AutoSave()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    if (!project->modified) {
        lastAutoSaveTime = 0;
        return;
    }
    StopAutoSaveTimer();
    const QString path = AutoSavePath();
    // Remembered so that DiscardAutoSave can still delete this copy after the project has been
    // given a name.
    if (project->filePath.isEmpty())
        untitledAutoSavePath = path;
    qCDebug(lcKerfXpert).noquote() << "DoAutoSave:" << path;
    statusCtx.SetStatusText(tr("Auto-save in progress..."), false);
    // The copy is written beside its place and renamed over the old one, and the restore
    // file is written only once the copy is complete, so it never names a half copy.
    const QString name = project->filePath;
    const int format = project->FormatVersion;
    const bool modified = project->modified;
    QString error;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool written = SaveProjectFile(*project, path, &error);
    // Put back after success and failure alike, so that the project keeps the user's own file name
    // and still counts as unsaved.
    project->filePath = name;
    project->FormatVersion = format;
    project->modified = modified;
    // Changes from now on wait for the next copy, and a failed copy is tried again then.
    lastAutoSaveTime = Now(autoSaveClock);
    if (written) {
        QSaveFile restore(RestoreFilePath());
        if (restore.open(QIODevice::WriteOnly)) {
            // OfferRestore reads the lines in this order: project name, then copy path.
            restore.write((name.isEmpty() ? QStringLiteral("<untitled>") : name).toUtf8() + '\n');
            restore.write(path.toUtf8() + '\n');
            restore.commit();
        }
    }
    statusCtx.ClearHighlitMessage();
    if (!written) {
        qWarning().noquote() << "Auto-save failed:" << error;
        statusCtx.PostMessage(tr("Auto-save failed: %1").arg(error), ProtocolMsgCallback::StatusLine);
    }
    if (!autoSaveTimer && AutoSaveSeconds() > 0)
        autoSaveTimer = startTimer(kAutoSaveTick, Qt::CoarseTimer);
}

void AutoSaveController::RemoveRestoreFile()
{
    QFile file(RestoreFilePath());
    if (file.exists() && !file.remove())
        qWarning().noquote() << "Failed to remove restore file!" << file.errorString();
}

void AutoSaveController::DiscardAutoSave()
{
    lastAutoSaveTime = 0;
    RemoveRestoreFile();
    if (!untitledAutoSavePath.isEmpty())
        QFile::remove(untitledAutoSavePath);
    // Covers the copy beside a named project; the untitled copy is deleted above, and both can
    // exist once an untitled project has been saved.
    if (const Project *project = CurrentProject(); project && !project->filePath.isEmpty())
        QFile::remove(AutoSavePath());
    untitledAutoSavePath.clear();
}

bool AutoSaveController::OfferRestore()
{
    if (!firstInstance)
        return false;
    QFile file(RestoreFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString project = QString::fromUtf8(file.readLine()).trimmed();
    const QString copy = QString::fromUtf8(file.readLine()).trimmed();
    file.close();
    bool restored = false;
    if (!project.isEmpty() && !copy.isEmpty() && QFile::exists(copy)
        && AskYesNo(tr("Restore File Found"),
                    tr("It appears your last project wasn't closed properly, but we have a "
                       "backup.\nWould you like to load it?\nProject: %1")
                        .arg(project),
                    true, false)) {
        // AttachFiles must have run by now, as fileCtx is used unchecked. The project then takes
        // its original name, so a later save goes there and not into the copy.
        if (fileCtx->OpenProject(copy, false, false) && CurrentProject()) {
            // An untitled project stays untitled: "<untitled>" is no file name.
            CurrentProject()->filePath = project == QLatin1String("<untitled>") ? QString() : project;
            CurrentProject()->modified = true;
            // Later auto-saves then overwrite this same copy, and DiscardAutoSave can find it.
            if (CurrentProject()->filePath.isEmpty())
                untitledAutoSavePath = copy;
            SendLaserEvent(LE_DocumentReplaced);
            SendLaserEvent(LE_Redraw);
            restored = true;
        }
    }
    // Reached after a refusal or a failed load too, so the question is asked once per restore
    // file; the copy itself is not deleted here.
    RemoveRestoreFile();
    return restored;
}

void AutoSaveController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == autoSaveTimer && autoSaveTimer)
        AutoSaveTick();
    else
        QObject::timerEvent(event);
}
