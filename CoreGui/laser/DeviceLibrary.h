#pragma once

#include <QIcon>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantHash>

class DeviceProfile;
class ProtocolDescriptor;

// One model of a device family.
struct DeviceListEntry
{
    bool valid = false;
    QString name;
    QString displayName;
    QJsonObject config; // DeviceProfile keys
    QString description, link, vendor;
    QIcon icon;
    QString notes;
};

// A device family and its models.
struct DeviceModelEntry
{
    bool valid = false;
    QString name;
    QJsonObject config; // defaults of every model of the family
    QMap<QString, DeviceListEntry> models;
    QIcon icon;
    QString description, link;
    bool listed = false, builtIn = false;
    QVariantHash extra;
};

// The flat record the device wizards edit, converted to and from a DeviceProfile.
struct DeviceCard
{
    QString path;
    QString familyPart, modelPart;
    QString GUID;
    QString Name;
    QString DisplayName;
    qint32 connectionKind = -1;
    QString Info;
    float Width = 0.0f, Height = 0.0f;
    bool MirrorX = false, MirrorY = false, HomeOnStartup = false;
    QJsonObject Settings;
    QJsonObject storedJson;

    static void SplitPath(DeviceCard &card);
    static void Release(DeviceCard &card) { card = DeviceCard(); }
};

// Families by name, each with its models: a library path is "family" or "family/model".
class DeviceLibrary : public QMap<QString, DeviceModelEntry>
{
public:
    static bool FindPath(const DeviceLibrary &library, const QString &path,
                         DeviceModelEntry &family, DeviceListEntry &model);
    static DeviceModelEntry FindFamily(const DeviceLibrary &library, const QString &name,
                                       bool &found);
    static ProtocolDescriptor *FindDescriptorForDevice(const DeviceLibrary &library,
                                                       const QString &family,
                                                       const QString &model);
    static void ResolvePath(const DeviceLibrary &library, DeviceCard &card);
    static void CardFromProfile(const DeviceLibrary &library, DeviceProfile *profile,
                                DeviceCard &card);
    static bool ProfileFromCard(const DeviceLibrary &library, DeviceCard card,
                                DeviceProfile *profile, bool useLibrary);
    static bool ApplyModel(const DeviceLibrary &library, DeviceCard &card,
                           DeviceModelEntry family, DeviceListEntry model, bool keepUserFields);
    // The default profile of every registered device type as {"type": {"config": ...}}.
    static bool ExportTypeDefaults(const QString &path);
};
