/*
 * Checks how Prefs keeps its lists of recent files, recent fonts and favourite fonts: order,
 * length, duplicates and removal. The tests fill a list directly or through the Add methods and
 * compare the whole list in order, fonts by a short text of name and flags. A counter tied to the
 * application's font signal shows which calls announce a change, so these tests need a running
 * QGuiApplication.
 */
#include "core/prefs/Prefs.h"
#include "core/platform/RecentDocuments.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QUrl>

namespace {

// Fills Family and Font with values a default KXFont does not have, so that a list entry which
// kept them can be told from one that dropped them.
KXFont Font(const QString &name, int flags = 0)
{
    KXFont f;
    f.Name = name;
    f.Flags = flags;
    f.Family = name + QStringLiteral(" family");
    f.Font.setPointSize(31);
    return f;
}

// Gives each font as name/flags in list order, for example "B/2" for a font B with ShxFlag.
QStringList Names(const QVector<KXFont> &fonts)
{
    QStringList names;
    for (const KXFont &f : fonts)
        names << f.Name + QLatin1Char('/') + QString::number(f.Flags);
    return names;
}

// Counts QGuiApplication::fontDatabaseChanged while alive.
struct FontChangeCounter
{
    int count = 0;
    QMetaObject::Connection connection;
    FontChangeCounter()
    {
        // The signal belongs to QGuiApplication; with a plain QCoreApplication the cast gives null
        // and nothing would be counted.
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        connection = QObject::connect(app, &QGuiApplication::fontDatabaseChanged, [this] { ++count; });
    }
    // The lambda holds this, so the connection has to end before the counter does.
    ~FontChangeCounter() { QObject::disconnect(connection); }
};

TEST(RecentFiles, BackslashFormOfAnEntryReplacesItAtTheFront)
{
    Prefs p;
    p.RecentFiles = QStringList{QStringLiteral("C:/Work/a.kxpt"), QStringLiteral("c:/other.kxpt"),
                     QStringLiteral("c:/WORK/A.KXPT")};
    // After its backslashes become slashes the path equals the first and the third entry but for
    // letter case. Both go, and the spelling just given stands in front.
    p.AddRecentFile(QStringLiteral("c:\\work\\A.kxpt"));
    EXPECT_EQ(p.RecentFiles, QStringList({QStringLiteral("c:/work/A.kxpt"), QStringLiteral("c:/other.kxpt")}));
}

TEST(RecentFiles, KeepsTheNewestTwentyFour)
{
    Prefs p;
    // 25 paths, f0 to f24, are one more than the list holds, so f0 falls out and f1 is last.
    for (int i = 0; i < 25; ++i)
        p.AddRecentFile(QStringLiteral("/d/f%1.kxpt").arg(i));
    ASSERT_EQ(p.RecentFiles.size(), 24);
    EXPECT_EQ(p.RecentFiles.first(), QStringLiteral("/d/f24.kxpt"));
    EXPECT_EQ(p.RecentFiles.last(), QStringLiteral("/d/f1.kxpt"));

    // Re-adding an entry moves it to the front without dropping anything.
    p.AddRecentFile(QStringLiteral("/d/f1.kxpt"));
    EXPECT_EQ(p.RecentFiles.size(), 24);
    EXPECT_EQ(p.RecentFiles.first(), QStringLiteral("/d/f1.kxpt"));
    EXPECT_EQ(p.RecentFiles.last(), QStringLiteral("/d/f2.kxpt"));
}

TEST(RecentFiles, EmptyPathIsIgnored)
{
    Prefs p;
    p.RecentFiles = QStringList{QStringLiteral("/a.kxpt")};
    p.AddRecentFile(QString());
    EXPECT_EQ(p.RecentFiles, QStringList({QStringLiteral("/a.kxpt")}));
}

TEST(RecentFiles, TellsTheDesktopRecentDocuments)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/recent project.kxpt");
    Prefs p;
    p.AddRecentFile(path);
    QFile list(RecentDocumentsFile());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list holds encoded URLs, in which the space of the file name is written as %20.
    EXPECT_TRUE(list.readAll().contains(QUrl::fromLocalFile(path).toEncoded()));
}

TEST(RecentFiles, RecentFileByIndex)
{
    Prefs p;
    p.RecentFiles = QStringList{QStringLiteral("/a"), QStringLiteral("/b")};
    // Indexes -1 and 2, one before and one past the two entries, must return false and leave the
    // output string alone.
    const struct
    {
        int index;
        bool found;
        const char *path;
    } cases[] = {{-1, false, "untouched"}, {0, true, "/a"}, {1, true, "/b"}, {2, false, "untouched"}};
    for (const auto &c : cases) {
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(p.RecentFile(c.index, out), c.found) << c.index;
        EXPECT_EQ(out, QLatin1String(c.path)) << c.index;
    }
}

