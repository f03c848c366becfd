// G-code templates: parsing with line and column errors, modal rendering, number text,
// and the built-in flavour set with its inheritance.
#include "CoreGui/laser/GCodeProfileSet.h"
#include "CoreGui/laser/GCodeTemplateEngine.h"
#include "core/base/DisplayUnits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tuple>

namespace {

// Parses and renders in one step. The output buffer is new on each call, but the variable set
// belongs to the caller and remembers what was last written, so the order of calls inside a test
// decides the expected text. A failed render is reported without stopping the test.
QByteArray Render(GCodeTemplateEngine &e, const QString &text, TemplateVarSet &vars,
                  bool forceAll = false)
{
    QByteArray out;
    EXPECT_TRUE(e.RenderBlock(e.ParseBlock(text), out, vars, forceAll)) << text.toStdString();
    return out;
}

// Display units are process-wide, so a test that changes them must put them back or later tests
// would format numbers differently. The destructor goes to index 0 whatever was set before, so
// scopes do not nest.
struct UnitsScope
{
    explicit UnitsScope(int index) { SetDisplayUnits(index); }
    ~UnitsScope() { SetDisplayUnits(0); }
};

// The number text the engine writes into its output.
QString NumberText(double value, int decimals)
{
    QByteArray text;
    GCodeTemplateEngine::FormatNumber(text, value, decimals);
    return QString::fromLatin1(text);
}

} // namespace

TEST(GCodeTemplate, ParseErrorsNameLineAndColumn)
{
    GCodeTemplateEngine e;
    // Lines and columns count from 1 and leading blanks count too: in the second line of "G0\n  G1
    // [Q{x]" the unclosed brace is the eighth character. Errors about unknown variables and an
    // unclosed bracket carry no position. Adjacent placeholders that match no variable are
    // reported under one joined name, {x}{y} as {xy}.
    const struct
    {
        const char *text;
        const char *error;
    } cases[] = {
        {"[X", "Failed to escape command: X\nMust be end with a ]"},
        {"{X}", "Invalid variable character @ Line 1, Column 2"},
        {"[XY]", "Commands may only be 1 character @ Line 1, Column 3"},
        {"[1]", "Invalid command character @ Line 1, Column 2"},
        {"G0\nG1 {foo}", "Unknown variable provided: {foo}\nPlease see the documentation for valid variables."},
        {"G1 X{x}{y}", "Unknown variable provided: {xy}\nPlease see the documentation for valid variables."},
        {"\\x1", "Malformed hex code entry @ Line 1, Column 1"},
        {"\\xZZ", "Invalid hex value @ Line 1, Column 1"},
        {"G0\n  G1 [Q{x]", "Failed to close optional command @ Line 2, Column 8"},
        {"|FOO| G1", "Invalid mode specified @ Line 1, Column 1"},
    };
    for (const auto &c : cases) {
        const GCodeBlock b = e.ParseBlock(QString::fromUtf8(c.text));
        EXPECT_FALSE(b.valid) << c.text;
        EXPECT_EQ(b.error.toStdString(), c.error) << c.text;
    }
    // An empty template is valid and renders to nothing, so a missing text is not an error.
    EXPECT_TRUE(e.ParseBlock(QString()).valid);
}

TEST(GCodeTemplate, RendersModallyPerVariableSet)
{
    GCodeTemplateEngine e;
    TemplateVarSet vars, other;
    EXPECT_EQ(Render(e, QString(), vars), QByteArray());
    vars.Set(TemplateVarSet::X, 5);
    vars.Set(TemplateVarSet::Y, 2);
    EXPECT_EQ(Render(e, "G1 [X]{x}[Y]{y}", vars), "G1 X5Y2\n");
    vars.Set(TemplateVarSet::X, 7.25f);
    // Only X changed since the last render, so the whole [Y]{y} group goes, letter included.
    EXPECT_EQ(Render(e, "G1 [X]{x}[Y]{y}", vars), "G1 X7.25\n");
    // With nothing changed, both groups vanish but the line stays, because a bracketed group does
    // not drop its line the way a starred variable does below.
    EXPECT_EQ(Render(e, "G1 [X]{x}[Y]{y}", vars), "G1 \n");
    other.Set(TemplateVarSet::X, 7.25f); // a second set keeps its own modal state
    EXPECT_EQ(Render(e, "G1 [X]{x}[Y]{y}", other), "G1 X7.25\n");

    // A line whose filtered variables did not change is dropped with its line break.
    EXPECT_EQ(Render(e, "G0 X{*x}\nM3", vars), "M3\n");
    EXPECT_EQ(Render(e, "G0 X{*x}\nM3", vars, true), "G0 X7.25\nM3\n");
    // Force overrides the value for one render and leaves the stored 7.25 alone. Since 1 is then
    // the last number written, 7.25 counts as a change again and the bracketed group below is
    // printed.
    vars.Force(TemplateVarSet::X, 1);
    EXPECT_EQ(Render(e, "G0 X{*x}\nM3", vars), "G0 X1\nM3\n");
    EXPECT_EQ(Render(e, "G0 [X]{x}", vars), "G0 X7.25\n"); // forced once, then the value again

    TemplateVarSet empty;
    // No tool was ever set, so the line disappears; forcing all variables writes the unset one as
    // 0.
    EXPECT_EQ(Render(e, "T{tool}", empty), QByteArray());
    EXPECT_EQ(Render(e, "T{tool}", empty, true), "T0\n");

    // Incremental positions: only forced positions are written.
    e.incrementalPositions = true;
    TemplateVarSet inc;
    inc.Set(TemplateVarSet::X, 3);
    // The letter X goes together with its number even without brackets, so no bare axis word
    // reaches the output.
    EXPECT_EQ(Render(e, "G1 X{x}", inc), "G1 \n");
    inc.Force(TemplateVarSet::X, 0.5f);
    EXPECT_EQ(Render(e, "G1 X{x}", inc), "G1 X0.5\n");
    e.incrementalPositions = false;
}

