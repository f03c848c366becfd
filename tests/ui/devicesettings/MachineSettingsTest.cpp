// The controller settings editor on real widgets: reading, editing and writing the settings
// of the emulated GRBL and Ruida, the backup before every write, a write that fails part-way,
// Cancel, and values that no row can hold.
#include "tests/ui/devicesettings/ControllerSettingsRig.h"

#include "ui/devicesettings/MachineSettingsFile.h"
#include "ui/settings/BackupBrowser.h"
#include "ui/widgets/SwitchCheckBoxIcon.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTextBrowser>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace ctlset;

namespace {

QImage SwitchPicture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

constexpr qint32 Bit(qint32 n, qint32 b) { return n * 65536 + b; }

QJsonObject ReadJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The value a settings file holds for an id.
QJsonValue FileValue(const QJsonObject &root, qint32 id)
{
    for (const QJsonValue &v : root.value(QStringLiteral("Settings")).toArray())
        if (v.toObject().value(QStringLiteral("ID")).toString() == MachineSettingsFile::IdText(id))
            return v.toObject().value(QStringLiteral("Value"));
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

TEST(MachineSettingsEditor, GrblReadEditWriteWithBackupThenLoadTheBackup)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    auto d = OpenEditor(&rig.protocol);
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings read successfully"));
    EXPECT_TRUE(d->pbSave->isEnabled() && d->pbLoad->isEnabled() && d->pbLoadBackup->isEnabled());
    EXPECT_TRUE(d->pbWrite->isEnabled() && d->pbCalibrate->isEnabled());
    EXPECT_TRUE(d->pbCalibrate->isVisible());
    EXPECT_EQ(d->Values().value(100).toDouble(), 80.0);
    EXPECT_EQ(Shown(*d, 110), QStringLiteral("6000.000"));

    // The vendor group asks first; No keeps it closed and asks again next time.
    OpenVendorGroup(*d, QStringLiteral("&No"));
    QTreeWidgetItem *vendor = d->widget->Item(100)->parent();
    while (vendor->parent())
        vendor = vendor->parent();
    EXPECT_FALSE(vendor->isExpanded());
    EXPECT_TRUE(MachineSettings::vendorWarning);
    OpenVendorGroup(*d, QStringLiteral("&Yes"));
    EXPECT_TRUE(vendor->isExpanded());
    EXPECT_FALSE(MachineSettings::vendorWarning);

    TypeValue(*d, 100, QStringLiteral("85"));
    EXPECT_TRUE(d->isVisible()); // Enter in a field takes the value, it does not close the window
    // A boolean shows the switch picture of its value, not a check mark.
    auto *yInvert = qobject_cast<QCheckBox *>(d->widget->Editor(Bit(3, 1)));
    ASSERT_NE(yInvert, nullptr);
    EXPECT_EQ(SwitchPicture(yInvert->icon()), SwitchPicture(SwitchCheckBoxIcon(false)));
    Toggle(*d, Bit(3, 1)); // Y direction invert: bit 1 of $3
    EXPECT_EQ(SwitchPicture(yInvert->icon()), SwitchPicture(SwitchCheckBoxIcon(true)));
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings changed"));
    EXPECT_TRUE(rig.Logged(QStringLiteral("SET ")).isEmpty());

    Click(d->pbWrite);
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings written successfully"));
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), (QStringList{"SET $3=2", "SET $100=85.000000"}));
    // The backup holds what the controller held before the write.
    ASSERT_EQ(home.Backups().size(), 1);
    const QJsonObject backup = ReadJson(home.BackupFolder() + QLatin1Char('/') + home.Backups()[0]);
    EXPECT_EQ(backup.value(QStringLiteral("Name")).toString(), QStringLiteral("GRBL"));
    EXPECT_EQ(FileValue(backup, 100).toDouble(), 80.0);
    EXPECT_EQ(FileValue(backup, Bit(3, 1)).toBool(), false);
    EXPECT_FALSE(d->HasChanges());

    Click(d->pbRead);
    EXPECT_EQ(d->Values().value(100).toDouble(), 85.0);
    EXPECT_TRUE(d->Values().value(Bit(3, 1)).toBool());

    // The browser lists the backup; loading it puts the old values back as edits.
    QString described;
    kxtest::OnNextModalDialog<BackupBrowser>([&described](BackupBrowser *b) {
        QListWidget *list = b->Form().lstBackups;
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        described = b->Form().txtBackupDetails->toPlainText();
        for (QAbstractButton *button : b->Form().buttonBox->buttons())
            if (button->text() == QLatin1String("Load"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    Click(d->pbLoadBackup);
    EXPECT_TRUE(described.contains(QStringLiteral("X Steps per mm ($100): 80"))) << described.toStdString();
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings changed"));
    EXPECT_EQ(d->Values().value(100).toDouble(), 80.0);
    EXPECT_EQ(Shown(*d, 100), QStringLiteral("80.000"));
    EXPECT_FALSE(d->Values().value(Bit(3, 1)).toBool());
    Click(d->pbWrite);
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings written successfully"));
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")).mid(2), (QStringList{"SET $3=0", "SET $100=80.000000"}));
    // Two backups, the second of the values the first write left.
    ASSERT_EQ(home.Backups().size(), 2);
    EXPECT_EQ(FileValue(ReadJson(d->LastBackupPath()), 100).toDouble(), 85.0);
}

TEST(MachineSettingsEditor, GrblWriteThatFailsPartWaySaysWhatWasWritten)
{
    // The controller refuses one setting, or the link drops when it comes.
    for (const char *option : {"--refuse-setting", "--vanish-on-setting"}) {
        SCOPED_TRACE(option);
        Home home;
        GrblRig rig({QLatin1String(option), QStringLiteral("101")});
        ASSERT_TRUE(rig.protocol.IsConnected());
        auto d = OpenEditor(&rig.protocol);
        OpenVendorGroup(*d, QStringLiteral("&Yes"));
        TypeValue(*d, 100, QStringLiteral("81"));
        TypeValue(*d, 101, QStringLiteral("82"));
        TypeValue(*d, 102, QStringLiteral("251"));
        Click(d->pbWrite);
        EXPECT_EQ(Status(*d), QStringLiteral("Controller settings failed to write\n"
                                             "Written: X Steps per mm ($100)\n"
                                             "Not written: Y Steps per mm ($101), Z Steps per mm ($102)"));
        EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), QStringList{"SET $100=81.000000"});
        EXPECT_EQ(home.Backups().size(), 1);
        // What was taken counts as the controller's; the rest stays to be written.
        EXPECT_EQ(d->AsRead().value(100).toDouble(), 81.0);
        EXPECT_EQ(d->AsRead().value(101).toDouble(), 80.0);
        EXPECT_TRUE(d->HasChanges());
        EXPECT_EQ(d->Values().value(102).toDouble(), 251.0);
        // OK offers to write the rest; when that fails too, the window stays with its report.
        AnswerNextQuestion(QStringLiteral("&Yes"));
        Click(d->buttonBox->button(QDialogButtonBox::Ok));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(Status(*d).startsWith(QStringLiteral("Controller settings failed to write\nWritten: none\n")))
            << Status(*d).toStdString();
        EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), QStringList{"SET $100=81.000000"});
    }
}

