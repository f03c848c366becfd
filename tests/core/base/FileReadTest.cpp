/*
 * Checks two file helpers with tables of cases: one reads a file into a byte array under a size
 * limit, the other runs an operation and turns what it throws into text. In both tables the
 * message column holds the exact error text expected.
 */
#include "core/base/FileRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

// Sizes at, under and over the limit, one over the most a byte array holds, and a missing
// file: only the first two are read, the others say why with the size and the limit.
TEST(FileRead, FilesAreReadUpToTheirLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        qint64 size;
        qint64 limit;
        const char *message; // empty: read
    } cases[] = {
        {"under.bin", 10, 100, ""},
        {"exact.bin", 100, 100, ""},
        {"over.bin", 101, 100, "'over.bin' is 101 bytes; files of this kind are read up to 100 bytes."},
        {"huge.bin", qint64(5) << 30, qint64(1) << 40, "'huge.bin' is 5.0 GB; files of this kind are read up to 2.0 GB."},
    };
    // The huge row is within its own limit: 5 GB against 1 << 40 bytes. Its refusal comes from the
    // byte array's maximum, so the message names 2.0 GB and not the row's limit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        // Growing the file by resize gives it the row's size after three written bytes, without
        // the test writing 5 GB itself.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        // Starts filled so that a refused read has to empty it: a size of 0 is expected then, not
        // the 5 of "stale".
        QByteArray bytes("stale");
        QString error;
        const bool read = ReadFileWithin(path, c.limit, bytes, &error);
        EXPECT_EQ(read, !*c.message);
        EXPECT_EQ(bytes.size(), read ? c.size : 0);
        if (read)
            EXPECT_TRUE(bytes.startsWith("abc"));
        else
            EXPECT_EQ(error.toStdString(), c.message);
        QFile::remove(path);
    }
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(ReadFileWithin(dir.filePath("missing.bin"), 100, bytes, &error));
    EXPECT_TRUE(error.contains("missing.bin")) << error.toStdString();
}

TEST(FileRead, GuardedOperationsTurnWhatTheyThrowIntoAMessage)
{
    const struct
    {
        const char *name;
        // An operation can fail in two ways: returning false, which leaves the error empty, or
        // throwing, which also gives false but fills the error.
        std::function<bool()> operation;
        bool answer;
        const char *message;
    } cases[] = {
        {"done", [] { return true; }, true, ""},
        {"refused", [] { return false; }, false, ""},
        {"memory", []() -> bool { throw std::bad_alloc(); }, false, "Opening 'a.kxpt2' failed: there was not enough memory."},
        {"error", []() -> bool { throw std::runtime_error("bad block"); }, false, "Opening 'a.kxpt2' failed: bad block."},
        {"other", []() -> bool { throw 7; }, false, "Opening 'a.kxpt2' failed: an unexpected error occurred."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so the empty text expected for "done" and "refused" can't be hidden by
        // an earlier row's message.
        QString error;
        EXPECT_EQ(GuardFileOperation(QStringLiteral("Opening 'a.kxpt2'"), c.operation, &error), c.answer);
        EXPECT_EQ(error.toStdString(), c.message);
    }
}
