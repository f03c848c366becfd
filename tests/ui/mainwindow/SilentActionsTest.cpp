// Actions that used to do nothing and say nothing, on the real window: each does its work
// or says why it cannot.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/state/AppState.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/support/TestSupport.h"
#include "ui/mainwindow/MainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

DeviceProfile Device(const char *type)
{
    const ProtocolDescriptor *descriptor = ProtocolDescriptor::FindByName(QString::fromLatin1(type));
    DeviceProfile device = descriptor ? DeviceProfile::FromDescriptor(*descriptor) : DeviceProfile();
    device.Name = QString::fromLatin1(type);
    device.DisplayName = device.Name + QStringLiteral(" test");
    device.HomeOnStartup = false;
    device.ConnectionType = ConnKind_None;
    return device;
}

// Clicks the button of that text in the next message box that opens; what the box said
// goes to seen.
void AnswerNextBox(const QString &button, QStringList *seen)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [button, seen, poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, *poll);
            return;
        }
        if (seen)
            *seen << box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        box->reject();
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

TEST(SilentActions, ImportedRuidaJobFileWithFillsAsksAndSavesOnContinue)
{
    RegisterDspProtocols();
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    CutSetting *fill = CutSettingForLayer(2, false);
    const CutSetting kept = *fill; // the tables outlive the test
    fill->subLayers.resize(1);
    fill->doOutput = true;
    fill->Primary().type = CutType_Scan;
    fill->Primary().speed = 200;
    fill->Primary().maxPower = 30;
    fill->Primary().interval = 0.5f;
    const QString svg = rig.Write(QStringLiteral("sq.svg"), kSquareSvg);
    ASSERT_TRUE(rig.window->ImportFile(svg, Point2(100, 100), true, false));
    for (Shape *s : TopLevelShapes())
        s->cutSetting = fill;

    DeviceProfile ruida = Device("Ruida");
    rig.window->UpdateDeviceUi(&ruida, QString(), false);
    ASSERT_TRUE(App().CurrentProtocol);
    rig.chosen = rig.folder + QStringLiteral("/design.rd");
    ASSERT_TRUE(rig.window->JobGate(3)) << gNotices.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(rig.chosen));

    DeviceProfile grbl = Device("GRBL");
    rig.window->UpdateDeviceUi(&grbl, QString(), false);
    ASSERT_TRUE(rig.window->ImportFile(rig.chosen, Point2(200, 200), true, false));
    // The scan lines come back as one path of many runs, on the layer their colour gives.
    auto *group = static_cast<GroupShape *>(TopLevelShapes().last());
    PathShape *scanLines = nullptr;
    for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c))
        if (c->Type() == Shape::Type_Path
            && (!scanLines || static_cast<PathShape *>(c)->prims.size() > scanLines->prims.size()))
            scanLines = static_cast<PathShape *>(c);
    ASSERT_TRUE(scanLines && scanLines->prims.size() > 4);
    scanLines->cutSetting = fill;
    Ui_MainWindow &form = rig.window->Form();

    // Cancel: nothing written, and the status line says why.
    rig.chosen = rig.folder + QStringLiteral("/again.gc");
    QStringList seen;
    AnswerNextBox(QStringLiteral("Cancel"), &seen);
    form.actionSave_cut_file->trigger();
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open shapes skipped")});
    EXPECT_FALSE(QFile::exists(rig.chosen));
    EXPECT_EQ(rig.window->StatusText(), QStringLiteral("Job cancelled."));

    // Continue: the job is written without the open fills.
    AnswerNextBox(QStringLiteral("Continue"), &seen);
    form.actionSave_cut_file->trigger();
    EXPECT_TRUE(QFile::exists(rig.chosen)) << gNotices.join('\n').toStdString();
    rig.window->UpdateDeviceUi(nullptr, QString(), false);
    *fill = kept;
}
