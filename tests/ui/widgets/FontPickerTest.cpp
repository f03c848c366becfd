// The font picker on a real widget: its sections of system and SHX fonts, favourites and
// recent fonts kept in the preferences, the keys and clicks that skip headers, and the
// show settings of its context menu.
#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/ShxTestFonts.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/NextPopupMenu.h"
#include "ui/widgets/QKXFontComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

KXFont Entry(const QString &name, int flags = 0)
{
    KXFont f;
    f.Name = name;
    f.Flags = flags;
    return f;
}

QStringList Rows(const QKXFontComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// The rows of one section: from after its header to the next header.
QStringList Section(const QKXFontComboBox &box, const QString &header)
{
    QStringList out;
    const int start = Rows(box).indexOf(header);
    if (start < 0 || !box.IsHeaderRow(start))
        return {QStringLiteral("<no section>")};
    for (int i = start + 1; i < box.count() && !box.IsHeaderRow(i); ++i)
        out << box.itemText(i);
    return out;
}

// A right click on the box's field, as the window system delivers it.
void RightClick(QKXFontComboBox &box, QStringList *texts, const QString &choose)
{
    kxtest::OnNextPopupMenu(texts, choose);
    QLineEdit *edit = box.lineEdit();
    const QPoint at = edit->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
}

bool Installed(const QString &family)
{
    return QFontDatabase().families().contains(family);
}

struct PickerRig
{
    PickerRig()
    {
        box = std::make_unique<QKXFontComboBox>();
        box->resize(240, 30);
        box->show();
    }
    void Restart()
    {
        box = std::make_unique<QKXFontComboBox>();
        box->show();
    }

    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    kxtest::ScopedShxFonts shx;
    std::unique_ptr<QKXFontComboBox> box;
};

} // namespace

TEST(FontPicker, ListsFavouriteRecentAndAllFontsOfBothKinds)
{
    if (!Installed("Liberation Sans") || !Installed("DejaVu Serif"))
        GTEST_SKIP() << "the test fonts are not installed";
    PickerRig rig;
    ASSERT_EQ(rig.shx.loaded, 2);
    // A new picker starts on the installed family its own font resolves to.
    EXPECT_TRUE(FontLibrary::Global().HasSystemFont(rig.box->CurrentFont().Name))
        << rig.box->CurrentFont().Name.toStdString();
    EXPECT_EQ(rig.box->currentText(), rig.box->CurrentFont().Name);
    EXPECT_FALSE(rig.box->IsHeaderRow(rig.box->currentIndex()));
    // A favourite that is no longer installed is left out; its kind must match too.
    rig.prefs.FontFavorites = {Entry("Liberation Sans"), Entry("Gone Font"), Entry("romans", 2),
                               Entry("isocp", 0)};
    rig.prefs.FontRecents = {Entry("isocp", 2), Entry("DejaVu Serif")};
    rig.box->_q_updateModel();
    QKXFontComboBox &box = *rig.box;

    EXPECT_EQ(box.itemText(0), "Favorite");
    EXPECT_EQ(Section(box, "Favorite"), (QStringList{"Liberation Sans", "romans"}));
    EXPECT_EQ(Section(box, "Recent"), (QStringList{"isocp", "DejaVu Serif"}));
    const QStringList all = Section(box, "All Fonts");
    EXPECT_TRUE(all.contains("romans"));
    EXPECT_TRUE(all.contains("isocp"));
    EXPECT_TRUE(all.contains("Liberation Sans"));
    EXPECT_FALSE(all.contains("damaged")); // the damaged file is not a font
    EXPECT_EQ(box.HeaderRows(), (QVector<int>{0, 3, 6}));
    for (int k = 1; k < all.size(); ++k)
        EXPECT_LE(all[k - 1].compare(all[k], Qt::CaseInsensitive), 0) << all[k].toStdString();

    // The rows carry the kind and the name; the tool tip (family) only under "All Fonts".
    const int romansAll = 7 + all.indexOf("romans");
    EXPECT_EQ(box.itemData(romansAll, QKXFontComboBox::KindRole).toInt(), KXFont::ShxFlag);
    EXPECT_EQ(box.itemData(romansAll, QKXFontComboBox::NameRole).toString(), "romans");
    EXPECT_EQ(box.itemData(romansAll, Qt::ToolTipRole).toString(), "Roman Simplex");
    EXPECT_EQ(box.itemData(2, QKXFontComboBox::KindRole).toInt(), KXFont::ShxFlag);
    EXPECT_FALSE(box.itemData(2, Qt::ToolTipRole).isValid());
    EXPECT_EQ(box.itemData(0, QKXFontComboBox::KindRole).toInt(), int(QKXFontComboBox::HeaderKind));
    EXPECT_FALSE(box.itemData(0, QKXFontComboBox::NameRole).isValid());

    // The open list paints every kind of row.
    box.showPopup();
    QAbstractItemView *view = box.view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_FALSE(view->viewport()->grab().isNull());
    box.hidePopup();

    // Favourites whose fonts are all gone keep their header.
    rig.prefs.FontFavorites = {Entry("Gone Font")};
    rig.prefs.FontRecents.clear();
    box._q_updateModel();
    EXPECT_EQ(box.itemText(0), "Favorite");
    EXPECT_EQ(box.itemText(1), "All Fonts");
    EXPECT_EQ(Section(box, "Recent"), QStringList{"<no section>"});
}

