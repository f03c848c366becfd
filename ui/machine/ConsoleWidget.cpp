/*
 * Shows a text log, sends typed lines to the current device and runs or edits six macros. The
 * device and its profile are looked up through App() on each use, so the dock holds no pointer to
 * them and has to cope with either being null. Macros live in the profile as string pairs under
 * keys such as Macro0_Label and Macro0_Content; the buttons only mirror the labels, so
 * UpdateMacroButtons has to run after the labels or the profile change.
 */
#include "ui/machine/ConsoleWidget.h"
#include "core/prefs/ConstantTables.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "ui/machine/ConsoleLineEdit.h"
#include "ui/machine/ConsoleMacro.h"
#include "ui/machine/MachineLooks_p.h"
#include "core/device/MacroReview.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


// Builds a profile key: "Macro2" and "_Label" give "Macro2_Label".
QByteArray Key(const QByteArray &name, const char *suffix) { return name + suffix; }

} // namespace

ConsoleWidget::ConsoleWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ConsoleWidget"));
    resize(400, 317);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *outer = new QVBoxLayout(contents);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    container = new QWidget(contents);
    container->setObjectName(QStringLiteral("container"));
    outer->addWidget(container);
    auto *grid = new QGridLayout(container);
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);
    teConsole = new QPlainTextEdit(container);
    teConsole->setObjectName(QStringLiteral("teConsole"));
    teConsole->setReadOnly(true);
    teConsole->setUndoRedoEnabled(false);
    // Once 2000 lines are reached the oldest are dropped, which bounds memory during long
    // sessions.
    teConsole->setMaximumBlockCount(2000);
    teConsole->setCenterOnScroll(false);
    grid->addWidget(teConsole, 0, 0, 1, 4);
    leConsoleEntry = new ConsoleLineEdit(container);
    leConsoleEntry->setObjectName(QStringLiteral("leConsoleEntry"));
    grid->addWidget(leConsoleEntry, 1, 0, 1, 3);
    cbVerbose = new QCheckBox(container);
    cbVerbose->setObjectName(QStringLiteral("cbVerbose"));
    cbVerbose->setLayoutDirection(Qt::RightToLeft);
    cbVerbose->setStyleSheet(SwitchStyleSheet());
    grid->addWidget(cbVerbose, 1, 3);
    for (int i = 0; i < 6; ++i) {
        pbMacro[i] = new QPushButton(container);
        pbMacro[i]->setObjectName(QStringLiteral("pbMacro_%1").arg(i));
        pbMacro[i]->setText(tr("Macro %1").arg(i));
        // Three buttons per row, starting at row 2. The third one spans two columns to fill the
        // four-column grid: macro 5 lands in row 3, column 2, and covers column 3 too.
        grid->addWidget(pbMacro[i], 2 + i / 3, i % 3, 1, i % 3 == 2 ? 2 : 1);
    }
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 3);
    setWidget(contents);
    setTabOrder(teConsole, leConsoleEntry);
    setTabOrder(leConsoleEntry, cbVerbose);
    setTabOrder(cbVerbose, pbMacro[0]);
    for (int i = 1; i < 6; ++i)
        setTabOrder(pbMacro[i - 1], pbMacro[i]);
    RetranslateUi();
    // Connects the on_pbMacro_N_clicked and on_cbVerbose_stateChanged slots by the object names
    // given above; a changed name would leave its slot unconnected.
    QMetaObject::connectSlotsByName(this);
    connect(leConsoleEntry, &QLineEdit::returnPressed, this, &ConsoleWidget::SendCommandLine);
    UpdateMacroButtons();
}

void ConsoleWidget::RetranslateUi()
{
    setWindowTitle(tr("Console"));
    leConsoleEntry->setPlaceholderText(tr("(type commands here)"));
    cbVerbose->setText(tr("Show all"));
    cbVerbose->setToolTip(tr("Show all commands send to the controller"));
    for (QPushButton *b : pbMacro)
        b->setToolTip(tr("User Macro - Right-click to change"));
}

void ConsoleWidget::AddMessage(const QString &text, bool error)
{
    // Escaping keeps a "<" in the message from being read as markup. The plain branch needs none,
    // as it is appended as plain text.
    if (error)
        teConsole->appendHtml(QStringLiteral("<p style=\"color:darkred\">") + text.toHtmlEscaped()
                              + QStringLiteral("</p>"));
    else
        teConsole->appendPlainText(text);
}

// Echoes the line first and sends it afterwards, so without a device it still appears in the log.
// In that case the entry is not cleared.
void ConsoleWidget::SendCommandLine()
{
    Protocol *p = App().CurrentProtocol;
    const QString text = leConsoleEntry->text();
    // Nothing typed goes into a running job; the line stays for later.
    if (p && p->IsBusy()) {
        AddMessage(tr("The device is busy; the command was not sent"), true);
        return;
    }
    // The echo target that was set wins, then the protocol's own callback. With neither, the line
    // goes straight into this log.
    ProtocolMsgCallback *target = echo ? echo : (p ? p->MessageCallback() : nullptr);
    if (target)
        target->PostMessage(text, ProtocolMsgCallback::Line);
    else
        AddMessage(text, false);
    // The line edit's text has no line end, so one is added. Only Latin-1 characters can be
    // carried over into the bytes.
    const QByteArray bytes = text.toLatin1() + '\n';
    if (!p)
        return;
    p->SendRawCommand(bytes, false);
    leConsoleEntry->clear();
}

