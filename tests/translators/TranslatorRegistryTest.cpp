/*
 * Tests the list of file formats and what is derived from it: lookup by extension and direction,
 * creation of translators, and the filters of the file dialogs. The expected lists are compared in
 * order, so adding, removing or moving a format changes several of them at once. No file is read
 * here; names and extensions are enough.
 */
#include "translators/Translator.h"
#include "translators/TranslatorRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString NameFor(const char *ext, quint8 direction)
{
    const TranslatorDescriptor *d = FindTranslatorDescriptor(QString::fromLatin1(ext), direction);
    return d ? d->displayName : QStringLiteral("<none>");
}

TEST(TranslatorRegistry, HoldsTheFormatsInOrder)
{
    QStringList names;
    for (const TranslatorDescriptor *d = TranslatorDescriptor::First(); d; d = d->Next())
        names << d->displayName;
    EXPECT_EQ(names, QStringList({"Illustrator", "PDF", "SignCut", "AutoCAD DXF", "GCode File",
                                  "HPGL Plot", "Ruida UFile", "SignCut Pro", "SVG", "KXPT",
                                  "PostScript"}));
    // Destroying the list never deletes the static descriptors.
    EXPECT_FALSE(TranslatorRegistry().owns);
}

// A format is found only for a direction it has: pdf can be imported but not exported. Direction 2
// is neither, so it finds nothing even for svg, which has both. An empty extension matches no
// format.
TEST(TranslatorRegistry, LooksUpByExtensionWithoutCaseAndByDirection)
{
    struct Case
    {
        const char *ext;
        quint8 direction;
        const char *name;
    } cases[] = {
        {"DXF", TranslatorImport, "AutoCAD DXF"}, {"Dxf", TranslatorExport, "AutoCAD DXF"},
        {"pdf", TranslatorImport, "PDF"},         {"pdf", TranslatorExport, "<none>"},
        {"plt", TranslatorImport, "HPGL Plot"},   {"hpgl", TranslatorImport, "HPGL Plot"},
        {"GCODE", TranslatorImport, "GCode File"}, {"nc", TranslatorImport, "GCode File"},
        {"frnx", TranslatorImport, "KXPT"},       {"svg", TranslatorExport, "SVG"},
        {"SVG", TranslatorImport, "SVG"},         {"svg", 2, "<none>"},
        {"ai", 2, "<none>"},                      {"kxdev", TranslatorImport, "<none>"},
        {"", TranslatorImport, "<none>"},         {"EPS", TranslatorImport, "PostScript"},
        {"ps", TranslatorImport, "PostScript"},   {"eps", TranslatorExport, "<none>"},
    };
    // The row is added to the message because the loop goes on after a failure.
    for (const Case &c : cases)
        EXPECT_EQ(NameFor(c.ext, c.direction), QString::fromLatin1(c.name))
            << c.ext << " " << int(c.direction);
}

TEST(TranslatorRegistry, CreatesOneTranslatorPerCall)
{
    // The caller owns what is returned, hence the unique_ptr; two calls must give two objects even
    // for the same format.
    std::unique_ptr<Translator> a(CreateTranslatorForExtension(QStringLiteral("Svg"), TranslatorImport));
    std::unique_ptr<Translator> b(CreateTranslatorForExtension(QStringLiteral("svg"), TranslatorExport));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->DisplayName(), QStringLiteral("SVG"));
    EXPECT_EQ(CreateTranslatorForExtension(QStringLiteral("svg"), 2), nullptr);
    // An image extension has no translator, although IsImportableFile accepts png in the next
    // test.
    EXPECT_EQ(CreateTranslatorForExtension(QStringLiteral("png"), TranslatorImport), nullptr);
    std::unique_ptr<Translator> dxf(CreateTranslatorForExtension(QStringLiteral("DXF"), TranslatorImport));
    ASSERT_TRUE(dxf);
    EXPECT_EQ(dxf->DisplayName(), QStringLiteral("AutoCAD DXF"));
    // Every format makes a translator for each direction it has.
    for (const TranslatorDescriptor *d = TranslatorDescriptor::First(); d; d = d->Next()) {
        for (quint8 direction : {TranslatorImport, TranslatorExport}) {
            const bool has = direction == TranslatorImport ? d->importFlag : d->exportFlag;
            if (!has)
                continue;
            // Taking the first extension requires that each descriptor lists at least one.
            std::unique_ptr<Translator> t(CreateTranslatorForExtension(d->extensions.first(), direction));
            EXPECT_TRUE(t) << d->displayName.toStdString() << " " << int(direction);
        }
    }
}

TEST(TranslatorRegistry, TellsImagesAndImportableFiles)
{
    EXPECT_TRUE(IsImportableFile(QStringLiteral("PNG")));
    EXPECT_TRUE(IsImportableFile(QStringLiteral("gcode")));
    EXPECT_TRUE(IsImportableFile(QStringLiteral("webp")));
    EXPECT_FALSE(IsImportableFile(QStringLiteral("kxdev")));
    EXPECT_TRUE(IsImageFile(QStringLiteral("/tmp/Photo.JPG")));
    EXPECT_FALSE(IsImageFile(QStringLiteral("scan.png.zip")));
    EXPECT_TRUE(IsImageFile(QStringLiteral("png")));
    EXPECT_FALSE(IsImageFile(QStringLiteral("drawing.svg")));
    EXPECT_EQ(ImageFileExtensions(),
              QStringList({"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "tga", "webp"}));
}

TEST(TranslatorRegistry, BuildsTheFileDialogFilters)
{
    // Export gives one entry for each format that can be written, so the user picks a format.
    // Import gives a single string with all extensions, in the order of the format list.
    EXPECT_EQ(TranslatorExportFilters(),
              QStringList({"Illustrator Files (*.ai)", "AutoCAD DXF Files (*.dxf)",
                           "SVG Files (*.svg)"}));
    EXPECT_EQ(TranslatorImportFilter(),
              QStringLiteral("*.ai *.pdf *.sc *.dxf *.gc *.gcode *.nc *.hpgl *.plt *.rd *.scpro2 "
                             "*.svg *.kxpt *.kxpt2 *.frnx *.eps *.ps"));
    EXPECT_EQ(ImageFileFilter(),
              QStringLiteral("*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.tga *.webp"));
}

} // namespace
