/*
 * Writes link traffic to the debug log and parses allowed-id lists. ParseAllowedIds skips a
 * malformed part instead of failing, so a text without a usable pair gives an empty list.
 */
#include "CoreGui/laser/ConnectionSupport_p.h"

#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QStringList>
#include <QVector>

QByteArray TrafficText(const QByteArray &bytes, bool asText)
{
    return asText ? bytes : bytes.toHex(' ');
}

void LogTraffic(const char *prefix, const QByteArray &bytes, bool asText)
{
    qCDebug(lcKerfXpert).noquote() << prefix << QString::fromLatin1(TrafficText(bytes, asText));
}

void LogTraffic(const char *prefix, const char *bytes, int n, bool asText)
{
    // Tested before the QByteArray is built, so no bytes are copied while logging is off.
    if (DebugLogging && n > 0)
        LogTraffic(prefix, QByteArray(bytes, n), asText);
}

QVector<quint32> ParseAllowedIds(const QString &text, bool exactPairs)
{
    QVector<quint32> ids;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList fields = part.split(QLatin1Char(':'));
        if (exactPairs ? fields.size() != 2 : fields.size() < 2)
            continue;
        bool okProduct = false, okVendor = false;
        const qlonglong product = fields.at(0).toLongLong(&okProduct, 10);
        const qlonglong vendor = fields.at(1).toLongLong(&okVendor, 10);
        if (!okProduct || !okVendor || product < 0 || vendor < 0 || product >= 65536
            || vendor >= 65536)
            continue;
        // The text names the product first, but the vendor takes the high half: "2:1" gives
        // 0x00010002.
        ids.append((quint32(vendor & 0xFFFF) << 16) | quint32(product & 0xFFFF));
    }
    return ids;
}
