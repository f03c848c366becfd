/*
 * Walks the user through a two-page search of this computer's ports and hands back one of the
 * laser controllers it found. Arriving at the second page runs the scan on the GUI thread behind a
 * progress dialog, then fills the list from the records the discovery object holds. Row n of the
 * tree is record n of FoundDevices, so a selected row serves directly as an index and the tree
 * must stay unsorted. Selecting a row decides whether Finish is enabled, and accepting copies that
 * record to SelectedDevice before deviceChosen is called.
 */
#include "ui/devices/DeviceDiscoveryWizard.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "laser/discovery/DeviceDiscovery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

// A local static is built on first use, so it does not depend on static initialisation order. It
// stays null until SetDiscoverySystem fills it.
std::shared_ptr<DiscoverySystem> &SystemSlot()
{
    static std::shared_ptr<DiscoverySystem> slot;
    return slot;
}

const char *const kProductName = "KerfXpert";

// The scan looks at the ports of this computer only.
QString NetworkLaserHint()
{
    // A free function has no tr of its own; naming the class also files the text under its
    // translation context. BuildForm shows it on the first page and FillDeviceList repeats it when
    // a complete scan finds nothing.
    return DeviceDiscoveryWizard::tr("A laser on the network (Ethernet or Wi-Fi) is not found by this scan: "
                                     "add it with Create Manually in the device list, choosing Ethernet/UDP "
                                     "as its connection and typing its address.");
}

} // namespace

// The constructor reads the slot, so call this before creating the wizard that is to use the
// system.
void DeviceDiscoveryWizard::SetDiscoverySystem(std::shared_ptr<DiscoverySystem> system)
{
    SystemSlot() = std::move(system);
}

// BuildForm must come before connectSlotsByName, which finds the on_object_signal slots through
// the names of widgets that already exist.
DeviceDiscoveryWizard::DeviceDiscoveryWizard(QWidget *parent) : QWizard(parent)
{
    RegisterConnectionKinds();
    discovery = std::make_unique<DeviceDiscovery>(SystemSlot());
    BuildForm();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    QMetaObject::connectSlotsByName(this);
}

// Defined here, where DeviceDiscovery is a complete type: unique_ptr cannot delete through the
// header's forward declaration.
DeviceDiscoveryWizard::~DeviceDiscoveryWizard() = default;

void DeviceDiscoveryWizard::BuildForm()
{
    // connectSlotsByName matches the wizard itself too, so this name ties currentIdChanged and
    // accepted to their slots.
    setObjectName(QStringLiteral("DeviceDiscoveryWizard"));
    resize(792, 396);
    setWizardStyle(QWizard::MacStyle);
    setWindowTitle(tr("Device Discovery Wizard"));

    auto *page1 = new QWizardPage(this);
    page1->setObjectName(QStringLiteral("wizardPage1"));
    auto *v = new QVBoxLayout(page1);
    v->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(page1);
    label->setObjectName(QStringLiteral("label"));
    QFont big = label->font();
    big.setPointSize(12);
    label->setFont(big);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setText(tr("Be sure your device is connected via USB, and click Next\n\nWe will scan for "
                      "connected devices\nand attempt to find ones we recognize."));
    v->addWidget(label);
    lblNetwork = new QLabel(NetworkLaserHint(), page1);
    lblNetwork->setObjectName(QStringLiteral("lblNetwork"));
    lblNetwork->setWordWrap(true);
    lblNetwork->setAlignment(Qt::AlignCenter);
    v->addWidget(lblNetwork);
    // A port the system does not list (Bluetooth serial, a socat link, a udev name) is typed.
    lblExtraPort = new QLabel(tr("Also look at this port (a device path the system does not list):"), page1);
    lblExtraPort->setObjectName(QStringLiteral("lblExtraPort"));
    lblExtraPort->setWordWrap(true);
    leExtraPort = new QLineEdit(page1);
    leExtraPort->setObjectName(QStringLiteral("leExtraPort"));
    leExtraPort->setPlaceholderText(QStringLiteral("/dev/rfcomm0"));
    lblExtraPort->setBuddy(leExtraPort);
    v->addWidget(lblExtraPort);
    v->addWidget(leExtraPort);
    setPage(0, page1);

    auto *page2 = new QWizardPage(this);
    page2->setObjectName(QStringLiteral("wizardPage2"));
    auto *grid = new QGridLayout(page2);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 1);
    tvDevices = new QTreeWidget(page2);
    tvDevices->setObjectName(QStringLiteral("tvDevices"));
    tvDevices->setColumnCount(3);
    tvDevices->setRootIsDecorated(false);
    tvDevices->header()->setStretchLastSection(true);
    grid->addWidget(tvDevices, 1, 1);
    lblStatus = new QLabel(page2);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    grid->addWidget(lblStatus, 2, 1);
    grid->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 1);
    grid->addItem(new QSpacerItem(87, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 7);
    // Id 1 is what the currentIdChanged slot tests for before it scans.
    setPage(1, page2);
}

