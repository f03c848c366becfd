// The laser dock's "Enable Red Light" switch: the galvo's red pointer, kept on between jobs.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/ConstantTables.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/MainForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>

// Builds and refreshes the switch and passes the user's clicks to the current protocol. The box
// starts hidden; UpdateRedLightBox shows it for a galvo that allows communication and takes its
// state from the device profile. A missing form grid means no box, which the refresh tolerates.
void MainWindow::SetupRedLightBox()
{
    if (!form->gridLayout)
        return;
    cbEnableRedLight = new QCheckBox(tr("Enable Red Light"), form->gridLayout->parentWidget());
    cbEnableRedLight->setObjectName(QStringLiteral("cbEnableRedLight"));
    cbEnableRedLight->setStyleSheet(SwitchStyleSheet());
    cbEnableRedLight->hide();
    // The job-origin controls share this cell; they are hidden whenever the box shows.
    form->gridLayout->addWidget(cbEnableRedLight, 4, 2, 1, 2);
    connect(cbEnableRedLight, &QCheckBox::stateChanged, this, &MainWindow::EnableRedLight_StateChanged);
}

void MainWindow::UpdateRedLightBox()
{
    if (!cbEnableRedLight)
        return;
    Protocol *protocol = App().CurrentProtocol;
    const bool galvo = protocol && protocol->IsGalvo() && protocol->AllowsComms();
    bool on = false;
    if (galvo && App().CurrentDeviceProfile)
        App().CurrentDeviceProfile->GetBool("RedLightAlways", on);
    // Without the blocker, setChecked would emit stateChanged and a mere refresh would send
    // SetRedLight to the device.
    const QSignalBlocker block(cbEnableRedLight);
    cbEnableRedLight->setChecked(galvo && on);
    cbEnableRedLight->setVisible(galvo);
}

void MainWindow::EnableRedLight_StateChanged(int state)
{
    // Any nonzero check state counts as on.
    if (Protocol *protocol = App().CurrentProtocol)
        protocol->SetRedLight(state != 0);
}
