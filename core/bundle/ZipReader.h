#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct zip;

// Reads the entries of one bundle archive with libzip. Entries are looked up by their full
// name, letter case ignored. Symbolic-link entries and entries over the caller's limit are
// never read; content is checked against the size the archive declares.
class ZipReader : public QObject
{
    Q_OBJECT
public:
    enum State { StateNotOpen = 0, StateOpen = 1, StateCloseFailed = 2 };

    explicit ZipReader(const QString &path);
    ~ZipReader() override;

    int GetState() const { return state; }
    qint64 EntryCount() const { return entryCount; }

    // The entry's bytes; empty when it is missing, larger than limit or unreadable.
    QByteArray ReadEntry(const QString &entryName, qint64 limit);
    // Writes the entry to target through a temporary file beside it, so a failure leaves a
    // file already there whole. False when the entry is missing, larger than limit,
    // unreadable, when target is a symbolic link or when writing fails.
    bool ExtractEntry(const QString &entryName, const QString &target, qint64 limit);
    // The entry's size; -1 when it is missing or can't be read.
    qint64 EntrySize(const QString &entryName);
    // True when path is a regular file holding exactly the entry's bytes.
    bool EntryEquals(const QString &entryName, const QString &path);
    // Why the last ReadEntry or ExtractEntry failed, for the user; empty after a success.
    const QString &Error() const { return error; }

private:
    // Index of a readable entry no larger than limit, else -1.
    qint64 Locate(const QString &entryName, qint64 limit, qint64 *size);
    template <class Sink> bool Stream(qint64 index, qint64 size, Sink &&sink);

    QString path;
    QString error;
    int state = StateNotOpen;
    qint64 entryCount = 0;
    zip *archive = nullptr;
};
