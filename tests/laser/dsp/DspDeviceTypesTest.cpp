// The DSP device types: registration, device settings, link set-up and model answers.
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DspDeviceTypes, RegisteredTypesCreateTheirProtocols)
{
    RegisterDspProtocols();
    const QVector<quint32> ftdi{0x0403u << 16 | 0x6001u};
    struct Row { const char *name; QVector<int> kinds; QVector<quint32> ids; };
    const Row rows[] = {
        {"Ruida", {2, 0, 1, 4}, ftdi},
        {"TopWisdom", {0, 5}, {0x0403u << 16 | 0x6001u, 0x1FC9u << 16 | 0x201Eu}},
        {"Trocen-AWC", {2, 5, 0}, {0x1FC9u << 16 | 0x0085u, 0x1FC9u << 16 | 0x0083u}},
    };
    for (const Row &r : rows) {
        const QString name = QString::fromLatin1(r.name);
        std::unique_ptr<Protocol> p(CreateProtocolByName(name));
        ASSERT_TRUE(p) << r.name;
        EXPECT_EQ(p->GetName(), name);
        const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(name);
        EXPECT_EQ(d->connectionKinds, r.kinds);
        EXPECT_TRUE(d->isDSP && d->originRight && d->originRear && d->originChangeable);
        QVector<quint32> ids;
        p->AppendUsbIds(ids);
        EXPECT_EQ(ids, r.ids);
        EXPECT_TRUE(p->HasMachineSettings());
        EXPECT_TRUE(p->SupportsControllerFiles());
        EXPECT_FALSE(p->IsReady()); // no connection yet
        EXPECT_EQ(p->GetConnectionState(), 0);
    }
    Protocol_Ruida ruida;
    Protocol_Trocen trocen;
    quint16 local = 0, remote = 0;
    ASSERT_TRUE(ruida.GetUDPPorts(local, remote));
    EXPECT_EQ(local, 40200);
    EXPECT_EQ(remote, 50200);
    ASSERT_TRUE(trocen.GetUDPPorts(local, remote));
    EXPECT_EQ(local, 2031);
    EXPECT_EQ(remote, 2027);
    EXPECT_EQ(ruida.GetJobFileExtensions(), QStringList{QStringLiteral("rd")});
    EXPECT_EQ(trocen.GetJobFileExtensions(), QStringList{QStringLiteral("ud5")});
    EXPECT_EQ(Protocol_Topwisdom().GetJobFileExtensions(), QStringList{QStringLiteral("out")});
}

TEST(DspDeviceTypes, DeviceSettingsAndTheirDefaults)
{
    DeviceProfile profile;
    Protocol_Ruida ruida;
    ruida.SetDeviceProfile(&profile);
    ruida.LoadDeviceSettings();
    EXPECT_EQ(profile.Settings.value(QStringLiteral("NetworkTimeout")).toInt(), 5000);
    DeviceProfile trocenProfile;
    Protocol_Trocen trocen;
    trocen.SetDeviceProfile(&trocenProfile);
    trocen.LoadDeviceSettings();
    EXPECT_EQ(trocenProfile.Settings.value(QStringLiteral("NetworkTimeout")).toInt(), 6000);

    // A second tube counts only on a controller that has one.
    profile.Settings[QStringLiteral("Laser2Enabled")] = true;
    profile.Settings[QStringLiteral("NetworkTimeout")] = 1234;
    ruida.LoadDeviceSettings();
    EXPECT_EQ(ruida.NetworkTimeout(), 1234);
    EXPECT_EQ(ruida.GetLaserMask(), 3);
    ruida.SetModelIndex(12); // RDC5121, one laser
    ruida.LoadDeviceSettings();
    EXPECT_EQ(ruida.GetLaserCount(), 1);
    EXPECT_EQ(ruida.GetLaserMask(), 1);
    // A value of another type leaves the field alone.
    profile.Settings[QStringLiteral("NetworkTimeout")] = QStringLiteral("soon");
    ruida.LoadDeviceSettings();
    EXPECT_EQ(ruida.NetworkTimeout(), 1234);
    trocenProfile.Settings[QStringLiteral("Laser2Enabled")] = true;
    trocen.LoadDeviceSettings();
    EXPECT_EQ(trocen.GetLaserMask(), 3);
}

