// The galvo protocol object: registration, device keys, field transform and its answers
// without a board.
#include "tests/laser/galvo/GalvoRig.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/ProtocolDescriptor.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QJsonObject Keys(const char *json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(GalvoProtocol, RegistersOnTheJczFiberTypeWithItsUsbIds)
{
    ProtocolDescriptor *d = ProtocolDescriptor::FindByName(QStringLiteral("JCZFiber"));
    ASSERT_NE(d, nullptr);
    // The descriptor is shared, so its factory is kept here and put back at once after the one
    // creation that needs it. Tests that run later in the same process then find the factory they
    // had before.
    const ProtocolDescriptor::Factory before = d->factory;
    ASSERT_TRUE(RegisterJCZFiberProtocol());
    std::unique_ptr<Protocol> p(CreateProtocolByName(QStringLiteral("JCZFiber")));
    d->factory = before;
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->metaObject()->className(), "Protocol_JCZFiber");
    EXPECT_STREQ(p->metaObject()->superClass()->className(), "Protocol_Galvo");
    EXPECT_EQ(d->logo, QStringLiteral(":/res/icons/JCZ_logo.png"));
    EXPECT_EQ(d->connectionKinds, QVector<int>{5});
    EXPECT_EQ(p->GetName(), QStringLiteral("JCZFiber"));
    EXPECT_TRUE(p->IsGalvo());

    // The 1 already in the list shows that the ids are appended and the list is not replaced. Each
    // id packs the vendor in the high half and the product in the low half: 0x9588 and 0x9899 give
    // 0x95889899.
    QVector<quint32> ids{1};
    EXPECT_TRUE(p->AppendUsbIds(ids));
    EXPECT_EQ(ids, (QVector<quint32>{1, 0x95889899u, 0x95889980u}));
    Connection_LibUSB usb;
    p->SetConnection(&usb);
    EXPECT_EQ(usb.AllowedIds(), (QVector<quint32>{0x95889899u, 0x95889980u}));
    // usb is declared after p and so is destroyed first. Without this detach the protocol would
    // still hold a pointer to it when its own destructor runs.
    p->SetConnection(nullptr);
}

// No connection is set, so Connect() fails and there is no worker. The test pins what callers get
// in that state: mostly false, 0 or -1, but IsReady() and MoveTo() still answer true.
TEST(GalvoProtocol, WithoutABoardThreadEveryRequestIsRefused)
{
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.Connect());
    EXPECT_EQ(p.Worker(), nullptr);
    int a, b, c;
    EXPECT_FALSE(p.IsBusy());
    EXPECT_FALSE(p.IsConnected());
    EXPECT_TRUE(p.IsReady());
    EXPECT_EQ(p.GetProgress(), -1.0f);
    EXPECT_EQ(p.GetElapsedSeconds(), -1.0f);
    EXPECT_FALSE(p.Pause());
    EXPECT_FALSE(p.Resume());
    EXPECT_FALSE(p.Stop());
    EXPECT_FALSE(p.ExternalFramePressed());
    EXPECT_FALSE(p.ExternalStartPressed());
    EXPECT_FALSE(p.ExternalStopPressed(a, b, c));
    EXPECT_FALSE(p.DoorOpen());
    EXPECT_EQ(p.ReadInputPort(), 0);
    EXPECT_EQ(p.BoardKind(), 0);
    EXPECT_FALSE(p.MoveAxis(0, 1, 2, 3, 4, false));
    qint32 steps = 0;
    EXPECT_FALSE(p.ReadAxisPosition(0, 10, steps));
    EXPECT_FALSE(p.ShowTightFrame({{1, 1}}, JobOptions(), 0, 0, false, false));
    // The plan holds a real square on a layer, so the refusal cannot be put down to an empty plan.
    PlanBuilder b1;
    b1.Square(b1.Layer(), {10, 10}, 5);
    QByteArray out;
    EXPECT_FALSE(p.GenerateCuts(&b1.plan, JobOptions(), out, false));
    EXPECT_TRUE(out.isEmpty());
    // Nothing was sent: not reported as success.
    EXPECT_EQ(p.SendJob(QByteArray(), false, false), 2);
    EXPECT_TRUE(p.MoveTo(1, 2, 3, 4, true));
    EXPECT_FALSE(p.MoveZ(1, 2, 3, true));
    EXPECT_FALSE(p.Home(100));
    EXPECT_FALSE(p.CanSaveJobFile());
    EXPECT_EQ(p.GetJobFileExtensions(), QStringList{QString()});
}