TEST(GCodeTemplate, EscapesCommentsAndModes)
{
    GCodeTemplateEngine e;
    TemplateVarSet vars;
    EXPECT_EQ(Render(e, "\\x18", vars), QByteArray("\x18\n"));
    // Bytes above 0x7F stay single bytes, never UTF-8 pairs.
    EXPECT_EQ(Render(e, "\\x85\\xFF", vars), QByteArray("\x85\xFF\n"));
    EXPECT_EQ(Render(e, "M5 ; off\nG0", vars), "M5 ; off\nG0\n");
    // A null end character makes the comment run to the end of the line, and the last argument
    // strips it. The blank before the semicolon remains, hence "M5 " in the result.
    e.SetCommentChars(QLatin1Char(';'), QChar(), true);
    EXPECT_EQ(Render(e, "M5 ; off\nG0", vars), "M5 \nG0\n");
    e.SetCommentChars(QLatin1Char('('), QLatin1Char(')'), false);
    EXPECT_EQ(Render(e, "M5 (off) G0", vars), "M5 (off) G0\n");

    // Mode words follow the machine's coordinate mode, and a switch is restored at the end.
    vars.Set(TemplateVarSet::Mode, 1);
    EXPECT_EQ(Render(e, "|REL| G0 X1", vars), "G91 G0 X1\nG90\n");
    vars.Set(TemplateVarSet::Mode, 0);
    EXPECT_EQ(Render(e, "|ABS| G0 X1", vars), "G90 G0 X1\nG91\n");
}

TEST(GCodeTemplate, NumberTextAndUnits)
{
    // The sign survives rounding to zero.
    EXPECT_EQ(NumberText(-0.0001, 3), QStringLiteral("-0"));
    EXPECT_EQ(NumberText(0.9996, 3), QStringLiteral("1"));
    EXPECT_EQ(NumberText(1.5, 3), QStringLiteral("1.5"));
    EXPECT_EQ(NumberText(2.0004, 3), QStringLiteral("2"));
    // An exact tie rounds away from zero: -12.0625 gives -12.063, where rounding to even would
    // give -12.062.
    EXPECT_EQ(NumberText(-12.0625, 3), QStringLiteral("-12.063"));
    EXPECT_EQ(NumberText(0.05, 3), QStringLiteral("0.05"));

    GCodeTemplateEngine e;
    EXPECT_FLOAT_EQ(e.RoundValue(1.23456f, false), 1.235f);
    EXPECT_FLOAT_EQ(e.RoundValue(1.25f, true), 1.3f);
    TemplateVarSet vars;
    vars.Set(TemplateVarSet::Speed, 10);
    vars.Set(TemplateVarSet::Power, 500);
    // Speed is held per second and written per minute, 10 * 60 = 600, while power goes out
    // unchanged.
    EXPECT_EQ(Render(e, "G1 F{speed} S{power}", vars), "G1 F600 S500\n");
    {
        UnitsScope inches(2);
        e.distanceDecimals = 4;
        TemplateVarSet v;
        // 25.4 mm is one inch, and the four decimals of 1.0000 are trimmed to "1".
        v.Set(TemplateVarSet::X, 25.4f);
        EXPECT_EQ(Render(e, "G1 X{x}", v), "G1 X1\n");
    }
}