// Refers to the discovery object's own list: a later scan changes its contents, and the reference
// must not outlive the wizard.
const QVector<DiscoveredDevice> &DeviceDiscoveryWizard::FoundDevices() const
{
    return discovery->FoundDevices;
}

// Scans each time the user arrives at the second page, so going back and clicking Next scans
// afresh.
void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_currentIdChanged(int id)
{
    if (id != 1)
        return;
    InitDeviceListHeader();
    // Nothing of an earlier scan stays on show while this one runs.
    tvDevices->clear();
    lblStatus->setText(tr("Scanning for connected devices..."));
    // setText only schedules a paint, and the scan keeps this thread busy, so the label is painted
    // at once.
    lblStatus->repaint();
    DeviceDiscover();
    FillDeviceList();
}

void DeviceDiscoveryWizard::InitDeviceListHeader()
{
    tvDevices->setColumnCount(3);
    tvDevices->setHeaderLabels({tr("Device info"), tr("Type", "device type"),
                                tr("Connection", "connection type")});
    tvDevices->setColumnWidth(0, 300);
    tvDevices->setColumnWidth(1, 60);
    tvDevices->setColumnWidth(2, 90);
}

void DeviceDiscoveryWizard::DeviceDiscover()
{
    // The callbacks below process events during a scan, so a second call can arrive meanwhile. It
    // leaves the running scan's dialog and flags alone.
    if (scanning)
        return;
    scanning = true;
    scanCancelled = false;
    // Turns null if the dialog is deleted while events are processed; the callbacks test for that.
    QPointer<QProgressDialog> dialog = new QProgressDialog(this);
    progress = dialog;
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setLabelText(tr("Scanning for connected devices..."));
    dialog->setCancelButtonText(tr("Cancel"));
    dialog->setMinimumWidth(300);
    dialog->setMinimumDuration(0);
    // Reaching the maximum would otherwise reset and hide the dialog while the scan may still be
    // working.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setWindowModality(Qt::WindowModal);

    discovery->started = [dialog](int maximum) {
        if (!dialog)
            return;
        dialog->setRange(0, maximum);
        dialog->setValue(0);
        dialog->show();
        QApplication::processEvents();
        QThread::msleep(10);
        dialog->setValue(0);
    };
    // Held at the maximum: with a range of 40, a report of 43 shows as 40.
    discovery->control.progress = [dialog](int value) {
        if (dialog)
            dialog->setValue(qMin(value, dialog->maximum()));
    };
    // Processing events here lets a click on Cancel arrive during the scan. A dialog that has gone
    // counts as cancelled.
    discovery->control.cancelled = [dialog]() {
        QApplication::processEvents();
        return !dialog || dialog->wasCanceled();
    };
    // Emptied first, so a path typed for an earlier scan is not tried again once the field has
    // changed.
    discovery->extraPorts.clear();
    if (!leExtraPort->text().trimmed().isEmpty())
        discovery->extraPorts << leExtraPort->text().trimmed();
    const bool complete = discovery->DeviceDiscover();
    scanCancelled = !complete;
    // The callbacks are bound to this scan's dialog and are dropped before it is deleted.
    discovery->started = nullptr;
    discovery->control.progress = nullptr;
    discovery->control.cancelled = nullptr;
    // Cleared ahead of the delete, so ScanProgress then gives null and not the address of a
    // deleted dialog.
    progress = nullptr;
    delete dialog.data();
    scanning = false;
}

// Sizes lose their fraction: 400.7 by 300 at 115200 baud reads "Name (400mm x 300mm) at
// /dev/ttyUSB0 115200 baud". An empty port or a baud rate of 0 leaves its part out. arg works on
// the literal alone, so a percent sign in the device's name is not taken for a placeholder.
QString DeviceDiscoveryWizard::RowText(const DiscoveredDevice &d)
{
    QString text = d.DisplayName
        + QStringLiteral(" (%1mm x %2mm)").arg(int(d.Width)).arg(int(d.Height));
    if (!d.Port.isEmpty())
        text += QStringLiteral(" at ") + d.Port;
    if (d.BaudRate != 0)
        text += QStringLiteral(" %1 baud").arg(d.BaudRate);
    return text;
}

