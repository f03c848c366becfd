// The four G-code variants made by the device-type registry and the defaults they change.
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <class T>
std::unique_ptr<T> Made(const char *type)
{
    const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(QString::fromLatin1(type));
    EXPECT_NE(d, nullptr) << type;
    std::unique_ptr<Protocol> p(d ? CreateProtocolByName(QString::fromLatin1(type)) : nullptr);
    EXPECT_NE(dynamic_cast<T *>(p.get()), nullptr) << type;
    return std::unique_ptr<T>(dynamic_cast<T *>(p.release()));
}

} // namespace

TEST(ProtocolVariants, FactoriesChangeOnlyTheirDefaults)
{
    auto marlin = Made<Protocol_Marlin>("Marlin");
    auto linuxcnc = Made<Protocol_LinuxCNC>("LinuxCNC");
    auto smoothie = Made<Protocol_Smoothie>("Smoothieware");
    auto snap = Made<Protocol_SnapMaker>("SnapMaker");
    ASSERT_TRUE(marlin && linuxcnc && smoothie && snap);
    EXPECT_EQ(marlin->sScale, 255.0f);
    EXPECT_EQ(linuxcnc->sScale, 1.0f);
    EXPECT_EQ(smoothie->targetBufferSize, 248);
    EXPECT_EQ(smoothie->sDecimals, 3);
    EXPECT_EQ(smoothie->pulseZStep, 0.01f);
    EXPECT_TRUE(snap->snapMakerPower);
    EXPECT_EQ(snap->toolIndex, 0);

    // Without a "MarlinUseM3" key a SnapMaker keeps M3 on and a Marlin keeps it off.
    DeviceProfile profile;
    marlin->SetDeviceProfile(&profile);
    marlin->LoadDeviceSettings();
    snap->SetDeviceProfile(&profile);
    snap->LoadDeviceSettings();
    EXPECT_FALSE(marlin->useM3);
    EXPECT_TRUE(snap->useM3);
    profile.SetBool("MarlinUseM3", false);
    snap->LoadDeviceSettings();
    EXPECT_FALSE(snap->useM3);

    // Resume without a stream changes nothing and reports success.
    EXPECT_TRUE(marlin->Resume());
}
