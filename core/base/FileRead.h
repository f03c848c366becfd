#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QFile;

// Preferences, machine settings and preset files are read up to this size.
constexpr qint64 kSettingsFileLimit = qint64(64) << 20;

// "12.3 MB", "2.0 GB": a byte count as the messages about file sizes name it.
QString ByteSizeText(qint64 bytes);

// The message for a file larger than a reader takes: its name, its size and the limit.
QString FileTooLargeText(const QString &path, qint64 size, qint64 limit);

// Reads the whole of an open file when it holds no more than limit bytes. False with a
// message in error when it is larger or the read fails; bytes is then empty.
bool ReadFileWithin(QFile &file, qint64 limit, QByteArray &bytes, QString *error);
// The same for a path, opened here.
bool ReadFileWithin(const QString &path, qint64 limit, QByteArray &bytes, QString *error);

// Runs a file operation (open, import, drop, paste) and keeps any exception it throws from
// going further: false with a message naming what was being done in error. The operation's
// own answer otherwise.
bool GuardFileOperation(const QString &what, const std::function<bool()> &operation, QString *error);
