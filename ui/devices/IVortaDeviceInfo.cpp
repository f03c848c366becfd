#include "ui/devices/IVortaDeviceInfo.h"

#include "CoreGui/laser/Protocol_GCode_Base.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *Row(QGroupBox *box, QGridLayout *grid, int row, const QString &caption, const char *name)
{
    grid->addWidget(new QLabel(caption, box), row, 0);
    auto *value = new QLabel(QStringLiteral("0"), box);
    value->setObjectName(QLatin1String(name));
    value->setAlignment(Qt::AlignCenter);
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

IVortaDeviceInfo::IVortaDeviceInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IVortaDeviceInfo"));
    resize(264, 281);
    setWindowTitle(tr("iVorta"));
    auto *top = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("iVorta Device"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *g1 = new QGridLayout(groupBox);
    lblName = Row(groupBox, g1, 0, tr("Name:"), "lblName");
    lblSoftwareVersion = Row(groupBox, g1, 1, tr("Software Version:"), "lblSoftwareVersion");
    lblHardwareVersion = Row(groupBox, g1, 2, tr("Hardware Version:"), "lblHardwareVersion");
    top->addWidget(groupBox, 4);
    groupBox_2 = new QGroupBox(tr("Status"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *g2 = new QGridLayout(groupBox_2);
    lblRoomTemp = Row(groupBox_2, g2, 0, tr("Room Temperature:"), "lblRoomTemp");
    lblOutletTemp = Row(groupBox_2, g2, 1, tr("Outlet Temperature:"), "lblOutletTemp");
    lblTankTemp = Row(groupBox_2, g2, 2, tr("Tank Temperature:"), "lblTankTemp");
    pbRefresh = new QPushButton(tr("Refresh"), groupBox_2);
    pbRefresh->setObjectName(QStringLiteral("pbRefresh"));
    g2->addWidget(pbRefresh, 3, 0, 1, 2);
    top->addWidget(groupBox_2, 5);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->hide();
    top->addWidget(lblStatus);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
    QTimer::singleShot(10, this, &IVortaDeviceInfo::first_shown);
}

void IVortaDeviceInfo::first_shown() { Refresh(); }

void IVortaDeviceInfo::on_pbRefresh_clicked() { Refresh(); }

QString IVortaDeviceInfo::Shown(const QByteArray &text)
{
    QString out;
    for (const QChar c : QString::fromUtf8(text))
        if (c.isPrint())
            out += c;
    if (out.size() > 64)
        out = out.left(63) + QChar(0x2026);
    return out;
}

void IVortaDeviceInfo::Refresh()
{
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol);
    if (!gcode) {
        lblStatus->setText(tr("No iVorta laser is selected."));
        lblStatus->show();
        return;
    }
    const bool answered = gcode->ReadDeviceInfo();
    gcode->ReadAdcValues();
    lblName->setText(Shown(gcode->deviceName));
    lblSoftwareVersion->setText(Shown(gcode->softwareVersion));
    lblHardwareVersion->setText(Shown(gcode->hardwareVersion));
    lblRoomTemp->setText(QStringLiteral("%1").arg(double(gcode->temperatures[0]), 0, 'g', 6));
    lblOutletTemp->setText(QStringLiteral("%1").arg(double(gcode->temperatures[1]), 0, 'g', 6));
    lblTankTemp->setText(QStringLiteral("%1").arg(double(gcode->temperatures[2]), 0, 'g', 6));
    if (answered) {
        lblStatus->hide();
    } else {
        lblStatus->setText(tr("The laser did not answer: the values shown are the last ones it sent."));
        lblStatus->show();
    }
}