TEST(MachineSettingsEditor, NothingIsWrittenOnCancelOrWhenTheUserSaysNo)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    // Cancel, OK answered No, OK answered with Escape: nothing goes out. OK answered Yes writes.
    struct Case
    {
        const char *how;
        bool writes;
    } cases[] = {{"cancel", false}, {"&No", false}, {"escape", false}, {"&Yes", true}};
    int backups = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        auto d = OpenEditor(&rig.protocol);
        TypeValue(*d, 110, QStringLiteral("5000"));
        if (QLatin1String(c.how) == QLatin1String("cancel")) {
            Click(d->buttonBox->button(QDialogButtonBox::Cancel));
        } else {
            AnswerNextQuestion(QLatin1String(c.how));
            Click(d->buttonBox->button(QDialogButtonBox::Ok));
        }
        EXPECT_FALSE(d->isVisible());
        if (QLatin1String(c.how) != QLatin1String("cancel")) {
            ASSERT_FALSE(Asked().isEmpty());
            EXPECT_EQ(Asked().last().title, QStringLiteral("Settings have changed"));
            EXPECT_FALSE(Asked().last().defaultYes);
        }
        EXPECT_EQ(rig.Logged(QStringLiteral("SET ")).size(), c.writes ? 1 : 0);
        backups += c.writes ? 1 : 0;
        EXPECT_EQ(home.Backups().size(), backups);
    }
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), QStringList{"SET $110=5000.000000"});
    // The window keeps its place for the next time.
    EXPECT_GT(home.prefs.MachineSettingsSizeX, 0.0f);
}

TEST(MachineSettingsEditor, ControllerValuesNoRowCanHoldAreRefusedByName)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    ASSERT_TRUE(rig.protocol.WriteMachineSettings({{100, std::nan("")}, {111, 250000.0}}));
    auto d = OpenEditor(&rig.protocol);
    const QString status = Status(*d);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Controller settings read successfully\nRefused and not shown: ")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("X Steps per mm ($100) (nan: not a finite number)"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Y Max rate (mm/min) ($111) (250000: outside 0 to 100000)")))
        << status.toStdString();
    EXPECT_EQ(d->widget->Editor(100), nullptr);
    EXPECT_EQ(d->widget->Editor(111), nullptr);
    EXPECT_NE(d->widget->Editor(101), nullptr);
    // A write after that leaves them as the controller has them.
    TypeValue(*d, 110, QStringLiteral("5000"));
    Click(d->pbWrite);
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")).mid(2), QStringList{"SET $110=5000.000000"});
}

