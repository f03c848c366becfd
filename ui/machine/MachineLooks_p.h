#pragma once

// Internal to the machine panels: their icons.
#include <QFile>
#include <QIcon>
#include <QString>

namespace machinelooks {

// An icon of the program's resources; none where this build lacks the picture.
inline QIcon ResourceIcon(const char *path)
{
    const QString name = QString::fromLatin1(path);
    return QFile::exists(name) ? QIcon(name) : QIcon();
}

} // namespace machinelooks
