/*
 * Drives FTDI chips through libftdi1 behind the FtdiDriver interface. CreateDeviceInfoList must
 * run first: the index given to GetDeviceInfoDetail and Open counts into the list it kept, and the
 * next call replaces that list. Open returns a handle with its own context, independent of the
 * list. GetQueueStatus moves bytes from the chip into the handle's buffer and Read only empties
 * that buffer, so polling has to come before reading. The mutex covers the list, not the work on
 * an open handle.
 */
#include "CoreGui/laser/FtdiDriver.h"

#include <QMutex>
#include <QVector>

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>

namespace {

// What a Handle points to: made by Open, deleted by Close, and not usable afterwards.
struct OpenChip
{
    ftdi_context *context = nullptr;
    QByteArray received; // read from the chip, not yet taken
};

// FTDI chips found by libftdi1's own search (its default vendor and product ids).
class LibFtdiDriver : public FtdiDriver
{
public:
    ~LibFtdiDriver() override { FreeList(); }

    int CreateDeviceInfoList(quint32 &count) override
    {
        QMutexLocker lock(&mutex);
        FreeList();
        count = 0;
        // Kept after the search because GetDeviceInfoDetail reads the strings through it; FreeList
        // releases it.
        listContext = ftdi_new();
        if (!listContext)
            return IoError;
        ftdi_device_list *list = nullptr;
        const int found = ftdi_usb_find_all(listContext, &list, 0, 0);
        if (found < 0) {
            ftdi_free(listContext);
            listContext = nullptr;
            return IoError;
        }
        for (ftdi_device_list *d = list; d; d = d->next) {
            // ftdi_list_free drops the list's own reference to each device, so an extra one is
            // taken here to keep the stored pointers valid.
            libusb_ref_device(d->dev);
            devices.append(d->dev);
        }
        ftdi_list_free(&list);
        count = quint32(devices.size());
        return Ok;
    }

    int GetDeviceInfoDetail(quint32 index, FtdiDeviceInfo &info) override
    {
        QMutexLocker lock(&mutex);
        if (index >= quint32(devices.size()))
            return DeviceNotFound;
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(devices.at(int(index)), &desc) != 0)
            return IoError;
        // Sized for 64 and 16 characters plus the terminator, and zeroed so that a string left
        // unwritten comes out empty.
        char manufacturer[128] = {}, description[65] = {}, serial[17] = {};
        ftdi_usb_get_strings(listContext, devices.at(int(index)), manufacturer,
                             sizeof manufacturer, description, sizeof description, serial,
                             sizeof serial);
        info = FtdiDeviceInfo();
        // Vendor 0x0403 with product 0x6001 gives 0x04036001.
        info.id = (quint32(desc.idVendor) << 16) | desc.idProduct;
        // Bus 1, address 5 gives 0x0105.
        info.locationId = (quint32(libusb_get_bus_number(devices.at(int(index)))) << 8)
            | libusb_get_device_address(devices.at(int(index)));
        info.serialNumber = QByteArray(serial);
        info.description = QByteArray(description);
        return Ok;
    }

    int Open(quint32 index, Handle &handle) override
    {
        QMutexLocker lock(&mutex);
        handle = nullptr;
        if (index >= quint32(devices.size()))
            return DeviceNotFound;
        auto chip = std::make_unique<OpenChip>();
        chip->context = ftdi_new();
        if (!chip->context)
            return IoError;
        if (ftdi_usb_open_dev(chip->context, devices.at(int(index))) != 0) {
            // The unique_ptr deletes only the OpenChip; its context is a plain pointer and must be
            // freed by hand.
            ftdi_free(chip->context);
            return DeviceNotOpened;
        }
        // In milliseconds; it bounds how long one USB read inside GetQueueStatus can block.
        chip->context->usb_read_timeout = 5;
        handle = chip.release();
        return Ok;
    }

    int Close(Handle handle) override
    {
        auto *chip = static_cast<OpenChip *>(handle);
        if (!chip)
            return InvalidHandle;
        ftdi_usb_close(chip->context);
        ftdi_free(chip->context);
        delete chip;
        return Ok;
    }

    int Write(Handle handle, const char *bytes, quint32 n, quint32 &written) override
    {
        written = 0;
        auto *chip = static_cast<OpenChip *>(handle);
        if (!chip)
            return InvalidHandle;
        const int rc = ftdi_write_data(chip->context, reinterpret_cast<const unsigned char *>(bytes),
                                       int(n));
        if (rc < 0)
            return IoError;
        written = quint32(rc);
        return Ok;
    }

    int GetQueueStatus(Handle handle, quint32 &count) override
    {
        count = 0;
        auto *chip = static_cast<OpenChip *>(handle);
        if (!chip)
            return InvalidHandle;
        // One call takes at most 4096 bytes from the chip. The count includes bytes left from
        // earlier calls: 10 untaken plus 6 new ones reports 16.
        unsigned char buffer[4096];
        const int rc = ftdi_read_data(chip->context, buffer, int(sizeof buffer));
        if (rc < 0)
            return IoError;
        chip->received.append(reinterpret_cast<char *>(buffer), rc);
        count = quint32(chip->received.size());
        return Ok;
    }

    int Read(Handle handle, char *buffer, quint32 n, quint32 &read) override
    {
        read = 0;
        auto *chip = static_cast<OpenChip *>(handle);
        if (!chip)
            return InvalidHandle;
        // Asking for more than is buffered is no error: the call returns Ok with a smaller count,
        // possibly 0.
        const int take = int(std::min<quint32>(n, quint32(chip->received.size())));
        std::copy_n(chip->received.constData(), take, buffer);
        chip->received.remove(0, take);
        read = quint32(take);
        return Ok;
    }

private:
    void FreeList()
    {
        // The references go before the context, since ftdi_free shuts down the libusb session the
        // devices belong to.
        for (libusb_device *d : qAsConst(devices))
            libusb_unref_device(d);
        devices.clear();
        if (listContext)
            ftdi_free(listContext);
        listContext = nullptr;
    }

    QMutex mutex;
    ftdi_context *listContext = nullptr;
    QVector<libusb_device *> devices;
};

} // namespace

std::shared_ptr<FtdiDriver> SystemFtdiDriver()
{
    // One instance serves every caller, so they also share one device list and its indexes.
    static std::shared_ptr<FtdiDriver> driver = std::make_shared<LibFtdiDriver>();
    return driver;
}
