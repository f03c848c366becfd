#include "laser/dsp/DspScrambledProtocol.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFiles.h"

bool DspScrambledProtocol::IsConnected()
{
    return connection && connection->IsOpen();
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
    progress.Open(DspSettings::Tr("Reading controller settings..."), 3, false);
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
    return DspFiles::AfterUpload(this, result, UploadContext());
}

bool DspScrambledProtocol::ListFiles(ControllerFileList &files, int)
{
    PortOpenGuard hold(connection, LinkTimeout(), kSettleMs);
    const bool ok = ReadFileList(files);
    progress.Close();
    return ok;
}
