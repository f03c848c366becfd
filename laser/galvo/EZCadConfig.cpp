/*
 * Translates the values of an EZCad configuration into device profile settings and shows them to
 * the user as an HTML summary first. KeyTable links each EZCad key to a device key, a value type,
 * a unit and a label. Both DescribeValue and ApplyValue go through ConvertValue, so the summary
 * and the profile start from the same converted value. The cor fields must be settled before
 * either runs, since they decide the field size and the correction file. SummaryHtml also relies
 * on its row order, because the laser type decides which later rows appear.
 */
#include "laser/galvo/EZCadConfig.h"

#include "laser/galvo/GalvoCorrectionFile.h"

#include "core/device/DeviceProfile.h"
#include "core/prefs/ConstantTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Drops the fraction, so 3.9 gives 3 and -3.9 gives -3. NaN becomes 0 and values out of range stop
// at the int limits, since converting such a double directly is undefined: 1e12 gives 2147483647.
int AsInt(const QVariant &v)
{
    const double d = std::trunc(v.toDouble());
    if (std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d);
}

// Anything that is not already a bool is judged as a number, so the text "1" is true, while "0"
// and text that is not a number are false.
bool AsBool(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    return v.toDouble() != 0.0;
}

// A work area the galvo device can have: above 0 mm and finite.
bool UsableFieldSize(float size)
{
    // Text that is not a number converts to 0 and is refused here as well.
    return std::isfinite(size) && size > 0.0f;
}

// The summary keys: the laser rows first, then the other rows in key order.
const char *const SummaryOrder[] = {
    "LASERTYPE", "m_nIPGSerialNo", "FIELDSIZE", "FIELDANGLE", "ENPWMOUT", "MINPWMFREQ",
    "MAXPWMFREQ", "m_bEnableIPGSetPulseWidth", "m_nIPGOpenMoDelayTimeMs", "CORFILE", "GALVOX",
    "GALVONEGATE0", "GALVOASPECT0", "GALVODISTOR0", "GALVOHORVER0", "GALVOTRAPEDISTOR0",
    "GALVONEGATE1", "GALVOASPECT1", "GALVODISTOR1", "GALVOHORVER1", "GALVOTRAPEDISTOR1",
    "REDLIGHTSPEED", "REDALWAYSSHOW", "REDLIGHTOFFSETX", "REDLIGHTOFFSETY", "REDLIGHTSCALE",
    "REDLIGHTSCALEY", "AFTERPOSX", "AFTERPOSY", "ENPWMTICK", "PWMTICKPERIOD",
    "PWMTICKPULSEWIDTH", "ENCO2FPK", "CO2FPKSTARTPOWER", "CO2FPKINCPOWER", "STARTMARKPORT",
    "m_nMarkStartPortLowValid", "m_nLaserReadyOutport", "m_nLaserReadyOutportLowValid",
    "m_nDoorInportLowValid", "MARKFINISHOUTPORT", "m_nMarkFinishOutportLowValid",
    "REDLIGHTOUTPORT", "m_nRedLightOutportLowValid"};

} // namespace

