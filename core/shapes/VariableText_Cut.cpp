/*
 * Expands a pattern in one left-to-right scan: code letters become values of a cut setting or the
 * device title, and other characters are copied. The scan index is shared with the helper for the
 * title, which leaves it on the last character it consumed so that the loop steps past it. The
 * setting in use starts as the shape's own and can change midway, so what a code prints depends on
 * the codes before it.
 */
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/TextShape.h"

namespace {

QString General(double v)
{
    // Six significant digits hide float rounding: a float 0.1 widened to double prints "0.1",
    // while 1234567 prints "1.23457e+06".
    return QString::number(v, 'g', 6);
}

// Digits from i on; the index past them in *next, -1 when there are none.
int ReadNumber(const QString &s, int i, int *next)
{
    int j = i;
    while (j < s.size() && s.at(j).unicode() < 128 && s.at(j).isDigit())
        ++j;
    *next = j;
    if (j == i)
        return -1;
    bool ok = false;
    const int v = s.mid(i, j - i).toInt(&ok);
    // Only ASCII digits get here, so a failed conversion means overflow; INT_MAX keeps it distinct
    // from -1, no number.
    return ok ? v : INT_MAX;
}

QString DeviceTitle()
{
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    return device ? device->DisplayName : QString();
}

// "L", "Ls" or "Ls,c": a part of the device title; i is the index after the L.
QString TitlePart(const QString &pattern, int &i)
{
    const QString title = DeviceTitle();
    int next = 0;
    // With the title "ABCDEF", "L2,3" gives "CDE", "L2" gives "CDEF" and "L9" starts again from 0.
    int start = ReadNumber(pattern, i + 1, &next);
    if (start < 0)
        return title;
    i = next - 1;
    if (start >= title.size())
        start = 0;
    int count = title.size() - start;
    if (next < pattern.size() && pattern.at(next) == QLatin1Char(',')) {
        int after = 0;
        const int c = ReadNumber(pattern, next + 1, &after);
        // A comma without digits after it is not consumed: i stays on the last digit, and the
        // caller copies the comma as text.
        if (c >= 0) {
            i = after - 1;
            count = qMin(c, title.size() - start);
        }
    }
    return title.mid(start, count);
}

} // namespace

QString TextShape::ExpandVariableText(const QString &pattern) const
{
    QString out;
    const CutSetting *setting = cutSetting;
    static const SubLayer noSubLayer;
    const int len = pattern.size();
    for (int i = 0; i < len; ++i) {
        const QChar c = pattern.at(i);
        // Chosen again for each character, because a C code may have changed the setting; without
        // a sub-layer the default values print.
        const SubLayer &sub = setting && !setting->subLayers.empty() ? setting->Primary()
                                                                     : noSubLayer;
        const bool unit = c.isUpper();
        switch (c.unicode()) {
        case '\'': {
            const int close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const int stop = close < 0 ? len : close;
            // Two quotes in a row give one apostrophe; a quote that is never closed takes the rest
            // of the pattern literally.
            if (stop == i + 1)
                out += QLatin1Char('\'');
            else
                out += pattern.midRef(i + 1, stop - i - 1);
            i = stop;
            break;
        }
        case 'C': {
            int next = 0;
            const int layer = ReadNumber(pattern, i + 1, &next);
            if (layer >= 0) {
                // Prints nothing itself but holds for the codes that follow, until another
                // numbered C; a layer without a setting falls back to the shape's own.
                const CutSetting *chosen = CutSettingForLayer(layer, false);
                setting = chosen ? chosen : cutSetting;
                i = next - 1;
            }
            break;
        }
        case 'D':
        case 'd':
            out += General(setting ? setting->dpi : 0.0);
            if (unit)
                out += QStringLiteral(" DPI");
            break;
        case 'I':
        case 'i':
            out += General(double(sub.interval) * double(DistanceUnitScale));
            if (unit)
                out += QLatin1Char(' ') + DistanceUnitLabel;
            break;
        case 'K':
        case 'k':
            out += QString::number(sub.frequency / 1000.0, 'f', 1);
            if (unit)
                out += QStringLiteral(" kHz");
            break;
        case 'L': out += TitlePart(pattern, i); break;
        case 'M':
        case 'm':
            out += General(sub.minPower);
            if (unit)
                out += QLatin1Char('%');
            break;
        case 'P':
        case 'p':
            out += General(sub.maxPower);
            if (unit)
                out += QLatin1Char('%');
            break;
        case 'Q':
        case 'q':
            out += General(sub.QPulseWidth);
            if (unit)
                out += QStringLiteral("ns");
            break;
        case 'S':
        case 's':
            out += General(double(sub.speed) * double(SpeedUnitScale));
            if (unit)
                out += QLatin1Char(' ') + SpeedUnitLabel;
            break;
        case 'Z':
        case 'z':
            out += General(double(sub.zOffset) * double(DistanceUnitScale));
            if (unit)
                out += QLatin1Char(' ') + DistanceUnitLabel;
            break;
        case 'c':
            if (setting)
                out += setting->name;
            break;
        case 'n': out += QString::number(sub.numPasses); break;
        case 't':
            if (setting)
                out += setting->TypeName();
            break;
        default: out += c; break;
        }
    }
    return out;
}
