/*
 * Collects every out-of-range value of a device as a sentence for the user instead of stopping at
 * the first kind of fault. DeviceValueProblems checks the name, the identifier, the record's own
 * size and offset fields, the numbers in its settings object and the scanning offset rows, in that
 * order. The numeric checks share one inclusive range test and the messages are translated here,
 * so a caller only has to show the list. The device is only read, never corrected.
 */
#include "core/device/DeviceValueLimits.h"

#include "core/device/DeviceProfile.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace {
// One settings key with the smallest and largest number it may hold, both allowed.
struct Range
{
    const char *key;
    double minimum, maximum;
};

// Numbers of the device's settings object, as the dialog's boxes bound them.
const Range kSettingRanges[] = {
    {"BaudRate", 9600, 2000000},      {"NetworkPort", 0, 65535},     {"NetworkTimeout", 500, 19999},
    {"JobStartDelay", 0, 60},         {"JobEndDelay", 0, 60},        {"TabPulseWidth", 0.05, 1},
    {"LaserFire_Power", 0, 20},       {"MarlinToolIndex", 0, 6},
    {"Laser2OffsetX", -kDeviceLaser2OffsetMax, kDeviceLaser2OffsetMax},
    {"Laser2OffsetY", -kDeviceLaser2OffsetMax, kDeviceLaser2OffsetMax},
};

// Both ends belong to the range: a width of 10 passes, 9.99 does not. NaN and the infinities fail.
bool Within(double v, double minimum, double maximum)
{
    return std::isfinite(v) && v >= minimum && v <= maximum;
}

QString Outside(const QString &name, double v, double minimum, double maximum)
{
    // Seven significant digits hide float noise: 0.1f widened to double still prints as 0.1.
    const auto text = [](double x) { return QString::number(x, 'g', 7); };
    return QCoreApplication::translate("DeviceValueLimits", "%1 %2 is outside %3 to %4").arg(name, text(v), text(minimum), text(maximum));
}

// Line and paragraph separators have Unicode categories of their own, so the two category tests
// would let them through; they are named separately.
bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace

bool ScanOffsetRowPlausible(const ReverseInterval &row)
{
    return Within(row.Speed, 0.0, kScanOffsetSpeedMax) && Within(row.LineShift, -kScanOffsetShiftMax, kScanOffsetShiftMax)
           && Within(row.StartAdjust, -kScanOffsetShiftMax, kScanOffsetShiftMax);
}

QStringList DeviceValueProblems(const DeviceProfile &device)
{
    QStringList problems;
    const QString name = device.DisplayName.trimmed();
    // The chain reports at most one problem with the name. Length is counted without surrounding
    // spaces, because the trimmed copy is tested.
    if (name.isEmpty())
        problems << QCoreApplication::translate("DeviceValueLimits", "the name is empty");
    else if (name.size() > kDeviceMaxNameLength)
        problems << QCoreApplication::translate("DeviceValueLimits", "the name has %1 characters, more than %2").arg(name.size()).arg(kDeviceMaxNameLength);
    else if (HasControlCharacter(name))
        problems << QCoreApplication::translate("DeviceValueLimits", "the name holds control characters");
    // An empty identifier passes. Path separators and ".." are refused, so "a/b" is reported; the
    // message quotes at most 40 characters of a longer one.
    const QString &id = device.GUID;
    if (id.size() > kDeviceMaxIdLength || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\'))
        || id.contains(QLatin1String("..")) || HasControlCharacter(id))
        problems << QCoreApplication::translate("DeviceValueLimits", "the identifier \"%1\" is not one").arg(id.size() > 40 ? id.left(40) + QStringLiteral("...") : id);
    const struct
    {
        const char *name;
        float value;
        double minimum, maximum;
    } fields[] = {
        {"Width", device.Width, kDeviceSizeMin, kDeviceSizeMax},
        {"Height", device.Height, kDeviceSizeMin, kDeviceSizeMax},
        {"ProcessOffsetX", device.ProcessOffsetX, -kDeviceProcessOffsetMax, kDeviceProcessOffsetMax},
        {"ProcessOffsetY", device.ProcessOffsetY, -kDeviceProcessOffsetMax, kDeviceProcessOffsetMax},
    };
    for (const auto &f : fields)
        if (!Within(f.value, f.minimum, f.maximum))
            problems << Outside(QLatin1String(f.name), double(f.value), f.minimum, f.maximum);
    for (const Range &r : kSettingRanges) {
        const QJsonValue v = device.Settings.value(QLatin1String(r.key));
        // A missing key is no problem, but a JSON null is not undefined and is reported below as
        // not a number, as is the string "9600".
        if (v.isUndefined())
            continue;
        if (!v.isDouble())
            problems << QCoreApplication::translate("DeviceValueLimits", "%1 is not a number").arg(QLatin1String(r.key));
        else if (!Within(v.toDouble(), r.minimum, r.maximum))
            problems << Outside(QLatin1String(r.key), v.toDouble(), r.minimum, r.maximum);
    }
    if (device.ReverseIntervals.size() > kDeviceMaxScanOffsets)
        problems << QCoreApplication::translate("DeviceValueLimits", "%1 scanning offsets, more than %2").arg(device.ReverseIntervals.size()).arg(kDeviceMaxScanOffsets);
    for (int i = 0; i < device.ReverseIntervals.size(); ++i)
        if (!ScanOffsetRowPlausible(device.ReverseIntervals[i])) {
            // Rows are numbered from 1 for the user, and both %3 take the same argument, giving
            // "shifts -30 to 30 mm". Only the first bad row is reported, so a long damaged table
            // adds one line.
            problems << QCoreApplication::translate("DeviceValueLimits", "scanning offset row %1 is outside speed 0 to %2 mm/s, shifts -%3 to %3 mm")
                            .arg(i + 1).arg(double(kScanOffsetSpeedMax)).arg(double(kScanOffsetShiftMax));
            break;
        }
    return problems;
}
