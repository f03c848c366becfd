// Which template blocks may be stored: each may move, fire or act at once only where that
// is its role, and none leaves a change behind that later moves depend on.
#include "CoreGui/laser/GCodeBlockCheck.h"
#include "CoreGui/laser/GCodeProfileSet.h"
#include "CoreGui/laser/GCodeTemplateEngine.h"

#include <gtest/gtest.h>

namespace {

// The blocks of a flavour's defaults with `changed` in their place.
QMap<QString, GCodeBlock> FlavorSet(GCodeTemplateEngine &engine, int flavor, const QMap<QString, QString> &changed = {})
{
    GCodeProfileSet set(engine);
    set.currentFlavor = flavor;
    set.LoadDefaults();
    set.ApplyFlavor(true);
    QMap<QString, QString> texts = set.ResolvedBlocks(flavor);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        texts.insert(it.key(), it.value());
    QMap<QString, GCodeBlock> blocks;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        blocks.insert(it.key(), engine.ParseBlock(it.value()));
    return blocks;
}

// The check of one block in place of its default in a flavour's set, as the settings page
// makes it.
QString Hazard(const char *name, const char *text, int flavor = 1, QChar open = QLatin1Char(';'),
               QChar close = QChar(), bool suppress = false, const QMap<QString, QString> &changed = {})
{
    GCodeTemplateEngine engine;
    engine.SetCommentChars(open, close, suppress);
    QMap<QString, QString> set = changed;
    set.insert(QLatin1String(name), QString::fromUtf8(text));
    const bool fan = GCodeFanDrivesLaser(FlavorSet(engine, flavor, set), suppress);
    return GCodeBlockHazard(QLatin1String(name), engine.ParseBlock(QString::fromUtf8(text)), fan, suppress);
}

// A Marlin set whose laser is driven by M3/M4 (Marlin's own laser support), not by fan 0.
const QMap<QString, QString> kMarlinOnM3 = {{"tool_on", "M3 S{power}"},
                                            {"raster", "M3 S{power}\nG1 [X]{x}[Y]{y}[F]{speed}"},
                                            {"fire_on", "M3 S{power}"},
                                            {"tool_off", "M5"}};

} // namespace

TEST(GCodeBlockCheck, EveryFlavoursDefaultsMayBeStored)
{
    for (int flavor = 0; flavor <= 6; ++flavor) {
        GCodeTemplateEngine engine;
        const QMap<QString, GCodeBlock> blocks = FlavorSet(engine, flavor);
        ASSERT_GE(blocks.size(), 22);
        const bool fan = GCodeFanDrivesLaser(blocks, false);
        EXPECT_EQ(fan, flavor == 5) << "only Marlin's defaults drive the laser with M106: " << flavor;
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
            EXPECT_EQ(GCodeBlockHazard(it.key(), it.value(), fan, false), QString())
                << flavor << " " << it.key().toStdString() << ": " << it.value().text.toStdString();
    }
    // Fan 0 is the laser only where a block that fires sends M106 on it.
    GCodeTemplateEngine engine;
    EXPECT_FALSE(GCodeFanDrivesLaser(FlavorSet(engine, 5, kMarlinOnM3), false));
    EXPECT_TRUE(GCodeFanDrivesLaser(FlavorSet(engine, 1, {{"tool_on", "M106 S{power}"}}), false));
    EXPECT_TRUE(GCodeFanDrivesLaser(FlavorSet(engine, 1, {{"raster", "M106 P0 S{power}\nG1 X{x}"}}), false));
    EXPECT_FALSE(GCodeFanDrivesLaser(FlavorSet(engine, 1, {{"tool_on", "M4 ;M106 S{power}"}}), false));
    EXPECT_FALSE(GCodeFanDrivesLaser(FlavorSet(engine, 1, {{"tool_on", "M106 P2 S{power}"}}), false));
    EXPECT_FALSE(GCodeFanDrivesLaser(FlavorSet(engine, 1, {{"air_on", "M106 S255"}}), false)) << "air is no laser block";
}

