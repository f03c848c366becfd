/*
 * Leads the user through a focus calibration. A timer holds the first page shut until the machine
 * link is open; entering page id 4 reads the test program from the resources, adapts its heights
 * to the support picked on page id 2 and sends it; leaving that page forward stores the mean of
 * the two readings in the device profile. The caller sets deviceProfile and protocol after
 * construction, and the readings page picks the profile up when it is initialized. Cancelling
 * stops a pattern this wizard has sent if the protocol is still busy.
 */
#include "ui/devices/Vantorex2CalibrateWizard.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "ui/devices/VantorexMachineLink.h"
#include "ui/devices/VantorexResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace VantorexPages;

namespace {

// Pads the number to two digits: 3 gives "Calibration_Lineart_03.png".
QString Picture(int n) { return QStringLiteral(":/res/vantorex/Calibration_Lineart_%1.png").arg(n, 2, 10, QLatin1Char('0')); }

QDoubleSpinBox *OffsetBox(QWidget *parent, const char *name)
{
    auto *sb = new QDoubleSpinBox(parent);
    sb->setObjectName(QLatin1String(name));
    sb->setDecimals(1);
    // The range and the single decimal also apply to a value loaded from the profile: a stored 20
    // would appear as 15.
    sb->setRange(-10.0, 15.0);
    sb->setValue(0.0);
    sb->setAlignment(Qt::AlignCenter);
    return sb;
}

// Shared by the stored setting and the displayed text, so both rest on the same number: 2.0 and
// 3.0 give 2.5.
float Mean(double vertical, double horizontal) { return (float(vertical) + float(horizontal)) * 0.5f; }

} // namespace

// QWizard calls this when the page is reached with Next. The profile is fetched here and not in
// the constructor, because the caller can set it on the wizard only once the pages are already
// built.
void VantorexEnterCalibratePage::initializePage()
{
    if (auto *w = qobject_cast<Vantorex2CalibrateWizard *>(wizard()))
        deviceProfile = w->deviceProfile;
    float offset = 0.0f;
    if (deviceProfile)
        deviceProfile->GetFloat("CalibrationZOffset", offset);
    // Both boxes start at the same value, so leaving them alone gives that value back as the mean:
    // 2.5 and 2.5 give 2.5. A box whose value changes here also runs ShowComputed.
    sbCalibrateVertical->setValue(double(offset));
    sbCalibrateHorizontal->setValue(double(offset));
}

// Runs on Next but not on Back, so going back stores nothing. Without a profile the page is still
// left and the result is not kept.
bool VantorexEnterCalibratePage::validatePage()
{
    if (deviceProfile)
        deviceProfile->SetFloat("CalibrationZOffset",
                                Mean(sbCalibrateVertical->value(), sbCalibrateHorizontal->value()));
    return true;
}