TEST(FontPicker, FavouritesAndRecentFontsLiveInThePreferencesAndOutlastThePicker)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    PickerRig rig;
    QKXFontComboBox &box = *rig.box;
    box.setCurrentFont(QStringLiteral("Liberation Sans"));
    ASSERT_EQ(box.currentText(), "Liberation Sans");
    EXPECT_EQ(Section(box, "Favorite"), QStringList{"<no section>"});

    QStringList texts;
    RightClick(box, &texts, QStringLiteral("Add to Favorites"));
    // The line edit's own entries come first; SHX fonts are loaded, so both show entries.
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(texts.size() - 5),
              (QStringList{"-", "Show System Fonts", "Show SHX Fonts", "-", "Add to Favorites"}));
    ASSERT_EQ(rig.prefs.FontFavorites.size(), 1);
    EXPECT_EQ(rig.prefs.FontFavorites[0].Name, "Liberation Sans");
    EXPECT_EQ(rig.prefs.FontFavorites[0].Flags, 0);
    // Every picker follows at once, this one too; the current font keeps its row.
    EXPECT_EQ(Section(box, "Favorite"), QStringList{"Liberation Sans"});
    EXPECT_EQ(box.currentIndex(), 1);

    // The window notes a recent font in the preferences; the pickers list it.
    KXFont romans = FontLibrary::Global().FontFor("romans");
    rig.prefs.AddRecentFont(romans);
    EXPECT_EQ(Section(box, "Recent"), QStringList{"romans"});

    // A new picker reads the same preferences, and so does the next run of the program.
    rig.Restart();
    EXPECT_EQ(Section(*rig.box, "Favorite"), QStringList{"Liberation Sans"});
    EXPECT_EQ(Section(*rig.box, "Recent"), QStringList{"romans"});
    const QString file = kxtest::MakeTempFolder("prefs") + "/prefs.json";
    ASSERT_TRUE(rig.prefs.Save(file));
    rig.box.reset();
    {
        Prefs reread;
        kxtest::ScopedPrefs scope(&reread);
        ASSERT_TRUE(reread.Load(file));
        QKXFontComboBox again;
        again.show();
        EXPECT_EQ(Section(again, "Favorite"), QStringList{"Liberation Sans"});
        EXPECT_EQ(Section(again, "Recent"), QStringList{"romans"});
        again.setCurrentFont(QStringLiteral("Liberation Sans"));
        texts.clear();
        RightClick(again, &texts, QStringLiteral("Remove from Favorites"));
        EXPECT_TRUE(texts.contains("Remove from Favorites"));
        EXPECT_TRUE(reread.FontFavorites.isEmpty());
        EXPECT_EQ(Section(again, "Favorite"), QStringList{"<no section>"});
    }
}

