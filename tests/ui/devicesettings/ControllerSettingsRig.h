#pragma once

// The controller settings editor on real widgets against the emulated controllers: a GRBL
// on a pseudo-terminal and a Ruida on UDP, in a fresh home with a current device.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DspScramble.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/DialogScript.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devicesettings/MachineSettings.h"
#include "ui/devicesettings/SettingsPropertyTree.h"
#include "ui/widgets/YesNoBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>

QT_BEGIN_NAMESPACE
// Readable failures for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace ctlset {

// The editor's questions (through the program's AskYesNo): each one asked, and the answer
// the next one gets ("&Yes", "&No" or "escape"; none: the default button).
struct Question
{
    QString title, text;
    bool defaultYes = false;
};
inline QVector<Question> &Asked()
{
    static QVector<Question> asked;
    return asked;
}
inline QString &NextAnswer()
{
    static QString answer;
    return answer;
}
inline bool ScriptedAnswer(const QString &title, const QString &text, bool question, bool defaultYes)
{
    Asked().append({title, text, defaultYes});
    const QString answer = std::exchange(NextAnswer(), QString());
    if (!question)
        return true;
    return answer.isEmpty() ? defaultYes : answer == QLatin1String("&Yes");
}

// Answers the next question as if that button was pressed.
inline void AnswerNextQuestion(const QString &buttonText)
{
    NextAnswer() = buttonText;
}

// A fresh settings folder, preferences that use Qt's own file dialog, and a current device.
struct Home
{
    Home()
    {
        device.GUID = QStringLiteral("dev%1").arg(++count);
        previous = App().CurrentDeviceProfile;
        App().CurrentDeviceProfile = &device;
        MachineSettings::vendorWarning = true;
        Asked().clear();
        NextAnswer().clear();
        SetAskYesNoHandler(ScriptedAnswer);
        // The vendor warning shows the program's box (see AnswerNextBox).
        SetAskYesNoOptionsHandler(AskYesNoWithBox);
    }
    ~Home()
    {
        SetAskYesNoHandler(nullptr);
        SetAskYesNoOptionsHandler(nullptr);
        App().CurrentDeviceProfile = previous;
    }
    QString BackupFolder() const { return MachineSettingsBackupFolderFor(device.GUID); }
    QStringList Backups() const
    {
        return QDir(BackupFolder()).entryList({QStringLiteral("*.kxset")}, QDir::Files, QDir::Name);
    }

    dialogscript::FreshHome home;
    Prefs prefs;
    kxtest::ScopedPrefs scoped{&prefs};
    DeviceProfile device;
    DeviceProfile *previous = nullptr;
    static inline int count = 0;
};

// A GRBL connected to the emulator.
struct GrblRig
{
    explicit GrblRig(const QStringList &args = {}) : emu(QStringLiteral("grbl"), args)
    {
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        serial.SetPortOrIds(emu.port());
        protocol.SetDeviceProfile(&profile);
        protocol.SetConnection(&serial);
        protocol.Connect();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !protocol.IsConnected())
            QThread::msleep(5);
        QThread::msleep(300);
    }
    QStringList Logged(const QString &start) const
    {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(start))
                out << l;
        return out;
    }
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL protocol;
};

// A Ruida on UDP, idle, with the registers given ("ADDR=VALUE", hexadecimal address).
struct RuidaRig
{
    explicit RuidaRig(const QStringList &registers, const QStringList &extra = {})
        : emu(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], Args(registers) + extra)
    {
        profile.Settings[QStringLiteral("NetworkTimeout")] = 400;
        udp.SetPorts(0, emu.Port());
        udp.SetAddress(QStringLiteral("127.0.0.1"));
        ruida.SetDeviceProfile(&profile);
        ruida.LoadDeviceSettings();
        ruida.SetConnection(&udp);
        connected = ruida.Connect();
    }
    static QStringList Args(const QStringList &registers)
    {
        QStringList args{QStringLiteral("--ack"), QString::number(DspKeys::RuidaAckCode, 16),
                         QStringLiteral("--reg"), QStringLiteral("057E=%1").arg(0x6500u << 16),
                         QStringLiteral("--reg"), QStringLiteral("0026=600000"),
                         QStringLiteral("--reg"), QStringLiteral("0036=400500"),
                         QStringLiteral("--reg"), QStringLiteral("0400=0"),
                         QStringLiteral("--reg"), QStringLiteral("000B=800")};
        for (const QString &r : registers)
            args << QStringLiteral("--reg") << r;
        return args;
    }
    QStringList Writes() const
    {
        QStringList out;
        for (const QString &line : emu.LogLines())
            if (line.startsWith(QLatin1String("WRITE")))
                out << line;
        return out;
    }
    kxtest::DspEmulatorProcess emu;
    DeviceProfile profile;
    Connection_UDP udp;
    Protocol_Ruida ruida;
    bool connected = false;
};

// The editor shown on a protocol, once its first read is done.
inline std::unique_ptr<MachineSettings> OpenEditor(Protocol *protocol)
{
    auto dialog = std::make_unique<MachineSettings>();
    dialog->SetProtocol(protocol);
    dialog->show();
    dialogscript::WaitFor([&] { return !dialog->lblStatus->text().isEmpty(); });
    return dialog;
}

inline QString Status(const MachineSettings &d)
{
    return d.lblStatus->text();
}

// Types a number into a setting's spin box as the user would.
inline void TypeValue(MachineSettings &d, qint32 id, const QString &text)
{
    auto *spin = qobject_cast<QAbstractSpinBox *>(d.widget->Editor(id));
    ASSERT_NE(spin, nullptr) << id;
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

inline void Toggle(MachineSettings &d, qint32 id)
{
    auto *box = qobject_cast<QCheckBox *>(d.widget->Editor(id));
    ASSERT_NE(box, nullptr) << id;
    QTest::keyClick(box, Qt::Key_Space);
}

// The text a setting's editor shows.
inline QString Shown(MachineSettings &d, qint32 id)
{
    auto *spin = qobject_cast<QAbstractSpinBox *>(d.widget->Editor(id));
    return spin ? spin->text() : QString();
}

// Presses the button with that text on the next message box.
inline void AnswerNextBox(const QString &buttonText)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, buttonText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == buttonText) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    timer->start(5);
}

// Opens the group of vendor settings from the keyboard, answering the warning.
inline void OpenVendorGroup(MachineSettings &d, const QString &answer)
{
    for (QTreeWidgetItem *group : d.widget->Groups()) {
        if (group->parent() || group->isExpanded())
            continue;
        AnswerNextBox(answer);
        d.widget->setFocus();
        d.widget->setCurrentItem(group);
        QTest::keyClick(d.widget, Qt::Key_Right);
        return;
    }
}

using dialogscript::AnswerFileDialog;

inline void Click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace ctlset