// addPage numbers the pages from 0 in the order of the calls. WatchConnection relies on id 0 and
// the currentIdChanged slot on id 4, so inserting or moving a page means adapting both.
Vantorex2CalibrateWizard::Vantorex2CalibrateWizard(QWidget *parent) : QWizard(parent)
{
    InitVantorexResources();
    setObjectName(QStringLiteral("Vantorex2CalibrateWizard"));
    resize(1019, 599);
    setMinimumSize(542, 566);
    setWindowTitle(tr("Vantorex2 Calibration"));

    // Gives a page its picture and its id, and returns the layout so that the caller can put
    // further widgets below the picture.
    auto page = [this](QWizardPage *p, const char *name, int picture) {
        p->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(p);
        AddPicture(p, layout, Picture(picture));
        addPage(p);
        return layout;
    };
    wizardPage1 = new VantorexGatePage(this);
    QVBoxLayout *l = page(wizardPage1, "wizardPage1", 1);
    lblConnectStatus = AddText(wizardPage1, l, tr("Vantorex 2 not detected. Ensure it is turned on and connected via USB."));
    lblConnectStatus->setObjectName(QStringLiteral("lblConnectStatus"));
    QFont big = lblConnectStatus->font();
    big.setPointSize(13);
    lblConnectStatus->setFont(big);
    lblConnectStatus->setMinimumHeight(20);

    auto *p2 = new QWizardPage(this);
    AddText(p2, page(p2, "wizardPage2", 2), tr("Remove the rubber aperture nozzle."));

    auto *p3 = new QWizardPage(this);
    l = page(p3, "wizardPage3", 3);
    auto *grid = new QGridLayout;
    auto *support = new QLabel(tr("Choose the type of support you are using:"), p3);
    support->setWordWrap(true);
    support->setAlignment(Qt::AlignCenter);
    auto *card = new QLabel(tr("Position a FOCUS calibration card in the center of your workspace."), p3);
    card->setWordWrap(true);
    card->setAlignment(Qt::AlignCenter);
    cbSupportHeight = new QComboBox(p3);
    cbSupportHeight->setObjectName(QStringLiteral("cbSupportHeight"));
    // The order of the items matters: AdjustForSupport takes index 1 for the tray, and the 16 mm
    // it adds is the difference between the two supports, 26 - 10.
    cbSupportHeight->addItem(tr("Silicone Mats (10mm)"));
    cbSupportHeight->addItem(tr("Metal Cutting Tray (26mm)"));
    cbSupportHeight->setCurrentIndex(0);
    grid->addWidget(support, 0, 0);
    grid->addWidget(card, 0, 1);
    grid->addWidget(cbSupportHeight, 1, 0);
    l->addLayout(grid);

    auto *p4 = new QWizardPage(this);
    AddText(p4, page(p4, "wizardPage4", 4),
            tr("Close the lid and press the laser 'Enable' button on the right corner.") + QStringLiteral("<br>")
                + tr("It will light up RED when enabled."));

    wizardPage5 = new VantorexEnterCalibratePage(this);
    l = page(wizardPage5, "wizardPage5", 5);
    AddText(wizardPage5, l, tr("Choose the numbers that correspond with the thinnest lines and enter their values below:"));
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(tr("Thinnest vertical line"), wizardPage5), 0, 0, Qt::AlignRight);
    wizardPage5->sbCalibrateVertical = OffsetBox(wizardPage5, "sbCalibrateVertical");
    form->addWidget(wizardPage5->sbCalibrateVertical, 0, 1);
    form->addWidget(new QLabel(tr("Thinnest horizontal line"), wizardPage5), 1, 0, Qt::AlignRight);
    wizardPage5->sbCalibrateHorizontal = OffsetBox(wizardPage5, "sbCalibrateHorizontal");
    form->addWidget(wizardPage5->sbCalibrateHorizontal, 1, 1);
    l->addLayout(form);
    lblComputedCalibration = AddText(wizardPage5, l, tr("Computed calibration value:"));
    lblComputedCalibration->setObjectName(QStringLiteral("lblComputedCalibration"));
    lblComputedCalibration->setTextFormat(Qt::PlainText);
    lblSendStatus = AddText(wizardPage5, l, QString());
    lblSendStatus->setObjectName(QStringLiteral("lblSendStatus"));
    lblSendStatus->hide();
    // Connected once lblComputedCalibration exists, since ShowComputed writes to it. The overload
    // is named because valueChanged can also exist with a text argument.
    connect(wizardPage5->sbCalibrateVertical, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &Vantorex2CalibrateWizard::ShowComputed);
    connect(wizardPage5->sbCalibrateHorizontal, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &Vantorex2CalibrateWizard::ShowComputed);

    auto *p6 = new QWizardPage(this);
    AddText(p6, page(p6, "wizardPage6", 6), tr("Re-attach the aperture nozzle."));

    setWizardStyle(QWizard::MacStyle);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/vantorex/fenwold_bulb_blur.png")));
    // Binds the currentIdChanged slot through the object name set at the top; under another name
    // the slot would not run and no pattern would be sent.
    QMetaObject::connectSlotsByName(this);
    // With shown false the first tick applies its finding whichever way it goes, even when
    // detected already agrees with it.
    detected = true;
    shown = false;
    startTimer(250, Qt::CoarseTimer);
    // Closed until the watch has seen the machine.
    wizardPage1->SetOpen(false);
}