// Built once, on first use. The labels are translated at that moment, so a language chosen later
// does not change them.
const QMap<QString, EZCadKeyInfo> &EZCadConfig::KeyTable()
{
    // The door and done-mark rows name the keys in the case the galvo protocol reads them.
    static const QMap<QString, EZCadKeyInfo> table = [] {
        struct Row
        {
            // The first name is the key in the EZCad file, the second the one in the device
            // profile. ConvertValue and DescribeValue pick their special cases by the second, so
            // renaming a device key means changing those tests too.
            const char *ezcad, *device;
            // 0 is a bool, 1 a float, 2 an int and 3 a string; ApplyValue chooses the profile
            // setter by it.
            int type;
            const char *unit, *label;
        };
        static const Row rows[] = {
            {"LASERTYPE", "Laser_Type", 2, "", QT_TRANSLATE_NOOP("EZCadConfig", "Laser Type")},
            {"m_nIPGSerialNo", "Laser_FiberType", 2, "", QT_TRANSLATE_NOOP("EZCadConfig", "Fiber Source Type")},
            {"FIELDSIZE", "UserDeviceDef.Size", 1, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Field Size")},
            {"FIELDANGLE", "FieldAngle", 1, "°", QT_TRANSLATE_NOOP("EZCadConfig", "Field Angle")},
            {"GALVOX", "Galvo_1_is_X", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 is X")},
            {"GALVODISTOR0", "Galvo_1_Bulge", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 Bulge")},
            {"GALVODISTOR1", "Galvo_2_Bulge", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 2 Bulge")},
            {"GALVOHORVER0", "Galvo_1_Skew", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 Skew")},
            {"GALVOHORVER1", "Galvo_2_Skew", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 2 Skew")},
            {"GALVOTRAPEDISTOR0", "Galvo_1_Trapezoid", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 Trapezoid")},
            {"GALVOTRAPEDISTOR1", "Galvo_2_Trapezoid", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 2 Trapezoid")},
            {"GALVOASPECT0", "Galvo_1_Scale", 1, "%", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 Scale")},
            {"GALVOASPECT1", "Galvo_2_Scale", 1, "%", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 2 Scale")},
            {"GALVONEGATE0", "Galvo_1_Sign", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 1 Negate")},
            {"GALVONEGATE1", "Galvo_2_Sign", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Galvo 2 Negate")},
            {"ENPWMOUT", "Laser_PWMEnabled", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Enable PWM")},
            {"MAXPWMFREQ", "Laser_MaxFreq", 1, "kHz", QT_TRANSLATE_NOOP("EZCadConfig", "Max Freq")},
            {"MINPWMFREQ", "Laser_MinFreq", 1, "kHz", QT_TRANSLATE_NOOP("EZCadConfig", "Min Freq")},
            {"ENPWMTICK", "Laser_TickleEnable", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Enable Tickle")},
            {"PWMTICKPERIOD", "Laser_TickleFreq", 1, "kHz", QT_TRANSLATE_NOOP("EZCadConfig", "Tickle Frequency")},
            {"PWMTICKPULSEWIDTH", "Laser_TicklePulse", 1, "us", QT_TRANSLATE_NOOP("EZCadConfig", "Tickle Pulse")},
            {"ENCO2FPK", "Laser_CO2FPKEnable", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Enable CO2 FPK")},
            {"CO2FPKSTARTPOWER", "Laser_CO2FPKStart", 1, "%", QT_TRANSLATE_NOOP("EZCadConfig", "FPK Start Power")},
            {"CO2FPKINCPOWER", "Laser_CO2FPKIncrement", 1, "%", QT_TRANSLATE_NOOP("EZCadConfig", "FPK Increment Power")},
            {"SPISIMMERCUR", "Laser_SPI_Simmer", 1, "%", QT_TRANSLATE_NOOP("EZCadConfig", "SPI Simmer Current")},
            {"m_bEnableIPGSetPulseWidth", "Laser_QPulseWidthEnabled", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Enable Q-Pulse Width")},
            {"m_nIPGOpenMoDelayTimeMs", "Laser_OpenMODelay", 1, "ms", QT_TRANSLATE_NOOP("EZCadConfig", "Open MO Delay")},
            {"STARTMARKPORT", "StartMarkPortBit", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Start Marking Port")},
            {"m_nMarkStartPortLowValid", "StartMarkBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Start Mark High/Low")},
            {"m_nLaserReadyOutport", "ReadyPortBit", 2, "", QT_TRANSLATE_NOOP("EZCadConfig", "Ready Light Port")},
            {"m_nLaserReadyOutportLowValid", "ReadyBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Ready Light High/Low")},
            {"DOORINPORT", "DoorProtectPortBit", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Door Protect Switch Input")},
            {"m_nDoorInportLowValid", "DoorProtectBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Door Protect High/Low")},
            {"MARKFINISHOUTPORT", "DoneMarkPortBit", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Done Mark Port")},
            {"m_nMarkFinishOutportLowValid", "DoneMarkBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Done Mark Input High/Low")},
            {"MARKOUTPORT", "BusyPortBit", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Laser Busy Port")},
            {"m_nMarkOutportLowValid", "BusyBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Laser Busy Light High/Low")},
            {"REDLIGHTOUTPORT", "RedLightPortBit", 2, "", QT_TRANSLATE_NOOP("EZCadConfig", "Red Light Port")},
            {"m_nRedLightOutportLowValid", "RedLightBitHigh", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot High/Low")},
            {"REDALWAYSSHOW", "RedLightAlways", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Always On")},
            {"REDLIGHTSPEED", "FrameSpeed", 1, "mm/s", QT_TRANSLATE_NOOP("EZCadConfig", "Frame Speed")},
            {"REDLIGHTOFFSETX", "RedDotOffsetX", 1, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Offset X")},
            {"REDLIGHTOFFSETY", "RedDotOffsetY", 1, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Offset Y")},
            {"REDLIGHTSCALE", "RedDotScaleX", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Scale X")},
            {"REDLIGHTSCALEY", "RedDotScaleY", 1, "", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Scale Y")},
            {"AFTERPOSX", "RedDotRestX", 1, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Rest Pos X")},
            {"AFTERPOSY", "RedDotRestY", 1, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Red Dot Rest Pos Y")},
            {"ENABLECORFILE", "EnableCorFile", 0, "", QT_TRANSLATE_NOOP("EZCadConfig", "Use COR File")},
            {"CORFILE", "CorrectionFile", 3, "", QT_TRANSLATE_NOOP("EZCadConfig", "Correction File")},
            {"Default_LaserOn_TC", "Default_LaserOn_TC", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "Laser On Delay uS")},
            {"Default_LaserOff_TC", "Default_LaserOff_TC", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "Laser Off Delay uS")},
            {"Default_End_TC", "Default_End_TC", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "End Delay uS")},
            {"Default_Polygon_TC", "Default_Polygon_TC", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "Polygon Delay uS")},
            {"Default_JumpSpeed", "Default_JumpSpeed", 1, "mm/sec", QT_TRANSLATE_NOOP("EZCadConfig", "Jump Speed")},
            {"Default_MinJumpDelay", "Default_MinJumpDelay", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "Min Jump Delay uS")},
            {"Default_MaxJumpDelay", "Default_MaxJumpDelay", 2, "uS", QT_TRANSLATE_NOOP("EZCadConfig", "Max Jump Delay uS")},
            {"Default_MaxJumpDistance", "Default_MaxJumpDistance", 2, "mm", QT_TRANSLATE_NOOP("EZCadConfig", "Max Jump Distance")},
        };
        // A QMap keeps its keys sorted, which fixes the order of the summary rows that
        // SummaryOrder does not name.
        QMap<QString, EZCadKeyInfo> map;
        // QT_TRANSLATE_NOOP only marks a label for translation; the lookup happens here. The unit
        // is read as UTF-8 because of the degree sign.
        for (const Row &r : rows)
            map.insert(QString::fromLatin1(r.ezcad),
                       EZCadKeyInfo{QByteArray(r.device), r.type, QString::fromUtf8(r.unit),
                                    QCoreApplication::translate("EZCadConfig", r.label)});
        return map;
    }();
    return table;
}

const QStringList &EZCadConfig::SummaryKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char *k : SummaryOrder)
            list << QString::fromLatin1(k);
        return list;
    }();
    return keys;
}

EZCadConfig::EZCadConfig(const QString &path)
    : configPath(path), sectionHeader(QStringLiteral("[LMC_CFG]"))
{
    // The library is looked for beside the folder of the configuration: for /ez/PLUG/a.cfg it is
    // /ez/PARAM/MarkParam.lib, or /ez/MarkParam.lib when there is no PARAM folder. Whether the
    // file itself exists is not checked.
    QDir dir = QFileInfo(path).absoluteDir();
    dir.cdUp();
    if (dir.exists(QStringLiteral("PARAM")))
        dir.cd(QStringLiteral("PARAM"));
    paramLibPath = dir.absolutePath() + QStringLiteral("/MarkParam.lib");
}

// Keys without a rule of their own come back unchanged. The result's type varies with the key, so
// callers convert it again before use.
QVariant EZCadConfig::ConvertValue(const QVariant &value, const EZCadKeyInfo &info) const
{
    const QByteArray &key = info.deviceKey;
    if (key == "Laser_FiberType")
        return EzcadFiberType(AsInt(value));
    // A correction file that is ready brings its own field size, which takes precedence over the
    // one in the configuration.
    if (key == "UserDeviceDef.Size")
        return corReady ? corFieldSize : value.toFloat();
    if (key == "Laser_Type")
        return EzcadLaserType(AsInt(value));
    // A percentage becomes a factor: 98.5 gives 0.985.
    if (key == "Galvo_1_Scale" || key == "Galvo_2_Scale")
        return value.toFloat() / 100.0f;
    // A set negate flag turns into a multiplier of -1, a clear one into 1.
    if (key == "Galvo_1_Sign" || key == "Galvo_2_Sign")
        return AsBool(value) ? -1.0f : 1.0f;
    if (key == "Laser_OpenMODelay")
        return value.toFloat() * 1000.0f;
    // From Hz to kHz: 20000 gives 20.
    if (key == "Laser_MinFreq" || key == "Laser_MaxFreq" || key == "Laser_TickleFreq")
        return value.toFloat() / 1000.0f;
    // The source value is 0 when galvo 1 drives X, so the test is for zero.
    if (key == "Galvo_1_is_X")
        return AsInt(value) == 0;
    // These keys come from "LowValid" flags, which say the opposite of what the device setting
    // says, hence the negation. The suffix test covers every such row, so a new device key ending
    // in BitHigh is inverted too.
    if (key.endsWith("BitHigh"))
        return !AsBool(value);
    if (key == "Laser_CO2FPKStart" || key == "Laser_CO2FPKIncrement")
        return value.toFloat();
    return value;
}

// Returns the HTML for one row, or an empty string to leave the row out. It also has side effects:
// it records the laser type in isCO2 and isUV for later rows, and adds to errors and corNotes. The
// special cases come before the switch on type, which handles whatever is left.
QString EZCadConfig::DescribeValue(const QVariant &value, const EZCadKeyInfo &info)
{
    const QVariant v = ConvertValue(value, info);
    const QByteArray &key = info.deviceKey;
    const QString green = QStringLiteral("<span style='color:green;'><b>%1</b></span>");
    const QString invalidType = QStringLiteral("<span style='color:red;'>%1</span>")
                                    .arg(QCoreApplication::translate("EZCadConfig", "Invalid Laser Type"));
    if (key == "Laser_Type") {
        const int t = v.toInt();
        if (t == 0 || t == 1 || t == 2) {
            // The fiber, tickle and FPK rows read these flags, so the laser type has to be
            // described before them.
            isCO2 = t == 0;
            isUV = t == 2;
            return green.arg(GalvoLaserTypeNames().value(t));
        }
        errors += QCoreApplication::translate("EZCadConfig", "No valid laser type found.<br/>");
        return invalidType;
    }
    if (key == "Laser_FiberType") {
        // A fiber source means nothing for a CO2 or UV laser, so the row is dropped.
        if (isCO2 || isUV)
            return QString();
        const int n = v.toInt();
        // A source in both tables is known by name and may still be marked unsupported, in which
        // case the error names it. A number missing from either table gets the general message.
        if (GalvoFiberSourceNames().contains(n) && GalvoFiberTypeSupported().contains(n)) {
            const QString name = GalvoFiberSourceNames().value(n);
            if (GalvoFiberTypeSupported().value(n))
                return QStringLiteral("<span style='color:blue;'><b>%1</b></span>").arg(name);
            errors += UnsupportedLaserTypeText().arg(name);
            return QStringLiteral("<span style='color:red;'>%1</span>")
                .arg(QCoreApplication::translate("EZCadConfig", "%1 (Unsupported)").arg(name));
        }
        errors += QCoreApplication::translate("EZCadConfig", "No valid laser type found.<br/>");
        return invalidType;
    }
    if (key == "CorrectionFile") {
        // With correction switched off there is nothing to show, and a bad path raises no note.
        if (!corEnabled)
            return QString();
        if (corReady)
            return corFileName.toHtmlEscaped();
        // The path ends up inside HTML, so characters such as < and & must be escaped.
        const QString source = corSourcePath.toHtmlEscaped();
        // The most specific reason comes first; a file that is neither too large nor corrupt is
        // reported as not found. These go to corNotes and not to errors, which gives them a block
        // of their own.
        if (corTooLarge)
            corNotes += QCoreApplication::translate("EZCadConfig", "The COR file %1 is larger than %2 KB; its correction tables cannot "
                           "be read, so it was not copied.<br/>")
                            .arg(source)
                            .arg(GalvoCorrectionFile::MaxFileSize / 1024);
        else if (corInvalid)
            corNotes += QCoreApplication::translate("EZCadConfig", "Data in specified COR file appears to be corrupt:<br/>%1<br/>").arg(source);
        else
            corNotes += QCoreApplication::translate("EZCadConfig", "Unable to locate specified COR file: %1<br/>You will have to manually "
                           "load your COR file in Device Settings.<br/>")
                            .arg(source);
        return QStringLiteral("<span style='color:red;'>%1</span>")
            .arg(QCoreApplication::translate("EZCadConfig", "Invalid COR file: %1").arg(source));
    }
    // The correction file row already shows whether correction is in use.
    if (key == "EnableCorFile")
        return QString();
    // Only a bad size is handled here; a good one falls through to the number format below.
    if (key == "UserDeviceDef.Size" && !UsableFieldSize(v.toFloat())) {
        errors += QCoreApplication::translate("EZCadConfig", "The field size must be above 0 mm.<br/>");
        return QStringLiteral("<span style='color:red;'>%1</span>")
            .arg(QString::number(double(v.toFloat()), 'g', 6));
    }
    // Works on the converted multiplier, so -1 reads as Yes for "negate".
    if (key == "Galvo_1_Sign" || key == "Galvo_2_Sign")
        return v.toFloat() < 0.0f ? QCoreApplication::translate("EZCadConfig", "Yes") : QCoreApplication::translate("EZCadConfig", "No");
    if (key.endsWith("BitHigh"))
        return v.toBool() ? QCoreApplication::translate("EZCadConfig", "High") : QCoreApplication::translate("EZCadConfig", "Low");
    // FPK and tickle settings are shown only for CO2 lasers. ApplyTo makes no such distinction and
    // still writes them.
    if (!isCO2
        && (key == "Laser_CO2FPKStart" || key == "Laser_CO2FPKIncrement"
            || key == "Laser_CO2FPKEnable" || key == "Laser_TickleEnable"
            || key == "Laser_TickleFreq" || key == "Laser_TicklePulse"))
        return QString();
    // -1 stands for no port. Some port rows are typed as float, so this must come before the
    // switch for them to print as whole numbers.
    if (key.endsWith("PortBit"))
        return v.toDouble() == -1.0 ? QCoreApplication::translate("EZCadConfig", "None") : QString::number(AsInt(v));
    switch (info.type) {
    case 1:
        return QString::number(double(v.toFloat()), 'g', 6);
    case 2:
        return QString::number(AsInt(v));
    case 3:
        return v.toString().toHtmlEscaped();
    default:
        return AsBool(v) ? QCoreApplication::translate("EZCadConfig", "Yes") : QCoreApplication::translate("EZCadConfig", "No");
    }
}

QString EZCadConfig::SummaryHtml()
{
    // DescribeValue appends to both texts, so without this a second summary would repeat the
    // messages of the first.
    errors.clear();
    corNotes.clear();
    QString text = QCoreApplication::translate("EZCadConfig", "<h4>EZCad Config Summary:</h4> Click Next if settings are correct.<br/>"
                      "Otherwise import another config or cancel.<ul>");
    // Starts with the fixed order and then adds the remaining table keys, such as DOORINPORT, so a
    // new row in KeyTable appears without being listed in SummaryOrder.
    QStringList order = SummaryKeys();
    for (auto it = KeyTable().cbegin(); it != KeyTable().cend(); ++it)
        if (!order.contains(it.key()))
            order << it.key();
    for (const QString &key : order) {
        if (!values.contains(key))
            continue;
        // A name in SummaryOrder without a row in KeyTable would get a default entry here and show
        // a blank label.
        const EZCadKeyInfo &info = KeyTable()[key];
        const QString described = DescribeValue(values.value(key), info);
        // All three texts are filled in by one arg call, so a % sign inside a value is not taken
        // for a place marker.
        if (!described.isEmpty())
            text += QStringLiteral("<li><b>%1</b>: %2 %3</li>\n")
                        .arg(info.label, described, info.unit.toHtmlEscaped());
    }
    text += QStringLiteral("</ul>\n");
    const QString block = QStringLiteral("<p style='color:red; font-size:1.5em'><b>%1</b></p>\n%2");
    if (!errors.isEmpty())
        text = block.arg(errors, text);
    // Wrapped last, so the correction file notes stand above the errors, and both above the list.
    if (!corNotes.isEmpty())
        text = block.arg(corNotes, text);
    return text;
}

// Writes one converted value to the profile. The field size and the correction file are written
// only when usable, and the switch for correction is not written at all.
void EZCadConfig::ApplyValue(const QVariant &value, const EZCadKeyInfo &info,
                             DeviceProfile &profile) const
{
    const QVariant v = ConvertValue(value, info);
    const QByteArray &key = info.deviceKey;
    if (key == "Laser_FiberType") {
        profile.SetInt(key.constData(), v.toInt());
    } else if (key == "UserDeviceDef.Size") {
        // One number sets both sides, as the field is square. An unusable size leaves the
        // profile's dimensions as they were.
        if (UsableFieldSize(v.toFloat()))
            profile.Width = profile.Height = v.toFloat();
    } else if (key == "CorrectionFile") {
        // The profile gets the path of the copy, not the one named in the configuration.
        if (corReady)
            profile.SetString(key.constData(), corCopyPath);
    } else if (key == "EnableCorFile") {
    } else {
        // Rows without a special case are stored under their device key, with the setter chosen by
        // the type from KeyTable.
        switch (info.type) {
        case 0:
            profile.SetBool(key.constData(), AsBool(v));
            break;
        case 1:
            profile.SetFloat(key.constData(), v.toFloat());
            break;
        case 2:
            profile.SetInt(key.constData(), AsInt(v));
            break;
        default:
            profile.SetString(key.constData(), v.toString());
            break;
        }
    }
}

// Keys the configuration does not contain are skipped, so their profile settings keep their
// present values. The order of the rows does not matter here, because ConvertValue depends on the
// cor fields and not on the laser type.
void EZCadConfig::ApplyTo(DeviceProfile &profile) const
{
    for (auto it = KeyTable().cbegin(); it != KeyTable().cend(); ++it)
        if (values.contains(it.key()))
            ApplyValue(values.value(it.key()), it.value(), profile);
}
