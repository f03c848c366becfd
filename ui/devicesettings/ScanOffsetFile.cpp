/*
 * Turns scanning-offset rows into JSON bytes and back, touching no file itself. Write() puts the
 * rows in an array under one root key, and Read() checks the bytes from the outside in: content,
 * JSON syntax, root key, array, then each row. Rows are gathered in a local list and handed over
 * only when all of them have passed.
 */
#include "ui/devicesettings/ScanOffsetFile.h"
#include "core/device/DeviceValueLimits.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString kRootKey = QStringLiteral("ScanOffsets");

} // namespace

namespace ScanOffsetFile {
// Takes the bounds from the shared device limits, so this format keeps no second copy of them.
bool RowPlausible(const ReverseInterval &row)
{
    return ScanOffsetRowPlausible(row);
}

int FirstImplausibleRow(const QVector<ReverseInterval> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (!RowPlausible(rows[i]))
            return i;
    return -1;
}

// The float members widen to double without loss, so reading the number back and narrowing it
// gives the same float.
QByteArray Write(const QVector<ReverseInterval> &rows)
{
    QJsonArray list;
    for (const ReverseInterval &r : rows)
        list.append(QJsonObject{{QStringLiteral("Speed"), double(r.Speed)},
                                {QStringLiteral("LineShift"), double(r.LineShift)},
                                {QStringLiteral("StartAdjust"), double(r.StartAdjust)}});
    return QJsonDocument(QJsonObject{{kRootKey, list}}).toJson(QJsonDocument::Indented);
}

bool Read(const QByteArray &bytes, QVector<ReverseInterval> &rows, QString *error)
{
    // Lets each check below report and leave in one statement; error may be null when the caller
    // wants no text.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (bytes.trimmed().isEmpty())
        return fail(QCoreApplication::translate("ScanOffsetFile", "The file is empty."));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QCoreApplication::translate("ScanOffsetFile", "The file is not valid JSON (%1 at offset %2).").arg(parse.errorString()).arg(parse.offset));
    if (!doc.isObject() || !doc.object().contains(kRootKey))
        return fail(QCoreApplication::translate("ScanOffsetFile", "The file holds no scanning offsets."));
    const QJsonValue list = doc.object().value(kRootKey);
    if (!list.isArray())
        return fail(QCoreApplication::translate("ScanOffsetFile", "The scanning offsets of the file are not a list."));
    QVector<ReverseInterval> read;
    // Declared outside the loop on purpose: a member that an element lacks keeps the value of the
    // row before. With {"Speed": 100, "LineShift": 0.1} followed by {"Speed": 200}, the second row
    // also gets a LineShift of 0.1.
    ReverseInterval row;
    for (const QJsonValue &v : list.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        auto take = [&o](const char *key, float &field) -> bool {
            const QJsonValue n = o.value(QLatin1String(key));
            if (!n.isDouble())
                return true;
            // The size is checked while the value is still a double, because converting one beyond
            // the float range is undefined; 1e30 lies well inside that range. The real bounds are
            // left to RowPlausible().
            const double d = n.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 1e30)
                return false;
            field = float(d);
            return true;
        };
        // The number in the message counts accepted rows, so skipped elements do not add to it: in
        // [5, {bad row}] the bad row is reported as row 1.
        if (!take("Speed", row.Speed) || !take("LineShift", row.LineShift) || !take("StartAdjust", row.StartAdjust)
            || !RowPlausible(row))
            return fail(QCoreApplication::translate("ScanOffsetFile", "Row %1 of the file holds a value out of range (speed 0 to 3000 mm/s, shifts -30 to 30 mm).")
                            .arg(read.size() + 1));
        read.append(row);
    }
    // Reached only when every row passed; an empty array also gets here and gives an empty list.
    rows = read;
    return true;
}

} // namespace ScanOffsetFile
