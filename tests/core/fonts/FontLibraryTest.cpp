// The SHX registry, the SHX folder reload and the font library.

#include "ShxFixtures.h"

#include "core/fonts/FontLibrary.h"
#include "core/fonts/ReloadShxFonts.h"
#include "core/fonts/ShxFontRegistry.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace shxfix;

namespace {

// ASSERT_TRUE needs a function that returns void, and it leaves just this helper: a failed write
// is reported, but the calling test goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

KXFont SystemFont(const QString &family)
{
    KXFont k;
    k.Family = k.Name = family;
    k.Font = QFont(family);
    return k;
}

// The flag alone makes this an SHX font; it has no glyphs, which is enough for tests of names and
// lookups.
KXFont ShxFontValue(const QString &name)
{
    KXFont k;
    k.Flags = KXFont::ShxFlag;
    k.Family = k.Name = name;
    return k;
}

QStringList Names(const QVector<KXFont> &list)
{
    QStringList out;
    for (const KXFont &f : list)
        out.append(f.Name);
    return out;
}

} // namespace

TEST(ShxRegistry, AddFileRegistersOnlyUsableFonts)
{
    const QString dir = kxtest::MakeTempFolder();
    Write(dir + "/a/romans.shx", Shapes(BasicGlyphs(), "Roman Simplex"));
    // Only the last suffix is dropped from the base name, so this file is found as romans.font and
    // does not collide with romans.
    Write(dir + "/b/romans.font.shx", BigFont(BasicGlyphs()));
    Write(dir + "/c/romans.shx", UniFont(BasicGlyphs(), "Later"));
    // This font has j as its single glyph. It comes from the same builder as the good ones, yet
    // AddFile has to refuse it.
    Write(dir + "/noX.shx", Shapes({{'j', BasicGlyphs()[1].def, "j"}}));
    Write(dir + "/bad.shx", QByteArray("not a font"));

    ShxFontRegistry reg;
    QString error;
    EXPECT_TRUE(reg.AddFile(dir + "/a/romans.shx", &error));
    EXPECT_TRUE(reg.AddFile(dir + "/b/romans.font.shx", &error));
    EXPECT_FALSE(reg.AddFile(dir + "/noX.shx", &error));
    EXPECT_TRUE(error.contains("noX.shx"));
    EXPECT_FALSE(reg.AddFile(dir + "/bad.shx", &error));
    EXPECT_TRUE(error.contains("unknown signature"));
    EXPECT_FALSE(reg.AddFile(dir + "/missing.shx", &error));
    // The three refused files left no entries behind.
    ASSERT_EQ(reg.Entries().size(), 2);

    const ShxFontEntry *e = reg.Find("romans");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "Roman Simplex");
    EXPECT_FLOAT_EQ(e->lineHeight, 13.0f);
    EXPECT_TRUE(reg.Find("romans.font"));

    // A later file with the same base name takes over the name; both stay listed.
    EXPECT_TRUE(reg.AddFile(dir + "/c/romans.shx"));
    // Find returns the newest entry for the name, while the older one still counts among the three
    // listed.
    EXPECT_EQ(reg.Find("romans")->name, "Later");
    EXPECT_EQ(reg.Entries().size(), 3);
    reg.Clear();
    EXPECT_TRUE(reg.Entries().isEmpty());
    EXPECT_FALSE(reg.Find("romans"));
}

TEST(ShxRegistry, ReloadWalksTheFolderAndFillsTheLibrary)
{
    const QString dir = kxtest::MakeTempFolder();
    Write(dir + "/Zeta.shx", Shapes(BasicGlyphs(), ""));
    // The suffix in capitals has to be recognised too.
    Write(dir + "/sub/deeper/alpha.SHX", UniFont(BasicGlyphs(), "Alpha Font"));
    Write(dir + "/sub/beta.shx", BigFont(BasicGlyphs()));
    // Valid font bytes under another suffix: the name decides whether a file is looked at, so this
    // one is neither loaded nor reported.
    Write(dir + "/notes.txt", Shapes(BasicGlyphs()));
    Write(dir + "/broken.shx", Shapes(BasicGlyphs()).left(40));
    // If the walk followed this link, alpha and beta would be found a second time and the count
    // would be 5 instead of 3.
    QFile::link(dir + "/sub", dir + "/linked");

    ShxFontRegistry reg;
    FontLibrary lib;
    // Added beforehand to show that a reload replaces the SHX fonts and leaves system fonts in
    // place.
    lib.AddFont(SystemFont("DejaVu Sans"));
    QStringList errors;
    ASSERT_EQ(ReloadShxFonts(dir, reg, lib, &errors), 3);
    // The damaged file is named in the errors; the others load.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("broken.shx")) << errors[0].toStdString();

    // Sorted case-sensitively by path: "Zeta" before "broken" and "sub/beta" before "sub/deeper".
    QStringList bases;
    for (const ShxFontEntry *e : reg.Entries())
        bases.append(e->baseName);
    EXPECT_EQ(bases, QStringList({"Zeta", "beta", "alpha"}));

    ASSERT_EQ(lib.ShxFonts().size(), 3);
    const KXFont *alpha = lib.FindShxFont("ALPHA");
    ASSERT_TRUE(alpha);
    EXPECT_TRUE(alpha->IsShx());
    // Family comes from the name stored in the font, while Name is the file's base name, here in a
    // file with a capital suffix.
    EXPECT_EQ(alpha->Family, "Alpha Font");
    EXPECT_EQ(alpha->Name, "alpha");
    EXPECT_EQ(alpha->Shx.GlyphCount(), 3);
    EXPECT_EQ(lib.FindShxFont("zeta")->Family, "Zeta"); // empty font name: the base name
    EXPECT_TRUE(lib.HasSystemFont("dejavu sans"));
    EXPECT_EQ(lib.List().size(), 4);

    // A missing folder changes nothing; an empty path drops every SHX font.
    EXPECT_EQ(ReloadShxFonts(dir + "/nowhere", reg, lib), -1);
    EXPECT_EQ(reg.Entries().size(), 3);
    EXPECT_EQ(ReloadShxFonts(QString(), reg, lib), 0);
    EXPECT_TRUE(reg.Entries().isEmpty());
    EXPECT_TRUE(lib.ShxFonts().isEmpty());
    EXPECT_EQ(Names(lib.List()), QStringList({"DejaVu Sans"}));
}

