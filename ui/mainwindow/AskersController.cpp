// The program-wide questions, progress and sounds that engine code puts to the user: the
// progress dialog of blocking controller exchanges and job file writes, the page of a
// multi-page PDF or Illustrator import, and the failed-transfer sound.
#include "ui/mainwindow/AskersController.h"

#include "CoreGui/laser/ProtocolProgress.h"
#include "CoreGui/laser/TransferSound.h"
#include "core/device/DeviceProfile.h"
#include "translators/pdf/AITranslator.h"
#include "ui/platform/SoundPlayer.h"
#include "ui/widgets/NumericEntryDialog.h"
#include "ui/widgets/ProgressDialogSink.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

namespace {

// The window while the askers are installed.
QPointer<QWidget> gAskParent;

std::unique_ptr<ProgressSink> ProtocolProgressDialog(const QString &label, int maximum,
                                                     bool cancelButton)
{
    // Widgets live on the GUI thread only; other threads' progress goes nowhere.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return nullptr;
    auto sink = std::make_unique<ProgressDialogSink>(gAskParent.data(), label, cancelButton);
    sink->dialog.setRange(0, maximum > 0 ? maximum : 1);
    sink->dialog.setMinimumDuration(100);
    sink->dialog.setValue(0);
    return sink;
}

bool AskPdfPage(int count, int &page)
{
    NumericEntryDialog dialog(gAskParent.data());
    dialog.setWindowTitle(QCoreApplication::translate("PDF_Import", "Enter page number"));
    dialog.SetLabel(QCoreApplication::translate("PDF_Import", "Page Number (1 to %1)").arg(count));
    dialog.SetRange(1, count);
    dialog.SetValue(1);
    dialog.SelectAll();
    dialog.exec();
    if (!dialog.Accepted())
        return false;
    page = dialog.Value();
    return true;
}

} // namespace

AskersController::AskersController(WindowFrame &frame, WindowDevice &device)
    : WindowController(frame), deviceCtx(device), player(std::make_unique<SoundEffectPlayer>())
{
}

AskersController::~AskersController() = default;

void AskersController::SetupProgramAskers(bool on)
{
    gAskParent = on ? Parent() : nullptr;
    SetProtocolProgressFactory(on ? ProtocolProgressFactory(ProtocolProgressDialog) : nullptr);
    SetPdfPageAsker(on ? AskPdfPage : nullptr);
    if (!on) {
        SetTransferErrorSoundPlayer(nullptr);
        return;
    }
    // Transfers may fail on a protocol thread; the sound plays on the window's.
    SetTransferErrorSoundPlayer([this] {
        QMetaObject::invokeMethod(
            this, [this] { player->Play(QLatin1String(Sounds::TransferError)); }, Qt::AutoConnection);
    });
}

void AskersController::JobFinished()
{
    bool sound = false;
    if (DeviceProfile *device = deviceCtx.CurrentDevice())
        device->GetBool("PlayCompletionSound", sound);
    if (sound)
        player->Play(QLatin1String(Sounds::JobCompleted));
}

void AskersController::SetSoundPlayer(std::unique_ptr<SoundPlayer> replacement)
{
    player = std::move(replacement);
}
