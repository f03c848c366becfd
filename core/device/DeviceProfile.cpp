/*
 * Converts a device record to and from JSON and gives typed access to its free-form Settings
 * object. ReadJson and WriteJson walk the same field table for the plain keys and treat names,
 * connection type, cut lists, coordinates and Settings by hand. Cut settings are kept in separate
 * cut and image lists but share one array in JSON, so reading sorts them again by type. The Get
 * and Set methods work on Settings alone, which WriteJson stores whole.
 */
#include "core/device/DeviceProfile.h"

#include "core/base/JsonRead.h"
#include "core/document/CutSetting.h"
#include "core/document/FieldTable.h"
#include "core/document/SubLayer.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

struct ConnectionRow
{
    const char *name;
    int kind;
};

// Used in both directions, by ConnectionKindFromName and ConnectionKindName, so a name and a kind
// may each appear only once. A kind without a row here counts as unknown in WriteJson.
const ConnectionRow kConnectionRows[] = {
    {"Serial", ConnKind_Serial}, {"CDM", ConnKind_CDM},       {"UDP", ConnKind_UDP},
    {"TCP", ConnKind_TCP},       {"TCP_R", ConnKind_TCP_R},   {"LibUSB", ConnKind_LibUSB},
    {"HTTP", ConnKind_HTTP},     {"None", ConnKind_None},
};

const char kJczFiber[] = "JCZFiber";

using D = DeviceProfile;

// The record's plain keys in writing order. "Name", "ProfilePath" and "DisplayName" have
// rules of their own; a missing key leaves its field unless the row has a fallback.
const FieldDef<D> kDeviceRows[] = {
    FieldS<D>("Name", &D::Name, kFieldNoId, -1, Field_OwnRule),
    FieldS<D>("ProfilePath", &D::ProfilePath, kFieldNoId, -1, Field_OwnRule),
    FieldS<D>("DisplayName", &D::DisplayName, kFieldNoId, -1),
    OrElse(FieldF<D>("Width", &D::Width, kFieldNoId, -1), 300.0),
    OrElse(FieldF<D>("Height", &D::Height, kFieldNoId, -1), 200.0),
    OrElse(FieldB<D>("MirrorX", &D::MirrorX, kFieldNoId, -1), 0.0),
    OrElse(FieldB<D>("MirrorY", &D::MirrorY, kFieldNoId, -1), 0.0),
    FieldB<D>("HomeOnStartup", &D::HomeOnStartup, kFieldNoId, -1),
    OrElse(FieldF<D>("ProcessOffsetX", &D::ProcessOffsetX, kFieldNoId, -1), 0.0),
    OrElse(FieldF<D>("ProcessOffsetY", &D::ProcessOffsetY, kFieldNoId, -1), 0.0),
    OrElse(FieldF<D>("Laser2OffsetX", &D::Laser2OffsetX, kFieldNoId, -1), 0.0),
    OrElse(FieldF<D>("Laser2OffsetY", &D::Laser2OffsetY, kFieldNoId, -1), 0.0),
    FieldB<D>("EnableProcessOffset", &D::EnableProcessOffset, kFieldNoId, -1),
    FieldB<D>("EnableLaser2Offset", &D::EnableLaser2Offset, kFieldNoId, -1),
    FieldS<D>("Info", &D::Info, kFieldNoId, -1),
    FieldS<D>("GUID", &D::GUID, kFieldNoId, -1),
    FieldS<D>("LastCamera", &D::LastCamera, kFieldNoId, -1),
    FieldS<D>("LastDevLibraryPath", &D::LastDevLibraryPath, kFieldNoId, -1),
    FieldB<D>("ReverseIntervalCompensation", &D::ReverseIntervalCompensation, kFieldNoId, -1),
    FieldS<D>("Checklist", &D::Checklist, kFieldNoId, -1),
};

QString Key(const char *k)
{
    return QString::fromLatin1(k);
}