TEST(GalvoProtocol, FieldTransformFollowsTheCalibrationKeys)
{
    // A field of 100 mm spreads 65535 steps over 100 mm, or 655.35 per mm, so x 10 gives 6553.5
    // and y 20 gives 13107. Offsets are in mm and are added before the scale: offset 1 with scale
    // 2 gives 1 * 655.35 * 2 = 1310.7. An angle of 90 turns +x onto -y.
    struct Case
    {
        const char *keys;
        float w, h;
        Point2 in, out;
    } cases[] = {
        {"{}", 100, 100, {10, 20}, {6553.5f, 13107.0f}},
        // The height is the field size when it is larger.
        {"{}", 50, 200, {10, 20}, {3276.75f, 6553.5f}},
        // Galvo 1 on Y: the design y drives board x with galvo 1's sign and scale.
        {R"({"Galvo_1_is_X": false, "Galvo_1_Sign": -1, "Galvo_2_Scale": 0.5})", 100, 100,
         {10, 20}, {-13107.0f, 3276.75f}},
        {R"({"FieldOffsetX": 1, "FieldOffsetY": -2, "Galvo_1_Scale": 2})", 100, 100, {0, 0},
         {1310.7f, -1310.7f}},
        {R"({"FieldAngle": 90})", 100, 100, {10, 0}, {0.0f, -6553.5f}},
    };
    for (const Case &c : cases) {
        GalvoRig rig(Keys(c.keys), 3, c.w, c.h);
        // The rig only stores the keys in the profile; the transform follows them after this load.
        rig.protocol->LoadDeviceSettings();
        const Point2 p = rig.protocol->FieldTransform().Map(c.in);
        // Half a galvo step of tolerance absorbs float rounding, such as a cosine of 90 degrees
        // that is not exactly 0.
        EXPECT_NEAR(p.x, c.out.x, 0.5f) << c.keys;
        EXPECT_NEAR(p.y, c.out.y, 0.5f) << c.keys;
    }
}

TEST(GalvoProtocol, SettingsAnswersAndRefusedValues)
{
    GalvoRig rig(Keys(R"({"Laser_Type": 2, "Laser_MaxFreq": 0, "ReadyPortBit": 20})"), 3, 0, 0);
    Protocol_JCZFiber &p = *rig.protocol;
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.HasFinePulseWidth());
    EXPECT_TRUE(p.SupportsPulseWidth());
    EXPECT_FALSE(p.PowerAdjustable());
    // A field of 0 mm and a frequency of 0 are refused; the last good values stay.
    EXPECT_EQ(p.FieldSize(), 100.0f);
    EXPECT_EQ(p.maxFreq, 80.0f);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("The galvo field size must be above 0"), 2));
    // Bit 20 lies outside the 16-bit input word that the emulated board answers with, and the
    // setting ends up as -1.
    EXPECT_EQ(p.readyBit, -1);

    // For laser type 1, fiber type 1 needs the pulse key, fiber type 3 does without it, and fiber
    // type 2 has no pulse width even with it. Types 0 and 3 have none with the key set. The fields
    // are written directly, so no reload comes between the rows.
    const struct { int type, fiber; bool pulseKey, expected; } pulse[] = {
        {1, 0, true, false}, {1, 1, true, true}, {1, 3, false, false}, {1, 2, true, false},
        {0, 1, true, false}, {3, 0, true, false}};
    for (const auto &r : pulse) {
        p.laserType = r.type;
        p.fiberType = r.fiber;
        p.qPulseWidthEnabled = r.pulseKey;
        EXPECT_EQ(p.SupportsPulseWidth(), r.expected) << r.type << " " << r.fiber;
    }

    // Resetting the calibration leaves the profile alone; a reload brings it back.
    GalvoRig cal(Keys(R"({"Galvo_1_Scale": 1.5, "FieldAngle": 10})"), 3, 150, 150);
    cal.protocol->LoadDeviceSettings();
    cal.protocol->ResetFieldCalibration();
    EXPECT_EQ(cal.protocol->FieldSize(), 100.0f);
    // Scale 1.5 on a 150 mm field gives the same 655.35 steps per mm as scale 1 on 100 mm. What
    // this line tells apart is the angle: with 10 degrees still in force x would be about 6454.
    EXPECT_EQ(cal.protocol->FieldTransform().Map({10, 0}).x, 6553.5f);
    cal.protocol->LoadDeviceSettings();
    EXPECT_EQ(cal.protocol->galvo1Scale, 1.5f);
    EXPECT_EQ(cal.protocol->FieldSize(), 150.0f);
}

