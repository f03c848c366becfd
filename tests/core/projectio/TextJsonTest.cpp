/*
 * Round-trips text shapes through Project's JSON writer and reader and compares what comes back.
 * One test registers a font in the global FontLibrary first, so the reader finds it and drops the
 * stored outline; the other names a font that is not registered, so the outline and the full font
 * text have to survive. Within a test one Project serves several reads, so its AppVersion,
 * loadWarnings and arraySourcesById carry over from one read to the next.
 */
#include "ShapeJsonSupport.h"

#include "core/fonts/FontLibrary.h"
#include "core/shapes/TextShape.h"

#include <memory>

namespace {

using TextJsonTest = ShapeXmlTest;

// Returns a raw pointer that the caller owns; the test wraps it in a unique_ptr at once. The font
// and height are set before SetText is called.
TextShape *MakeText(const QString &family, const QString &str)
{
    auto *t = new TextShape;
    t->font.Font = QFont(family);
    t->font.Family = t->font.Name = family;
    t->height = 12.5f;
    t->cutSetting = CutSettingForLayer(4, false);
    t->SetText(str);
    return t;
}

TEST_F(TextJsonTest, TextMembersReadBackWithTheLibraryFont)
{
    KXFont dejavu;
    dejavu.Family = dejavu.Name = QStringLiteral("DejaVu Sans");
    dejavu.Font = QFont(dejavu.Family);
    // Has to come before the first read, which decides from the library whether the font is
    // missing and whether the outline is kept.
    FontLibrary::Global().AddFont(dejavu);

    Project p;
    p.AppVersion = QStringLiteral("1.6.03");
    std::unique_ptr<TextShape> t(MakeText(dejavu.Family, QStringLiteral("Kerf\nline two")));
    t->letterSpacing = 1.5f;
    t->lineSpacing = -20.0f;
    t->alignH = 1;
    t->alignV = 2;
    t->bold = t->forceCase = t->rightToLeft = true;
    // A new text has weld on, so false here shows that the member is really read and not just left
    // at its default.
    t->weld = false;
    t->variableKind = 2;
    t->variableOffset = 7;
    t->bend = true;
    t->bendHandleX = 40.0f;
    t->bendHandleY = -3.25f;
    t->maxWidth = 80.0f;
    t->squeeze = false;
    QJsonObject obj;
    ASSERT_TRUE(p.WriteShapeJson(t.get(), 2, obj));
    EXPECT_EQ(obj.value("HasBackupPath"), QJsonValue(true));
    EXPECT_EQ(obj.value("BackupPath").toObject().value("Type").toString(), "Path");
    EXPECT_FALSE(obj.contains("FontFlags"));

    std::unique_ptr<Shape> back(p.ReadShapeJson(obj, nullptr));
    ASSERT_TRUE(back);
    // Borrowed from back, which must outlive it. The unchecked cast relies on the written object
    // being read as a text.
    auto *b = static_cast<TextShape *>(back.get());
    EXPECT_TRUE(p.loadWarnings.isEmpty()) << p.loadWarnings.join('\n').toStdString();
    EXPECT_EQ(b->font.Name, dejavu.Name);
    EXPECT_FALSE(b->fontMissing);
    EXPECT_EQ(b->backupPath, nullptr); // the font is known: the stored outline is not kept
    QJsonObject again;
    ASSERT_TRUE(p.WriteShapeJson(b, 2, again));
    // Only the family of a system font's description is read; the layout sets the rest.
    EXPECT_TRUE(again.value("Font").toString().startsWith("DejaVu Sans,"));
    // Both objects lose these two keys, Font because only its family survives the read. Everything
    // else, HasBackupPath included, must then match as JSON text.
    for (const char *key : {"BackupPath", "Font"}) {
        again.remove(key);
        obj.remove(key);
    }
    EXPECT_EQ(QJsonDocument(again).toJson().toStdString(), QJsonDocument(obj).toJson().toStdString());

    // Absent members keep a new text's values; OldWidth is forced for files before 1.5.00.
    p.AppVersion = QStringLiteral("1.4.00");
    std::unique_ptr<Shape> bare(p.ReadShapeJson(ParseObject(R"({"Type":"Text","Str":"x"})"), nullptr));
    auto *bt = static_cast<TextShape *>(bare.get());
    EXPECT_TRUE(bt->weld);
    EXPECT_TRUE(bt->oldWidth);
    // The default, where the text written above had 40: nothing leaks from one read into the next.
    EXPECT_FLOAT_EQ(bt->bendHandleX, 100.0f);

    // An outline thrown away because the font is known leaves no waiting array source.
    std::unique_ptr<Shape> known(p.ReadShapeJson(
        ParseObject(R"({"Type":"Text","Font":"DejaVu Sans","Str":"x","HasBackupPath":true,
            "BackupPath":{"Type":"Path","VArrayID":0,"VertList":"V0 0V1 0","PrimList":"LineOpen"}})"),
        nullptr));
    ASSERT_TRUE(known);
    // Here the id sits on a child of the outline, so discarding only the top shape's registration
    // would not be enough.
    std::unique_ptr<Shape> group(p.ReadShapeJson(
        ParseObject(R"({"Type":"Text","Font":"DejaVu Sans","Str":"x","HasBackupPath":true,
            "BackupPath":{"Type":"Group","Children":[{"Type":"Ellipse","VArrayID":0}]}})"),
        nullptr));
    ASSERT_TRUE(group);
    // Both outlines used id 0, so this one check covers the path and the group's child.
    EXPECT_TRUE(p.arraySourcesById[0].empty());

    // A text with an empty string is not written.
    TextShape empty;
    QJsonObject none;
    EXPECT_FALSE(p.WriteShapeJson(&empty, 2, none));
}

TEST_F(TextJsonTest, MissingFontKeepsTheStoredOutlineAndFontText)
{
    const char *json = R"({"Type":"Text","CutIndex":2,"Font":"No Such Face,12,-1,5,50,0,0,0,0,0",
        "Str":"Hi","H":10,"HasBackupPath":true,"XForm":"1 0 0 1 0 0",
        "BackupPath":{"Type":"Path","VertList":"V0 0V7 0V7 7V0 7","PrimList":"LineClosed"}})";
    Project p;
    p.AppVersion = QStringLiteral("1.6.03");
    std::unique_ptr<Shape> a(p.ReadShapeJson(ParseObject(json), nullptr));
    // The second read of the same missing font must not add a second warning; the list below holds
    // exactly one.
    std::unique_ptr<Shape> b(p.ReadShapeJson(ParseObject(json), nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(p.loadWarnings,
              QStringList{"Could not find font 'No Such Face' installed on this system."});
    auto *t = static_cast<TextShape *>(a.get());
    EXPECT_TRUE(t->fontMissing);
    ASSERT_NE(t->backupPath, nullptr);
    // Four vertices give three sides between neighbours, and LineClosed adds the one back to the
    // start: four prims.
    EXPECT_EQ(t->OutlinePath()->prims.size(), 4);

    QJsonObject written;
    ASSERT_TRUE(p.WriteShapeJson(t, 2, written));
    // With the font missing the whole description is written back unchanged, not just the family,
    // so saving on a system without the font loses nothing of it.
    EXPECT_EQ(written.value("Font").toString(), "No Such Face,12,-1,5,50,0,0,0,0,0");
    EXPECT_FALSE(written.contains("FontFlags"));
    EXPECT_EQ(written.value("BackupPath").toObject().value("PrimList").toString(), "LineClosed");
}

} // namespace
