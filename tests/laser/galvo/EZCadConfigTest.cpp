// The EZCad configuration import: reading, key mapping, the summary, the correction file
// copy and the settings written. Configurations, parameter libraries and .cor files are
// small files written by the test in the documented layout (no EZCad installation here).
#include "laser/galvo/EZCadConfig.h"
#include "tests/laser/galvo/CorFileBuilder.h"

#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "laser/galvo/Protocol_JCZFiber.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// An installation: X/cfg/markcfg0, X/PARAM/MarkParam.lib, and a settings folder.
struct Install
{
    QTemporaryDir root;
    // Members are initialised before the constructor body runs, so this takes the folder in use
    // before the body replaces it.
    QString saved = SettingsFolderCache();
    QString settings;

    // Makes the two input folders but only names the settings folder, so a test can also see
    // whether an import created anything there.
    Install()
    {
        QDir(root.path()).mkpath(QStringLiteral("cfg"));
        QDir(root.path()).mkpath(QStringLiteral("PARAM"));
        settings = root.filePath(QStringLiteral("settings"));
        SettingsFolderCache() = settings;
    }
    // Runs before the members are destroyed, so the cached folder is back in place by the time the
    // temporary tree is removed.
    ~Install() { SettingsFolderCache() = saved; }

    // Writing to the same name again replaces the old content, which lets a loop reuse one
    // installation for several configurations.
    QString Config(const QString &body, const QString &name = QStringLiteral("markcfg0"))
    {
        const QString path = root.filePath(QStringLiteral("cfg/") + name);
        Write(path, body.toUtf8());
        return path;
    }
    void Library(const QString &body)
    {
        Write(root.filePath(QStringLiteral("PARAM/MarkParam.lib")), body.toUtf8());
    }
    // ASSERT_TRUE needs a function that returns void. If the file can't be opened, it leaves this
    // function and not the test that called it.
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A settings folder that does not exist gives an empty list, the same as one without files.
    QStringList SettingsFiles() const
    {
        return QDir(settings).entryList(QDir::Files);
    }
};

QString Lmc(const QString &keys) { return QStringLiteral("[LMC_CFG]\n") + keys; }

// Import, correction file, summary and (when nothing blocks) the settings.
struct Imported
{
    // The order matters: the correction file is loaded before the summary and the settings,
    // because both show its outcome. After a failed import, html stays empty and the profile
    // untouched.
    explicit Imported(const QString &path) : cfg(path)
    {
        ok = cfg.ImportEZCadConfig();
        if (!ok)
            return;
        cfg.LoadCorrectionFile();
        html = cfg.SummaryHtml();
        // Starts from zero so that a test can tell a size that was applied from one that was not.
        profile.Width = profile.Height = 0;
        if (cfg.errors.isEmpty())
            cfg.ApplyTo(profile);
    }
    bool Lists(const QString &row) const { return html.contains(row); }
    EZCadConfig cfg;
    bool ok = false;
    QString html;
    DeviceProfile profile;
};

} // namespace