TEST(FontPicker, KeysAndClicksSkipTheHeadersAndEmitOnlyRealChoices)
{
    if (!Installed("Liberation Sans") || !Installed("DejaVu Serif"))
        GTEST_SKIP() << "the test fonts are not installed";
    PickerRig rig;
    rig.prefs.FontRecents = {Entry("DejaVu Serif"), Entry("romans", 2)};
    rig.box->_q_updateModel();
    QKXFontComboBox &box = *rig.box;
    QSignalSpy changed(&box, &QKXFontComboBox::currentKXFontChanged);

    box.setCurrentFont(QStringLiteral("Liberation Sans"));
    ASSERT_EQ(changed.count(), 1);
    box.setCurrentFont(QStringLiteral("liberation sans"));
    EXPECT_EQ(changed.count(), 1); // the current font again: nothing
    box.setCurrentFont(QStringLiteral("No Such Font"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.CurrentFont().Name, "Liberation Sans");
    // Rows: 0 "Recent", 1 "DejaVu Serif", 2 "romans", 3 "All Fonts", then every font.
    box.setCurrentIndex(2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(box.CurrentFont().IsShx());

    // Down onto the header lands on the first font below it, silently.
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 4);
    EXPECT_EQ(changed.count(), 2);
    // The next Down is a real choice.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 5);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).value<KXFont>().Name, box.itemText(5));
    // Up past the header goes to the row above it.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(changed.count(), 4);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(box.CurrentFont().Name, "romans");
    // The wheel skips the header too, with natural (inverted) scrolling as well.
    for (const bool inverted : {false, true}) {
        box.setCurrentIndex(1);
        box.setCurrentIndex(2);
        const int emitted = changed.count();
        const QPoint at(5, 5);
        QWheelEvent down(QPointF(at), QPointF(box.mapToGlobal(at)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(&box, &down);
        EXPECT_EQ(box.currentIndex(), 4) << inverted;
        EXPECT_EQ(changed.count(), emitted) << inverted;
        QWheelEvent up(QPointF(at), QPointF(box.mapToGlobal(at)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(&box, &up);
        EXPECT_EQ(box.currentIndex(), 2) << inverted;
        EXPECT_EQ(changed.count(), emitted) << inverted;
    }
    // Choosing the current font's row in another section goes back to its row.
    const int emitted = changed.count();
    box.setCurrentIndex(Rows(box).lastIndexOf("romans"));
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(changed.count(), emitted);

    // Clicking a header in the open list keeps the current font's row.
    const int before = changed.count();
    box.showPopup();
    QAbstractItemView *view = box.view();
    ASSERT_TRUE(view->isVisible());
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores an early release
    const QRect header = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, header.center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(changed.count(), before);

    // Choosing a font in the open list emits it once.
    box.showPopup();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect serif = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, serif.center());
    ASSERT_EQ(changed.count(), before + 1);
    EXPECT_EQ(box.CurrentFont().Name, "DejaVu Serif");
    EXPECT_FALSE(box.CurrentFont().IsShx());
}

TEST(FontPicker, ShowSettingsNeverHideBothKindsAndTheCurrentFontStaysListed)
{
    PickerRig rig;
    QKXFontComboBox &box = *rig.box;
    box.setCurrentFont(FontLibrary::Global().FontFor("romans"));
    const int systemCount = FontLibrary::Global().SystemFonts().size();
    ASSERT_GT(systemCount, 0);

    RightClick(box, nullptr, QStringLiteral("Show System Fonts"));
    EXPECT_FALSE(rig.prefs.Fonts_ShowTTF);
    EXPECT_EQ(Section(box, "All Fonts"), (QStringList{"isocp", "romans"}));
    // Unticking SHX fonts too shows the system fonts again; the current SHX font stays.
    RightClick(box, nullptr, QStringLiteral("Show SHX Fonts"));
    EXPECT_TRUE(rig.prefs.Fonts_ShowTTF);
    EXPECT_FALSE(rig.prefs.Fonts_ShowSHX);
    const QStringList all = Section(box, "All Fonts");
    EXPECT_EQ(all.size(), systemCount + 1);
    EXPECT_TRUE(all.contains("romans"));
    EXPECT_FALSE(all.contains("isocp"));
    EXPECT_EQ(box.currentText(), "romans");

    // Without SHX fonts the menu has no show entries and every font is listed.
    ReloadShxFonts(QString());
    rig.prefs.Fonts_ShowTTF = false;
    rig.prefs.Fonts_ShowSHX = true;
    box._q_updateModel();
    EXPECT_EQ(Section(box, "All Fonts").size(), systemCount);
    QStringList texts;
    RightClick(box, &texts, QString());
    EXPECT_FALSE(texts.contains("Show System Fonts"));
    EXPECT_FALSE(texts.contains("Show SHX Fonts"));
    EXPECT_TRUE(texts.contains("Add to Favorites"));
}
