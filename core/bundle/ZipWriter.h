#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>

struct zip;

// Writes one bundle archive with libzip; every entry is deflated at level 9. The archive is
// assembled beside the target and moved over it when it is closed, so a failed write leaves
// a file that was there before as it was.
class ZipWriter : public QObject
{
    Q_OBJECT
public:
    enum State { StateNotOpen = 0, StateOpen = 1, StateCloseFailed = 2 };

    ZipWriter() = default;
    // Finishes an open archive (Close).
    ~ZipWriter() override;

    // False (state StateNotOpen) when the archive can't be created there.
    bool Open(const QString &path);
    bool AddData(const QString &entryName, const QByteArray &bytes);
    bool AddFile(const QString &entryName, const QString &sourcePath);
    // Writes the central directory and puts the file in place. False (state StateCloseFailed)
    // when that failed or when an entry could not be added; the target is then untouched.
    bool Close();

    int GetState() const { return state; }
    const QString &Path() const { return path; }
    // What went wrong first, for the user; empty while all went well.
    const QString &Error() const { return error; }

private:
    bool AddSource(const QString &entryName, struct zip_source *source);
    void Fail(const QString &text);

    QString path;
    QString error;
    int state = StateNotOpen;
    int level = 9;
    zip *archive = nullptr;
    std::list<QByteArray> buffers; // data entries, kept alive until the archive is written
};