TEST(EZCadConfig, ReadsTheSectionAndTheParameterLibrary)
{
    Install in;
    // Only keys under [Default] count: FREQ stands before it and POLYTC after the next header, so
    // both are passed over. 120.7 is cut to 120, and the unreadable ENDTC falls back to 100, as
    // does the polygon value that [Default] lacks.
    in.Library(QStringLiteral("FREQ=20\n[Default]\nSTARTTC=120.7\nENDTC=abc\n"
                              "JUMPSPEED=5000\nm_dJumpLengthLimit=12.5\n[Other]\nPOLYTC=9\n"));
    // Reading starts at the [LMC_CFG] line and does not stop at later headers, so the FIELDSIZE
    // under [LATER] replaces 110 with 120. Blanks around a line are dropped, but one before the
    // equals sign stays part of the key, as in "FIELDANGLE ". Text that is not a number is left
    // out, except for CORFILE.
    const QString path = in.Config(QStringLiteral("FIELDSIZE=70\n") // before the header: ignored
                                   + Lmc(QStringLiteral("FIELDSIZE=110\n  GALVOX=0  \n"
                                                        "FIELDANGLE = 5\nNAME=text\n"
                                                        "[LATER]\nFIELDSIZE=120\n"
                                                        "CORFILE=/x/lens.cor\n")));
    EZCadConfig cfg(path);
    // The library path is already known before the import; it is worked out from the
    // configuration's place, one folder up and into PARAM.
    EXPECT_EQ(cfg.paramLibPath, in.root.filePath(QStringLiteral("PARAM/MarkParam.lib")));
    ASSERT_TRUE(cfg.ImportEZCadConfig());
    EXPECT_FLOAT_EQ(cfg.values.value(QStringLiteral("FIELDSIZE")).toFloat(), 120.0f);
    EXPECT_FLOAT_EQ(cfg.values.value(QStringLiteral("GALVOX")).toFloat(), 0.0f);
    EXPECT_TRUE(cfg.values.contains(QStringLiteral("FIELDANGLE ")));
    EXPECT_FALSE(cfg.values.contains(QStringLiteral("NAME")));
    EXPECT_EQ(cfg.values.value(QStringLiteral("CORFILE")).toString(), QStringLiteral("/x/lens.cor"));
    EXPECT_EQ(cfg.values.value(QStringLiteral("Default_LaserOn_TC")).toInt(), 120);
    EXPECT_EQ(cfg.values.value(QStringLiteral("Default_End_TC")).toInt(), 100);
    EXPECT_EQ(cfg.values.value(QStringLiteral("Default_Polygon_TC")).toInt(), 100);
    EXPECT_FLOAT_EQ(cfg.values.value(QStringLiteral("Default_JumpSpeed")).toFloat(), 5000.0f);
    EXPECT_FLOAT_EQ(cfg.values.value(QStringLiteral("Default_MaxJumpDistance")).toFloat(), 12.5f);
    // The library text has no entry for this value, so 200 is its default.
    EXPECT_EQ(cfg.values.value(QStringLiteral("Default_MaxJumpDelay")).toInt(), 200);
    EXPECT_FALSE(cfg.values.contains(QStringLiteral("FREQ")));

    // No header line, a missing file, an oversized file: no configuration.
    EXPECT_FALSE(EZCadConfig(in.Config(QStringLiteral("FIELDSIZE=110\n"), QStringLiteral("markcfg1")))
                     .ImportEZCadConfig());
    EXPECT_FALSE(EZCadConfig(in.root.filePath(QStringLiteral("cfg/none"))).ImportEZCadConfig());
    // The filler alone reaches the limit, and the ten bytes of the header line take the file over
    // it.
    EZCadConfig big(in.Config(Lmc(QString(int(EZCadConfig::MaxTextFileSize), QLatin1Char('#'))),
                              QStringLiteral("markcfg2")));
    EXPECT_FALSE(big.ImportEZCadConfig());
    EXPECT_TRUE(big.lastError.contains(QStringLiteral("larger than 1024 KB"))) << big.lastError.toStdString();

    // Without a library the eight values are left out.
    QFile::remove(in.root.filePath(QStringLiteral("PARAM/MarkParam.lib")));
    // The configuration itself is still there, so the import succeeds and just the library values
    // are missing.
    EZCadConfig bare(path);
    ASSERT_TRUE(bare.ImportEZCadConfig());
    EXPECT_FALSE(bare.values.contains(QStringLiteral("Default_JumpSpeed")));
}