TEST(DspDeviceTypes, LinksAreSetUpByKind)
{
    // FTDI naming a device: Ruida keeps the link's ids, Trocen sets its own.
    Connection_CDM named;
    named.SetPortOrIds(QStringLiteral("A1B2C3"));
    Protocol_Ruida ruida;
    ruida.SetConnection(&named);
    EXPECT_TRUE(named.AllowedIds().isEmpty());
    Protocol_Trocen trocen;
    trocen.SetConnection(&named);
    EXPECT_EQ(named.AllowedIds(), (QVector<quint32>{0x0403u << 16 | 0x6001u}));
    EXPECT_EQ(named.WantedSerialNumber(), QByteArray("A1B2C3"));
    EXPECT_EQ(trocen.ReplyDataOffset(), 0);
    EXPECT_TRUE(trocen.KeyUnknown());

    // UDP leaves the Ruida key search as it was and Trocen's replies at offset 4.
    Connection_UDP udp;
    Protocol_Trocen onUdp;
    onUdp.SetConnection(&udp);
    EXPECT_EQ(onUdp.ReplyDataOffset(), 4);
    Protocol_Ruida pending;
    pending.SetConnection(&udp);
    EXPECT_TRUE(pending.KeySearchPending());

    // Serial without a named port gets the FTDI ids; TopWisdom runs at 19200.
    Connection_Serial_Sync serial;
    Protocol_Topwisdom tw;
    tw.SetConnection(&serial);
    EXPECT_EQ(serial.AllowedIds(), (QVector<quint32>{0x0403u << 16 | 0x6001u}));
    EXPECT_TRUE(tw.NeedsConnect());
    Connection_LibUSB usb;
    tw.SetConnection(&usb);
    EXPECT_EQ(usb.AllowedIds(), (QVector<quint32>{0x1FC9u << 16 | 0x201Eu}));
    Protocol_Trocen onUsb;
    onUsb.SetConnection(&usb);
    EXPECT_EQ(usb.AllowedIds(), (QVector<quint32>{0x1FC9u << 16 | 0x0085u, 0x1FC9u << 16 | 0x0083u}));
}

TEST(DspDeviceTypes, RuidaModelsAndTheirAnswers)
{
    EXPECT_EQ(Protocol_Ruida::ModelForHardwareId(0x6500), 5);
    EXPECT_EQ(Protocol_Ruida::ModelForHardwareId(0xF239), 1);
    EXPECT_EQ(Protocol_Ruida::ModelForHardwareId(0x7205), 18);
    EXPECT_EQ(Protocol_Ruida::ModelForHardwareId(0x1234), -1);
    EXPECT_EQ(Protocol_Ruida::ModelCodeFor(2), QStringLiteral("unrecognized"));
    EXPECT_TRUE(Protocol_Ruida::FoundMessageFor(2, false).isEmpty());
    EXPECT_EQ(Protocol_Ruida::ModelCodeFor(19), QStringLiteral("unrecognized"));
    EXPECT_EQ(Protocol_Ruida::FoundMessageFor(0, true), QStringLiteral("Found Voccell DLS (RDLC220)"));
    EXPECT_EQ(Protocol_Ruida::FoundMessageFor(7, false),
              QStringLiteral("Found Korvane Laser RDC644XG-LY-1Gb"));
    EXPECT_EQ(Protocol_Ruida::ModelCodeFor(7), QStringLiteral("644XG1G"));
    Protocol_Ruida r;
    for (int model = 0; model <= 18; ++model) {
        r.SetModelIndex(model);
        SCOPED_TRACE(model);
        const bool a = (model >= 3 && model <= 10) || (model >= 12 && model <= 18);
        const bool b = model == 11 || model == 13 || model == 14 || model == 15 || model == 16
            || model == 18;
        EXPECT_EQ(r.ModelInGroupA(), a);
        EXPECT_EQ(r.ModelInGroupB(), b);
        EXPECT_EQ(r.SupportsAJog(), model != 1 && model != 17);
        EXPECT_EQ(r.SupportsUAxis(), model != 1 && model != 17);
        EXPECT_EQ(r.SupportsRotary(), model != 1);
        const int rotaryAxis = model == 6 || model == 7 ? 3 : 1;
        EXPECT_TRUE(r.SupportsRotaryAxis(rotaryAxis));
        EXPECT_EQ(r.GetRotaryAxisMode(rotaryAxis), 2);
        EXPECT_EQ(r.GetRotaryAxisMode(rotaryAxis == 1 ? 3 : 1), 0);
        const int lasers = model == 11 ? 6 : (model == 2 || model == 12 || model == 14 || model == 17) ? 1 : 2;
        EXPECT_EQ(r.GetLaserCount(), lasers);
    }
}
