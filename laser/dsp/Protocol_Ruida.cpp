/*
 * Ties a controller's hardware id to a row of a model table, and answers capability questions from
 * the index of that row. The id lookup gives an index, which the model setter stores; laser count,
 * rotary axis, model groups and found message all follow from it. The model should be known before
 * the device settings load, since the second-laser option is read only for models with more than
 * one laser. Attaching a link prepares it by type and asks for a new key search, and the key byte
 * and its expected acknowledgment are kept in step.
 */
#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/Connection.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspLink.h"

#include <QCoreApplication>

namespace {

// Model index -> found message, model code, laser count.
struct ModelRow
{
    const char *found;
    const char *code;
    int lasers;
};

// A row's position is its model index. The hardware id table and the numeric tests below refer to
// it, so new rows go at the end; inserting or reordering would shift every later model.
const ModelRow kModels[] = {
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDLC220"), "RDLC220", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDLC320"), "RDLC320-A", 2},
    {"", "unrecognized", 1},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6332G"), "6332G", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6332M"), "6332M", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC644XG"), "644XG", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found Korvane Laser RDC644XG-LY"), "644XG", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found Korvane Laser RDC644XG-LY-1Gb"), "644XG1G", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC644XS"), "644XS", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDV644XG"), "644XG-V", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found R5-DSP (RDC644XG)"), "R5-DSP", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC658XG"), "658XG", 6},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC5121"), "RDC5121", 1},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445G"), "6445G", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6640_Y-Cloud"), "6640_Y-Cloud", 1},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445S"), "6445S", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445H"), "6445H", 2},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found KT332N"), "KT332N", 1},
    {QT_TRANSLATE_NOOP("RuidaProtocol", "Found RDC6445G-AEON"), "6445G-AEON", 2},
};
constexpr int kModelCount = int(sizeof(kModels) / sizeof(kModels[0]));

// Hardware id -> model index.
const struct { quint16 id; int model; } kHardwareIds[] = {
    {0x2200, 0},  {0x3200, 1},  {0xF239, 1},  {0x0DC6, 2},  {0x6300, 3},  {0x6302, 3},
    {0x630A, 4},  {0x6500, 5},  {0x6517, 6},  {0x6528, 7},  {0x6510, 8},  {0x6511, 8},
    {0x6530, 9},  {0x6533, 9},  {0x6514, 10}, {0x6710, 11}, {0x7000, 12}, {0x7210, 13},
    {0x7240, 14}, {0x7910, 15}, {0x7E10, 16}, {0x7710, 17}, {0x7205, 18},
};

} // namespace

Protocol_Ruida::Protocol_Ruida()
{
    // The acknowledgment arrives scrambled, so it is compared in the form the current key gives
    // it.
    expectedAck = RuidaScrambleByte(keyByte, DspKeys::RuidaAckCode);
}

Protocol_Ruida::~Protocol_Ruida() = default;

bool Protocol_Ruida::GetUDPPorts(quint16 &localPort, quint16 &remotePort)
{
    localPort = udpLocalPort;
    remotePort = udpRemotePort;
    return true;
}

bool Protocol_Ruida::AppendUsbIds(QVector<quint32> &ids)
{
    // Vendor id in the high 16 bits, product id in the low 16: 0x0403 and 0x6001 pack to
    // 0x04036001.
    ids.append(0x0403u * 65536u + 0x6001u);
    return true;
}

void Protocol_Ruida::SetConnection(Connection *link)
{
    connection = link;
    if (!link)
        return;
    // For types 0 and 1 a new link may lead to another controller, so the key is searched again.
    // Other types leave the pending flag as it was.
    if (link->GetType() == 0) {
        DspLink::SetUpSerial(link, 115200, DspLink::FtdiIds());
        keySearchPending = true;
    } else if (link->GetType() == 1) {
        DspLink::SetFtdiIds(link, true);
        keySearchPending = true;
    }
}

void Protocol_Ruida::LoadDeviceSettings()
{
    if (!profile)
        return;
    profile->GetBool("EnableZ", enableZ);
    profile->GetBool("RelativeZOnly", relativeZOnly);
    profile->GetBool("OptimizeZ", optimizeZ);
    profile->GetBool("RavlekPolar", ravlekPolar);
    profile->GetBool("FrameBoundsCheck", frameBoundsCheck);
    profile->GetBool("EnableU", enableU);
    // When the profile has no timeout, the current one is stored there, so the setting exists from
    // then on.
    if (!profile->GetInt("NetworkTimeout", networkTimeout))
        profile->SetInt("NetworkTimeout", networkTimeout);
    // Cleared first, so a one-laser model cannot keep the option from an earlier load.
    laser2Enabled = false;
    if (GetLaserCount() > 1)
        profile->GetBool("Laser2Enabled", laser2Enabled);
    profile->GetFloat("JobStartDelay", jobStartDelay);
    profile->GetFloat("JobEndDelay", jobEndDelay);
}

int Protocol_Ruida::GetLaserCount()
{
    // An index outside the table, such as the -1 of an unknown id, counts as one laser.
    return modelIndex >= 0 && modelIndex < kModelCount ? kModels[modelIndex].lasers : 1;
}

int Protocol_Ruida::GetLaserMask()
{
    if (GetLaserCount() == 1)
        return 1;
    // One bit per laser: 3 is binary 11, both lasers. Model 11 has six lasers in the table but
    // also gives only 1 or 3.
    return laser2Enabled ? 3 : 1;
}

bool Protocol_Ruida::SupportsRotaryAxis(int axis)
{
    return (modelIndex == 6 || modelIndex == 7) ? axis == 3 : axis == 1;
}

int Protocol_Ruida::GetRotaryAxisMode(int axis)
{
    return SupportsRotaryAxis(axis) ? 2 : 0;
}

bool Protocol_Ruida::IsConnected()
{
    return connection && connection->IsOpen();
}

bool Protocol_Ruida::ModelInGroupA() const
{
    // The groups overlap: 13 is in both, 11 only in group B. Together they cover 3 to 18, which is
    // what NewerModel tests.
    return (modelIndex >= 3 && modelIndex <= 10) || (modelIndex >= 12 && modelIndex <= 18);
}

bool Protocol_Ruida::ModelInGroupB() const
{
    switch (modelIndex) {
    case 11: case 13: case 14: case 15: case 16: case 18:
        return true;
    default:
        return false;
    }
}

int Protocol_Ruida::ModelForHardwareId(quint32 hardwareId)
{
    // Several ids may share a model, as 0x6300 and 0x6302 both give 3. The id must already be
    // shifted down to 16 bits, or no row matches.
    for (const auto &row : kHardwareIds)
        if (row.id == hardwareId)
            return row.model;
    return -1;
}

QString Protocol_Ruida::ModelCodeFor(int index)
{
    if (index < 0 || index >= kModelCount)
        return QStringLiteral("unrecognized");
    return QString::fromLatin1(kModels[index].code);
}

QString Protocol_Ruida::FoundMessageFor(int index, bool voccellKey)
{
    if (index < 0 || index >= kModelCount || !*kModels[index].found)
        return QString();
    if (index == 0 && voccellKey)
        return QCoreApplication::translate("RuidaProtocol", "Found Voccell DLS (RDLC220)");
    // The context must equal the one in the table's QT_TRANSLATE_NOOP entries, or the translation
    // is not found and the English text is returned.
    return QCoreApplication::translate("RuidaProtocol", kModels[index].found);
}

void Protocol_Ruida::SetKeyByte(quint8 key)
{
    keyByte = key;
    expectedAck = RuidaScrambleByte(key, DspKeys::RuidaAckCode);
}
