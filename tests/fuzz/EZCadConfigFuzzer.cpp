// libFuzzer target for the EZCad configuration import of the new-device wizard: the bytes
// up to the first zero byte are the marking configuration ("markcfg0"), the rest its
// parameter library ("PARAM/MarkParam.lib"). A configuration the summary lets through gives
// the new galvo device a work area of some size.
#include "tests/fuzz/FuzzSupport.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "laser/galvo/EZCadConfig.h"

#include <QDir>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitQt();
    kxfuzz::Quiet();
    QDir().mkpath(kxfuzz::Scratch(QStringLiteral("install/cfg")));
    QDir().mkpath(kxfuzz::Scratch(QStringLiteral("install/PARAM")));
    SettingsFolderCache() = kxfuzz::Scratch(QStringLiteral("settings"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray input = kxfuzz::Bytes(bytes, size);
    const int split = input.indexOf('\0');
    const QString config = kxfuzz::Scratch(QStringLiteral("install/cfg/markcfg0"));
    const QString library = kxfuzz::Scratch(QStringLiteral("install/PARAM/MarkParam.lib"));
    kxfuzz::WriteFile(config, split < 0 ? input : input.left(split));
    if (split < 0)
        QFile::remove(library);
    else
        kxfuzz::WriteFile(library, input.mid(split + 1));
    EZCadConfig cfg(config);
    if (cfg.ImportEZCadConfig()) {
        cfg.LoadCorrectionFile();
        cfg.SummaryHtml();
        if (cfg.errors.isEmpty()) {
            DeviceProfile profile;
            profile.Width = profile.Height = 100.0f;
            cfg.ApplyTo(profile);
            KXFUZZ_CHECK(std::isfinite(profile.Width) && profile.Width > 0.0f);
            KXFUZZ_CHECK(std::isfinite(profile.Height) && profile.Height > 0.0f);
        }
    }
    // Copies of correction files the configuration named go with the run.
    QDir(SettingsFolderCache()).removeRecursively();
    return 0;
}