TEST(MachineSettingsEditor, RuidaReadEditWriteAndAWriteCutOffPartWay)
{
    for (bool cutOff : {false, true}) {
        SCOPED_TRACE(cutOff);
        Home home;
        RuidaRig rig({QStringLiteral("0005=100000"), QStringLiteral("021A=100")},
                     cutOff ? QStringList{QStringLiteral("--silent-on-write"), QStringLiteral("021A")} : QStringList());
        ASSERT_TRUE(rig.emu.Ready());
        ASSERT_TRUE(rig.connected);
        auto d = OpenEditor(&rig.ruida);
        EXPECT_EQ(Status(*d), QStringLiteral("Controller settings read successfully"));
        EXPECT_EQ(Shown(*d, 0x0005), QStringLiteral("100.000"));
        EXPECT_EQ(Shown(*d, 0x021A), QStringLiteral("100"));
        EXPECT_EQ(Shown(*d, 0x000B), QStringLiteral("80.000"));
        TypeValue(*d, 0x0005, QStringLiteral("123.5"));
        TypeValue(*d, 0x021A, QStringLiteral("150"));
        EXPECT_EQ(Shown(*d, 0x0005), QStringLiteral("123.500"));
        EXPECT_EQ(Status(*d), QStringLiteral("Controller settings changed"));
        EXPECT_TRUE(d->HasChanges());
        Click(d->pbWrite);
        EXPECT_EQ(home.Backups().size(), 1);
        const QStringList writes = rig.Writes();
        ASSERT_GE(writes.size(), 3) << Status(*d).toStdString();
        EXPECT_EQ(writes.mid(0, 3), (QStringList{"WRITE 0005 123500", "WRITE 0207 0", "WRITE 020B 0"}));
        if (!cutOff) {
            EXPECT_EQ(Status(*d), QStringLiteral("Controller settings written successfully"));
            EXPECT_EQ(writes.mid(3), (QStringList{"WRITE 021A 150", "WRITE 0207 0", "WRITE 020B 0"}));
            Click(d->pbRead);
            EXPECT_EQ(Shown(*d, 0x0005), QStringLiteral("123.500"));
            EXPECT_EQ(d->Values().value(0x021A).toInt(), 150);
        } else {
            EXPECT_EQ(Status(*d), QStringLiteral("Controller settings failed to write\n"
                                                 "Written: Idle speed (mm/s)\n"
                                                 "Not written: Accel factor % (0 to 200)"));
            EXPECT_EQ(writes.size(), 3);
        }
        EXPECT_EQ(FileValue(ReadJson(d->LastBackupPath()), 0x0005).toDouble(), 100.0);
    }
}

TEST(MachineSettingsEditor, WithoutAProtocolOrAnAnswer)
{
    Home home;
    {
        MachineSettings d;
        d.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(d.pbSave->isEnabled() || d.pbLoad->isEnabled() || d.pbLoadBackup->isEnabled());
        EXPECT_FALSE(d.pbCalibrate->isVisible());
        Click(d.pbWrite);
        EXPECT_TRUE(home.Backups().isEmpty());
    }
    // A controller that does not answer: the read says so, and Write and Calibrate Axis
    // wait for a read that works.
    Protocol_GRBL unconnected;
    auto d = OpenEditor(&unconnected);
    EXPECT_EQ(Status(*d), QStringLiteral("Communication with controller failed"));
    EXPECT_EQ(d->widget->topLevelItemCount(), 0);
    EXPECT_FALSE(d->pbWrite->isEnabled());
    EXPECT_FALSE(d->pbCalibrate->isEnabled());
    Click(d->pbWrite);
    EXPECT_TRUE(home.Backups().isEmpty());
}

TEST(MachineSettingsEditor, NoBackupNoWriteAndNoChangeFromTheWheel)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    auto d = OpenEditor(&rig.protocol);
    // Turning the wheel over a field without the focus scrolls past it: nothing changes.
    auto *field = qobject_cast<QAbstractSpinBox *>(d->widget->Editor(110));
    ASSERT_NE(field, nullptr);
    d->pbRead->setFocus();
    QWheelEvent wheel(QPointF(5, 5), field->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
    EXPECT_EQ(Shown(*d, 110), QStringLiteral("6000.000"));
    EXPECT_FALSE(d->HasChanges());

    // Where no backup can be written, nothing is written to the controller.
    TypeValue(*d, 110, QStringLiteral("5000"));
    const QString folder = home.BackupFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Click(d->pbWrite);
    EXPECT_TRUE(Status(*d).startsWith(QStringLiteral("The controller's settings could not be backed up to ")))
        << Status(*d).toStdString();
    EXPECT_TRUE(Status(*d).endsWith(QStringLiteral("; nothing was written.")));
    EXPECT_TRUE(rig.Logged(QStringLiteral("SET ")).isEmpty());
    EXPECT_TRUE(d->HasChanges());
}
