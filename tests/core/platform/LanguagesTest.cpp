// The languages folder: catalogue names, display names and where catalogues may come from.
#include "core/platform/Languages.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Only files named KerfXpert_<code>.qm count, so other_it.qm is passed over and five files give
// four catalogues. The files hold a single byte, so the list is made from names and not from valid
// catalogue data.
TEST(Languages, CataloguesOfTheFolderInNameOrder)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("languages"));
    for (const char *name : {"KerfXpert_fr.qm", "KerfXpert_de.qm", "KerfXpert_pt_BR.qm", "other_it.qm",
                             "KerfXpert_es-la.qm"})
        kxtest::WriteFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "x");
    const QVector<Languages::Catalogue> list = Languages::ListCatalogues(folder);
    // The size is asserted because the lines below index the list up to 3.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].code, QStringLiteral("de"));
    EXPECT_EQ(list[0].name, QStringLiteral("Deutsch (German)"));
    EXPECT_EQ(list[1].code, QStringLiteral("es-la"));
    EXPECT_EQ(list[2].name, QStringLiteral("Français (French)"));
    EXPECT_EQ(list[3].code, QStringLiteral("pt_BR"));
    EXPECT_EQ(list[3].name, QStringLiteral("Portuguese"));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(Languages::ListCatalogues(folder + QStringLiteral("/missing")).isEmpty());
}

TEST(Languages, CodesAndCataloguePaths)
{
    // The part before the underscore is kept, so de_DE becomes de. The "C" locale names no
    // language and gives an empty code.
    EXPECT_EQ(Languages::SystemLanguageCode(QStringLiteral("de_DE")), QStringLiteral("de"));
    EXPECT_EQ(Languages::SystemLanguageCode(QStringLiteral("zh_CN")), QStringLiteral("zh"));
    EXPECT_EQ(Languages::SystemLanguageCode(QStringLiteral("C")), QString());
    EXPECT_EQ(Languages::ProgramCataloguePath(QStringLiteral("/opt/kx/languages"), QStringLiteral("de")),
              QStringLiteral("/opt/kx/languages/KerfXpert_de.qm"));
    // A code holding path parts gives no path at all, rather than one that leads out of the
    // languages folder.
    EXPECT_TRUE(Languages::ProgramCataloguePath(QStringLiteral("/opt/kx/languages"), QStringLiteral("../../x")).isEmpty());

    // The toolkit's catalogue never comes from the working folder.
    const QString work = kxtest::MakeTempFolder(QStringLiteral("work"));
    kxtest::WriteFileBytes(work + QStringLiteral("/qt_xx.qm"), "planted");
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work);
    EXPECT_TRUE(Languages::ToolkitCataloguePath(QString(), QStringLiteral("xx")).isEmpty());
    // An empty folder and "." would both resolve to the working folder, where qt_xx.qm does exist.
    // The empty results therefore come from the refusal and not from a missing file.
    EXPECT_TRUE(Languages::ToolkitCataloguePath(QStringLiteral("."), QStringLiteral("xx")).isEmpty());
    const QString own = kxtest::MakeTempFolder(QStringLiteral("own"));
    kxtest::WriteFileBytes(own + QStringLiteral("/qt_xx.qm"), "ours");
    EXPECT_EQ(Languages::ToolkitCataloguePath(own, QStringLiteral("xx")), own + QStringLiteral("/qt_xx.qm"));
    QDir::setCurrent(previous);
}

} // namespace