// Appends to the two lists without clearing them. Image settings go to the second list, and all
// other types to the first.
void ReadCutArray(const QJsonValue &value, DeviceProfile::CutList &vectors,
                  DeviceProfile::CutList &images)
{
    JsonForEachObject(value, [&](const QJsonObject &o) {
        auto cs = std::make_shared<CutSetting>();
        CutSetting::ReadJson(o, cs.get());
        if (cs->Primary().type == CutType_Image)
            images.append(cs);
        else
            vectors.append(cs);
    });
}

QJsonObject CutObject(const CutSetting &cs)
{
    QJsonObject o;
    cs.WriteJson(o, true);
    return o;
}

} // namespace

// The match is exact, letter case included. An unknown name leaves kind as it was.
bool ConnectionKindFromName(const QString &name, int &kind)
{
    for (const ConnectionRow &row : kConnectionRows) {
        if (name == QLatin1String(row.name)) {
            kind = row.kind;
            return true;
        }
    }
    return false;
}

// An empty string means the kind is not in the table; WriteJson relies on that.
QString ConnectionKindName(int kind)
{
    for (const ConnectionRow &row : kConnectionRows) {
        if (row.kind == kind)
            return Key(row.name);
    }
    return QString();
}

DeviceProfile::DeviceProfile() = default;
DeviceProfile::~DeviceProfile() = default;

// The result tells only whether "Type" named a known connection. The other fields have been read
// even when it is false, and ConnectionType then keeps its former value.
bool DeviceProfile::ReadJson(const QJsonObject &obj)
{
    JsonReadString(obj, Key("Name"), Name);
    JsonReadString(obj, Key("ProfilePath"), ProfilePath);
    // The name stands in for a missing path, and this must come before the split, which works on
    // the path.
    if (ProfilePath.isEmpty())
        ProfilePath = Name;
    SplitProfilePath();

    QString type;
    JsonReadString(obj, Key("Type"), type);
    // Sets a default such as "Bench - UDP" for name "Bench" and type "UDP". It has to come before
    // the table loop, where a stored "DisplayName" replaces it.
    DisplayName = Name;
    if (!type.isEmpty())
        DisplayName += QStringLiteral(" - ") + type;
    for (const FieldDef<D> &d : kDeviceRows) {
        // Name and ProfilePath were handled above; reading them here again would undo the fallback
        // for an empty path.
        if (!d.Has(Field_OwnRule))
            ReadFieldJson(d, obj, *this);
    }

    // Collected aside, so the present intervals are replaced only when JsonForEachObject reports
    // success. The coordinates below follow the same pattern.
    QVector<ReverseInterval> rows;
    const bool hasRows = JsonForEachObject(obj.value(Key("ReverseIntervals")),
                                           [&rows](const QJsonObject &o) {
        ReverseInterval row;
        JsonReadFloat(o, Key("Speed"), row.Speed);
        JsonReadFloat(o, Key("LineShift"), row.LineShift);
        JsonReadFloat(o, Key("StartAdjust"), row.StartAdjust);
        rows.append(row);
    });
    if (hasRows)
        ReverseIntervals = rows;

    // The lists grow with each call, so reading into an object that already has cut settings adds
    // to them.
    ReadCutArray(obj.value(Key("DefaultCutList")), DefaultCutList, DefaultImgList);
    if (Name == QLatin1String(kJczFiber))
        ReadCutArray(obj.value(Key("CutList")), DeviceCutList, DeviceImgList);

    QVector<UserCoord> coords;
    const bool hasCoords = JsonForEachObject(obj.value(Key("UserCoords")),
                                             [&coords](const QJsonObject &o) {
        UserCoord c;
        JsonReadString(o, Key("Name"), c.Name);
        JsonReadFloat(o, Key("XPos"), c.XPos);
        JsonReadFloat(o, Key("YPos"), c.YPos);
        JsonReadFloat(o, Key("ZPos"), c.ZPos);
        JsonReadBool(o, Key("IncludeZ"), c.IncludeZ);
        coords.append(c);
    });
    if (hasCoords)
        UserCoords = coords;

    const QJsonValue settings = obj.value(Key("Settings"));
    // Replaces the whole object and doesn't merge keys; anything but an object leaves the present
    // settings.
    if (settings.isObject())
        Settings = settings.toObject();

    return ConnectionKindFromName(type, ConnectionType);
}