TEST(EZCadConfig, LaserTypes)
{
    // Each case gives the configuration keys, whether errors must block the import, and the texts
    // the summary must and must not hold. Rows depend on the laser type: the source type shows for
    // type 3 but not for 0 or 1, and the FPK and tickle rows show for type 0. Type 9 is listed as
    // invalid, while a missing LASERTYPE gives the same error with no row at all.
    struct Case
    {
        const char *keys;
        bool blocked;
        std::vector<const char *> listed, absent;
    } cases[] = {
        {"LASERTYPE=0\nm_nIPGSerialNo=2\nENCO2FPK=1\nENPWMTICK=1\n", false,
         {"<span style='color:green;'><b>CO2</b></span>", "Enable CO2 FPK", "Enable Tickle"},
         {"Fiber Source Type"}},
        {"LASERTYPE=3\nm_nIPGSerialNo=2\nENCO2FPK=1\n", false,
         {"<span style='color:green;'><b>Fiber</b></span>",
          "<span style='color:blue;'><b>RAYCUS</b></span>"},
         {"Enable CO2 FPK"}},
        {"LASERTYPE=3\nm_nIPGSerialNo=3\n", true,
         {"Laser type QUANTEL_M20HF is not currently supported.<br/>",
          "<span style='color:red;'>QUANTEL_M20HF (Unsupported)</span>"},
         {}},
        {"LASERTYPE=4\n", true, {"No valid laser type found.<br/>"}, {}},
        {"LASERTYPE=9\n", true, {"No valid laser type found.<br/>", "Invalid Laser Type"}, {}},
        {"LASERTYPE=1\nm_nIPGSerialNo=2\nENPWMTICK=1\n", false,
         {"<b>UV/YAG</b>"}, {"Fiber Source Type", "Enable Tickle"}},
        {"m_nIPGSerialNo=40\n", true, {"No valid laser type found.<br/>"}, {"<b>Laser Type</b>"}},
    };
    for (const Case &c : cases) {
        // A new installation for each case, so no file carries over from the one before.
        Install in;
        Imported im(in.Config(Lmc(QString::fromLatin1(c.keys))));
        ASSERT_TRUE(im.ok);
        EXPECT_EQ(!im.cfg.errors.isEmpty(), c.blocked) << c.keys;
        for (const char *row : c.listed)
            EXPECT_TRUE(im.Lists(QString::fromUtf8(row))) << c.keys << " lacks " << row;
        for (const char *row : c.absent)
            EXPECT_FALSE(im.Lists(QString::fromUtf8(row))) << c.keys << " has " << row;
        if (c.blocked) {
            // A blocked import still produces a summary, with the red error text ahead of the
            // rest.
            EXPECT_TRUE(im.html.startsWith(QStringLiteral("<p style='color:red; font-size:1.5em'><b>")));
            // Imported skips ApplyTo when there are errors, so the profile must have no settings.
            EXPECT_TRUE(im.profile.Settings.isEmpty());
        }
    }
    Install in;
    Imported fiber(in.Config(Lmc(QStringLiteral("LASERTYPE=3\nm_nIPGSerialNo=2\n"))));
    // The stored numbers differ from those in the configuration: type 3 becomes 1 and source 2
    // becomes 0.
    EXPECT_EQ(fiber.profile.Settings.value(QStringLiteral("Laser_Type")).toInt(), 1);
    EXPECT_EQ(fiber.profile.Settings.value(QStringLiteral("Laser_FiberType")).toInt(), 0);
}

TEST(EZCadConfig, KeyMappingAndSummaryRows)
{
    Install in;
    Imported im(in.Config(Lmc(QStringLiteral(
        "LASERTYPE=3\nm_nIPGSerialNo=2\nFIELDSIZE=110\nGALVOASPECT0=100\nGALVOASPECT1=99.5\n"
        "MINPWMFREQ=20000\nm_nIPGOpenMoDelayTimeMs=2\nGALVONEGATE0=1\nGALVONEGATE1=0\nGALVOX=0\n"
        "m_nMarkStartPortLowValid=1\nSTARTMARKPORT=-1\nDOORINPORT=3\nm_nDoorInportLowValid=1\n"
        "MARKFINISHOUTPORT=5\nm_nMarkFinishOutportLowValid=0\nm_nLaserReadyOutport=2\n"
        "ENABLECORFILE=0\nCORFILE=/nowhere/lens.cor\n"))));
    ASSERT_TRUE(im.ok);
    ASSERT_TRUE(im.cfg.errors.isEmpty());
    const QJsonObject &s = im.profile.Settings;
    // The aspect is a percentage and is stored as a ratio: 100 gives 1.0 and 99.5 gives 0.995.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("Galvo_1_Scale")).toDouble(), 1.0);
    EXPECT_NEAR(s.value(QStringLiteral("Galvo_2_Scale")).toDouble(), 0.995, 1e-6);
    // Units change on the way: 20000 Hz is stored as 20 kHz, and the 2 ms delay on the next line
    // as 2000 microseconds.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("Laser_MinFreq")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("Laser_OpenMODelay")).toDouble(), 2000.0);
    // A negate flag of 1 becomes a sign of -1, and 0 becomes 1.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("Galvo_1_Sign")).toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("Galvo_2_Sign")).toDouble(), 1.0);
    // GALVOX=0 names the first galvo as the X axis.
    EXPECT_EQ(s.value(QStringLiteral("Galvo_1_is_X")), QJsonValue(true));
    // The sense is turned round: the configuration says whether low is active, the setting whether
    // high is, so 1 becomes false.
    EXPECT_EQ(s.value(QStringLiteral("StartMarkBitHigh")), QJsonValue(false));
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("StartMarkPortBit")).toDouble(), -1.0);
    // ENABLECORFILE=0 switches the file off, so the path that can't be found is neither reported
    // nor stored.
    EXPECT_FALSE(s.contains(QStringLiteral("CorrectionFile")));
    EXPECT_FALSE(s.contains(QStringLiteral("EnableCorFile")));
    // The single FIELDSIZE sets both sides of the work area.
    EXPECT_FLOAT_EQ(im.profile.Width, 110.0f);
    EXPECT_FLOAT_EQ(im.profile.Height, 110.0f);

    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Galvo 1 Scale</b>: 1 %</li>\n")));
    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Galvo 1 Negate</b>: Yes </li>\n")));
    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Galvo 2 Negate</b>: No </li>\n")));
    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Start Mark High/Low</b>: Low </li>\n")));
    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Start Marking Port</b>: None </li>\n")));
    EXPECT_TRUE(im.Lists(QStringLiteral("<li><b>Min Freq</b>: 20 kHz</li>\n")));
    EXPECT_FALSE(im.Lists(QStringLiteral("Correction File")));
    EXPECT_FALSE(im.Lists(QStringLiteral("Use COR File")));
    EXPECT_TRUE(in.SettingsFiles().isEmpty());
    // Summary order: the laser rows lead, DOORINPORT follows the summary keys.
    EXPECT_LT(im.html.indexOf(QStringLiteral("Laser Type")), im.html.indexOf(QStringLiteral("Field Size")));
    EXPECT_LT(im.html.indexOf(QStringLiteral("Ready Light Port")),
              im.html.indexOf(QStringLiteral("Door Protect Switch Input")));
    EXPECT_TRUE(im.html.startsWith(QStringLiteral("<h4>EZCad Config Summary:</h4>")));
    EXPECT_TRUE(im.html.endsWith(QStringLiteral("</ul>\n")));

    // The door and done-mark inputs arrive at the protocol under the keys it reads.
    Protocol_JCZFiber protocol;
    im.profile.Name = QStringLiteral("JCZFiber");
    // The profile has to be set before its settings are loaded. The protocol is given the address
    // of im.profile and, being declared later, is destroyed first.
    protocol.SetDeviceProfile(&im.profile);
    protocol.LoadDeviceSettings();
    // Both inputs keep their port numbers while their sense is turned round: low valid 1 gives
    // doorHigh false, and low valid 0 gives doneMarkHigh true.
    EXPECT_EQ(protocol.doorBit, 3);
    EXPECT_FALSE(protocol.doorHigh);
    EXPECT_EQ(protocol.doneMarkBit, 5);
    EXPECT_TRUE(protocol.doneMarkHigh);
    EXPECT_EQ(protocol.readyBit, 2);
    // A port of -1, shown as None in the summary, reaches the protocol unchanged.
    EXPECT_EQ(protocol.startMarkBit, -1);
}