TEST(GCodeTemplate, LoadsBlocksAndFallsBack)
{
    GCodeTemplateEngine e;
    // The first map holds the flavour's own blocks and the second the user's overrides. An
    // override replaces the text of a known block, keeping the old one as its default text, but
    // cannot add a block the first map lacks.
    e.SetBlocks({{"move_cut", "G1 [X]{x}"}, {"raster", ""}, {"home", "$H"}, {"bad", "[XY]"}},
                {{"home", "G28"}, {"unknown", "M3"}});
    GCodeBlock bad;
    EXPECT_FALSE(e.FindBlock(QStringLiteral("bad"), bad));
    EXPECT_FALSE(e.AllValid());
    EXPECT_EQ(e.BlockErrors().keys(), QStringList{"bad"});
    EXPECT_TRUE(e.BlockErrors().value("bad").contains("Line 1"));
    GCodeBlock home;
    ASSERT_TRUE(e.FindBlock(QStringLiteral("home"), home));
    EXPECT_EQ(home.text, QStringLiteral("G28"));
    EXPECT_EQ(home.defaultText, QStringLiteral("$H"));
    EXPECT_FALSE(e.HasBlock(QStringLiteral("raster")));
    EXPECT_FALSE(e.HasBlock(QStringLiteral("unknown")));
    TemplateVarSet vars;
    vars.Set(TemplateVarSet::X, 4);
    QByteArray out;
    // The empty raster block does not count as present, yet rendering it succeeds by falling back
    // to move_cut.
    EXPECT_TRUE(e.Render(QStringLiteral("raster"), out, vars, false));
    EXPECT_EQ(out, "G1 X4\n");
    // The buffer still holds the earlier line, so the next check shows that a failed render adds
    // nothing to it.
    EXPECT_FALSE(e.Render(QStringLiteral("bad"), out, vars, false));
    EXPECT_EQ(out, "G1 X4\n");
    EXPECT_EQ(e.BlockOrder().size(), 22);
    EXPECT_EQ(e.BlockInfo(QStringLiteral("end_cmd")).first, QStringLiteral("Job End"));
}

TEST(GCodeProfiles, FlavourSettingsResolveThroughInheritance)
{
    GCodeTemplateEngine e;
    // Flavour settings are filled in by the constructor; blocks need LoadDefaults and then
    // ApplyFlavor before the engine has them.
    GCodeProfileSet set(e);
    const GCodeFlavorSettings g = set.flavorSettings.value(3); // gerbil_stm
    EXPECT_TRUE(g.AllowComms);
    EXPECT_TRUE(g.DwellIsMilliseconds);
    EXPECT_EQ(g.BaudRate, 230400);
    EXPECT_EQ(g.TargetBufferSize, 250);
    EXPECT_EQ(g.S_Scale, 1000);
    const GCodeFlavorSettings base = set.flavorSettings.value(0), cnc = set.flavorSettings.value(6);
    // Compares the two flavours field by field, so a setting that cnc failed to inherit shows up
    // here.
    EXPECT_EQ(std::tie(cnc.AllowComms, cnc.IsTextBased, cnc.S_Scale, cnc.BaudRate, cnc.TargetBufferSize),
              std::tie(base.AllowComms, base.IsTextBased, base.S_Scale, base.BaudRate, base.TargetBufferSize));
    EXPECT_EQ(set.flavorSettings.value(5).BaudRate, 250000);
    EXPECT_TRUE(set.flavorSettings.value(4).UseHardwareFlow);
    EXPECT_EQ(set.FlavorLabel(0), QString());
    EXPECT_EQ(set.FlavorLabel(7), QString());
    EXPECT_EQ(set.FlavorLabel(3), QStringLiteral("GRBL-STM"));
    EXPECT_EQ(set.FlavorKey(4), QStringLiteral("smoothie"));
    // An unknown key maps to index 0, the base flavour, and not to a negative index.
    EXPECT_EQ(set.FlavorIndex(QStringLiteral("nonsense")), 0);
}

