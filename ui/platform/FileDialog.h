#pragma once

#include "core/platform/FileDialogRequest.h"

#include <QString>
#include <QStringList>

class QWidget;

// Every open and save dialog of the program. Shows the external file-dialog program when
// the preferences ask for it (or none exist yet), else Qt's dialog in this process; any
// failure of the external way falls back to Qt's dialog. Returns the chosen paths with
// forward slashes, empty on cancel. filterIndex preselects a filter and returns the one
// chosen (-1 when it is not in the list). A saved name gets its suffix completed. The
// dialog opens in FileDialogStartFolder of directory.
QStringList ExternalFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                               int &filterIndex, const QString &directory, FileDialogMode mode,
                               const QString &defaultName = QString(),
                               const QString &defaultSuffix = QString());

// ExternalFileDialog with one filter.
QStringList ShowFileDialog(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &directory, FileDialogMode mode,
                           const QString &defaultName = QString(),
                           const QString &defaultSuffix = QString());

// Qt's dialog in this process, run modally; the chosen paths, empty when rejected (the
// filter index then stays). qtDrawn asks for Qt's own dialog in place of the system's.
QStringList InProcessFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                                int &filterIndex, const QString &directory, FileDialogMode mode,
                                const QString &defaultName, bool qtDrawn);