// The output depends on two things. With a known connection the export form holds just Name and
// ProfilePath, and with an unknown one just Settings. The full form of an unknown connection
// leaves out the name, type and table fields but still has the cut lists and Settings.
bool DeviceProfile::WriteJson(QJsonObject &obj, bool exportForm)
{
    const QString typeName = ConnectionKindName(ConnectionType);
    const bool known = !typeName.isEmpty();

    if (known) {
        // Fills the member itself, not just the output, which is why this method can't be const.
        if (ProfilePath.isEmpty())
            ProfilePath = Name;
        obj.insert(Key("Name"), Name);
        obj.insert(Key("ProfilePath"), ProfilePath);
        if (exportForm)
            return true;
        obj.insert(Key("Type"), typeName);
        for (const FieldDef<D> &d : kDeviceRows) {
            if (!d.Has(Field_OwnRule))
                WriteFieldJson(d, *this, obj);
        }
        // An empty list writes no key at all; the same goes for the reverse intervals.
        if (!UserCoords.isEmpty()) {
            QJsonArray arr;
            for (const UserCoord &c : UserCoords) {
                QJsonObject o;
                o.insert(Key("Name"), c.Name);
                o.insert(Key("XPos"), double(c.XPos));
                o.insert(Key("YPos"), double(c.YPos));
                o.insert(Key("ZPos"), double(c.ZPos));
                o.insert(Key("IncludeZ"), c.IncludeZ);
                arr.append(o);
            }
            obj.insert(Key("UserCoords"), arr);
        }
        if (!ReverseIntervals.isEmpty()) {
            QJsonArray arr;
            for (const ReverseInterval &r : ReverseIntervals) {
                QJsonObject o;
                o.insert(Key("Speed"), double(r.Speed));
                o.insert(Key("LineShift"), double(r.LineShift));
                o.insert(Key("StartAdjust"), double(r.StartAdjust));
                arr.append(o);
            }
            obj.insert(Key("ReverseIntervals"), arr);
        }
    } else if (exportForm) {
        obj.insert(Key("Settings"), Settings);
        return true;
    }

    QJsonArray defaults;
    QJsonArray toolDefaults;
    // Tool settings get an array of their own, while the rest share one with the images that
    // follow. Empty pointers are skipped.
    for (const auto &cs : DefaultCutList) {
        if (!cs)
            continue;
        if (cs->Primary().type == CutType_Tool)
            toolDefaults.append(CutObject(*cs));
        else
            defaults.append(CutObject(*cs));
    }
    for (const auto &cs : DefaultImgList) {
        if (cs && cs->Primary().type != CutType_Tool)
            defaults.append(CutObject(*cs));
    }
    // These two keys are written even when their arrays are empty, unlike the coordinates and
    // intervals above.
    obj.insert(Key("DefaultCutList"), defaults);
    obj.insert(Key("DefaultToolCutList"), toolDefaults);

    // The same name test as in ReadJson, so the device's own lists are stored for just the profile
    // that reads them back. Cuts come before images, and tool settings are left out.
    if (Name == QLatin1String(kJczFiber)) {
        QJsonArray own;
        for (const CutList *list : {&DeviceCutList, &DeviceImgList}) {
            for (const auto &cs : *list) {
                if (cs && cs->Primary().type != CutType_Tool)
                    own.append(CutObject(*cs));
            }
        }
        obj.insert(Key("CutList"), own);
    }
    obj.insert(Key("Settings"), Settings);
    return true;
}