TEST(GCodeProfiles, BlocksResolveAndReachTheEngine)
{
    GCodeTemplateEngine e;
    GCodeProfileSet set(e);
    set.LoadDefaults();
    set.currentFlavor = 5; // marlin names no parent and gives an empty end_cmd
    set.ApplyFlavor(false);
    QMap<QString, QString> marlin = set.ResolvedBlocks(5);
    EXPECT_EQ(marlin.value("home"), QStringLiteral("G28"));
    EXPECT_EQ(marlin.value("tool_change"), QStringLiteral("T{tool}"));
    // An empty text of its own does not hide the inherited block.
    EXPECT_EQ(marlin.value("end_cmd"), QStringLiteral("M2"));
    const QMap<QString, QString> smoothie = set.ResolvedBlocks(4), base = set.ResolvedBlocks(0);
    EXPECT_EQ(smoothie.value("pierce"), base.value("pierce"));
    EXPECT_EQ(base.value("pierce"), QStringLiteral("M3\nG1 F100 S{power}\nG4 P{dwell}\nG1 S0\nG0\nM5"));
    EXPECT_EQ(smoothie.value("fire_on"), QStringLiteral("fire {power}"));
    QMap<QString, QString> m3 = set.ResolvedBlocks(2), grbl = set.ResolvedBlocks(1);
    // take() removes tool_on from both maps, so the equality below proves it is the only block in
    // which the two flavours differ.
    EXPECT_EQ(m3.take("tool_on"), QStringLiteral("M3"));
    EXPECT_EQ(grbl.take("tool_on"), QStringLiteral("M4"));
    EXPECT_EQ(m3, grbl);
    EXPECT_EQ(base.size(), 23);

    TemplateVarSet vars;
    QByteArray out;
    EXPECT_TRUE(e.Render(QStringLiteral("get_pos"), out, vars, true));
    EXPECT_EQ(out, "M114\n");

    // Changing the overrides does not touch the engine until ApplyFlavor runs again.
    set.blockOverrides = {{"get_pos", "M114 R"}};
    set.ApplyFlavor(true); // defaults only: the override stays out
    out.clear();
    e.Render(QStringLiteral("get_pos"), out, vars, true);
    EXPECT_EQ(out, "M114\n");
    set.ApplyFlavor(false);
    out.clear();
    e.Render(QStringLiteral("get_pos"), out, vars, true);
    EXPECT_EQ(out, "M114 R\n");
}

TEST(GCodeProfiles, DamagedOrLoopingFilesStayUsable)
{
    QTemporaryDir dir;
    const QString profiles = dir.filePath("p.json"), defaults = dir.filePath("d.json");
    QFile f(profiles);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two flavours name each other as parent, so resolving must stop at one already visited.
    // Each still gets the other's values: grbl keeps its own BaudRate 9600 and takes S_Scale 255
    // from grbl_m3.
    f.write("{\"grbl\": {\"inherits\": \"grbl_m3\", \"config\": {\"BaudRate\": 9600}},"
            " \"grbl_m3\": {\"inherits\": \"grbl\", \"config\": {\"S_Scale\": 255}}}");
    // Closing flushes the text to disk before the profile set opens the same path.
    f.close();
    QFile d(defaults);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    // The closing braces are left out on purpose, so this is not valid JSON.
    d.write("{\"base\": {\"blocks\": {\"home\": [\"G28\", 5, true, \" X0\"]}, ");
    d.close();

    GCodeTemplateEngine e;
    GCodeProfileSet set(e);
    set.profilesPath = profiles;
    set.defaultsPath = defaults;
    set.ReadProfiles();
    EXPECT_EQ(set.flavorSettings.value(1).BaudRate, 9600);
    EXPECT_EQ(set.flavorSettings.value(1).S_Scale, 255);
    EXPECT_EQ(set.flavorSettings.value(2).BaudRate, 9600);
    set.LoadDefaults(); // does not parse: no blocks, the engine is left alone
    set.ApplyFlavor(false);
    EXPECT_FALSE(e.HasBlock(QStringLiteral("home")));

    ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Array items are joined without a separator and non-strings are skipped: "G28" and " X0" give
    // "G28 X0", the blank coming from the second string.
    d.write("{\"base\": {\"blocks\": {\"home\": [\"G28\", 5, true, \" X0\"]}}}");
    d.close();
    set.LoadDefaults();
    set.ApplyFlavor(false);
    GCodeBlock home;
    ASSERT_TRUE(e.FindBlock(QStringLiteral("home"), home));
    EXPECT_EQ(home.text, QStringLiteral("G28 X0"));
}

// New G-code devices take dynamic power by flavour: off only for constant-power GRBL M3.
TEST(GCodeTemplate, FlavourPowerDefault)
{
    GCodeTemplateEngine engine;
    GCodeProfileSet profiles(engine);
    for (int id = 0; id <= 7; ++id)
        EXPECT_EQ(GCodeFlavorHasVariablePower(id), id != 2) << id;
    EXPECT_EQ(profiles.FlavorKey(2), QStringLiteral("grbl_m3")) << "the id the default turns off";
    // An id outside the known range also counts as having variable power.
    EXPECT_TRUE(GCodeFlavorHasVariablePower(-1));
}
