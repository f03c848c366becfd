// JSON form of the preferences record.

#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsKeys.h"
#include "core/prefs/PrefsLayers.h"

#include "core/base/DisplayUnits.h"
#include "core/base/JsonRead.h"
#include "core/device/DeviceProfile.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>

namespace {

// Counts the entries the list already has as well as those from the file.
constexpr int kMaxRecentFiles = 24;

QString Key(const char *k)
{
    return QString::fromLatin1(k);
}

QJsonArray StringArray(const QStringList &list)
{
    QJsonArray arr;
    for (const QString &s : list)
        arr.append(s);
    return arr;
}

QJsonArray FontArray(const QVector<KXFont> &fonts)
{
    QJsonArray arr;
    for (const KXFont &f : fonts) {
        QJsonObject o;
        o.insert(Key("flags"), f.Flags);
        o.insert(Key("name"), f.Name);
        arr.append(o);
    }
    return arr;
}

// The direction of the keyboard's language. An input method exists only under a QGuiApplication;
// without one the system locale decides.
bool InputLocaleIsRightToLeft()
{
    QLocale locale = QLocale::system();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QInputMethod *im = QGuiApplication::inputMethod())
            locale = im->locale();
    }
    return locale.textDirection() == Qt::RightToLeft;
}

bool SameFont(const KXFont &a, const KXFont &b)
{
    return a.Flags == b.Flags && a.Name == b.Name;
}

// Adds to what the list holds and does not clear it. With skipKnown each font is compared with the
// growing list, so a font repeated within the array is also taken once.
void ReadFonts(const QJsonObject &obj, const char *key, QVector<KXFont> &fonts, bool skipKnown)
{
    const QJsonValue v = obj.value(Key(key));
    if (!v.isArray())
        return;
    for (const QJsonValue &el : v.toArray()) {
        if (!el.isObject())
            continue;
        const QJsonObject o = el.toObject();
        KXFont font;
        JsonReadInt(o, Key("flags"), font.Flags);
        JsonReadString(o, Key("name"), font.Name);
        if (skipKnown) {
            bool known = false;
            for (const KXFont &f : fonts)
                known = known || SameFont(f, font);
            if (known)
                continue;
        }
        fonts.append(font);
    }
}

// Empties the list and takes the array's strings; with keepWhenAbsent a missing or
// ill-typed key leaves the list alone.
void ReadStringList(const QJsonObject &obj, const char *key, QStringList &list,
                    bool keepWhenAbsent)
{
    const QJsonValue v = obj.value(Key(key));
    if (keepWhenAbsent && !v.isArray())
        return;
    list.clear();
    // Reached with a missing key only when keepWhenAbsent is false; the list then stays empty.
    if (!v.isArray())
        return;
    for (const QJsonValue &el : v.toArray()) {
        if (el.isString())
            list.append(el.toString());
    }
}

} // namespace

QJsonObject Prefs::Write() const
{
    using namespace PrefsKeys;
    QJsonObject obj;
    for (int i = 0; i < BoolKeyCount; ++i)
        obj.insert(Key(BoolKeys[i].key), this->*BoolKeys[i].member);
    for (int i = 0; i < IntKeyCount; ++i)
        obj.insert(Key(IntKeys[i].key), this->*IntKeys[i].member);
    // Widened because JSON numbers are doubles in Qt.
    for (int i = 0; i < FloatKeyCount; ++i)
        obj.insert(Key(FloatKeys[i].key), double(this->*FloatKeys[i].member));
    for (int i = 0; i < StringKeyCount; ++i)
        obj.insert(Key(StringKeys[i].key), this->*StringKeys[i].member);

    obj.insert(Key("units"), units);
    obj.insert(Key("EnableRTL"), EnableRTL);
    obj.insert(Key("LoadDefaultCutLayers"), LoadDefaultCutLayers);
    // With the option off the keys are left out altogether, and Read and CopyFrom then leave the
    // handles in their present state.
    if (SaveDragHandleStates) {
        for (const Entry<bool> &e : HandleKeys)
            obj.insert(Key(e.key), this->*e.member);
    }

    obj.insert(Key("RecentFiles"), StringArray(RecentFiles));
    // An empty list is not written. Reading in Replace mode empties the list when the key is
    // absent, so the result is the same.
    if (!MaterialLibraries.isEmpty())
        obj.insert(Key("MaterialLibraries"), StringArray(MaterialLibraries));
    if (!ArtLibraries.isEmpty())
        obj.insert(Key("ArtLibraries"), StringArray(ArtLibraries));

    // Hex, because the state is binary and a JSON string holds text.
    obj.insert(Key("WindowState"), QString::fromLatin1(WindowState.toHex()));
    obj.insert(Key("DeviceList"), DevicesToJson(DeviceList));
    obj.insert(Key("FontFavorites"), FontArray(FontFavorites));
    obj.insert(Key("FontRecents"), FontArray(FontRecents));

    // Adds the layer tables, which belong to the program and not to this record.
    PrefsLayers::Write(obj);
    return obj;
}

