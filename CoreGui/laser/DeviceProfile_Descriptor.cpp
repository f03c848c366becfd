// The parts of the device profile that read the device-type registry.

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"

#include <QImage>
#include <QPixmap>

// Image data stored in the profile wins over the type's logo. Data that does not decode gives an
// empty icon; the logo is tried only when there is no stored data at all.
QIcon DeviceProfile::Icon() const
{
    QString encoded;
    GetString("DeviceIcon", encoded);
    if (!encoded.isEmpty()) {
        const QImage image = QImage::fromData(QByteArray::fromBase64(encoded.toUtf8()));
        return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    }
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(Name);
    if (!type || type->logo.isEmpty())
        return QIcon();
    return QIcon(type->logo);
}

DeviceProfile DeviceProfile::FromDescriptor(const ProtocolDescriptor &type)
{
    DeviceProfile p;
    // A type that lists no connection kinds leaves ConnectionType at the profile's own default,
    // because first() needs a non-empty list.
    if (!type.connectionKinds.isEmpty())
        p.ConnectionType = type.connectionKinds.first();
    p.Name = type.name;
    p.DisplayName = type.name;
    p.Width = type.defaultWidth;
    p.Height = type.defaultHeight;
    p.MirrorX = type.originRight;
    p.MirrorY = type.originRear;
    p.HomeOnStartup = type.autoHomeDefault;
    p.SetBool("EnableZ", type.zDefault);
    return p;
}
