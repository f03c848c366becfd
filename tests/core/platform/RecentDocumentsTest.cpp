/*
 * Adds files to the desktop's list of recently used documents and reads the XBEL file back to see
 * what was written. The fixture points XDG_DATA_HOME at a temporary folder, so
 * RecentDocumentsFile() leads there and the user's real list stays out of it. The tests look at
 * use counts and escaping, at entries of other programs, and at lists that cannot be parsed, which
 * must stay as they are.
 */
#include "core/platform/RecentDocuments.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QUrl>

namespace {

class RecentDocumentsTest : public ::testing::Test
{
protected:
    // The variable has to be set before a test asks for RecentDocumentsFile(), since the path
    // follows from it. The old value is kept for TearDown, which googletest also runs after a
    // failed assertion.
    void SetUp() override
    {
        saved = qgetenv("XDG_DATA_HOME");
        dataHome = kxtest::MakeTempFolder("recent-data");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved); }

    // The bookmarks of the list, by href, with our application's use count.
    QMap<QString, int> Bookmarks()
    {
        QDomDocument doc;
        QMap<QString, int> out;
        QFile f(RecentDocumentsFile());
        // A list that cannot be opened or parsed gives an empty map, so the size checks of the
        // callers fail. The second argument of setContent turns on namespace processing, without
        // which elementsByTagNameNS below would find nothing.
        if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
            return out;
        const QString bookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
        for (QDomElement b = doc.documentElement().firstChildElement("bookmark"); !b.isNull();
             b = b.nextSiblingElement("bookmark")) {
            // Stays 0 for a bookmark that does not name our application. An entry of another
            // program with count="3" is therefore reported as 0.
            int count = 0;
            const QDomNodeList apps = b.elementsByTagNameNS(bookmarkNs, "application");
            for (int i = 0; i < apps.size(); ++i) {
                if (apps.at(i).toElement().attribute("name") == "KerfXpert")
                    count = apps.at(i).toElement().attribute("count").toInt();
            }
            // As the map is keyed by href, its size is the number of different addresses in the
            // list.
            out.insert(b.attribute("href"), count);
        }
        return out;
    }

    QByteArray saved;
    QString dataHome;
};

TEST_F(RecentDocumentsTest, AddsAndRefreshesEntriesInValidXbel)
{
    const QString a = dataHome + "/Plate one.kxpt";
    // The accented letters and the blank need percent-encoding in the address, while & and the
    // angle brackets must not break the XML.
    const QString b = dataHome + "/\u00e9t\u00e9 & <box>.svg";
    EXPECT_EQ(RecentDocumentsFile(), dataHome + "/recently-used.xbel");
    ASSERT_TRUE(AddToRecentDocuments(a));
    ASSERT_TRUE(AddToRecentDocuments(b));
    // The first file is added a second time. Its entry is refreshed rather than doubled: two
    // bookmarks remain, with the counts 2 and 1.
    ASSERT_TRUE(AddToRecentDocuments(a));
    const QMap<QString, int> marks = Bookmarks();
    ASSERT_EQ(marks.size(), 2);
    // The href has to equal the encoded file address exactly, because it is the key of the map.
    EXPECT_EQ(marks.value(QUrl::fromLocalFile(a).toEncoded()), 2);
    EXPECT_EQ(marks.value(QUrl::fromLocalFile(b).toEncoded()), 1);
    EXPECT_TRUE(
        kxtest::ReadFileBytes(RecentDocumentsFile()).contains("application/x-kerfxpert-project"));
}

TEST_F(RecentDocumentsTest, KeepsOtherProgramsEntries)
{
    const QByteArray other =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
        "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "<bookmark href=\"file:///home/u/letter.odt\" added=\"2026-01-01T00:00:00Z\">"
        "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>"
        "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"'writer %u'\" count=\"3\"/>"
        "</bookmark:applications></metadata></info></bookmark>\n</xbel>\n";
    // The foreign list is written straight to the file before our entry is added, as if another
    // program had been there first.
    QFile f(RecentDocumentsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(other);
    f.close();
    ASSERT_TRUE(AddToRecentDocuments(dataHome + "/x.kxpt"));
    const QMap<QString, int> marks = Bookmarks();
    // One entry is the letter and one is ours. The raw bytes are searched as well, because
    // Bookmarks() does not report the names of other applications.
    EXPECT_EQ(marks.size(), 2);
    EXPECT_TRUE(marks.contains("file:///home/u/letter.odt"));
    EXPECT_TRUE(kxtest::ReadFileBytes(RecentDocumentsFile()).contains("name=\"Writer\""));
}

TEST_F(RecentDocumentsTest, LeavesAnUnreadableListUntouched)
{
    // Three kinds of bad list: XML that is cut off, well-formed XML with a different root element,
    // and binary data. The length 9 is given for the last because it begins with a zero byte, at
    // which a plain C string would end.
    for (const QByteArray &bad : {QByteArray("<xbel version=\"1.0\"><bookmark href="),
                                  QByteArray("<html><body/></html>"), QByteArray("\x00\x01garbage", 9)}) {
        QFile f(RecentDocumentsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        EXPECT_FALSE(AddToRecentDocuments(dataHome + "/x.kxpt"));
        // Refusing is not enough: the file has to keep its bytes, so that a list we cannot read is
        // not replaced by a new one.
        EXPECT_EQ(kxtest::ReadFileBytes(RecentDocumentsFile()), bad);
    }
    // An empty path is refused too.
    EXPECT_FALSE(AddToRecentDocuments(QString()));
}

} // namespace
