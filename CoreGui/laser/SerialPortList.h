#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QStringList>

// All serial ports the system lists, less those named in "PortExclude.txt" in the
// settings folder (read once per process, one exact name per line).
QList<QSerialPortInfo> ListSerialPortsFiltered();
// The exclusion list as read on first use.
QStringList ExcludedSerialPorts();
// Reads the exclusion file again on the next listing (the file is otherwise read once
// per process).
void ReloadPortExcludeList();
// An absolute path that is a character device, links followed (a socat link in /tmp).
bool IsCharacterDevicePath(const QString &path);
// A name that the port search accepts: a "COM" port or this system's serial devices
// (ttyUSB0, ttyACM0, /dev/ttyS1, a pseudo-terminal path such as /dev/pts/3, any path
// that is a character device).
bool IsSerialPortName(const QString &name);
// Opens a typed serial device path (a Bluetooth port, a socat or ser2net link, a udev link)
// once to see that it is a terminal that opens; false with the reason otherwise (the
// system's, "not a serial device", or "excluded in PortExclude.txt").
bool CheckSerialPortPath(const QString &path, QString *reason);