TEST(GalvoProtocol, RotaryAndExternalAxisSettingsLiveInTheProfile)
{
    GalvoRig rig;
    Protocol_JCZFiber &p = *rig.protocol;
    GalvoRotarySettings r;
    // A value that differs from the default, so that reading 5000 below proves the getter wrote
    // the field.
    r.steps = 1;
    ASSERT_TRUE(p.GetGalvoRotary(r));
    const GalvoRotarySettings defaults;
    EXPECT_EQ(r.axis, 0);
    EXPECT_EQ(r.steps, 5000.0f);
    EXPECT_EQ(r.minSpeed, 500);
    EXPECT_EQ(r.homeSpeed, 500);
    EXPECT_EQ(r.homeTimeout, 10);
    EXPECT_TRUE(r.isRotary);
    EXPECT_TRUE(r.returnToStart);
    EXPECT_EQ(r.splitOverlap, 0.1f);
    EXPECT_EQ(r.outputCenter, -1.0f);
    r.steps = 1234;
    r.isChuck = false;
    ASSERT_TRUE(p.SetGalvoRotary(r));
    EXPECT_EQ(rig.profile.Settings.value("rotarySteps").toDouble(), 1234.0);
    // The fallback is true, so a key that was never written fails the check as well.
    EXPECT_FALSE(rig.profile.Settings.value("rotaryIsChuck").toBool(true));

    // The G-code family's four rotary keys, default axis 1.
    bool on = true;
    int axis = 0;
    float steps = 0, diameter = 0;
    // Removes the axis so that the getter has to fall back on its default. The step count stays
    // and must come back as the 1234 stored through SetGalvoRotary(): both interfaces share that
    // key.
    rig.profile.Settings.remove("rotaryAxis");
    ASSERT_TRUE(p.GetRotarySettings(on, axis, steps, diameter));
    EXPECT_FALSE(on);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(steps, 1234.0f);

    ExternalAxisSettings a;
    a.axis = 7;
    EXPECT_FALSE(p.GetExternalAxis(a, 2));
    // A refused index leaves the caller's struct as it was.
    EXPECT_EQ(a.axis, 7);
    a.maxSpeed = 900;
    a.reverse = true;
    ASSERT_TRUE(p.SetExternalAxis(a, 1));
    EXPECT_EQ(rig.profile.Settings.value("external1_MaxSpeed").toInt(), 900);
    ExternalAxisSettings back;
    ASSERT_TRUE(p.GetExternalAxis(back, 1));
    EXPECT_EQ(back.axis, 7);
    EXPECT_TRUE(back.reverse);

    // The rig was never started, so the setting reaches the profile without a running board.
    p.SetRedLight(true);
    EXPECT_TRUE(rig.profile.Settings.value("RedLightAlways").toBool());
}
