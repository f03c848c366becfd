#include "laser/dsp/DspScrambledProtocol.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspFrame.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>

bool DspScrambledProtocol::IsConnected()
{
    return connection && connection->IsOpen();
}

void DspScrambledProtocol::ScrambleBuffer(QByteArray &packet)
{
    XorScramblePacket(packet, keyByte);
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

bool DspScrambledProtocol::ReadRegisterBatch(QByteArray packet, quint8 tag, const QVector<quint16> &list,
                                             int expected, RegisterValueList &registers)
{
    registers.clear();
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Reading controller settings..."), 3, false);
    DspSettings::AppendReads(packet, tag, list);
    progress.SetValue(1);
    progress.SetValue(2);
    ScrambleBuffer(packet);
    QByteArray reply;
    if (!SendPacket(packet, reply, expected)) {
        progress.Close();
        return false;
    }
    DspSettings::ParseRecords(reply, replyDataOffset, tag, registers);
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
