#pragma once

#include <QByteArray>
#include <QString>

// The crash log: on a fatal signal the handler writes text prepared beforehand (header,
// undo and redo names, support data) and the raw stack trace to logPath, else to
// "KerfXpert_Crash_Log.txt" in the settings folder, starts the program again with
// "--crash-report" and the path it wrote (empty when no log could be written) to show the
// crash message, then lets the signal end the process. Nothing is allocated in the handler.
void InstallCrashHandler(const QString &logPath);
// "KerfXpert_Crash_Log.txt" on the desktop; in the settings folder when there is no desktop
// folder.
QString CrashLogPath();
QString DesktopCrashLogPath();
// Replaces the undo and redo part of the prepared text (GUI thread).
void SetCrashUndoText(const QByteArray &text);
void SetCrashSupportData(const QByteArray &text);

class UndoStack;
// "\n\nUndo Stack:\n" with each undo entry's name, newest first, then the redo entries.
QByteArray CrashUndoText(const UndoStack &stack);
// The stack trace of a crash log the handler wrote; empty when the text is no such log.
QByteArray CrashLogStackTrace(const QByteArray &log);
