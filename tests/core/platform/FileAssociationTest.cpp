/*
 * Runs the repair of the project file association against throwaway XDG data and config folders
 * and compares the return values, the log lines and the exact bytes left on disk. The fixture
 * points both environment variables at fresh folders before each test body, so the repair must run
 * after it for the paths to agree. Two files are under watch, the desktop entry and the MIME
 * package, which is why a full first repair counts two changes. The remaining tests call the
 * helpers directly: the check-then-write step, Exec quoting, file name suffixes and the build
 * folder test.
 */
#include "core/platform/FileAssociation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Counts lines, not occurrences: a line holding the text twice adds one. The tests can therefore
// demand exactly one log line for an event.
int CountContaining(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(text) ? 1 : 0;
    return n;
}

class FileAssociationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedData = qgetenv("XDG_DATA_HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        dataHome = kxtest::MakeTempFolder("assoc-data");
        configHome = kxtest::MakeTempFolder("assoc-config");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
        // Both paths are built from the temporary data folder, so the tests look for the files
        // just where the XDG variable sends the repair.
        desktopFile = dataHome + "/applications/" + kDesktopEntryName;
        mimeFile = dataHome + "/mime/packages/" + kMimePackageName;
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }

    QByteArray savedData, savedConfig;
    QString dataHome, configHome, desktopFile, mimeFile;
};

// The first run starts from empty folders and must write both files. The second must change
// nothing and send no notification, so running the repair repeatedly costs no rewrite.
TEST_F(FileAssociationTest, SecondRunFindsEverythingCorrect)
{
    const FileAssociationResult first = RepairFileAssociation();
    EXPECT_EQ(first.changed, 2);
    EXPECT_EQ(CountContaining(first.log, "): set to \""), 2);
    EXPECT_EQ(CountContaining(first.log, "no old user association found"), 1);

    const QByteArray desktop = kxtest::ReadFileBytes(desktopFile);
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(desktop.contains(QByteArray("\nMimeType=") + kProjectMimeType + ";\n"));
    EXPECT_TRUE(desktop.contains("\" %f\n"));
    const QByteArray mime = kxtest::ReadFileBytes(mimeFile);
    // The closing quote is part of the searched text. Without it, "*.kxpt" would also be found
    // inside "*.kxpt2" and a missing first glob would go unnoticed.
    for (const char *glob : {"*.kxpt\"", "*.kxpt2\""})
        EXPECT_TRUE(mime.contains(glob)) << glob;
    EXPECT_FALSE(mime.contains("*.kxptx"));

    const FileAssociationResult second = RepairFileAssociation();
    EXPECT_EQ(second.changed, 0);
    EXPECT_FALSE(second.notified);
    EXPECT_EQ(CountContaining(second.log, "): already correct"), 2);
}

// A stale entry under the program's own file name is replaced as a whole. The count is still 2,
// one for the rewritten desktop entry and one for the MIME package, which doesn't exist yet.
TEST_F(FileAssociationTest, RepairsOurOwnEntryAndLogsTheChange)
{
    kxtest::WriteFileBytes(desktopFile, "[Desktop Entry]\nExec=/old/place/kerfxpert %f\n");
    const FileAssociationResult r = RepairFileAssociation();
    EXPECT_EQ(r.changed, 2);
    // The log shows a line break as a backslash and an n, hence the doubled backslash in the
    // expected text. The comparison stops at the old program path, so the rest of the line is free
    // to vary.
    EXPECT_EQ(CountContaining(r.log, QStringLiteral("RegSet( %1 ): changed \"[Desktop Entry]\\nExec=/old/place").arg(desktopFile)), 1);
    EXPECT_EQ(kxtest::ReadFileBytes(desktopFile),
              DesktopEntryContent(QCoreApplication::applicationFilePath()));
}

TEST_F(FileAssociationTest, LeavesTheUsersOwnChoiceAlone)
{
    const QByteArray mimeapps = QByteArray("[Default Applications]\n") + kProjectMimeType
        + "=othercad.desktop\ntext/plain=editor.desktop\n\n[Added Associations]\n" + kProjectMimeType
        + "=othercad.desktop;\n";
    kxtest::WriteFileBytes(configHome + "/mimeapps.list", mimeapps);
    const QByteArray otherEntry = QByteArray("[Desktop Entry]\nType=Application\nName=OtherCAD\nExec=othercad %f\n"
                                             "MimeType=") + kProjectMimeType + ";\n";
    kxtest::WriteFileBytes(dataHome + "/applications/othercad.desktop", otherEntry);
    // The first pass writes the program's own files and the second finds them in place. The user's
    // choice has to be reported and left untouched in both situations.
    for (int run = 0; run < 2; ++run) {
        const FileAssociationResult r = RepairFileAssociation();
        EXPECT_EQ(r.userChoice, "othercad.desktop");
        EXPECT_EQ(CountContaining(r.log, "user association kept: othercad.desktop"), 1);
    }
    EXPECT_EQ(kxtest::ReadFileBytes(configHome + "/mimeapps.list"), mimeapps);
    EXPECT_EQ(kxtest::ReadFileBytes(dataHome + "/applications/othercad.desktop"), otherEntry);
}