TEST(EZCadConfig, CorrectionFiles)
{
    Install in;
    // The tag in the name lets the test see that the summary escapes it while the copy on disk
    // keeps it as it is.
    const QString good = in.root.filePath(QStringLiteral("lens <b>.cor"));
    // 595.78181818 units per mm is 65536 / 110, so the file stands for a field of 110 mm.
    ASSERT_TRUE(CorFile::Write(good, CorFile::Version2(595.78181818)));
    const QString junk = in.root.filePath(QStringLiteral("junk.cor"));
    ASSERT_TRUE(CorFile::Write(junk, QByteArray("not a correction file")));
    const QString big = in.root.filePath(QStringLiteral("big.cor"));
    // 200000 bytes is above the limit of 128 * 1024 = 131072, although the file starts with a
    // valid header.
    ASSERT_TRUE(CorFile::Write(big, CorFile::Version2(10.0, {}, 200000)));
    // FIELDSIZE is set to 70 and not 110 so that the resulting width shows which source was used.
    const QString keys = QStringLiteral("LASERTYPE=3\nm_nIPGSerialNo=2\nFIELDSIZE=70\nENABLECORFILE=1\nCORFILE=");

    // A valid file: copied under a six-character prefix, named in the settings, field from it.
    Imported ok(in.Config(Lmc(keys + good + QStringLiteral("\n"))));
    ASSERT_TRUE(ok.cfg.corReady);
    const QStringList files = in.SettingsFiles();
    // Stops here if nothing was copied, because files[0] is read next.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{6}_lens <b>\\.cor$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(ok.profile.Settings.value(QStringLiteral("CorrectionFile")).toString(),
              QDir(in.settings).absoluteFilePath(files[0]));
    // The 110 mm from the correction file wins over FIELDSIZE=70.
    EXPECT_NEAR(ok.profile.Width, 110.0f, 1e-3);
    EXPECT_NEAR(ok.profile.Height, 110.0f, 1e-3);
    // The file name is shown escaped.
    EXPECT_TRUE(ok.Lists(QStringLiteral("<b>Correction File</b>: lens &lt;b&gt;.cor")));
    EXPECT_FALSE(ok.Lists(QStringLiteral("lens <b>")));
    // The source is untouched.
    QFile src(good);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    EXPECT_EQ(src.readAll(), CorFile::Version2(595.78181818));

    // Each entry pairs a file that can't be used with the text the summary must show for it. The
    // <i> in the missing file's name must come out escaped in the note as well.
    struct Bad
    {
        QString path;
        QString note;
    } bad[] = {
        {in.root.filePath(QStringLiteral("missing<i>.cor")),
         QStringLiteral("Unable to locate specified COR file: ") + in.root.filePath(QStringLiteral("missing&lt;i&gt;.cor"))},
        {junk, QStringLiteral("Data in specified COR file appears to be corrupt:<br/>") + junk},
        {big, QStringLiteral("larger than 128 KB")},
    };
    for (const Bad &b : bad) {
        Imported im(in.Config(Lmc(keys + b.path + QStringLiteral("\n")), QStringLiteral("markcfgB")));
        ASSERT_TRUE(im.ok);
        // The import goes on without the correction: no CorrectionFile setting is written and the
        // width falls back to the 70 mm from FIELDSIZE.
        EXPECT_TRUE(im.cfg.errors.isEmpty()); // not blocking
        EXPECT_TRUE(im.html.startsWith(QStringLiteral("<p style='color:red; font-size:1.5em'><b>")));
        EXPECT_TRUE(im.html.contains(b.note)) << im.html.toStdString();
        EXPECT_TRUE(im.Lists(QStringLiteral("<span style='color:red;'>Invalid COR file: ")));
        EXPECT_FALSE(im.html.contains(QStringLiteral("<i>")));
        EXPECT_FALSE(im.profile.Settings.contains(QStringLiteral("CorrectionFile")));
        EXPECT_FLOAT_EQ(im.profile.Width, 70.0f);
        // An invalid file is refused, not stored.
        EXPECT_EQ(in.SettingsFiles().size(), 1);
    }
}

