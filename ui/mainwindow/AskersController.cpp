// The program-wide questions and progress that engine code puts to the user: the progress
// dialog of blocking controller exchanges and job file writes, and the page of a
// multi-page PDF or Illustrator import.
#include "ui/mainwindow/AskersController.h"

#include "CoreGui/laser/ProtocolProgress.h"
#include "translators/pdf/AITranslator.h"
#include "ui/widgets/ProgressDialogSink.h"

#include <QApplication>
#include <QInputDialog>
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
    bool ok = false;
    const int chosen = QInputDialog::getInt(
        gAskParent.data(), QCoreApplication::translate("PDF_Import", "Enter page number"),
        QCoreApplication::translate("PDF_Import", "Page Number (1 to %1)").arg(count), 1, 1,
        count, 1, &ok);
    if (ok)
        page = chosen;
    return ok;
}

} // namespace

void AskersController::SetupProgramAskers(bool on)
{
    gAskParent = on ? Parent() : nullptr;
    SetProtocolProgressFactory(on ? ProtocolProgressFactory(ProtocolProgressDialog) : nullptr);
    SetPdfPageAsker(on ? AskPdfPage : nullptr);
}
