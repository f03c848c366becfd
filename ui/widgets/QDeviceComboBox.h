#pragma once

#include <QComboBox>

class DeviceProfile;

// The main window's device choice, filled from the stored device list when constructed.
class QDeviceComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QDeviceComboBox(QWidget *parent = nullptr);
};

// Refills box from the stored device list (icon, display name, stored index under
// Qt::UserRole), dropping devices of unregistered types, and selects the just-imported
// device, else the current one, else the one chosen last, else the default one, else the last item.
void FillDeviceComboBox(QComboBox *box, const DeviceProfile *justImported = nullptr);
