#pragma once

#include <QByteArray>
#include <QString>

namespace kxtest {

// Root of the throw-away folder that the test run uses as home, settings and data folders.
QString SandboxRoot();

// A fresh empty folder below the sandbox root, unique per call.
QString MakeTempFolder(const QString &tag = QStringLiteral("tmp"));

// Path of a fixture file in the test folder's "data" directory.
QString FixturePath(const char *dataDir, const QString &name);

// Whole contents of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);

// Writes bytes as the whole file, creating its folder; fails the test when it cannot.
void WriteFileBytes(const QString &path, const QByteArray &bytes);

// A project file of count small closed triangles side by side, with extra (elements of the
// project's own) after them.
QByteArray TrianglesProject(int count, const QByteArray &extra = QByteArray());

// Caps the size of files this process may write (writes past it fail instead of raising
// SIGXFSZ) for its lifetime, so that a save can be made to fail part-way.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(unsigned long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;
    bool Active() const { return active; }

private:
    unsigned long long previousCurrent = 0;
    unsigned long long previousMaximum = 0;
    void (*previousHandler)(int) = nullptr;
    bool active = false;
};

} // namespace kxtest
