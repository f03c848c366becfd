/*
 * Supplies progress sinks from an installed factory, with a silent sink as fallback so that
 * callers need no null check.
 */
#include "CoreGui/laser/ProtocolProgress.h"

#include "core/base/ProgressSink.h"

namespace {

ProtocolProgressFactory &Factory()
{
    static ProtocolProgressFactory factory;
    return factory;
}

class SilentProgress : public ProgressSink
{
public:
    void SetValue(int) override {}
    bool WasCancelled() const override { return false; }
};

} // namespace

void SetProtocolProgressFactory(ProtocolProgressFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<ProgressSink> CreateProtocolProgress(const QString &label, int maximum,
                                                     bool cancelButton)
{
    // Calling an empty std::function would throw, hence the test; a factory that returns null also
    // ends at the silent sink.
    if (Factory())
        if (auto sink = Factory()(label, maximum, cancelButton))
            return sink;
    return std::make_unique<SilentProgress>();
}