// The order decides: an unsupported DSP controller reads "(Not Supported)", and "(GCode)" is what
// remains when no flag applies.
QString DeviceDiscoveryWizard::TypeText(const DiscoveredDevice &d)
{
    if (!d.Supported)
        return tr("(Not Supported)", "unsupported controller type");
    if (d.IsDSP)
        return tr("(DSP)", "dsp controller type");
    if (d.IsGalvo)
        return tr("(Galvo)", "galvo controller type");
    return tr("(GCode)", "gcode controller type");
}

// A kind the lookup does not know gives an empty column.
QString DeviceDiscoveryWizard::ConnectionText(const DiscoveredDevice &d)
{
    const ConnectionKindInfo *kind = FindConnectionKind(d.ConnectionType);
    return kind ? kind->label : QString();
}

void DeviceDiscoveryWizard::FillDeviceList()
{
    setButtonText(QWizard::FinishButton, tr("Add Device"));
    tvDevices->clear();
    lblStatus->clear();
    for (const DiscoveredDevice &d : discovery->FoundDevices)
        tvDevices->addTopLevelItem(
            new QTreeWidgetItem(QStringList{RowText(d), TypeText(d), ConnectionText(d)}));
    if (scanCancelled)
        lblStatus->setText(tr("The scan was cancelled; the list holds what was found before."));
    // An empty list switches Finish off here; otherwise selecting the first row lets the selection
    // slot decide.
    QAbstractButton *finish = button(QWizard::FinishButton);
    if (tvDevices->topLevelItemCount() == 0) {
        if (!scanCancelled)
            lblStatus->setText(tr("No devices were found.") + QLatin1Char('\n') + NetworkLaserHint());
        finish->setEnabled(false);
    } else {
        tvDevices->setCurrentItem(tvDevices->topLevelItem(0));
        tvDevices->topLevelItem(0)->setSelected(true);
    }
    // A typed port that could not be used says why.
    QStringList lines;
    for (const QString &skipped : qAsConst(discovery->skippedPorts))
        lines << tr("Could not open %1").arg(skipped);
    for (const QString &port : qAsConst(discovery->unansweredPorts))
        lines << tr("No controller answered on %1").arg(port);
    // Added last, because selecting a row clears lblStatus. Text already there stays on top.
    if (!lines.isEmpty()) {
        if (!lblStatus->text().isEmpty())
            lines.prepend(lblStatus->text());
        lblStatus->setText(lines.join(QLatin1Char('\n')));
    }
}

// Gives -1 when nothing is selected; callers check the range before indexing FoundDevices.
int DeviceDiscoveryWizard::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = tvDevices->selectedItems();
    return selected.isEmpty() ? -1 : tvDevices->indexOfTopLevelItem(selected.first());
}

void DeviceDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    lblStatus->clear();
    QAbstractButton *finish = button(QWizard::FinishButton);
    const int row = SelectedIndex();
    if (row < 0 || row >= discovery->FoundDevices.size()) {
        finish->setEnabled(false);
        return;
    }
    if (!discovery->FoundDevices[row].Supported) {
        lblStatus->setText(tr("The selected device is not currently supported by %1.")
                               .arg(QLatin1String(kProductName)));
        finish->setEnabled(false);
        return;
    }
    finish->setEnabled(true);
}

// Without a valid row, SelectedDevice keeps its defaults and deviceChosen is not called.
void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_accepted()
{
    const int row = SelectedIndex();
    if (row < 0 || row >= discovery->FoundDevices.size())
        return;
    SelectedDevice = discovery->FoundDevices[row];
    if (deviceChosen)
        deviceChosen(SelectedDevice);
}

QStringList DeviceDiscoveryWizard::RowTexts() const
{
    QStringList rows;
    for (int i = 0; i < tvDevices->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tvDevices->topLevelItem(i);
        rows.append(item->text(0) + QStringLiteral(" | ") + item->text(1) + QStringLiteral(" | ")
                    + item->text(2));
    }
    return rows;
}

// picked is needed besides the dialog code: accepting without a selected row never calls
// deviceChosen, and chosen is then left as it was.
bool RunDeviceDiscoveryWizard(QWidget *parent, DiscoveredDevice &chosen)
{
    DeviceDiscoveryWizard wizard(parent);
    bool picked = false;
    wizard.deviceChosen = [&](const DiscoveredDevice &d) {
        chosen = d;
        picked = true;
    };
    return wizard.exec() == QDialog::Accepted && picked;
}