// What users write every day into each flavour's blocks is stored; a refusal stands for a
// real hazard: power above zero where the block may not fire, motion where it may not move,
// or a change to the controller's own settings.
TEST(GCodeBlockCheck, EverydayBlocksOfEachFlavourPassBesideTheHazardousOnes)
{
    const struct
    {
        int flavor;
        bool marlinOnM3;
        const char *name, *text;
        const char *refusal; // empty: stored
    } cases[] = {
        // GRBL: armed at zero power in the scripts, homing and unlocking, air, dwell, listings.
        {1, false, "start_user", "M3 S0", ""},
        {1, false, "start_user", "M4 S0 ; laser mode, off\nG21 G90\nG0 X0 Y0", ""},
        {1, false, "start_user", "$X\n$H", ""},
        {1, false, "end_user", "M5 S0\nG0 X0 Y0 (park)\n$X", ""},
        {1, false, "home", "$H", ""},
        {1, false, "home", "$X\n$H", ""},
        {1, false, "op_start", "M3 S0", ""},
        {1, false, "op_start", "$$", ""},
        {1, false, "op_start", "$# ; offsets listed", ""},
        {1, false, "air_on", "M8", ""},
        {1, false, "air_on", "M7 (mist)", ""},
        {1, false, "air_off", "M9", ""},
        {1, false, "dwell", "G4 P{dwell}", ""},
        {1, false, "air_on", "M106 S255", ""}, // a fan, where the laser is M3/M4
        {1, false, "start_user", "M3 S1000", "switches the laser on"},
        {1, false, "start_user", "M4", "switches the laser on"}, // at the power set last
        {1, false, "op_start", "M3 S{power}", "switches the laser on"},
        {1, false, "air_on", "M8\nS500", "switches the laser on"},
        {1, false, "air_on", "M8\nG0 X10", "moves the machine"},
        {1, false, "op_start", "$H", "moves the machine"},
        {1, false, "start_user", "$32=1", "controller's own settings"},
        {1, false, "home", "$RST=*", "controller's own settings"},
        // GRBL M3 and GRBL-STM.
        {2, false, "start_user", "M3 S0\nG4 P0.5", ""},
        {2, false, "end_user", "M5\n$H", ""},
        {2, false, "air_on", "M3 S1", "switches the laser on"},
        {3, false, "start_user", "$X\nM4 S0", ""},
        {3, false, "dwell", "G4 P{dwell} ; settle", ""},
        {3, false, "end_user", "M4 S20", "switches the laser on"},
        // Smoothie: its air is the fan, its laser M3/M4 or fire.
        {4, false, "air_on", "M106", ""},
        {4, false, "air_on", "M106 S255", ""},
        {4, false, "air_off", "M107", ""},
        {4, false, "start_user", "M3 S0\nG28", ""},
        {4, false, "fire_off", "fire off", ""},
        {4, false, "fire_off", "fire 50", "switches the laser on"},
        {4, false, "air_on", "M106\nG0 X5", "moves the machine"},
        // Marlin with its laser on M3/M4: M106 is the air assist fan.
        {5, true, "air_on", "M106 S255", ""},
        {5, true, "air_on", "M106", ""},
        {5, true, "air_off", "M107", ""},
        {5, true, "start_user", "M3 S0 ; armed\nG28", ""},
        {5, true, "dwell", "G4 S{dwell}", ""}, // Marlin dwells S seconds: no power
        {5, true, "op_start", "M117 Cutting", ""},
        {5, true, "air_on", "M3 S255", "switches the laser on"},
        // Marlin with its laser on fan 0 (the flavour's defaults): there M106 fires it.
        {5, false, "air_on", "M106 P1 S255", ""},
        {5, false, "air_off", "M107 P1", ""},
        {5, false, "start_user", "M106 S0 ; laser off\nG28", ""},
        {5, false, "end_user", "M107\nG0 X0 Y0", ""},
        {5, false, "dwell", "G4 P500", ""},
        {5, false, "air_on", "M106 S255", "laser blocks drive the laser with M106 on fan 0"},
        {5, false, "air_on", "M106", "switches the laser on"},
        {5, false, "tool_off", "M106", "switches the laser on"},
        // LinuxCNC: its power is analog output 0.
        {6, false, "start_user", "M3 S0 (arm)\nM8", ""},
        {6, false, "tool_off", "M67 E0 Q0", ""},
        {6, false, "dwell", "G4 P0.2 (settle)", ""},
        {6, false, "air_on", "M67 E0 Q50", "switches the laser on"},
        {6, false, "end_user", "G55", "changes how every later move is read"},
    };
    for (const auto &c : cases) {
        const QString why = Hazard(c.name, c.text, c.flavor, QLatin1Char(';'), QChar(), false,
                                   c.marlinOnM3 ? kMarlinOnM3 : QMap<QString, QString>());
        if (!*c.refusal)
            EXPECT_EQ(why, QString()) << c.flavor << " " << c.name << ": " << c.text;
        else
            EXPECT_TRUE(why.contains(QLatin1String(c.refusal)))
                << c.flavor << " " << c.name << ": " << c.text << " -> " << why.toStdString();
    }
}

