// Every icon the main window shows on a tool bar, in a menu or on a dock button, drawn at
// 24 px: none is empty, and no two actions of different meaning in one tool bar look the same.
#include "tests/ui/mainwindow/WindowRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QImage At24(const QIcon &icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Nothing visible: every pixel transparent, or all of one colour.
bool Empty(const QImage &img)
{
    if (img.isNull())
        return true;
    const QRgb first = img.pixel(0, 0);
    bool uniform = true;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 0 && p != first)
                return false;
            uniform = uniform && p == first;
        }
    return uniform || qAlpha(first) == 0;
}

QString Meaning(const QAction *a)
{
    return a->objectName().isEmpty() ? a->text() : a->objectName();
}

// The form's spacer for menu entries that have no picture of their own.
QImage Spacer()
{
    return At24(QIcon(QStringLiteral(":/res/icons/blank.png")));
}

// One bar: each icon not empty and, where `alike` is checked, no image shared by two actions
// that mean different things. In a menu the spacer stands for no picture.
void CheckBar(const QString &bar, const QList<QPair<QString, QIcon>> &items, QStringList &faults,
              bool alike = true)
{
    QHash<QByteArray, QString> seen;
    for (const auto &item : items) {
        const QImage img = At24(item.second);
        if (!alike && img == Spacer())
            continue;
        if (Empty(img)) {
            faults << bar + QStringLiteral(": ") + item.first + QStringLiteral(" has an empty icon");
            continue;
        }
        const QByteArray key(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes()));
        const auto it = seen.constFind(key);
        if (alike && it != seen.constEnd() && it.value() != item.first)
            faults << bar + QStringLiteral(": ") + item.first + QStringLiteral(" looks like ") + it.value();
        else
            seen.insert(key, item.first);
    }
}

} // namespace

TEST(MainWindowIcons, EveryIconDrawsAndNoTwoActionsInOneBarLookAlike)
{
    WindowRig rig;
    QStringList faults;
    int drawn = 0;

    for (QToolBar *bar : rig.window->findChildren<QToolBar *>()) {
        QList<QPair<QString, QIcon>> items;
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && !a->icon().isNull())
                items.append({Meaning(a), a->icon()});
        drawn += items.size();
        CheckBar(QStringLiteral("tool bar ") + bar->objectName(), items, faults);
    }
    for (QMenu *menu : rig.window->findChildren<QMenu *>()) {
        QList<QPair<QString, QIcon>> items;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && !a->icon().isNull() && !a->menu())
                items.append({Meaning(a), a->icon()});
        drawn += items.size();
        CheckBar(QStringLiteral("menu ") + menu->objectName(), items, faults, false);
    }
    for (QDockWidget *dock : rig.window->findChildren<QDockWidget *>()) {
        QList<QPair<QString, QIcon>> items;
        for (QAbstractButton *b : dock->findChildren<QAbstractButton *>())
            if (!b->icon().isNull())
                items.append({b->objectName().isEmpty() ? b->text() : b->objectName(), b->icon()});
        drawn += items.size();
        CheckBar(QStringLiteral("dock ") + dock->objectName(), items, faults, false);
    }

    // The spacer is a picture of nothing, not a tile that could be taken for an icon.
    const QImage spacer = Spacer();
    ASSERT_FALSE(spacer.isNull());
    for (int y = 0; y < spacer.height(); ++y)
        for (int x = 0; x < spacer.width(); ++x)
            ASSERT_EQ(qAlpha(spacer.pixel(x, y)), 0);
    EXPECT_GT(drawn, 50);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The start-up splash has its own picture, drawn at the size it is shown.
TEST(MainWindowIcons, SplashPictureIsAmongTheResources)
{
    WindowRig rig;
    const QImage splash(QStringLiteral(":/res/graphics/KERFXPERT_Splash.png"));
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.size(), QSize(820, 462));
    EXPECT_FALSE(Empty(splash.convertToFormat(QImage::Format_ARGB32)));
}