TEST(RecentFonts, NewestFirstAtMostThreeKnownFontsStayInPlace)
{
    Prefs p;
    FontChangeCounter changes;
    p.AddRecentFont(Font(QStringLiteral("A")));
    p.AddRecentFont(Font(QStringLiteral("B")));
    p.AddRecentFont(Font(QStringLiteral("C")));
    p.AddRecentFont(Font(QStringLiteral("A"))); // last, and stays last
    EXPECT_EQ(Names(p.FontRecents), QStringList({"C/0", "B/0", "A/0"}));
    p.AddRecentFont(Font(QStringLiteral("a"))); // case counts
    EXPECT_EQ(Names(p.FontRecents), QStringList({"a/0", "C/0", "B/0"}));
    // B with ShxFlag is not the B/0 already listed, so it goes in front and B/0, the oldest of now
    // four, drops out.
    p.AddRecentFont(Font(QStringLiteral("B"), KXFont::ShxFlag)); // other flags: a new font
    EXPECT_EQ(Names(p.FontRecents), QStringList({"B/2", "a/0", "C/0"}));
    // Six adds, six signals: adding the known A announced a change too, though the list stayed the
    // same.
    EXPECT_EQ(changes.count, 6);
}

TEST(RecentFonts, EntriesCarryOnlyNameAndFlags)
{
    Prefs p;
    p.AddRecentFont(Font(QStringLiteral("Mono"), KXFont::ShxFlag));
    p.AddFavoriteFont(Font(QStringLiteral("Mono"), KXFont::ShxFlag));
    const KXFont defaults;
    for (const KXFont &f : {p.FontRecents.at(0), p.FontFavorites.at(0)}) {
        EXPECT_EQ(f.Name, QStringLiteral("Mono"));
        EXPECT_EQ(f.Flags, KXFont::ShxFlag);
        EXPECT_TRUE(f.Family.isEmpty());
        EXPECT_EQ(f.Font, defaults.Font);
    }
}

TEST(FavoriteFonts, SortedByNameIgnoringCaseStably)
{
    Prefs p;
    FontChangeCounter changes;
    p.AddFavoriteFont(Font(QStringLiteral("Zeta")));
    p.AddFavoriteFont(Font(QStringLiteral("arial")));
    p.AddFavoriteFont(Font(QStringLiteral("Bodoni")));
    EXPECT_EQ(Names(p.FontFavorites), QStringList({"arial/0", "Bodoni/0", "Zeta/0"}));

    p.AddFavoriteFont(Font(QStringLiteral("Bodoni"))); // known: not added
    p.AddFavoriteFont(Font(QStringLiteral("BODONI")));
    p.AddFavoriteFont(Font(QStringLiteral("Bodoni"), KXFont::ShxFlag));
    // The three spellings of Bodoni are equal when case is ignored, so they stay in the order in
    // which they were added.
    EXPECT_EQ(Names(p.FontFavorites), QStringList({"arial/0", "Bodoni/0", "BODONI/0", "Bodoni/2", "Zeta/0"}));
    EXPECT_EQ(changes.count, 6);
}

TEST(FavoriteFonts, ListReadUnsortedFromFileIsSortedOnAdd)
{
    Prefs p;
    p.FontFavorites = {Font(QStringLiteral("b")), Font(QStringLiteral("A"), 0), Font(QStringLiteral("a"), 2)};
    p.AddFavoriteFont(Font(QStringLiteral("A"))); // known, still sorts
    EXPECT_EQ(Names(p.FontFavorites), QStringList({"A/0", "a/2", "b/0"}));
}

TEST(FavoriteFonts, RemoveTakesOutOnlyEqualEntries)
{
    Prefs p;
    p.FontFavorites = {Font(QStringLiteral("A")), Font(QStringLiteral("A"), 2), Font(QStringLiteral("a")),
                       Font(QStringLiteral("A"))};
    FontChangeCounter changes;
    EXPECT_EQ(p.RemoveFavoriteFont(Font(QStringLiteral("A"))), 2);
    EXPECT_EQ(Names(p.FontFavorites), QStringList({"A/2", "a/0"}));
    EXPECT_EQ(p.RemoveFavoriteFont(Font(QStringLiteral("Z"))), 0);
    // The removal that found nothing sends no signal; the one that took out two entries sends one.
    EXPECT_EQ(changes.count, 1);
}

} // namespace
