#pragma once

class DeviceProfile;
class Protocol;
class QCheckBox;
struct TestJobHost;

// The current device and its protocol, and their set-up.
class WindowDevice
{
public:
    // The chosen device and its protocol, null when none.
    virtual Protocol *CurrentProtocol() const = 0;
    virtual DeviceProfile *CurrentDevice() const = 0;

    // A job or frame runner dialog of the window is open: the board's inputs start nothing.
    virtual bool ModalRunActive() const = 0;
    virtual void SetModalRunActive(bool on) = 0;

    // How the test dialogs output their jobs through the window.
    virtual TestJobHost MachineTestHost() = 0;

    // The laser dock's red pointer switch, null until it is made.
    virtual QCheckBox *RedLightBox() const = 0;

    // The galvo device settings (false when the device is no galvo) and rotary set-up.
    virtual bool RunGalvoDeviceSettings() = 0;
    virtual void RunGalvoRotarySetup(Protocol *protocol) = 0;

    // The laser dock's red pointer switch follows the current protocol.
    virtual void UpdateRedLightBox() = 0;

    // The 50 ms poll of a galvo board's inputs.
    virtual void SetExternalInputPolling(bool on) = 0;

    // The move dock lets go of the protocol about to go (a test fire goes off).
    virtual void MachineProtocolChanging() = 0;

    // Sets the chosen device up again on its stored port (after the port was changed).
    virtual void ReconnectDevice() = 0;

    // The settings of the current device.
    virtual void OpenDeviceSettings() = 0;

protected:
    ~WindowDevice() = default;
};
