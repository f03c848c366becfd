#pragma once

#include <QString>

#include <functional>
#include <memory>

class ProgressSink;

// The modal progress dialog of a blocking controller exchange. The user interface installs
// the factory of the real dialog; without one the progress goes nowhere and is never
// cancelled.
using ProtocolProgressFactory =
    std::function<std::unique_ptr<ProgressSink>(const QString &label, int maximum,
                                                bool cancelButton)>;
void SetProtocolProgressFactory(ProtocolProgressFactory factory);
std::unique_ptr<ProgressSink> CreateProtocolProgress(const QString &label, int maximum,
                                                     bool cancelButton);
