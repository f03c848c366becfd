// The time estimate's limits, read once from a controller that answers.
#include "ui/mainwindow/EstimateKeysController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"

#include <QTimer>

EstimateKeysController::EstimateKeysController(WindowFrame &frame, WindowStatus &status,
                                               WindowDevice &device)
    : WindowController(frame), statusCtx(status), deviceCtx(device) {}

void EstimateKeysController::Connect()
{
    watch = new QTimer(this);
    watch->setInterval(500);
    connect(watch, &QTimer::timeout, this, &EstimateKeysController::Follow);
    watch->start();
}

bool EstimateKeysController::Follow()
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    DeviceProfile *device = deviceCtx.CurrentDevice();
    if (!protocol || !device || !device->IsGCode || asked.contains(device) || MotionSimParams::LimitsStoredIn(*device))
        return false;
    // Only a controller that answered and stands idle is asked ($$ during a job would wait).
    if (!protocol->IsConnected() || protocol->IsBusy()
        || protocol->GetMachineState() != Protocol::MachineState::Idle)
        return false;
    asked.insert(device);
    MotionSimParams params;
    // Only the GRBL family answers; the others keep their defaults without a word.
    if (!protocol->GetMotionParams(params))
        return false;
    params.SaveToDevice(device);
    statusCtx.AppendConsoleLine(tr("Time estimate: the controller's rates and accelerations are now the device's "
                             "(X %1, Y %2 mm/min; X %3, Y %4 mm/s²)")
                              .arg(double(params.maxSpeedX) * 60.0, 0, 'f', 0)
                              .arg(double(params.maxSpeedY) * 60.0, 0, 'f', 0)
                              .arg(double(params.maxAccelX), 0, 'f', 0)
                              .arg(double(params.maxAccelY), 0, 'f', 0),
                          false);
    return true;
}