// Takes a key prefix such as "Macro0". The checks run from the setup to the moment: device,
// content, connection, then the user's confirmation, and a failed one ends the run before anything
// is sent.
void ConsoleWidget::RunMacro(const QByteArray &name)
{
    DeviceProfile *profile = App().CurrentDeviceProfile;
    Protocol *p = App().CurrentProtocol;
    if (!profile || !p) {
        AddMessage(tr("In order to perform this operation, you need to set up and select a device."), true);
        return;
    }
    QString content;
    profile->GetString(Key(name, "_Content").constData(), content);
    if (content.isEmpty()) {
        AddMessage(tr("%1 is empty: right-click its button to set it up.").arg(QString::fromLatin1(name)), false);
        return;
    }
    if (p->IsBusy() || !p->IsConnected()) {
        AddMessage(p->IsBusy() ? tr("The laser is busy.")
                               : tr("The laser does not appear to be connected to your computer"),
                   true);
        return;
    }
    // Asked last, so that the user is not made to confirm a macro that could not run anyway.
    if (!ConfirmMacroReviewed(*profile, name, content))
        return;
    const QByteArray bytes = content.toLatin1();
    // A "$" anywhere in the text decides the route for the whole macro. Without one it is sent as
    // a job; with one it goes out as a console command, which takes a protocol that has a console
    // and is G-code based.
    if (!bytes.contains('$')) {
        p->SendJob(bytes, false, true);
    } else if (p->HasConsole()) {
        if (auto *gcode = qobject_cast<Protocol_GCode_Base *>(p))
            gcode->SendCommand(bytes);
    }
}

QStringList ConsoleWidget::MacroLabels() const
{
    QStringList labels;
    DeviceProfile *profile = App().CurrentDeviceProfile;
    for (int i = 0; i < 6; ++i) {
        // The fallback label is in place before the profile is asked, so a macro without a stored
        // label can still show "Macro3".
        QString label = tr("Macro%0").replace(QStringLiteral("%0"), QString::number(i));
        if (profile)
            profile->GetString(QByteArray("Macro" + QByteArray::number(i) + "_Label").constData(), label);
        labels << label;
    }
    return labels;
}

void ConsoleWidget::UpdateMacroButtons()
{
    // Without a device the buttons keep the text they have, which after construction is "Macro 0"
    // to "Macro 5".
    if (!App().CurrentDeviceProfile || !App().CurrentProtocol)
        return;
    const QStringList labels = MacroLabels();
    for (int i = 0; i < 6; ++i)
        pbMacro[i]->setText(labels.at(i));
}

// The name serves as key prefix and as the first label. Nothing is written to the profile unless
// the dialog is accepted.
void ConsoleWidget::EditMacro(const QByteArray &name)
{
    DeviceProfile *profile = App().CurrentDeviceProfile;
    if (!profile || !App().CurrentProtocol)
        return;
    QString label = QString::fromLatin1(name), content;
    profile->GetString(Key(name, "_Label").constData(), label);
    profile->GetString(Key(name, "_Content").constData(), content);
    ConsoleMacro dialog(this);
    dialog.label = label;
    dialog.content = content;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A label cleared by the user is ignored and the earlier one is kept, so the button does not
    // lose its caption.
    if (!dialog.label.isEmpty())
        label = dialog.label;
    content = dialog.content;
    // Ends the last line of the macro, so "G0 X10" is stored as "G0 X10" plus a newline. A text
    // that already ends in one is left alone.
    if (!content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    profile->SetString(Key(name, "_Label").constData(), label);
    profile->SetString(Key(name, "_Content").constData(), content);
    MarkMacroReviewed(*profile, name); // the user has just seen and written it
    UpdateMacroButtons();
}

void ConsoleWidget::SetInputEnabled(bool enabled) { container->setEnabled(enabled); }

void ConsoleWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // Finds the macro button under the pointer. Elsewhere the loop matches none and no editor
    // opens.
    QWidget *child = childAt(event->pos());
    for (int i = 0; i < 6; ++i)
        if (child == pbMacro[i])
            EditMacro("Macro" + QByteArray::number(i));
    // Accepting the event stops it from travelling on to the parent window, which could open a
    // menu of its own.
    event->accept();
}

void ConsoleWidget::on_pbMacro_0_clicked() { RunMacro("Macro0"); }
void ConsoleWidget::on_pbMacro_1_clicked() { RunMacro("Macro1"); }
void ConsoleWidget::on_pbMacro_2_clicked() { RunMacro("Macro2"); }
void ConsoleWidget::on_pbMacro_3_clicked() { RunMacro("Macro3"); }
void ConsoleWidget::on_pbMacro_4_clicked() { RunMacro("Macro4"); }
void ConsoleWidget::on_pbMacro_5_clicked() { RunMacro("Macro5"); }

void ConsoleWidget::on_cbVerbose_stateChanged(int state)
{
    // The handler is optional; without one the switch changes only its own look.
    if (verbose)
        verbose(state != Qt::Unchecked);
}
