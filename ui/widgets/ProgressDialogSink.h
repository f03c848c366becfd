#pragma once

#include "core/base/ProgressSink.h"

#include <QProgressDialog>

// A modal progress dialog as the progress sink of a long operation: shown after 200 ms,
// without a cancel button unless asked for.
class ProgressDialogSink : public ProgressSink
{
public:
    ProgressDialogSink(QWidget *parent, const QString &label, bool cancellable = false);

    void SetValue(int value) override;
    void SetLabelText(const QString &text) override { dialog.setLabelText(text); }
    bool WasCancelled() const override { return dialog.wasCanceled(); }
    void SetRange(int minimum, int maximum) override { dialog.setRange(minimum, maximum); }
    void Suspend() override;
    void Resume() override;

    QProgressDialog dialog;

private:
    int suspendedValue = -1;
};
