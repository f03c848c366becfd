// The picture a saved project and a new art-library entry carry, on the real window.
#include "core/document/ArtLibrary.h"
#include "core/shapes/ArrayShape.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/PrefsController.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

namespace {

// Non-white pixels of the image inside the rectangle.
int Inked(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 240;
    return n;
}

QImage SavedThumbnail(const QString &path)
{
    QDomDocument doc;
    if (!doc.setContent(kxtest::ReadFileBytes(path)))
        return {};
    const QByteArray source = doc.elementsByTagName("Thumbnail").item(0).toElement().attribute("Source").toLatin1();
    QImage image;
    image.loadFromData(QByteArray::fromBase64(source), "PNG");
    return image;
}

// A 10 mm square of layer 1 repeated in three columns 5 mm apart (x 0..40, y 0..10) and a
// square on the hidden layer 2 above it (x 0..10, y 30..40): the picture spans 40 x 40 mm.
QVector<Shape *> ArrayAndHiddenSquare(CommandRig &rig)
{
    Shape *source = rig.Square(0, 0, 10, 1);
    auto *array = rig.Add(new ArrayShape);
    array->builder.columns = 3;
    array->builder.columnSpacing = 5;
    array->AddSources({source});
    Shape *hidden = rig.Square(0, 30, 10, 2);
    CutSettingForLayer(2, false)->hide = true;
    return {source, array, hidden};
}

// y runs upwards: the bottom band holds the three cells, the top band the hidden square.
void ExpectCellsAndNoHiddenSquare(const QImage &image)
{
    ASSERT_EQ(image.size(), QSize(256, 256));
    EXPECT_GT(Inked(image, QRect(0, 200, 70, 56)), 0) << "the source";
    EXPECT_GT(Inked(image, QRect(96, 200, 64, 56)), 0) << "the second cell";
    EXPECT_GT(Inked(image, QRect(192, 200, 64, 56)), 0) << "the third cell";
    EXPECT_EQ(Inked(image, QRect(0, 0, 256, 80)), 0) << "the hidden layer";
}

} // namespace

TEST(ProjectThumbnail, DrawsEveryArrayCopyAndNothingOfAHiddenLayer)
{
    CommandRig rig;
    ArrayAndHiddenSquare(rig);
    const QString path = rig.folder + "/array.kxpt2";
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
    ExpectCellsAndNoHiddenSquare(SavedThumbnail(path));
    CutSettingForLayer(2, false)->hide = false;
}

TEST(ProjectThumbnail, TheArtLibraryEntryOfTheSelectionIsDrawnAlike)
{
    CommandRig rig;
    ArtLibrary::UnloadAll();
    const QString library = rig.folder + "/Shapes.kxart";
    ArtLibrary().CreateFile(library);
    rig.prefs.ArtLibraries = QStringList{library};
    rig.window->Host().Preferences().LoadPreferences(true);
    ArtBrowser *dock = rig.window->Host().ArtLibraries().Browser();
    dock->askName = [](const QString &, const QString &, int, QString &name) {
        name = QStringLiteral("Cells");
        return true;
    };
    ASSERT_EQ(dock->twLibs->topLevelItemCount(), 1);
    dock->twLibs->topLevelItem(0)->setSelected(true);

    rig.window->Host().Services().SetSelection(ArrayAndHiddenSquare(rig));
    QTest::mouseClick(dock->pbImportFromProject, Qt::LeftButton);
    ArtLibrary *lib = dock->CurrentLibrary();
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->EntryCount(), 1);
    QByteArray png;
    ASSERT_TRUE(lib->ReadEntryThumbnail(0, png));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png));
    ExpectCellsAndNoHiddenSquare(image.convertToFormat(QImage::Format_RGB32));
    CutSettingForLayer(2, false)->hide = false;
    ArtLibrary::UnloadAll();
}