// This and the next three getters pass the key on to the matching JSON reader and return its
// result.
bool DeviceProfile::GetInt(const char *key, int &value) const
{
    return JsonReadInt(Settings, Key(key), value);
}

bool DeviceProfile::GetFloat(const char *key, float &value) const
{
    return JsonReadFloat(Settings, Key(key), value);
}

bool DeviceProfile::GetBool(const char *key, bool &value) const
{
    return JsonReadBool(Settings, Key(key), value);
}

bool DeviceProfile::GetString(const char *key, QString &value) const
{
    return JsonReadString(Settings, Key(key), value);
}

bool DeviceProfile::GetMap(const char *key, QVariantMap &value) const
{
    // A missing key gives an undefined value, which is no object, so it ends in false with the
    // caller's map unchanged.
    const QJsonValue v = Settings.value(Key(key));
    if (!v.isObject())
        return false;
    value = v.toObject().toVariantMap();
    return true;
}

// Use the list only when this returns true. Without an array it is left alone, but an array such
// as [1, 2, "x"] returns false with 1 and 2 already in it.
bool DeviceProfile::GetDoubleList(const char *key, QVector<double> &value) const
{
    const QJsonValue v = Settings.value(Key(key));
    if (!v.isArray())
        return false;
    value.clear();
    for (const QJsonValue &el : v.toArray()) {
        if (!el.isDouble())
            return false;
        value.append(el.toDouble());
    }
    return true;
}

// Like the other setters, it adds the key or replaces its value, whatever type was there before.
void DeviceProfile::SetInt(const char *key, int value)
{
    Settings.insert(Key(key), value);
}

void DeviceProfile::SetFloat(const char *key, float value)
{
    // JSON numbers are doubles, so the float is widened with its rounding: 0.1f is stored as about
    // 0.10000000149.
    Settings.insert(Key(key), double(value));
}

void DeviceProfile::SetBool(const char *key, bool value)
{
    Settings.insert(Key(key), value);
}

void DeviceProfile::SetString(const char *key, const QString &value)
{
    Settings.insert(Key(key), value);
}

void DeviceProfile::SetDoubleList(const char *key, const QVector<double> &value)
{
    QJsonArray arr;
    for (double d : value)
        arr.append(d);
    Settings.insert(Key(key), arr);
}

// Removing a key that isn't there changes nothing.
void DeviceProfile::RemoveKey(const char *key)
{
    Settings.remove(Key(key));
}

// Serial, CDM, LibUSB and None count as not networked; a new network kind has to be added here as
// well as to the name table.
bool DeviceProfile::IsNetworkType() const
{
    return ConnectionType == ConnKind_UDP || ConnectionType == ConnKind_TCP
        || ConnectionType == ConnKind_TCP_R || ConnectionType == ConnKind_HTTP;
}

void DeviceProfile::SplitProfilePath()
{
    // "A/B/C" gives family A and model B, and the rest is ignored; "A" alone leaves the model
    // empty. Empty parts are kept so that positions hold: "/B" has an empty family and model B.
    const QStringList parts = ProfilePath.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    ProfileFamily.clear();
    ProfileModel.clear();
    if (!parts.isEmpty())
        ProfileFamily = parts.at(0);
    if (parts.size() > 1)
        ProfileModel = parts.at(1);
}

// Replaces one of the device's own lists with copies, so the caller keeps its objects and later
// changes to them don't show here. The flag alone picks the list; the settings' types aren't
// looked at. Null entries are skipped, and an empty vector empties the list.
void DeviceProfile::SetCutList(const QVector<CutSetting *> &settings, bool image)
{
    CutList &list = image ? DeviceImgList : DeviceCutList;
    list.clear();
    for (const CutSetting *cs : settings) {
        if (cs)
            list.append(std::make_shared<CutSetting>(*cs));
    }
}
