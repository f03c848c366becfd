/*
 * Turns button presses and power changes into raw fire commands, and runs or edits seven macros
 * kept in the device profile. Firing goes from the two slots through FireLaser, which sends the
 * text built by FireCommand and reports whether it was taken; on failure the slots explain it in
 * lblStatus. Macros go out as jobs instead, and only while the machine is connected and idle. The
 * caller sets protocol and deviceProfile after construction. The destructor still uses protocol to
 * send the stop command, so protocol must outlive the dialog or be null by then.
 */
#include "ui/devices/Vantorex2TestFire.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "ui/machine/ConsoleMacro.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// 0 gives "MacroA" and 6 gives "MacroG". The name is both part of the button's object name and the
// prefix of the settings keys, so changing it would cut the link to macros already stored.
QString MacroName(int i) { return QStringLiteral("Macro") + QChar(QLatin1Char(char('A' + i))); }

// "MacroA" and "_Label" give "MacroA_Label". The callers take constData() of the returned
// temporary, which lives until the end of the call it is passed to.
QByteArray Key(const QString &name, const char *suffix) { return (name + QLatin1String(suffix)).toLatin1(); }

} // namespace

Vantorex2TestFire::Vantorex2TestFire(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Vantorex2TestFire"));
    resize(324, 295);
    setWindowTitle(tr("Dialog"));
    auto *top = new QVBoxLayout(this);
    pbFireLaser = new QPushButton(tr("Laser off"), this);
    pbFireLaser->setObjectName(QStringLiteral("pbFireLaser"));
    pbFireLaser->setCheckable(true);
    pbFireLaser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    top->addWidget(pbFireLaser, 1);
    auto *powerRow = new QHBoxLayout;
    powerRow->addStretch(1);
    label = new QLabel(tr("Power"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    powerRow->addWidget(label);
    sbLaserValue = new QDoubleSpinBox(this);
    sbLaserValue->setObjectName(QStringLiteral("sbLaserValue"));
    sbLaserValue->setDecimals(2);
    sbLaserValue->setRange(0.0, 100.0);
    sbLaserValue->setSingleStep(0.01);
    sbLaserValue->setValue(0.0);
    powerRow->addWidget(sbLaserValue);
    powerRow->addStretch(1);
    top->addLayout(powerRow, 1);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(tr("Macro"), this);
        b->setObjectName(QStringLiteral("pb") + MacroName(i));
        // A right click then emits customContextMenuRequested, which opens the macro editor, while
        // a plain click runs the macro.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        pbMacro[i] = b;
        // Three buttons to a row; the seventh (i = 6) is alone in row 2 and is put in the middle
        // column.
        grid->addWidget(b, i / 3, i == 6 ? 1 : i % 3);
        const QString name = MacroName(i);
        // The name is captured by value because the local string is gone when the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, name] { RunMacro(name); });
        connect(b, &QWidget::customContextMenuRequested, this, [this, name] { EditMacro(name); });
    }
    top->addLayout(grid);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->hide();
    top->addWidget(lblStatus);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Binds the fire button and the power box to their slots by object name. It comes after the
    // box got its first value, so building the dialog triggers no slot.
    QMetaObject::connectSlotsByName(this);
}

Vantorex2TestFire::~Vantorex2TestFire()
{
    // Whatever the button shows: the machine is asked to stop firing. A command of the
    // window's being handed to the machine at that moment (a status poll) refuses this one,
    // so it is tried again until it is taken or the link is gone.
    QElapsedTimer waited;
    waited.start();
    // Blocks the thread for about three seconds at most, trying again every 20 ms. Without a
    // protocol the first round already ends it.
    while (!FireLaser(0.0f)) {
        if (!protocol || !protocol->IsConnected() || waited.elapsed() > 3000) {
            qWarning().noquote() << "The laser off command could not be sent";
            break;
        }
        QThread::msleep(20);
    }
}

// Out-of-range powers are clamped first: 150 gives "fire 100\n" and -3 gives "fire off\n". Six
// significant digits hide the inexactness of float, so 33.33 is sent as "33.33".
QByteArray Vantorex2TestFire::FireCommand(float power)
{
    power = qBound(0.0f, power, 100.0f);
    QByteArray out = "fire ";
    out += power != 0.0f ? QByteArray::number(double(power), 'g', 6) : QByteArray("off");
    out += '\n';
    return out;
}

bool Vantorex2TestFire::FireLaser(float power)
{
    return protocol && protocol->SendRawCommand(FireCommand(power), false);
}

// setChecked does not emit clicked, so correcting the button's look here sends no further command.
void Vantorex2TestFire::SetFiringShown(bool firing)
{
    pbFireLaser->setChecked(firing);
    pbFireLaser->setText(firing ? tr("Laser FIRING") : tr("Laser off"));
}

// The button has already toggled when clicked arrives, so checked is the state the user asked for.
// If the command is not taken, the button is put back to the opposite state.
void Vantorex2TestFire::on_pbFireLaser_clicked(bool checked)
{
    pbFireLaser->setText(checked ? tr("Laser FIRING") : tr("Laser off"));
    const bool sent = FireLaser(checked ? float(sbLaserValue->value()) : 0.0f);
    if (sent) {
        lblStatus->hide();
        return;
    }
    // The button shows what the machine was last told.
    SetFiringShown(!checked);
    lblStatus->setText(checked ? tr("The laser is not connected or is busy: it was not fired.")
                               : tr("The stop command did not reach the laser: press the button again "
                                    "or stop the machine at its own switch."));
    lblStatus->show();
}

void Vantorex2TestFire::on_sbLaserValue_valueChanged(double value)
{
    // While the laser is off a new power is not sent; the next press of the fire button reads it
    // from the box.
    if (!pbFireLaser->isChecked())
        return;
    if (FireLaser(float(value))) {
        lblStatus->hide();
        return;
    }
    // The button stays on "FIRING" here, since the earlier fire command still stands.
    lblStatus->setText(tr("The new power did not reach the laser: it may still fire at the last power."));
    lblStatus->show();
}

// Captions are read on showing because the profile is not yet set while the constructor runs.
void Vantorex2TestFire::showEvent(QShowEvent *event)
{
    LoadMacros();
    QDialog::showEvent(event);
}

void Vantorex2TestFire::LoadMacros()
{
    for (int i = 0; i < 7; ++i) {
        const QString name = MacroName(i);
        QString caption = name;
        // Without a profile the button shows the bare name, such as "MacroA".
        if (deviceProfile)
            deviceProfile->GetString(Key(name, "_Label").constData(), caption);
        pbMacro[i]->setText(caption);
    }
}

void Vantorex2TestFire::RunMacro(const QString &name)
{
    QString text;
    if (deviceProfile)
        deviceProfile->GetString(Key(name, "_Content").constData(), text);
    // An empty macro or a missing protocol ends this without a message; a busy or disconnected
    // machine is reported below.
    if (text.isEmpty() || !protocol)
        return;
    if (protocol->IsBusy() || !protocol->IsConnected()) {
        lblStatus->setText(tr("The laser is not connected or is busy: the macro was not sent."));
        lblStatus->show();
        return;
    }
    lblStatus->hide();
    protocol->SendJob(text.toLatin1(), false, true);
}

void Vantorex2TestFire::EditMacro(const QString &name)
{
    QString caption = name, text;
    if (deviceProfile) {
        deviceProfile->GetString(Key(name, "_Label").constData(), caption);
        deviceProfile->GetString(Key(name, "_Content").constData(), text);
    }
    // The editor works on copies, so a cancelled edit leaves the stored macro as it was.
    QString newCaption = caption, newText = text;
    bool accepted;
    if (editMacro) {
        accepted = editMacro(newCaption, newText);
    } else {
        ConsoleMacro editor(this);
        editor.label = caption;
        editor.content = text;
        accepted = editor.exec() == QDialog::Accepted;
        newCaption = editor.label;
        newText = editor.content;
    }
    if (!accepted || !deviceProfile)
        return;
    // A caption cleared in the editor does not replace the old one, so the button keeps a readable
    // text.
    if (!newCaption.isEmpty())
        caption = newCaption;
    // Ends the last line of the macro: "G0X0" is stored as "G0X0\n".
    if (!newText.endsWith(QLatin1Char('\n')))
        newText += QLatin1Char('\n');
    deviceProfile->SetString(Key(name, "_Label").constData(), caption);
    deviceProfile->SetString(Key(name, "_Content").constData(), newText);
    // Refreshes the buttons, so a new caption shows without reopening the dialog.
    LoadMacros();
}