// Fills the record from obj. The order counts: the plain members come first because the library
// and device steps below use LastLibraryPath and DefaultDevice. Besides the record it changes the
// display unit and the layer tables, even for a record that is thrown away later.
bool Prefs::Read(const QJsonObject &obj, ReadMode mode)
{
    using namespace PrefsKeys;
    const bool overlay = mode == ReadMode::Overlay;

    // An override file without "units" keeps the user's units; a code outside the table
    // counts as missing.
    int fileUnits = 0;
    // A valid code is taken in both modes. Without one, Replace falls back to 0 and Overlay keeps
    // the present units.
    if (JsonReadInt(obj, Key("units"), fileUnits) && FindDisplayUnitChoice(fileUnits))
        units = fileUnits;
    else if (!overlay)
        units = 0;
    SetDisplayUnits(units);

    for (int i = 0; i < BoolKeyCount; ++i)
        JsonReadBool(obj, Key(BoolKeys[i].key), this->*BoolKeys[i].member);
    for (int i = 0; i < IntKeyCount; ++i)
        JsonReadInt(obj, Key(IntKeys[i].key), this->*IntKeys[i].member);
    for (int i = 0; i < FloatKeyCount; ++i)
        JsonReadFloat(obj, Key(FloatKeys[i].key), this->*FloatKeys[i].member);
    for (int i = 0; i < StringKeyCount; ++i)
        JsonReadString(obj, Key(StringKeys[i].key), this->*StringKeys[i].member);

    if (SaveDragHandleStates) {
        for (const Entry<bool> &e : HandleKeys)
            JsonReadBool(obj, Key(e.key), this->*e.member);
    }

    // The older key counts by its presence: any value but null, true included, switches the option
    // off, and the newer key is then not looked at.
    const QJsonValue oldLayersKey = obj.value(Key("LoadDefaultLayers"));
    if (!oldLayersKey.isUndefined() && !oldLayersKey.isNull())
        LoadDefaultCutLayers = false;
    else
        JsonReadBool(obj, Key("LoadDefaultCutLayers"), LoadDefaultCutLayers);

    // The read comes first in the condition, so it runs in both modes; the locale is asked only in
    // Replace mode when the key gave no value.
    if (!JsonReadBool(obj, Key("EnableRTL"), EnableRTL) && !overlay)
        EnableRTL = InputLocaleIsRightToLeft();

    const QJsonValue recent = obj.value(Key("RecentFiles"));
    if (recent.isArray()) {
        for (const QJsonValue &el : recent.toArray()) {
            // With 20 entries in the list and 10 new ones in the file, the first 4 are added and
            // the rest dropped.
            if (RecentFiles.size() >= kMaxRecentFiles)
                break;
            // Overlay skips paths already listed, because it adds to the user's list.
            if (!el.isString() || (overlay && RecentFiles.contains(el.toString())))
                continue;
            RecentFiles.append(el.toString());
        }
    }

    // Unlike the recent files, an array in an override file replaces the whole list; only an
    // absent one leaves it alone.
    ReadStringList(obj, "MaterialLibraries", MaterialLibraries, overlay);
    ReadStringList(obj, "ArtLibraries", ArtLibraries, overlay);

    const QJsonValue devices = obj.value(Key("DeviceList"));
    // An override file without a device array keeps the devices. In Replace mode a missing array
    // means no devices.
    if (!overlay || devices.isArray()) {
        // The list owns its pointers, so the old devices must be deleted, and a current one among
        // them deselected, before the list is overwritten.
        ClearDevices();
        DeviceList = ParseDeviceList(devices);
        for (int i = 0; i < DeviceList.size(); ++i) {
            DeviceProfile *dev = DeviceList[i];
            bool taken = dev->GUID.isEmpty();
            // The first holder of an id keeps it: with ids A, B, A the third device gets a new
            // one. Nulls need no check, as ParseDeviceList adds none.
            for (int j = 0; j < i && !taken; ++j)
                taken = DeviceList[j]->GUID == dev->GUID;
            if (taken)
                dev->GUID = NewId();
        }
    }
    // Hands the single library path on to the devices: one without a path of its own inherits it,
    // and a device's own path joins the list of libraries. Clearing it must come last, since the
    // loop still reads it.
    if (!LastLibraryPath.isEmpty() && !MaterialLibraries.contains(LastLibraryPath))
        MaterialLibraries.append(LastLibraryPath);
    for (DeviceProfile *dev : qAsConst(DeviceList)) {
        if (dev->LastDevLibraryPath.isEmpty())
            dev->LastDevLibraryPath = LastLibraryPath;
        else if (!MaterialLibraries.contains(dev->LastDevLibraryPath))
            MaterialLibraries.append(dev->LastDevLibraryPath);
    }
    LastLibraryPath.clear();

    // The selection must name a listed device or none.
    if (DefaultDevice < -1 || DefaultDevice >= DeviceList.size())
        DefaultDevice = -1;

    PrefsLayers::Read(obj);

    // A value that is not a string counts as missing: Replace clears the state, Overlay keeps it.
    const QJsonValue state = obj.value(Key("WindowState"));
    if (state.isString())
        WindowState = QByteArray::fromHex(state.toString().toLatin1());
    else if (!overlay)
        WindowState.clear();

    // Overlay merges the fonts without repeating known ones; Replace adds the array as it stands.
    ReadFonts(obj, "FontFavorites", FontFavorites, overlay);
    ReadFonts(obj, "FontRecents", FontRecents, overlay);
    return true;
}
