#pragma once

// The device settings dialog on real protocols, its questions answered by the test.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devicesettings/DeviceSettingsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace devset {

// Every question and notice of the scope, answered from a list (then by its default).
struct Answers
{
    Answers()
    {
        current = this;
        SetAskYesNoHandler([](const QString &title, const QString &text, bool question, bool defaultYes) {
            current->asked << title + QStringLiteral(": ") + text;
            if (question && !current->yesNo.isEmpty())
                return current->yesNo.takeFirst();
            return defaultYes;
        });
        SetAskThreeWayHandler([](const QString &title, const QString &, const QString &, const QString &,
                                 const QString &, int defaultIndex) {
            current->asked << title;
            return current->threeWay.isEmpty() ? defaultIndex : current->threeWay.takeFirst();
        });
    }
    ~Answers()
    {
        SetAskYesNoHandler(nullptr);
        SetAskThreeWayHandler(nullptr);
        current = nullptr;
    }
    QStringList asked;
    QList<bool> yesNo;
    QList<int> threeWay;
    static inline Answers *current = nullptr;
};

// Display units for the scope; millimetres again after.
struct ScopedUnits
{
    explicit ScopedUnits(int index) { SetDisplayUnits(index); }
    ~ScopedUnits() { SetDisplayUnits(0); }
};

// The whole device record as its stored JSON.
inline QByteArray StoredForm(DeviceProfile &p)
{
    QJsonObject o;
    p.WriteJson(o, false);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline std::unique_ptr<Protocol> MakeProtocol(const QString &name)
{
    RegisterDspProtocols();
    return std::unique_ptr<Protocol>(CreateProtocolByName(name));
}

inline DeviceProfile Profile(const QString &type, int kind = ConnKind_Serial)
{
    DeviceProfile p;
    p.Name = type;
    p.DisplayName = QStringLiteral("Bench ") + type;
    p.ConnectionType = kind;
    if (kind == ConnKind_UDP)
        p.Info = QStringLiteral("127.0.0.1");
    p.Width = 300;
    p.Height = 200;
    return p;
}

// A click where the button takes it: on the indicator of a check or radio box.
inline void Click(QAbstractButton *b)
{
    QPoint at = b->rect().center();
    if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
        at = b->style()
                 ->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &opt, b)
                 .center();
    }
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
}

// The dialog shown on a profile and protocol; OK and Cancel pressed as the user does.
struct Rig
{
    Rig(DeviceProfile &profile, Protocol *protocol)
    {
        protocol->SetDeviceProfile(&profile);
        profile.IsGCode = protocol->IsGCodeProtocol();
        dialog = std::make_unique<DeviceSettingsDialog>();
        dialog->profile = &profile;
        dialog->protocol = protocol;
        dialog->show();
        QApplication::processEvents();
    }
    Ui_DeviceSettingsDialog &f() { return *dialog->form; }
    // Not hidden by the fill: pages of tab and stacked widgets count as shown.
    bool Shown(QWidget *w)
    {
        for (QWidget *x = w; x && x != dialog.get(); x = x->parentWidget())
            if (!qobject_cast<QStackedWidget *>(x->parentWidget()) && x->isHidden())
                return false;
        return true;
    }
    QStringList Tabs()
    {
        QStringList out;
        for (int i = 0; i < f().twTabs->count(); ++i)
            out << f().twTabs->tabText(i);
        return out;
    }
    void Ok() { QTest::mouseClick(f().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); }
    void Cancel() { QTest::mouseClick(f().buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton); }
    void Click(QAbstractButton *b) { devset::Click(b); }
    std::unique_ptr<DeviceSettingsDialog> dialog;
};

} // namespace devset
