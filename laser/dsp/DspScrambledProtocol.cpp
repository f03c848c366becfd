#include "laser/dsp/DspScrambledProtocol.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspFrame.h"
#include "laser/dsp/DspLink.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

bool DspScrambledProtocol::IsConnected()
{
    return connection && connection->IsOpen();
}

void DspScrambledProtocol::ScrambleBuffer(QByteArray &packet)
{
    XorScramblePacket(packet, keyByte);
}

bool DspScrambledProtocol::AppendUsbIds(QVector<quint32> &ids)
{
    ids.append(family.usbIds[0]);
    ids.append(family.usbIds[1]);
    return true;
}

bool DspScrambledProtocol::SetUpLink(Connection *link)
{
    connection = link;
    if (!link)
        return false;
    replyDataOffset = family.replyHead;
    switch (link->GetType()) {
    case 0:
        DspLink::SetUpSerial(link, family.serialBaud, DspLink::FtdiIds());
        return true;
    case 1:
        if (family.ftdiLink)
            DspLink::SetFtdiIds(link, false);
        return family.ftdiLink;
    case 5:
        DspLink::SetUsbIds(link, family.usbAllowedIds);
        if (family.usbOut)
            if (auto *usb = qobject_cast<Connection_LibUSB *>(link))
                usb->SetEndpoints(family.usbOut, family.usbIn);
        return true;
    default:
        return false;
    }
}

QByteArray DspScrambledProtocol::Command(std::initializer_list<quint8> bytes,
                                         std::initializer_list<int> numbers) const
{
    QByteArray p = DspLink::ReadRequest(family.registerTag, family.packetWord, {});
    for (quint8 b : bytes)
        p.append(char(b));
    for (int n : numbers)
        PutNumber2(p, n);
    return p;
}

bool DspScrambledProtocol::SendCode(quint16 code)
{
    QByteArray p = Command({});
    PutWord16(p, code);
    return SendCommand(p);
}

bool DspScrambledProtocol::ReadRegisters(std::initializer_list<quint16> addresses,
                                         QVector<qint32> &values, QVector<bool> &found)
{
    if (!connection)
        return false;
    QByteArray p = DspLink::ReadRequest(family.registerTag, family.packetWord, addresses);
    ScrambleBuffer(p);
    QByteArray reply;
    if (!SendPacket(p, reply, family.replyHead + 9 * int(addresses.size())))
        return false;
    ScanRegisterReply(reply, replyDataOffset, family.registerTag, QVector<quint16>(addresses), values,
                      found);
    return true;
}

bool DspScrambledProtocol::ReadMillimetres(std::initializer_list<quint16> addresses,
                                           std::initializer_list<float *> outputs)
{
    QVector<qint32> v;
    QVector<bool> found;
    if (!ReadRegisters(addresses, v, found) || (family.lastRegisterNeeded && !found.last()))
        return false;
    int i = 0;
    for (float *out : outputs) {
        if (found[i])
            *out = float(v[i]) / 1000.0f;
        ++i;
    }
    return true;
}

void DspScrambledProtocol::GetMachineSettingsTable(MachineSettingTable &table)
{
    table = SettingsLayout().table;
}

bool DspScrambledProtocol::ReadMachineSettings(MachineSettingValues &values)
{
    return DspSettings::ReadValues(*this, SettingsLayout(), values);
}

bool DspScrambledProtocol::WriteMachineSettings(const MachineSettingValues &values)
{
    return DspSettings::WriteValues(*this, SettingsLayout(), values);
}

bool DspScrambledProtocol::ReadRegisterBatch(const QVector<quint16> &list, RegisterValueList &registers)
{
    registers.clear();
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Reading controller settings..."), 3, false);
    QByteArray packet = Command({});
    DspSettings::AppendReads(packet, family.registerTag, list);
    progress.SetValue(1);
    progress.SetValue(2);
    ScrambleBuffer(packet);
    QByteArray reply;
    if (!SendPacket(packet, reply, family.replyHead + 9 * list.size())) {
        progress.Close();
        return false;
    }
    DspSettings::ParseRecords(reply, replyDataOffset, family.registerTag, registers);
    progress.SetValue(2);
    progress.Close();
    return true;
}

bool DspScrambledProtocol::SendScrambledPacket(QByteArray packet, int expected)
{
    ScrambleBuffer(packet);
    QByteArray reply;
    return SendPacket(packet, reply, expected);
}

bool DspScrambledProtocol::AskJobName(QByteArray &name)
{
    return DspFiles::AskName(this, family.namePrompt, name);
}

