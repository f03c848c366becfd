#pragma once

// The window with a device of a chosen type made current, without connecting it.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/DeviceController.h"

#include <functional>

// Unnamed like the window rig it builds on: each test file has its own.
namespace {

struct DeviceTypeRig : WindowRig
{
    kxtest::KeepWorkArea keepWorkArea;
    DeviceTypeRig()
    {
        static const bool registered = [] {
            RegisterDspProtocols();
            RegisterVendorGCodeProtocols();
            RegisterJCZFiberProtocol();
            return true;
        }();
        Q_UNUSED(registered);
    }
    ~DeviceTypeRig()
    {
        window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
        PrefsAppLink::SetCurrentDevice(nullptr);
    }
    // The type's own device, shaped by prepare, made current on port (connecting when asked);
    // false when the type is unknown or no protocol came of it.
    bool MakeCurrent(const char *type, const std::function<void(DeviceProfile &)> &prepare = {},
                     const QString &port = QString(), bool connect = false)
    {
        const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(QString::fromLatin1(type));
        if (!d)
            return false;
        device = DeviceProfile::FromDescriptor(*d);
        if (prepare)
            prepare(device);
        PrefsAppLink::SetCurrentDevice(&device);
        window->Host().Devices().UpdateDeviceUi(&device, port, connect);
        return App().CurrentProtocol != nullptr;
    }
    DeviceProfile device;
};

} // namespace
