#include "core/base/FileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

QString ByteSizeText(qint64 bytes)
{
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QCoreApplication::translate("FileRead", "%1 bytes").arg(bytes);
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString FileTooLargeText(const QString &path, qint64 size, qint64 limit)
{
    return QCoreApplication::translate("FileRead", "'%1' is %2; files of this kind are read up to %3.")
        .arg(QFileInfo(path).fileName(), ByteSizeText(size), ByteSizeText(limit));
}

bool ReadFileWithin(QFile &file, qint64 limit, QByteArray &bytes, QString *error)
{
    bytes.clear();
    const qint64 size = file.size();
    // QByteArray holds less than 2 GiB whatever the limit says.
    const qint64 cap = std::min<qint64>(limit, std::numeric_limits<int>::max() - 64);
    if (size > cap) {
        if (error)
            *error = FileTooLargeText(file.fileName(), size, cap);
        return false;
    }
    bytes = file.read(cap + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QCoreApplication::translate("FileRead", "'%1' could not be read: %2").arg(file.fileName(), file.errorString());
        bytes.clear();
        return false;
    }
    // A file that grew while it was read, or one whose size the system does not know.
    if (bytes.size() > cap) {
        if (error)
            *error = FileTooLargeText(file.fileName(), bytes.size(), cap);
        bytes.clear();
        return false;
    }
    return true;
}

bool ReadFileWithin(const QString &path, qint64 limit, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        bytes.clear();
        if (error)
            *error = QCoreApplication::translate("FileRead", "'%1' could not be opened: %2").arg(path, file.errorString());
        return false;
    }
    return ReadFileWithin(file, limit, bytes, error);
}

bool GuardFileOperation(const QString &what, const std::function<bool()> &operation, QString *error)
{
    QString why;
    try {
        return operation();
    } catch (const std::bad_alloc &) {
        why = QCoreApplication::translate("FileRead", "there was not enough memory");
    } catch (const std::exception &e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QCoreApplication::translate("FileRead", "an unexpected error occurred");
    }
    if (error)
        *error = QCoreApplication::translate("FileRead", "%1 failed: %2.").arg(what, why);
    return false;
}