TEST(ShxRegistry, PipesNamedLikeFontsAreNotRead)
{
    // Opening a pipe without a writer would block the scan for good.
    const QString dir = kxtest::MakeTempFolder();
    Write(dir + "/real.shx", Shapes(BasicGlyphs()));
    // The checks below depend on the pipe being there, so the test ends here if it cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe.shx").constData(), 0600), 0);

    ShxFontRegistry reg;
    QString error;
    EXPECT_FALSE(reg.AddFile(dir + "/pipe.shx", &error));
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    FontLibrary lib;
    // The one font loaded is real.shx, which shows that the scan passes the pipe and finishes.
    EXPECT_EQ(ReloadShxFonts(dir, reg, lib), 1);
    EXPECT_TRUE(lib.HasShxFont("real"));
}

TEST(FontLibrary, MapsByKindAndLowerCasedName)
{
    FontLibrary lib;
    lib.AddFont(SystemFont("Liberation Sans"));
    lib.AddFont(ShxFontValue("Romans"));
    lib.AddFont(SystemFont("DejaVu Serif"));
    lib.AddFont(ShxFontValue("isocp"));
    lib.AddFont(ShxFontValue("ROMANS")); // same key: replaces, no second list entry

    for (const char *name : {"Liberation Sans", "liberation sans", "LIBERATION SANS", "LiBeRaTiOn SaNs"})
        EXPECT_TRUE(lib.HasSystemFont(name)) << name;
    EXPECT_FALSE(lib.HasSystemFont("romans"));
    EXPECT_TRUE(lib.HasShxFont("Romans"));
    // Five fonts were added, but ROMANS took the place of Romans.
    EXPECT_EQ(lib.List().size(), 4);

    lib.SortList();
    // The order ignores case; a case-sensitive sort would put ROMANS before isocp. The last name
    // also shows that the replacement brought its own spelling.
    EXPECT_EQ(Names(lib.List()),
              QStringList({"DejaVu Serif", "isocp", "Liberation Sans", "ROMANS"}));

    // Lookups by value: a system font before an SHX font of the same name; empty when absent.
    lib.AddFont(SystemFont("Romans"));
    EXPECT_FALSE(lib.FindAnyFont("romans").IsShx());
    // FontFor looks among SHX fonts and FindFont among system fonts. Each returns an empty value
    // for a name that exists just in the other kind, as the checks below show.
    EXPECT_TRUE(lib.FontFor("romans").IsShx());
    EXPECT_EQ(lib.FindAnyFont("ISOCP").Name, "isocp");
    EXPECT_TRUE(lib.FindAnyFont("nowhere").Name.isEmpty());
    EXPECT_TRUE(lib.FontFor("liberation sans").Name.isEmpty());
    EXPECT_TRUE(lib.FindFont("isocp").Name.isEmpty());
    EXPECT_EQ(lib.FindFont("dejavu serif").Family, "DejaVu Serif");
    EXPECT_TRUE(lib.Contains("ISOCP"));
    EXPECT_TRUE(lib.Contains("Liberation sans"));
    EXPECT_FALSE(lib.Contains("nowhere"));
    EXPECT_FALSE(lib.Contains(QString()));

    // The SHX font ROMANS survives although a system font shared its key, and FindAnyFont now
    // falls back to it. The remaining entries keep their order.
    lib.RemoveSystemFonts();
    EXPECT_EQ(Names(lib.List()), QStringList({"isocp", "ROMANS"}));
    EXPECT_TRUE(lib.FindFont("romans").Name.isEmpty());
    EXPECT_TRUE(lib.FindAnyFont("romans").IsShx());
    EXPECT_TRUE(lib.SystemFonts().isEmpty());
    EXPECT_FALSE(lib.HasSystemFont("Liberation Sans"));
}

TEST(FontLibrary, InstalledFamiliesAreAddedSorted)
{
    FontLibrary lib;
    lib.AddFont(ShxFontValue("txt"));
    lib.AddSystemFamilies();
    // This test needs the Liberation Sans and DejaVu Sans families installed on the machine that
    // runs it.
    EXPECT_TRUE(lib.HasSystemFont("liberation sans"));
    EXPECT_TRUE(lib.HasSystemFont("DejaVu Sans"));
    const KXFont *f = lib.FindSystemFont("Liberation Sans");
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->IsShx());
    EXPECT_EQ(f->Font.family(), "Liberation Sans");
    EXPECT_FALSE(f->Font.italic());
    const QVector<KXFont> &list = lib.List();
    // The extra entry is the SHX font txt, which shares the list with the system fonts.
    EXPECT_EQ(list.size(), lib.SystemFonts().size() + 1);
    // Comparing neighbours is enough to prove the order, and names that differ just in case may
    // stand side by side.
    for (int k = 1; k < list.size(); ++k)
        EXPECT_LE(QString::compare(list[k - 1].Name, list[k].Name, Qt::CaseInsensitive), 0);
}
