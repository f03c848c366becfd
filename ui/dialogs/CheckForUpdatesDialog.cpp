/*
 * Runs an update check in a dialog and turns its answer into a status text and a matching set of
 * buttons. The constructor builds the form, creates the request and starts it; downloadFinished()
 * receives the result, and also a refusal to start. When an update is offered, its address is kept
 * in download and the buttons become Yes and No. Accepting the dialog opens that address, and does
 * nothing when download is empty.
 */
#include "core/platform/DesktopServices.h"
#include "ui/dialogs/CheckForUpdatesDialog.h"

#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

void Ui_CheckForUpdatesDialog::setupUi(QDialog *dialog)
{
    // The two on_CheckForUpdatesDialog_ slots are connected through this object name, so a dialog
    // named differently beforehand would not have them called.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CheckForUpdatesDialog"));
    dialog->resize(400, 95);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    lblStatus = new QLabel(dialog);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    verticalLayout->addWidget(lblStatus);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Must follow the naming above; it also covers the dialog itself, whose accepted() and
    // rejected() signals lead to the slots.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_CheckForUpdatesDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("CheckForUpdatesDialog", "Check for Updates"));
    lblStatus->setText(QCoreApplication::translate("CheckForUpdatesDialog", "Checking for updates..."));
}

CheckForUpdatesDialog::CheckForUpdatesDialog(QWidget *parent, const QString &server) : QDialog(parent)
{
    ui.setupUi(this);
    const Prefs *prefs = Prefs::Singleton();
    // The argument wins, then the stored preference; without a Prefs instance the default of a
    // fresh Prefs is used.
    const QString address = !server.isEmpty() ? server : prefs ? prefs->UpdateServer : Prefs().UpdateServer;
    request = new UpdateRequest(address, QString(), this);
    // Connected before the start, so no result can be missed.
    connect(request, &UpdateRequest::finished, this, &CheckForUpdatesDialog::downloadFinished);
    StartRequest();
}

CheckForUpdatesDialog::~CheckForUpdatesDialog() = default;

// Returns whether a request was started. A refusal is shown as an error only when nothing is
// running; otherwise the display is left to the request in progress.
bool CheckForUpdatesDialog::StartRequest(const QUrl &address)
{
    if (address.isEmpty() ? request->Start() : request->Start(address))
        return true;
    // Refused before it started (no https address of the update server).
    if (!request->Running())
        downloadFinished(false, QByteArray(), tr("The update server address is not an https address."));
    return false;
}

void CheckForUpdatesDialog::downloadFinished(bool ok, const QByteArray &body, const QString &error)
{
    using UpdateCheck::Decision;
    if (!ok) {
        ui.lblStatus->setText(tr("A network error occurred: ") + error);
        ui.buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        // With the address gone, closing through OK opens nothing, although OK accepts the dialog
        // just as Yes does.
        download.clear();
        return;
    }
    const QString version = QCoreApplication::applicationVersion();
    const Decision d = UpdateCheck::Decide(body, version);
    if (!d.parseError.isEmpty()) {
        // The log gets at most the first 2000 bytes of the reply, which may be of any length.
        qWarning().noquote() << d.parseError << QString::fromUtf8(body.left(2000));
        ui.buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        return;
    }
    if (d.unsafeFile)
        qWarning().noquote() << QStringLiteral("Refused a download address that is not https");
    switch (d.kind) {
    case Decision::Nothing:
        return;
    case Decision::UpToDate:
        ui.lblStatus->setText(UpdateCheck::UpToDateText(version, true));
        ui.buttonBox->setStandardButtons(QDialogButtonBox::Ok);
        download.clear();
        return;
    // Every other kind of decision is an offer. Yes accepts the dialog and No rejects it, so the
    // buttons need no handlers of their own.
    default:
        ui.lblStatus->setText(UpdateCheck::OfferText(d, true));
        ui.buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
        download = d.file;
    }
}

void CheckForUpdatesDialog::on_CheckForUpdatesDialog_accepted()
{
    // The address came from the server's reply, so it is checked again right before it is opened.
    if (download.isEmpty() || !UpdateCheck::IsSafeDownloadAddress(download))
        return;
    OpenOnDesktop(QUrl(download));
    AskYesNo(tr("Check version"), UpdateCheck::BrowserNoteText(true), false, true);
}

// Nothing to undo, since an address is opened only on accept.
void CheckForUpdatesDialog::on_CheckForUpdatesDialog_rejected()
{
}