// A field size that is no work area (0, negative, unreadable as a float) is an error that
// blocks the import; a version 1 correction file with a NaN field is refused as corrupt.
TEST(EZCadConfig, FieldSizeOfNoAreaBlocksTheImport)
{
    Install in;
    QFile fixture(QStringLiteral(KX_TEST_DATA_DIR "/markcfg_zero_field"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString laser = QStringLiteral("LASERTYPE=3\nm_nIPGSerialNo=2\n");
    // The first configuration is read from the test data folder; the other two differ only in
    // their FIELDSIZE value.
    const QString configs[] = {QString::fromUtf8(fixture.readAll()),
                               Lmc(laser + QStringLiteral("FIELDSIZE=-70\n")),
                               Lmc(laser + QStringLiteral("FIELDSIZE=inf\n"))};
    for (const QString &config : configs) {
        Imported im(in.Config(config));
        // The file is read without trouble; the field size shows up as an entry in errors and not
        // as a failed import.
        ASSERT_TRUE(im.ok);
        EXPECT_TRUE(im.cfg.errors.contains(QStringLiteral("The field size must be above 0 mm.")))
            << config.toStdString();
        EXPECT_FLOAT_EQ(im.profile.Width, 0.0f); // nothing applied
        // Imported already holds ApplyTo back when there are errors, so it is called directly
        // here. It must refuse by itself and leave the 150 mm in place.
        DeviceProfile profile;
        profile.Width = profile.Height = 150;
        im.cfg.ApplyTo(profile);
        EXPECT_FLOAT_EQ(profile.Width, 150.0f);
    }

    Imported nan(in.Config(Lmc(laser + QStringLiteral("FIELDSIZE=70\nENABLECORFILE=1\nCORFILE=")
                               + QStringLiteral(KX_TEST_DATA_DIR "/v1_nan_field.cor\n"))));
    ASSERT_TRUE(nan.ok);
    // The bad field is in the correction file and not in the configuration, so it only marks that
    // file as invalid and the 70 mm from FIELDSIZE is applied.
    EXPECT_TRUE(nan.cfg.errors.isEmpty());
    EXPECT_TRUE(nan.cfg.corInvalid);
    EXPECT_TRUE(nan.html.contains(QStringLiteral("Data in specified COR file appears to be corrupt")));
    EXPECT_FLOAT_EQ(nan.profile.Width, 70.0f);
}