QString Vantorex2CalibrateWizard::ComputedText(double vertical, double horizontal)
{
    const float mean = Mean(vertical, horizontal);
    return tr("Computed calibration value: %1 mm").arg(double(mean), 4, 'g', 1);
}

void Vantorex2CalibrateWizard::ShowComputed()
{
    lblComputedCalibration->setText(
        ComputedText(wizardPage5->sbCalibrateVertical->value(), wizardPage5->sbCalibrateHorizontal->value()));
}

void Vantorex2CalibrateWizard::timerEvent(QTimerEvent *) { WatchConnection(); }

// Acts on a change and not on each tick, so the label and the gate are not rewritten four times a
// second. If the link is lost while page 0 is open, detected turns false and the page closes
// again.
void Vantorex2CalibrateWizard::WatchConnection()
{
    // Past the first page the gate is left alone; after a return to page 0 the next tick catches
    // up with the link.
    if (currentId() != 0)
        return;
    if (VantorexMachineLink::ConnectionOpen()) {
        if (!detected || !shown) {
            detected = true;
            wizardPage1->SetOpen(true);
            lblConnectStatus->setText(tr("Vantorex detected. You are ready to start the calibration process."));
        }
    } else if (detected || !shown) {
        detected = false;
        lblConnectStatus->setText(tr("Vantorex not detected. Ensure it is turned on and connected via USB."));
        wizardPage1->SetOpen(false);
    }
    shown = true;
}

// Copies the text byte by byte and rewrites the whole number behind a 'Z': for index 1, "G0Z10"
// becomes "G0Z26" while "G0Z50" stays. The scan ends at the first non-digit, so the fraction is
// kept: "Z3.5" becomes "Z19.5".
QByteArray Vantorex2CalibrateWizard::AdjustForSupport(const QByteArray &program, int supportIndex)
{
    if (supportIndex != 1)
        return program;
    QByteArray out;
    out.reserve(program.size() + program.size() / 16);
    const int n = program.size();
    for (int i = 0; i < n;) {
        const char c = program.at(i++);
        out += c;
        if (c != 'Z')
            continue;
        int end = i;
        while (end < n && program.at(end) >= '0' && program.at(end) <= '9')
            ++end;
        // No digit follows directly, as in "Z-5": the next rounds copy the rest unchanged.
        if (end == i)
            continue;
        const QByteArray digits = program.mid(i, end - i);
        bool ok = false;
        const qlonglong z = digits.toLongLong(&ok);
        // A number too long for qlonglong leaves ok false and goes out as it was read.
        out += ok && z != 50 ? QByteArray::number(z + 16) : digits;
        i = end;
    }
    return out;
}

void Vantorex2CalibrateWizard::SendTestProgram()
{
    QFile file(QStringLiteral(":/res/vantorex/vantorex2-calibration.gc"));
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = tr("The calibration program is missing from this build.");
    } else {
        const QByteArray program = AdjustForSupport(file.readAll(), cbSupportHeight->currentIndex());
        // A pattern still burning is not queued behind: a second card is burnt only on request.
        if (VantorexMachineLink::SendGCode(protocol, program, &why, 0)) {
            // Lets done tell this wizard's pattern from other work on the machine; a failed send
            // does not set it.
            programSent = true;
            lblSendStatus->hide();
            return;
        }
    }
    lblSendStatus->setText(tr("The calibration pattern was not burnt: %1").arg(why));
    lblSendStatus->show();
}

void Vantorex2CalibrateWizard::on_Vantorex2CalibrateWizard_currentIdChanged(int id)
{
    // Id 4 is wizardPage5, so the pattern is sent as the page asking for its numbers opens.
    if (id == 4)
        SendTestProgram();
}

// Finish, Cancel and closing the window all end up here. After Finish a pattern still running is
// left to complete.
void Vantorex2CalibrateWizard::done(int result)
{
    // A cancelled calibration does not go on burning: the pattern still running is stopped.
    if (result == QDialog::Rejected && programSent && protocol && protocol->IsBusy())
        protocol->Stop();
    QWizard::done(result);
}
