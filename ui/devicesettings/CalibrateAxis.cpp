#include "ui/devicesettings/CalibrateAxis.h"

#include "CoreGui/laser/Protocol.h"
#include "core/prefs/Prefs.h"
#include "ui/devicesettings/MachineSettingsFile.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

namespace {

QString Number(double v)
{
    return QString::number(v, 'g', 6);
}

QDoubleSpinBox *DistanceBox(QWidget *parent, const char *name, const QString &tip)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(4);
    box->setRange(0.1, 5000.0);
    box->setSingleStep(0.1);
    box->setValue(100.0);
    box->setToolTip(tip);
    return box;
}

} // namespace

CalibrateAxis::CalibrateAxis(const MachineSettingValues &values, const QMap<QString, qint32> &axes,
                             const QMap<QString, QString> &labels, Protocol *protocol, QWidget *parent)
    : QDialog(parent), protocol(protocol), values(values), axes(axes), labels(labels)
{
    SetupUi();
    if (!protocol) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    {
        const QSignalBlocker block(cbAxis);
        for (auto it = axes.cbegin(); it != axes.cend(); ++it)
            cbAxis->addItem(it.key());
    }
    const Prefs *prefs = Prefs::Singleton();
    QString first = axes.isEmpty() ? QString() : axes.firstKey();
    if (prefs && axes.contains(prefs->CalibAxisName))
        first = prefs->CalibAxisName;
    for (auto it = axes.cbegin(); it != axes.cend(); ++it) {
        currentSteps[it.key()] = values.value(it.value()).toDouble();
        newSteps[it.key()] = currentSteps[it.key()];
        actual[it.key()] = 0.0;
    }
    SelectAxis(first);
}