TEST(GCodeBlockCheck, BlocksThatStayInTheirRole)
{
    const struct
    {
        const char *name, *text;
        int flavor;
    } cases[] = {
        {"home", "$H\nG0 X5 Y5", 1},
        {"focus_z", "G0 Z{z_probe}", 1},
        {"start_user", "G21 G90\nG0 X0 Y0 ; park", 1},
        {"end_user", "G0 X0 Y0\nM5", 1},
        {"op_start", "M710 F{freq} Q{qpulse}", 1},
        {"op_start", "M117 hello", 5},
        {"air_on", "M106", 4},                    // Smoothie's air, Marlin's laser
        {"air_on", "M7", 1},
        {"tool_off", "M106 S0", 5},
        {"tool_off", "M67 E0 Q0", 6},
        {"dwell", "G4 S{dwell}", 5},              // Marlin dwells S seconds: no power
        {"fire_off", "fire off", 4},
        {"fire_on", "fire {power}", 4},
        {"move_cut", "[X]{x}[Y]{y}[S]{power}", 1}, // modal G1
        {"move_rapid", "G0 |REL| X{x} |RESTORE|", 1},
        {"move_rapid", "|REL|G0 X{x}", 1},          // restored by the engine
        {"pause", "!", 1},
        {"abort", "\\x18", 1},
        {"abort", "\\x85\\x18", 1},
        {"get_pos", "?", 1},
        {"resume", "~", 1},
        {"end_cmd", "M2 (done G0 X10)", 1},       // a comment is not sent as code
        {"end_cmd", "M2 ;G0 X10", 1},
        // Everyday blocks of each flavour.
        {"start_user", "M3 S0", 1},                 // GRBL armed at zero power
        {"start_user", "M4 S0\nG4 P0.5", 1},
        {"start_user", "$X\n$H\nG21 G90", 1},
        {"start_user", "M4 S0 ; laser mode, off\nG0 X0 Y0", 2},
        {"end_user", "M5 S0\nG0 X0 Y0\n$X", 1},
        {"home", "$X\n$H", 1},
        {"op_start", "M3 S0", 1},
        {"op_start", "$$", 1},                      // parameters listed
        {"op_start", "$#", 1},
        {"air_on", "M8", 1},
        {"air_on", "M106 P1 S255", 5},              // Marlin's second fan
        {"air_off", "M107 P1", 5},
        {"air_on", "M106 S255", 1},                 // a plain fan where the laser is M3/M4
        {"air_on", "M7 ; assist air", 3},
        {"dwell", "G4 P{dwell}", 1},
        {"dwell", "G4 P0.2 (settle)", 6},
        {"start_user", "M3 S0 (arm)\nM8", 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hazard(c.name, c.text, c.flavor), QString()) << c.name << ": " << c.text;
    // Suppressed comments are not sent, whatever their character.
    EXPECT_EQ(Hazard("end_cmd", "M2 #G0 X10", 1, QLatin1Char('#'), QChar(), true), QString());
}

TEST(GCodeBlockCheck, BlocksThatReachOutsideTheirRoleAreRefused)
{
    const struct
    {
        const char *name, *text;
        const char *reasonPart;
        int flavor;
    } cases[] = {
        {"op_start", "G0 X100", "moves the machine (\"G0 X100\")", 1},
        {"tool_on", "M4\nX{x}", "moves the machine (\"X{x}\")", 1},  // a modal move
        {"air_on", "M8\nG28", "moves the machine (\"G28\")", 1},
        {"pierce", "M3 S{power}\nG1 X1", "moves the machine", 1},
        {"end_cmd", "$J=X10 F100", "moves the machine", 1},
        {"air_on", "M8 \\x47\\x30 X5", "moves the machine", 1},     // "G0" spelt in bytes
        {"move_rapid", "G0 [X]{x}[Y]{y} S{power}", "switches the laser on", 1},
        {"op_start", "M3", "switches the laser on", 1},
        {"op_start", "S1000", "switches the laser on", 1},
        {"tool_off", "M106", "switches the laser on", 5},
        {"tool_off", "M67 E0 Q{power}", "switches the laser on", 6},
        {"fire_off", "fire 50", "switches the laser on", 4},
        {"start_user", "M4 S10", "switches the laser on", 1},
        {"start_user", "M3", "switches the laser on", 1},           // at whatever power was set last
        {"op_start", "M3 S{power}", "switches the laser on", 1},
        {"air_on", "M106 S255", "switches the laser on", 5},        // Marlin's laser is fan 0
        {"air_on", "M106 P0 S128", "switches the laser on", 5},
        {"air_on", "M106 P{power} S10", "switches the laser on", 5},
        {"start_user", "$32=0", "controller's own settings", 1},
        {"op_start", "G92 X0 Y0", "changes how every later move is read", 1},
        {"start_user", "G10 L20 P1 X0", "changes how every later move is read", 1},
        {"end_user", "G55", "changes how every later move is read", 1},
        {"start_user", "G93", "changes how every later move is read", 1},
        {"op_start", "G91", "sets the units or the distance mode", 1},
        {"end_user", "G20", "sets the units or the distance mode", 1},
        {"move_rapid", "|REL| G0 X{x} |RESTORE| |ABS|", "after its last |RESTORE|", 1},
        {"tool_on", "M4 ~", "real-time character", 1},
        {"op_start", "\\x18", "control byte \\x18", 1},
        {"pause", "\\x9A", "control byte \\x9A", 1},              // a power override
        {"abort", "\\x18\\x0AG0 X0", "moves the machine", 1},     // a line feed in bytes
        {"start_user", "$32=1", "controller's own settings", 1},
        {"home", "$RST=*", "controller's own settings", 1},
        {"move_cut", "G{x}", "not the number of a word", 1},       // the value picks the command
        {"tool_on", "M{power}", "not the number of a word", 1},
        {"move_cut", "G1 X1{x}", "not the number of a word", 1},   // runs into other digits
        {"move_cut", "G1 X{x}5", "not the number of a word", 1},
        {"move_cut", "G1 X-{x}", "not the number of a word", 1},
        {"move_cut", "G1 {x}", "not the number of a word", 1},
    };
    for (const auto &c : cases) {
        const QString why = Hazard(c.name, c.text, c.flavor);
        EXPECT_TRUE(why.contains(QLatin1String(c.reasonPart))) << c.name << ": " << c.text << " -> "
                                                               << why.toStdString();
    }
    // A comment character the controller may not know is read as code.
    EXPECT_TRUE(Hazard("end_cmd", "M2 #G0 X10", 1, QLatin1Char('#')).contains(QLatin1String("moves the machine")));
    // A block that does not parse answers the parser's message.
    EXPECT_TRUE(Hazard("move_cut", "G1 X{nope}").contains(QLatin1String("Unknown variable provided: {nope}")));
}
