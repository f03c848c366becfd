#pragma once

#include <QString>

#include <memory>

class ProgressSink;

// The one progress dialog a DSP protocol keeps open at a time. Closing sets it to its
// maximum and lets it go; closing a closed one does nothing.
class DspProgress
{
public:
    DspProgress();
    ~DspProgress();
    void Open(const QString &label, int maximum, bool cancelButton);
    void Close();
    bool IsOpen() const { return sink != nullptr; }
    int Maximum() const { return maximum; }
    void SetValue(int value);
    void SetLabel(const QString &label);
    bool Cancelled() const;

private:
    std::unique_ptr<ProgressSink> sink;
    int maximum = 0;
};