// The return value says whether the file was written: true for a new file, false for equal
// content, true for different content. Each call also adds one log line, and the "already correct"
// line quotes its values differently from the other two.
TEST_F(FileAssociationTest, SetEntryChecksBeforeWriting)
{
    const QString path = dataHome + "/entry.txt";
    QStringList log;
    EXPECT_TRUE(SetAssociationEntry(path, "one\n", &log));
    EXPECT_FALSE(SetAssociationEntry(path, "one\n", &log));
    EXPECT_TRUE(SetAssociationEntry(path, "two\n", &log));
    // The extra parentheses keep the commas in the braces from being read as separators of macro
    // arguments.
    EXPECT_EQ(log, (QStringList{
        QStringLiteral("RegSet( %1 ): set to \"one\\n\"").arg(path),
        QStringLiteral("RegSet( '%1', 'one\\n' ): already correct").arg(path),
        QStringLiteral("RegSet( %1 ): changed \"one\\n\" to \"two\\n\"").arg(path)}));
    EXPECT_EQ(kxtest::ReadFileBytes(path), "two\n");
}

// Two escapes are stacked. Quoting puts one backslash before a quote, dollar, backtick or
// backslash, and the desktop file's string escape then doubles each backslash: a quote ends up
// behind two, and a single backslash becomes four. A line break or tab gets only the second
// escape, and a percent sign is doubled so that it isn't taken for a field code.
TEST_F(FileAssociationTest, ExecQuoting)
{
    struct Case { const char *program; const char *exec; };
    const Case cases[] = {
        {"/opt/KerfXpert/kerfxpert", "\"/opt/KerfXpert/kerfxpert\""},
        {"/opt/Kerf Xpert/kx", "\"/opt/Kerf Xpert/kx\""},
        {"/opt/a\"b$c`d\\e/kx", "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/kx\""},
        {"/opt/100%/kx", "\"/opt/100%%/kx\""},
        {"/opt/a\nb\tc/kx", "\"/opt/a\\nb\\tc/kx\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopExecQuoted(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

// Case doesn't matter, but the dot does, and the suffix must be complete and last: "kxpt",
// "a.kxpt.bak" and "c.kxptx" all fail.
TEST(ProjectFileNameTest, Suffixes)
{
    for (const char *yes : {"a.kxpt", "b.KXPT2", "/x/c.kxpt"})
        EXPECT_TRUE(IsProjectFileName(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"a.kxp", "kxpt", "a.kxpt.bak", "a.svg", "c.kxptx"})
        EXPECT_FALSE(IsProjectFileName(QString::fromLatin1(no))) << no;
}

} // namespace

TEST(FileAssociationBuildFolder, OnlyAProgramBelowACMakeCacheCounts)
{
    const QString tree = kxtest::MakeTempFolder("assoc-build");
    kxtest::WriteFileBytes(tree + "/build/CMakeCache.txt", "# cache\n");
    kxtest::WriteFileBytes(tree + "/build/app/KerfXpert", "");
    kxtest::WriteFileBytes(tree + "/opt/kerfxpert/bin/KerfXpert", "");
    // Nothing inside the tree puts a cache file above this program, so a true result can only come
    // from a folder above the tree. The negative check at the end couldn't hold then, and the test
    // is skipped.
    const bool tempInBuild = RunsFromBuildFolder(tree + "/opt/kerfxpert/bin/KerfXpert");
    if (tempInBuild)
        GTEST_SKIP() << "the temporary folder lies inside a build folder";
    EXPECT_TRUE(RunsFromBuildFolder(tree + "/build/app/KerfXpert"));
    // This program file was never created. The answer depends on the cache file in the folder, not
    // on the program being there.
    EXPECT_TRUE(RunsFromBuildFolder(tree + "/build/KerfXpert"));
    // The cache lies in a folder below this one, and only the program's own folder and those above
    // it count.
    EXPECT_FALSE(RunsFromBuildFolder(tree + "/KerfXpert"));
}
