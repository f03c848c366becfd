#include "CoreGui/laser/PortChoices.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

PortChoice FirstChoice(bool autoSelect)
{
    if (autoSelect)
        return {QCoreApplication::translate("MainWindow", "(Auto)",
                                            "software can make an automatic selection"),
                QStringLiteral("(Auto)")};
    return {QCoreApplication::translate("MainWindow", "(Choose)", "user needs to choose an option"),
            QStringLiteral("(Choose)")};
}

void Add(PortChoiceList &list, const QString &text, const QString &data, const QString &remembered)
{
    if (text == remembered)
        list.current = list.items.size();
    list.items.append({text, data});
}

} // namespace

PortChoiceList SerialPortChoices(const QList<SerialPortCandidate> &ports,
                                 const QVector<quint32> &allowedIds, bool autoSelect,
                                 const QString &remembered, QStringList *log)
{
    PortChoiceList list;
    list.visible = true;
    list.items.append(FirstChoice(autoSelect));
    QList<SerialPortCandidate> ordered;
    for (const SerialPortCandidate &p : ports)
        if (p.vendorId || p.productId)
            ordered.append(p);
    for (const SerialPortCandidate &p : ports)
        if (!p.vendorId && !p.productId)
            ordered.append(p);
    const QVector<quint32> ids = allowedIds.isEmpty() ? QVector<quint32>{0u} : allowedIds;
    for (const SerialPortCandidate &p : qAsConst(ordered)) {
        bool candidate = false;
        for (quint32 id : ids)
            candidate = candidate || MatchesAllowedId(p, id);
        if (candidate)
            Add(list, p.name, p.name, remembered);
        if (log) {
            *log << QStringLiteral("Port: %1").arg(p.name)
                 << QStringLiteral("      Valid Candidate: %1")
                        .arg(candidate ? QStringLiteral("true") : QStringLiteral("false"))
                 << QStringLiteral("      PID: %1 VID: %2").arg(p.productId).arg(p.vendorId)
                 << QStringLiteral("      Manufacturer: %1").arg(p.manufacturer)
                 << QStringLiteral("      Description: %1").arg(p.description)
                 << QStringLiteral("      System Loc: %1").arg(p.location)
                 << QStringLiteral("      Serial: %1").arg(p.serialNumber) << QString();
        }
    }
    return list;
}

PortChoiceList FtdiPortChoices(const QStringList &devices, bool autoSelect, const QString &remembered)
{
    PortChoiceList list;
    list.visible = true;
    list.items.append(FirstChoice(autoSelect));
    for (const QString &d : devices)
        Add(list, d, d, remembered);
    return list;
}

PortChoiceList LibUsbPortChoices(const QStringList &entries, const QString &remembered)
{
    PortChoiceList list;
    list.visible = true;
    list.items.append(FirstChoice(true));
    for (const QString &e : entries) {
        const int bar = e.indexOf(QLatin1Char('|'));
        const QString text = e.startsWith(QLatin1Char('<')) && bar > 0
                                 ? QStringLiteral("PORT #:%1").arg(e.mid(1, bar - 1))
                                 : e;
        Add(list, text, e, remembered);
    }
    return list;
}

PortChoiceList PortChoicesForDevice(int connectionKind, Protocol *protocol,
                                    const QString &remembered, const QString &savedPort)
{
    const bool autoSelect = protocol && protocol->FindsPortItself();
    switch (connectionKind) {
    case ConnKind_Serial: {
        qCDebug(lcKerfXpert) << "Enumerating ports:";
        QVector<quint32> ids;
        if (protocol)
            protocol->AppendUsbIds(ids);
        QStringList log;
        const QString extra = !savedPort.isEmpty() ? savedPort : remembered;
        PortChoiceList list = SerialPortChoices(ListSerialPortCandidates(extra), ids, autoSelect,
                                                remembered, DebugLogging ? &log : nullptr);
        for (const QString &line : qAsConst(log))
            qCDebug(lcKerfXpert).noquote() << line;
        return list;
    }
    case ConnKind_CDM:
        qCDebug(lcKerfXpert) << "Enumerating ports:";
        return FtdiPortChoices(ListFtdiSerialNumbers(), autoSelect, remembered);
    case ConnKind_LibUSB: {
        qCDebug(lcKerfXpert) << "Enumerating LibUSB devices:";
        QStringList entries;
        if (protocol) {
            Connection_LibUSB usb;
            QVector<quint32> ids;
            protocol->AppendUsbIds(ids);
            usb.SetAllowedIds(ids);
            usb.ListDevices(entries);
        }
        return LibUsbPortChoices(entries, remembered);
    }
    default:
        return PortChoiceList();
    }
}
