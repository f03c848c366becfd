// The mounting-type chooser and the camera chooser's table against the machine's size.
#include "core/device/DeviceProfile.h"
#include "ui/camera/CameraChooser.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(CameraChooser, MountingButtonsChooseAndAccept)
{
    for (int which : {CameraTypeChooser::Overhead, CameraTypeChooser::HeadMounted}) {
        CameraTypeChooser chooser;
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Choose your camera mounting position"));
        EXPECT_EQ(chooser.choice, CameraTypeChooser::None);
        chooser.show();
        QTest::mouseClick(which == CameraTypeChooser::Overhead ? chooser.pbOverhead : chooser.pbHeadMounted,
                          Qt::LeftButton);
        EXPECT_EQ(chooser.choice, which);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_FALSE(chooser.pbOverhead->icon().isNull());
    }
}

TEST(CameraChooser, TableShowsWhatEachCameraSeesAndHowHighItMustHang)
{
    DeviceProfile device;
    device.Width = 600.9f;
    device.Height = 400.0f;
    CameraChooser chooser;
    EXPECT_EQ(chooser.twTable->topLevelItemCount(), 0) << "no rows before the first update";
    chooser.SetDevice(&device);
    chooser.show();
    EXPECT_EQ(chooser.sbWidth->value(), 600) << "cut to whole millimetres";
    EXPECT_EQ(chooser.lblPageSize->text(), QStringLiteral("(23.6\" x 15.7\") - Aspect ratio: 1.500"));
    ASSERT_EQ(chooser.twTable->topLevelItemCount(), CameraModels().size());
    // A 4:3 model on a wider machine must see its whole width.
    const QTreeWidgetItem *first = chooser.twTable->topLevelItem(0);
    ASSERT_NEAR(CameraModels()[0].aspect, 4.0 / 3.0, 1e-9);
    EXPECT_EQ(first->text(1), QStringLiteral("1.333"));
    EXPECT_EQ(first->text(2), QStringLiteral("600 mm x 450 mm"));
    const double height = 600.0 / CameraModels()[0].lensFactor;
    EXPECT_EQ(first->text(3), QStringLiteral("%1 mm / %2\"").arg(height, 0, 'f', 0).arg(height / 25.4, 0, 'f', 2));

    // A square machine and a 16:9 model: as high as the machine.
    chooser.sbWidth->setValue(400);
    int wide = -1;
    for (int i = 0; i < CameraModels().size(); ++i)
        if (CameraModels()[i].aspect > 1.7 && wide < 0)
            wide = i;
    ASSERT_GE(wide, 0);
    EXPECT_EQ(chooser.twTable->topLevelItem(wide)->text(2), QStringLiteral("711 mm x 400 mm"));

    // Shown again, the size typed by the user stays; a double-click opens the model's page.
    chooser.hide();
    chooser.show();
    EXPECT_EQ(chooser.sbWidth->value(), 400);
    QString opened;
    chooser.openUrl = [&](const QString &url) { opened = url; };
    emit chooser.twTable->itemDoubleClicked(chooser.twTable->topLevelItem(3), 0);
    EXPECT_EQ(opened, QLatin1String(CameraModels()[3].productPage));
}

// Without a device the fields, the size label and the table start at one size, not at 0 mm.
TEST(CameraChooser, WithoutADeviceStartsAtTheSizeItsLabelNames)
{
    CameraChooser chooser;
    chooser.show();
    EXPECT_EQ(chooser.sbWidth->text(), QStringLiteral("610mm"));
    EXPECT_EQ(chooser.sbHeight->text(), QStringLiteral("406mm"));
    EXPECT_EQ(chooser.lblPageSize->text(), QStringLiteral("(24.0\" x 16.0\") - Aspect ratio: 1.502"));
    ASSERT_EQ(chooser.twTable->topLevelItemCount(), CameraModels().size());
    EXPECT_EQ(chooser.twTable->topLevelItem(0)->text(2), QStringLiteral("610 mm x 458 mm"));
}
