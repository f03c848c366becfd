/*
 * Forwards progress to a QProgressDialog with an initial range of 0 to 1000. Suspend hides it and
 * notes its value; Resume restores that value, so it belongs after a Suspend.
 */
#include "ui/widgets/ProgressDialogSink.h"

ProgressDialogSink::ProgressDialogSink(QWidget *parent, const QString &label, bool cancellable)
    : dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    dialog.setLabelText(label);
    dialog.setMinimumWidth(300);
    dialog.setRange(0, 1000);
    dialog.setMinimumDuration(200);
    dialog.setWindowModality(Qt::WindowModal);
    if (!cancellable)
        dialog.setCancelButton(nullptr);
    dialog.setValue(0);
}

void ProgressDialogSink::SetValue(int value)
{
    // On a modal dialog setValue processes events, so other slots can run during this call.
    dialog.setValue(value);
}

void ProgressDialogSink::Suspend()
{
    suspendedValue = dialog.value();
    dialog.hide();
}

void ProgressDialogSink::Resume()
{
    // reset clears the value, which is why it is set again next.
    dialog.reset();
    dialog.setValue(suspendedValue);
    dialog.show();
}
