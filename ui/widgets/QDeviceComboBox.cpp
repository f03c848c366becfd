/*
 * Fills a combo box from the device list in Prefs and selects the item to show. It also edits that
 * list: profiles whose name has no protocol descriptor are removed and deleted, so pointers to
 * them must not be kept across a call. Without Prefs the box stays empty and gets the explanatory
 * tool tip.
 */
#include "ui/widgets/QDeviceComboBox.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"

#include <QCoreApplication>
#include <QFontMetrics>

QDeviceComboBox::QDeviceComboBox(QWidget *parent) : QComboBox(parent)
{
    FillDeviceComboBox(this);
}

void FillDeviceComboBox(QComboBox *box, const DeviceProfile *justImported)
{
    box->clear();
    const int side = QFontMetrics(box->font()).lineSpacing();
    box->setIconSize(QSize(side, side));
    int imported = -1, current = -1, last = -1, fallback = -1;
    if (Prefs *prefs = Prefs::Singleton()) {
        const DeviceProfile *currentDevice = PrefsAppLink::CurrentDevice();
        QVector<DeviceProfile *> &list = prefs->DeviceList;
        // i advances only past a kept device, because a removal moves the next one into slot i.
        for (int i = 0; i < list.size();) {
            DeviceProfile *d = list[i];
            if (!ProtocolDescriptor::FindByName(d->Name)) {
                list.remove(i);
                if (i == prefs->DefaultDevice)
                    prefs->DefaultDevice = 0;
                // The current device must be cleared before the delete, or it would point to freed
                // memory.
                if (d == currentDevice)
                    PrefsAppLink::SetCurrentDevice(nullptr);
                delete d;
                continue;
            }
            // Each kept device adds one item, so the box row equals the stored index i and can
            // serve as the choice below.
            box->addItem(d->Icon(), d->DisplayName, i);
            if (d == justImported)
                imported = i;
            else if (d == currentDevice)
                current = i;
            else if (!prefs->LastDevice.isEmpty() && d->GUID == prefs->LastDevice)
                last = i;
            else if (i == prefs->DefaultDevice)
                fallback = i;
            ++i;
        }
    }
    int choice = imported >= 0 ? imported : current >= 0 ? current : last >= 0 ? last : fallback;
    // With no match this is the last row, or -1 for an empty box, which means no selection.
    if (choice < 0)
        choice = box->count() - 1;
    box->setCurrentIndex(choice);
    box->setToolTip(box->count() ? QString()
                                 : QCoreApplication::translate(
                                     "MainWindow", "No active devices - click the Devices button to configure"));
}
