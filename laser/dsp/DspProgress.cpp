#include "laser/dsp/DspProgress.h"

#include "CoreGui/laser/ProtocolProgress.h"
#include "core/base/ProgressSink.h"

DspProgress::DspProgress() = default;
DspProgress::~DspProgress() = default;

void DspProgress::Open(const QString &label, int max, bool cancelButton)
{
    Close();
    maximum = max;
    sink = CreateProtocolProgress(label, max, cancelButton);
}

void DspProgress::Close()
{
    if (!sink)
        return;
    sink->SetValue(maximum);
    sink.reset();
}

void DspProgress::SetValue(int value)
{
    if (sink)
        sink->SetValue(value);
}

void DspProgress::SetLabel(const QString &label)
{
    if (sink)
        sink->SetLabelText(label);
}

bool DspProgress::Cancelled() const
{
    return sink && sink->WasCancelled();
}