void CalibrateAxis::SetupUi()
{
    setObjectName(QStringLiteral("CalibrateAxis"));
    resize(325, 260);
    setWindowTitle(tr("Calibrate Axis"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    gridLayout_2 = new QGridLayout(this);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(6, 6, 6, 6);
    gridLayout_2->addLayout(gridLayout, 0, 0);
    auto text = [this](const char *name, const QString &t) {
        auto *l = new QLabel(t, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    label = text("label", tr("Calibration Axis"));
    cbAxis = new QComboBox(this);
    cbAxis->setObjectName(QStringLiteral("cbAxis"));
    cbAxis->setToolTip(tr("Axis to be calibrated (Axes other than X, Y, and Z may be called something different on your machine)"));
    lblCurStepsHeader = text("lblCurStepsHeader", tr("Current steps/mm"));
    lblCurSteps = text("lblCurSteps", QStringLiteral("100"));
    lblCurSteps->setToolTip(tr("Current step value from your controller"));
    label_4 = text("label_4", tr("Requested Distance"));
    dsReqDist = DistanceBox(this, "dsReqDist", tr("Distance you told the machine to move (units do not matter)"));
    label_5 = text("label_5", tr("Actual Distance"));
    dsActDist = DistanceBox(this, "dsActDist", tr("Actual distance the axis moved (units do not matter)"));
    lblNewStepsHeader = text("lblNewStepsHeader", tr("New steps/mm"));
    lblNewSteps = text("lblNewSteps", QStringLiteral("101"));
    lblNewSteps->setToolTip(tr("Step value to be written to your controller"));
    lblQueued = text("lblQueued", tr("Queued Changes"));
    lblQueued->setAlignment(Qt::AlignCenter);
    listChanges = new QListWidget(this);
    listChanges->setObjectName(QStringLiteral("listChanges"));
    QFont font = listChanges->font();
    font.setPointSize(12);
    listChanges->setFont(font);
    listChanges->setFocusPolicy(Qt::NoFocus);
    listChanges->setResizeMode(QListView::Adjust);
    pbWrite = new QPushButton(tr("Write"), this);
    pbWrite->setObjectName(QStringLiteral("pbWrite"));
    pbWrite->setToolTip(tr("Write new step value to your controller"));
    pbWrite->setAutoDefault(false);
    pbCancel = new QPushButton(tr("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setToolTip(tr("Exit without making changes"));
    pbCancel->setAutoDefault(false);

    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(cbAxis, 0, 1);
    gridLayout->addWidget(lblCurStepsHeader, 1, 0);
    gridLayout->addWidget(lblCurSteps, 1, 1);
    gridLayout->addWidget(label_4, 2, 0);
    gridLayout->addWidget(dsReqDist, 2, 1);
    gridLayout->addWidget(label_5, 3, 0);
    gridLayout->addWidget(dsActDist, 3, 1);
    gridLayout->addWidget(lblNewStepsHeader, 4, 0);
    gridLayout->addWidget(lblNewSteps, 4, 1);
    gridLayout->addWidget(lblQueued, 5, 0, 1, 2);
    gridLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0, 1, 2);
    gridLayout->addWidget(listChanges, 7, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(pbWrite);
    buttons->addWidget(pbCancel);
    gridLayout->addLayout(buttons, 8, 0, 1, 2);
    setTabOrder(dsReqDist, dsActDist);
    setTabOrder(dsActDist, pbWrite);
    setTabOrder(pbWrite, pbCancel);
    setTabOrder(pbCancel, cbAxis);
    setTabOrder(cbAxis, listChanges);
    QMetaObject::connectSlotsByName(this);
}

void CalibrateAxis::SelectAxis(const QString &name)
{
    selected = name;
    if (cbAxis->currentText() != name) {
        const QSignalBlocker block(cbAxis);
        cbAxis->setCurrentIndex(cbAxis->findText(name, Qt::MatchExactly));
    }
    selectedCurrent = currentSteps.value(name);
    Refresh();
    Prefs *prefs = Prefs::Singleton();
    const bool inches = prefs && prefs->Units() >= 2;
    const bool z = name == QLatin1String("Z");
    double requested = inches ? (z ? 1.0 : 8.0) : (z ? 25.0 : 200.0);
    if (prefs && prefs->CalibAxisValues.contains(name))
        requested = prefs->CalibAxisValues.value(name);
    const double measured = actual.value(name) != 0.0 ? actual.value(name) : requested;
    filling = true;
    dsReqDist->setValue(requested);
    dsActDist->setValue(measured);
    filling = false;
    const QString axisLabel = labels.value(name);
    lblCurStepsHeader->setText(tr("Current ") + axisLabel);
    lblNewStepsHeader->setText(tr("New ") + axisLabel);
    Recalculate();
}

void CalibrateAxis::Recalculate()
{
    if (selected.isEmpty() || !protocol)
        return;
    const double r = dsReqDist->value();
    const double a = dsActDist->value();
    actual[selected] = a;
    newSteps[selected] = protocol->AxisScaleIsStepLength() ? selectedCurrent * a / r
                                                           : selectedCurrent * r / a;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->CalibAxisValues[selected] = r;
    Refresh();
}

void CalibrateAxis::Refresh()
{
    lblCurSteps->setText(Number(currentSteps.value(selected)));
    lblNewSteps->setText(Number(newSteps.value(selected)));
    listChanges->clear();
    for (auto it = axes.cbegin(); it != axes.cend(); ++it) {
        const double was = currentSteps.value(it.key()), now = newSteps.value(it.key());
        if (now != was)
            listChanges->addItem(QStringLiteral("%1: %2 -> %3").arg(it.key(), Number(was), Number(now)));
    }
    pbWrite->setEnabled(listChanges->count() > 0);
    if (listChanges->count() == 0)
        listChanges->addItem(tr("No Current Calibration Changes"));
}

void CalibrateAxis::on_cbAxis_currentIndexChanged(int index)
{
    if (index >= 0)
        SelectAxis(cbAxis->itemText(index));
}

void CalibrateAxis::on_dsReqDist_valueChanged(double)
{
    if (!filling)
        Recalculate();
}

void CalibrateAxis::on_dsActDist_valueChanged(double)
{
    if (!filling)
        Recalculate();
}

void CalibrateAxis::Remember()
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->CalibAxisName = selected;
}

void CalibrateAxis::on_pbWrite_clicked()
{
    Remember();
    MachineSettingValues out;
    QMap<qint32, QString> names;
    for (auto it = axes.cbegin(); it != axes.cend(); ++it) {
        if (newSteps.value(it.key()) != currentSteps.value(it.key())) {
            out.insert(it.value(), newSteps.value(it.key()));
            names.insert(it.value(), it.key());
        }
    }
    if (!out.isEmpty() && protocol) {
        if (beforeWrite && !beforeWrite()) {
            writeStatus = tr("The controller's settings could not be backed up; no step value was written.");
        } else {
            const MachineSettingsFile::WriteReport report = MachineSettingsFile::WriteInSteps(*protocol, out);
            auto list = [&names](const QList<qint32> &ids) {
                QStringList axisNames;
                for (qint32 id : ids)
                    if (names.contains(id))
                        axisNames << names.value(id);
                return axisNames.isEmpty() ? tr("none") : axisNames.join(QStringLiteral(", "));
            };
            writeStatus = report.ok ? tr("New step values written: %1").arg(list(report.written))
                                    : tr("Controller settings failed to write") + QLatin1Char('\n')
                                          + tr("Written: %1").arg(list(report.written)) + QLatin1Char('\n')
                                          + tr("Not written: %1").arg(list(report.notWritten));
        }
    }
    accept();
}

void CalibrateAxis::on_pbCancel_clicked()
{
    Remember();
    reject();
}
