/*
 * Presents a crash to the user, in a modal box or on standard error. ShowCrashReport reads the
 * log, lets CrashLogStackTrace cut out the trace and hands the finished text to ShowCrashMessage,
 * which picks the output by the kind of application object that exists. The log's place is named
 * only when a trace was found in it.
 */
#include "app/CrashMessageBox.h"

#include "app/CrashHandler.h"

#include "core/platform/CrashMessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <cstdio>

void ShowCrashMessage(const char *title, const char *format, const char *argument)
{
    const QString text = CrashMessageText(format, argument);
    const QString caption = QString::fromLatin1(title ? title : "");
    // The cast gives null both without an application object and with one that has no widgets; a
    // QMessageBox needs a QApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

void ShowCrashReport(const QString &logPath)
{
    static const char kSupportAddress[] = "support@kerfxpert.com";
    QByteArray trace;
    QFile log(logPath);
    if (!logPath.isEmpty() && log.open(QIODevice::ReadOnly))
        trace = CrashLogStackTrace(log.readAll());
    if (trace.isEmpty()) {
        ShowCrashMessage("Crash", "KerfXpert has crashed.\n\n", nullptr);
        return;
    }
    // A log that is not on the desktop is named by its path.
    const QByteArray place = logPath == DesktopCrashLogPath()
                                 ? QByteArray("KerfXpert_Crash_Log.txt on your Desktop.\n")
                                 : QDir::toNativeSeparators(logPath).toUtf8() + "\n";
    const QByteArray text = "KerfXpert has crashed and a crash log has been written to\n" + place
                            + "Please send that file and a short description of what you were doing, to:\n"
                            + kSupportAddress + "\n-----\n" + trace;
    // The text goes in as the argument, not as the format, so a percent sign in the path or trace
    // stays plain text.
    ShowCrashMessage("KerfXpert Stack Trace", "%s", text.constData());
}
