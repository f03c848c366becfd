#pragma once

#include <QIcon>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <memory>

class CutSetting;
class ProtocolDescriptor;

// One scanning-offset row of a device.
struct ReverseInterval
{
    float Speed = 0.0f;
    float LineShift = 0.0f;
    float StartAdjust = 0.0f;
};

// A named position the move panel offers.
struct UserCoord
{
    QString Name;
    float XPos = 0.0f;
    float YPos = 0.0f;
    float ZPos = 0.0f;
    bool IncludeZ = false;
};

// Connection kinds named by a device's "Type".
enum ConnectionKind {
    ConnKind_Serial = 0,
    ConnKind_CDM = 1,
    ConnKind_UDP = 2,
    ConnKind_TCP = 3,
    ConnKind_TCP_R = 4,
    ConnKind_LibUSB = 5,
    ConnKind_HTTP = 7,
    ConnKind_None = 10,
    ConnKind_Unset = -1
};

// Kind of a "Type" name (exact, case-sensitive); false when there is no such row.
bool ConnectionKindFromName(const QString &name, int &kind);
// "Type" name of a kind; empty when there is no such row.
QString ConnectionKindName(int kind);

// One configured machine, stored as one JSON object in the device list and device files.
// Layer settings in the four cut lists are shared between copies of a record and freed
// once no record holds them.
class DeviceProfile
{
public:
    using CutList = QVector<std::shared_ptr<CutSetting>>;

    DeviceProfile();
    DeviceProfile(const DeviceProfile &other) = default;
    DeviceProfile &operator=(const DeviceProfile &other) = default;
    ~DeviceProfile();

    // Fills the record from a device object; keys missing or of another type keep the
    // current value (or take the defaults listed with the keys). False when "Type" names
    // no connection kind.
    bool ReadJson(const QJsonObject &obj);
    // Adds the record's keys to obj; exportForm writes only the identity keys. Always true.
    bool WriteJson(QJsonObject &obj, bool exportForm);

    // Typed access to the settings object: a getter succeeds only for a value of its JSON
    // type and leaves the out-value untouched otherwise.
    bool GetInt(const char *key, int &value) const;
    bool GetFloat(const char *key, float &value) const;
    bool GetBool(const char *key, bool &value) const;
    bool GetString(const char *key, QString &value) const;
    bool GetMap(const char *key, QVariantMap &value) const;
    bool GetDoubleList(const char *key, QVector<double> &value) const;
    void SetInt(const char *key, int value);
    void SetFloat(const char *key, float value);
    void SetBool(const char *key, bool value);
    void SetString(const char *key, const QString &value);
    void SetDoubleList(const char *key, const QVector<double> &value);
    void RemoveKey(const char *key);

    bool IsNetworkType() const;
    // These two read the device-type registry and are defined with it (kx_corelaser).
    // The "DeviceIcon" image when set (empty when it does not decode), else the logo of the
    // device type.
    QIcon Icon() const;
    // The default record of a device type.
    static DeviceProfile FromDescriptor(const ProtocolDescriptor &type);
    // Family and model parts from ProfilePath.
    void SplitProfilePath();
    // Replaces the device vector (or image) list by copies of the given settings.
    void SetCutList(const QVector<CutSetting *> &settings, bool image);

    QString Name;
    int ConnectionType = ConnKind_Unset;
    QString Info;
    QString ProfilePath;
    QString ProfileFamily;
    QString ProfileModel;
    QString DisplayName = QStringLiteral("unnamed");
    QString GUID;
    float Width = 0.0f;
    float Height = 0.0f;
    bool MirrorX = false;
    bool MirrorY = false;
    bool HomeOnStartup = true;
    bool EnableProcessOffset = false;
    bool EnableLaser2Offset = false;
    float ProcessOffsetX = 0.0f;
    float ProcessOffsetY = 0.0f;
    float Laser2OffsetX = 0.0f;
    float Laser2OffsetY = 0.0f;
    bool AsyncSerial = false; // not stored
    bool IsGalvo = false;     // not stored
    bool IsGCode = false;     // not stored: the device's protocol is of the G-code family
    QString LastCamera;
    QString LastDevLibraryPath;
    bool ReverseIntervalCompensation = false;
    QVector<ReverseInterval> ReverseIntervals;
    QVector<UserCoord> UserCoords;
    QJsonObject Settings;
    CutList DefaultCutList;
    CutList DefaultImgList;
    CutList DeviceCutList; // "JCZFiber" only
    CutList DeviceImgList; // "JCZFiber" only
    QString Checklist;
    QString PreviousDisplayName; // not stored: the name before an import made it unique
};