int DspScrambledProtocol::SendJobPackets(const QByteArray &bytes, bool named)
{
    DspFiles::TransferReport report(this, progress, transferProgress, longOperation, family.files,
                                    family.progressEvery, true);
    report.Begin(bytes.size());
    const bool sequence = family.chunkSequence && connection->GetType() == 2;
    quint16 number = 1;
    for (int at = 0; at < bytes.size(); at += family.chunkBytes) {
        const int n = qMin(family.chunkBytes, int(bytes.size()) - at);
        QByteArray packet(2, '\0');
        if (sequence) {
            PutWord16(packet, number);
            number = quint16(number + 1);
        }
        packet.append(bytes.constData() + at, n);
        if (!SendCommand(packet)) {
            report.Fail();
            return 2;
        }
        report.Sent(n);
    }
    qCDebug(lcKerfXpert) << "Done";
    report.Finish();
    if (named)
        return 0;
    QByteArray start = Command({});
    start.append(reinterpret_cast<const char *>(family.startJob), family.startJobLength);
    if (!SendCommand(start)) {
        qCDebug(lcKerfXpert) << "Job failed to start after sending";
        return 2;
    }
    return 0;
}

bool DspScrambledProtocol::RunFileByIndex(int index)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    return SendCommand(Command({family.fileCode, 0x03}, {index + family.firstFileNumber}));
}

bool DspScrambledProtocol::DeleteFileByIndex(int index)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    const int number = index + family.firstFileNumber;
    return SendCommand(Command({family.fileCode, 0x00}, {number, number}));
}

int DspScrambledProtocol::SendJob(const QByteArray &bytes, bool fromFile, bool)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    QByteArray job = bytes;
    const int result = connection ? TransferJob(job, fromFile, false) : 2;
    progress.Close();
    return result;
}

int DspScrambledProtocol::UploadJob(const QByteArray &bytes, int fromFile, int)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    QByteArray job = bytes;
    const int result = connection ? TransferJob(job, fromFile != 0, true) : 2;
    progress.Close();
    return DspFiles::AfterUpload(this, result, FileFamily());
}

bool DspScrambledProtocol::ListFiles(ControllerFileList &files, int)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    const bool ok = ReadFileList(files);
    progress.Close();
    return ok;
}

int DspScrambledProtocol::FrameStartMode(const JobOptions &options)
{
    return options.startFrom;
}

bool DspScrambledProtocol::MoveAxis(bool xAxis, float value, float speed, float power,
                                    bool absolute)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    float tx = xAxis ? value : 0.0f, ty = xAxis ? 0.0f : value;
    if (!DspFrame::AbsoluteTarget(*this, absolute, tx, ty))
        return false;
    return MoveTo(tx, ty, speed, power, true);
}

bool DspScrambledProtocol::GetUserOrigin(float &x, float &y)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    return ReadMillimetres({0x0422, 0x0432}, {&x, &y});
}

QMap<char, qint32> DspScrambledProtocol::GetAxisStepSettings(const MachineSettingValues &values)
{
    return DspAxisStepSettings(values, family.axisV);
}

void DspScrambledProtocol::WriteMove(bool cut, const Point2 &p, QByteArray &out)
{
    moveCount += DspJob::AppendXorFamilyMove(out, cut, DspRound(p.x * 1000.0f) - frame.originUmX,
                                             DspRound(p.y * 1000.0f) - frame.originUmY, currentX,
                                             currentY, family.wideMoves);
}

bool DspScrambledProtocol::MoveX(float x, float speed, float power, bool absolute)
{
    return MoveAxis(true, x, speed, power, absolute);
}

bool DspScrambledProtocol::MoveY(float y, float speed, float power, bool absolute)
{
    return MoveAxis(false, y, speed, power, absolute);
}

bool DspScrambledProtocol::Frame(const Rect2 &bounds, const JobOptions &options, float speed,
                                 float power, bool keepLaserOn, bool wait)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    const auto c = Rect2::Corners(bounds);
    return ShowTightFrame({c[0], c[1], c[2], c[3]}, options, speed, power, keepLaserOn, wait);
}

bool DspScrambledProtocol::FramePoints(const QVector<Point2> &outline, const JobOptions &options,
                                       bool userOriginNeeded, QVector<Point2> &points)
{
    float hx = 0.0f, hy = 0.0f;
    if (!GetPositionXY(hx, hy))
        return false;
    frameStartX = DspMicrons(hx);
    frameStartY = DspMicrons(hy);
    const int mode = FrameStartMode(options);
    Point2 offset(0.0f, 0.0f);
    if (mode == 0) {
        offset = Point2(hx - options.originX, hy - options.originY);
    } else if (mode == 1) {
        float ux = 0.0f, uy = 0.0f;
        if (GetUserOrigin(ux, uy))
            offset = Point2(ux - options.originX, uy - options.originY);
        else if (userOriginNeeded)
            return false;
    }
    points = DspFrame::Prepare(outline, offset, Point2(hx, hy));
    return true;
}
