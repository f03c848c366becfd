/*
 * Checks that the project-level records (optimisation, auto-feed, variable text, version stamp,
 * mirror flags, fonts, embedded images) are written and read by the rules the program relies on.
 * Small records go straight through a stream writer and reader or a JSON object, while whole
 * projects are put in a temporary folder and opened with OpenProjectFile so that the file-level
 * steps run too. The optimisation record and the variable-text data reach into process-wide state,
 * so the fixture installs its own Prefs object and clears the global data before and after each
 * test. Tests that save shapes also point CurrentProject at the open project for the save and
 * clear it afterwards.
 */
#include "ShapeXmlSupport.h"

#include "core/document/CurrentProject.h"
#include "core/document/VersionStamp.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ProjectFile.h"
#include "core/fonts/FontLibrary.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"

#include <QFile>
#include <QJsonObject>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// The element is written without an XML declaration, so the result is a bare record that can be
// searched for text or handed straight to ReadRecord.
QByteArray WriteRecord(const char *element, const std::function<void(QXmlStreamWriter &)> &write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartElement(QLatin1String(element));
    write(w);
    w.writeEndElement();
    return buffer.data();
}

// The callback gets the reader standing on the record's own start element, the place from which
// the ReadXml methods go on to the children. ASSERT_TRUE needs a void function, and its failure
// ends only this helper: the calling test carries on with its record unread.
template <class Read>
void ReadRecord(const QByteArray &xml, Read read)
{
    QXmlStreamReader r(xml);
    ASSERT_TRUE(r.readNextStartElement());
    read(r);
}

// Isolates each test from the two globals it touches. The preferences are swapped by pointer and
// put back, whereas the variable-text data is overwritten with a default object, so whatever it
// held before is not restored.
class ProjectRecordsTest : public ShapeXmlTest
{
protected:
    void SetUp() override
    {
        ShapeXmlTest::SetUp();
        // The earlier pointer must be kept before the swap, since TearDown has no other way to
        // find it.
        old = Prefs::Singleton();
        Prefs::SetSingleton(&prefs);
        VariableTextData::Global() = VariableTextData();
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed: prefs is a member, and the singleton
        // would otherwise point into a dead object when the next test starts.
        Prefs::SetSingleton(old);
        VariableTextData::Global() = VariableTextData();
        ShapeXmlTest::TearDown();
    }

    // Stores the text in the temporary folder and opens it from there, so files placed beside it
    // count as lying in the project's folder. A failed open is recorded with its error text but
    // still returns null, which is why callers assert the pointer before using it.
    std::unique_ptr<Project> Open(const QByteArray &xml, const char *name = "p.kxpt")
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(xml);
        // Closing flushes the buffered bytes; without it OpenProjectFile could see a short or
        // empty file.
        f.close();
        QString error;
        auto p = OpenProjectFile(dir.filePath(name), &error);
        EXPECT_TRUE(p) << error.toStdString();
        return p;
    }

    // Default-constructed for each test, so a switch turned on in one test is off again in the
    // next.
    Prefs prefs;
    Prefs *old = nullptr;
    QTemporaryDir dir;
};

// The selection and job-origin keys are written only when the preferences say so; a job
// origin that is no number reads as 0 and reaches the preferences.
TEST_F(ProjectRecordsTest, OptimisationKeysFollowThePreferences)
{
    OptimizationSettings o;
    o.FromPrefs();
    // This value has no exact binary form, so the exact comparison further down shows that the
    // written text carries enough digits to give back the same float.
    o.overlapDist = 0.025f;
    o.cutSelected = true;
    o.cutOrigin = 4;
    // Captures the settings by reference and writes them anew on each call. The settings stay the
    // same between the two calls; only the preferences change, so a difference in the keys can
    // come from nothing else.
    auto keys = [&o] {
        return WriteRecord("UIPrefs", [&o](QXmlStreamWriter &w) { o.WriteXml(w); });
    };
    EXPECT_FALSE(keys().contains("Optimize_CutSelected"));
    EXPECT_FALSE(keys().contains("CutOrigin"));
    prefs.SaveSelectionPrefsToProject = true;
    prefs.SaveJobOriginPrefsToProject = true;
    const QByteArray xml = keys();
    EXPECT_TRUE(xml.contains("<Optimize_CutSelected Value=\"1\"/>"));
    EXPECT_TRUE(xml.contains("<CutOrigin Value=\"4\"/>"));

    // Starts from plain defaults rather than from the preferences, so cutSelected and cutOrigin 4
    // can only have come from the text.
    OptimizationSettings back;
    ReadRecord(xml, [&back](QXmlStreamReader &r) { back.ReadXml(r); });
    EXPECT_TRUE(back == o);
    EXPECT_EQ(back.overlapDist, 0.025f);
    // Reading has a side effect outside the record: the job origin is also stored in the current
    // preferences.
    EXPECT_EQ(prefs.CutOrigin(), 4);

    // Both places hold 4 at this point, so the zeros below prove that the unreadable text
    // overwrites the old value instead of leaving it alone.
    ReadRecord("<UIPrefs><CutOrigin Value=\"left\"/></UIPrefs>",
               [&back](QXmlStreamReader &r) { back.ReadXml(r); });
    EXPECT_EQ(back.cutOrigin, 0);
    EXPECT_EQ(prefs.CutOrigin(), 0);

    // The preference alone puts the selection flag in effect; a file keeps the field.
    OptimizationSettings f;
    prefs.Optimize_CutSelected = true;
    EXPECT_TRUE(f.OrderFlagA());
    EXPECT_FALSE(f.cutSelected);
}

// An unknown type text does two things at once: the parser reports failure, and it still sets the
// type to 2. The record reader passes the failure on and stops there, so the order of the child
// elements decides what has been taken by then.
TEST_F(ProjectRecordsTest, FeederTypeTextsAndTheStopOnAnUnknownOne)
{
    // The name is looked for inside the text and with its case respected: "xY_LENGTHx" gives 1
    // because Y_LENGTH occurs within it, while "y_length" fails. An empty text counts as unknown.
    const struct
    {
        const char *text;
        int type;
        bool ok;
    } cases[] = {{"JOB_HEIGHT", 0, true}, {"xY_LENGTHx", 1, true}, {"MANUAL", 2, true},
                 {"y_length", 2, false}, {"", 2, false}};
    for (const auto &c : cases) {
        // Begins at a value no case expects, so a parser that left the type untouched on failure
        // would be noticed.
        int type = -1;
        EXPECT_EQ(ParseFeederDistanceType(QString::fromLatin1(c.text), type), c.ok) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
    }
    AutoFeedSettings a;
    // Both fields get values that differ from those in the text, which makes it visible which
    // elements were reached. The repeat count 2 stands before the bad type and is taken; the
    // distance 9 stands after it, so the 3 set here remains.
    a.repeatCount = 7;
    a.manualDistance = 3;
    ReadRecord("<AutoFeedPrefs><Feeder_RepeatCount Value=\"2\"/>"
               "<Feeder_DistanceType Value=\"sideways\"/><Feeder_ManualDistance Value=\"9\"/>"
               "</AutoFeedPrefs>",
               [&a](QXmlStreamReader &r) { EXPECT_FALSE(a.ReadXml(r)); });
    EXPECT_EQ(a.repeatCount, 2);
    EXPECT_EQ(a.distanceType, 2);
    EXPECT_EQ(a.manualDistance, 3.0f);

    // A project writes the element only when something differs from the defaults.
    Project p;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.Save(buffer, 0));
    EXPECT_FALSE(buffer.data().contains("AutoFeedPrefs"));
    // One changed field is enough to bring the whole element into the file.
    p.autoFeed.repeatCount = 2;
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.Save(again, 0));
    EXPECT_TRUE(again.data().contains("<Feeder_RepeatCount Value=\"2\"/>"));
}

// A project's data file is loaded (also from the project's folder) and resets the range;
// one that cannot be found keeps the saved values and warns.
TEST_F(ProjectRecordsTest, VariableTextDataFileIsReloaded)
{
    QFile csv(dir.filePath("names.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Mixes both line endings and puts a comma inside quotes. The expected table is three rows of
    // two fields, with "c,1" as one field in row 1, column 0.
    csv.write("a,b\r\n\"c,1\",d\r\ne,f\n");
    csv.close();
    // Saves a range end of 50 and a current row of 17, both beyond the three rows of the data
    // file, so a reset range is easy to tell from a kept one.
    auto project = [](const QString &file) {
        return QStringLiteral("<KerfXpertProject AppVersion=\"1.6.03\"><VariableText>"
                              "<End Value=\"50\"/><Current Value=\"17\"/><AutoAdvance Value=\"1\"/>"
                              "<Filename Value=\"%1\"/></VariableText></KerfXpertProject>")
            .arg(file)
            .toUtf8();
    };
    // The first path is found as it stands. The second does not exist, so the loader has to fall
    // back on a file of the same name in the project's folder.
    for (const QString &file : {dir.filePath("names.csv"), QStringLiteral("/elsewhere/names.csv")}) {
        // The data is global, so without this the second pass could succeed on the rows loaded by
        // the first.
        VariableTextData::Global() = VariableTextData();
        auto p = Open(project(file));
        ASSERT_TRUE(p);
        const VariableTextData &vt = VariableTextData::Global();
        EXPECT_EQ(p->loadWarnings, QStringList());
        EXPECT_EQ(vt.rows.size(), 3);
        EXPECT_EQ(vt.Field(1, 0), QStringLiteral("c,1"));
        // Row numbers start at 0, so three rows give an end of 2 and a current row of 0 in place
        // of the saved 50 and 17. Other members, such as autoAdvance, keep what the file said.
        EXPECT_EQ(vt.end, 2);
        EXPECT_EQ(vt.current, 0);
        EXPECT_TRUE(vt.autoAdvance);
        // The path that was really opened is remembered, not the one named in the project.
        EXPECT_EQ(vt.fileName, dir.filePath("names.csv"));
    }
    VariableTextData::Global() = VariableTextData();
    auto p = Open(project(QStringLiteral("/elsewhere/missing.csv")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->loadWarnings, QStringList{"Could not load CSV file /elsewhere/missing.csv"});
    EXPECT_EQ(VariableTextData::Global().current, 17);
    EXPECT_EQ(VariableTextData::Global().end, 50);
}

// Older files link shapes by a shared number; a third shape with the number relinks the
// first one.
TEST_F(ProjectRecordsTest, LegacyLinkNumbersAndVersionStamps)
{
    // The first rectangle offers number 7 and the other two both ask for it. The second is linked
    // first, then the third takes its place, so the first shape's partner ends up being the last
    // one in the file.
    auto p = Open(R"(<KerfXpertProject AppVersion="1.0.00">
  <Shape Type="Rect" CutIndex="0" UsedByShape="7" W="4" H="4"/>
  <Shape Type="Rect" CutIndex="0" UsesShape="7" W="2" H="2"/>
  <Shape Type="Rect" CutIndex="0" UsesShape="7" W="1" H="1"/>
</KerfXpertProject>)");
    ASSERT_TRUE(p);
    Shape *first = p->FirstShape();
    Shape *third = p->LastShape();
    EXPECT_EQ(p->LinkedShape(first), third);
    EXPECT_TRUE(third->editFlags & Shape::Edit_HasLinked);

    // An XML project without the attribute counts as 0.8.06, while a foreign root element or an
    // empty file yields no version. In the JSON form a missing member yields an empty string, but
    // text that cannot be parsed at all yields the running application's version. The extension is
    // matched without regard to case, as "e.KXPTX" shows.
    const struct
    {
        QByteArray xml;
        const char *name;
        QString version;
    } cases[] = {
        {"<KerfXpertProject/>", "a.kxpt", QStringLiteral("0.8.06")},
        {"<KerfXpertProject AppVersion=\"1.2.03\"/>", "b.kxpt2", QStringLiteral("1.2.03")},
        {"<Other AppVersion=\"1.2.03\"/>", "c.kxpt", QString()},
        {"", "d.kxpt", QString()},
        {"{\"AppVersion\":\"1.2.03\",\"Project\":{}}", "e.KXPTX", QStringLiteral("1.2.03")},
        {"{\"Project\":{\"Notes\":{}}}", "f.kxptx", QString()},
        {"not JSON", "g.kxptx", ApplicationVersion()},
    };
    for (const auto &c : cases) {
        QFile f(dir.filePath(c.name));
        f.open(QIODevice::WriteOnly);
        f.write(c.xml);
        f.close();
        // The same QFile object is opened again for reading, which puts its position back at the
        // start.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Project q;
        EXPECT_EQ(q.ReadAppVersion(f), c.version) << c.name;
    }
    // The format number follows from the extension alone, whatever its case; an unrelated
    // extension such as svg gives 0.
    EXPECT_EQ(ProjectFormatForPath("x/Drawing.KXPT2"), 1);
    EXPECT_EQ(ProjectFormatForPath("Drawing.kxptx"), 2);
    EXPECT_EQ(ProjectFormatForPath("Drawing.svg"), 0);
}

// The JSON records read only well-typed members; the job origin and the feeder type fall
// back to their defaults when missing.
TEST_F(ProjectRecordsTest, JsonRecordsTakeWhatIsWellTyped)
{
    // The XML record leaves the job origin out while this preference is off; it is on here so that
    // the origin takes part in the round trip.
    prefs.SaveJobOriginPrefsToProject = true;
    OptimizationSettings o;
    o.cutOrigin = 3;
    o.alignH = 2;
    o.byGroup = 2;
    o.overlapDist = 0.025f;
    QJsonObject written;
    o.WriteJson(written);
    OptimizationSettings back;
    back.ReadJson(written);
    EXPECT_TRUE(back == o);
    // The target is reused on purpose, still holding origin 3 and byGroup 2 from the first read. A
    // missing origin is reset to 0, in the preferences too, while a number given as text is passed
    // over and the old 2 stays.
    written.remove("CutOrigin");
    written.insert("Optimize_ByGroup", "7");
    back.ReadJson(written);
    EXPECT_EQ(back.cutOrigin, 0);
    EXPECT_EQ(prefs.CutOrigin(), 0);
    EXPECT_EQ(back.byGroup, 2);

    AutoFeedSettings feed;
    feed.distanceType = 1;
    feed.repeatCount = 4;
    QJsonObject f;
    feed.WriteJson(f);
    AutoFeedSettings feedBack;
    EXPECT_TRUE(feedBack.ReadJson(f));
    EXPECT_TRUE(feedBack == feed);
    // Without its type the record is refused, but not undone: enable has been taken, the type has
    // gone to 2, and the repeat count stays at 4 although the object says 9.
    f.remove("Feeder_DistanceType");
    f.insert("Feeder_RepeatCount", 9);
    f.insert("Feeder_Enable", true);
    EXPECT_FALSE(feedBack.ReadJson(f));
    EXPECT_EQ(feedBack.distanceType, 2);
    EXPECT_EQ(feedBack.repeatCount, 4);
    EXPECT_TRUE(feedBack.enable);

    VariableTextData vt;
    vt.current = 17;
    // The text "3" is no number, so current keeps 17; 2.9 is cut to 2, not rounded; and 1 is no
    // boolean, so autoAdvance stays off. None of this makes the read fail, whereas a data file
    // that cannot be loaded does.
    EXPECT_TRUE(vt.ReadJson(QJsonObject{{"Current", "3"}, {"Start", 2.9}, {"AutoAdvance", 1}}));
    EXPECT_EQ(vt.current, 17);
    EXPECT_EQ(vt.start, 2);
    EXPECT_FALSE(vt.autoAdvance);
    EXPECT_FALSE(vt.ReadJson(QJsonObject{{"Filename", dir.filePath("missing.csv")}}));
}

// A design saved under mirror X, opened under none: texts not on a path are pre-flipped
// and bent texts flip their bend point; arrays remember the file's mirror flags.
TEST_F(ProjectRecordsTest, TextsAreFlippedForTheMirrorSettings)
{
    // The flags are given as words in differing case: "TRUE" must read as set and "no" as clear.
    auto p = Open(R"(<KerfXpertProject AppVersion="1.6.03" MirrorX="TRUE" MirrorY="no">
  <Shape Type="Text" CutIndex="0" Font="Sans" Str="A" H="5" Bend="1" BendPX="30" BendPY="2"><XForm>1 0 0 1 10 0</XForm></Shape>
  <Shape Type="VirtualArray" VArrayID="0"/>
</KerfXpertProject>)");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->hasMirrorSettings && p->mirrorX && !p->mirrorY);
    auto *text = static_cast<TextShape *>(p->FirstShape());
    // A point x is first negated and then moved, so it lands at 10 - x. In the other order the
    // offset would be negated as well and the text would end up around -10.
    EXPECT_EQ(text->xform, XForm(-1, 0, 0, 1, 10, 0)); // the scale first, then the saved transform
    // Only the x part changes sign, from 30 to -30, because only mirror X differs between the file
    // and the current settings.
    EXPECT_EQ(text->bendHandleX, -30.0f);
    EXPECT_EQ(text->bendHandleY, 2.0f);
    EXPECT_FALSE(text->weld);
    auto *array = static_cast<ArrayShape *>(p->LastShape());
    EXPECT_TRUE(array->mirrorX);
    EXPECT_FALSE(array->mirrorY);
}

} // namespace

namespace {

// Texts of older files: the width and bend rules by version, line spacing of files made
// under another resolution, and numbers on a backup outline that nothing may use.
TEST_F(ProjectRecordsTest, OlderTextsAreAdapted)
{
    // Each row gives a file version, additional attributes and the expected outcome. Between
    // 1.2.00 and 1.4.00 the bend rule changes, and by 1.5.00 the width rule has changed too.
    // Attributes in the file win over the version: the fourth row is 1.5.00 yet keeps the old
    // width. A negative line spacing marks the row whose result depends on the screen.
    const struct
    {
        const char *version;
        const char *extra;
        bool oldWidth;
        bool bendDistort;
        float lineSpacing;
    } cases[] = {
        {"1.4.00", "", true, false, 100},
        {"1.5.00", "", false, false, 100},
        {"1.2.00", "", true, true, 100},
        {"1.5.00", "OldWidth=\"1\" BendDistort=\"0\"", true, false, 100},
        {"0.8.50", "", true, true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        // The backup outline carries number 4 and the bitmap asks for a mask with number 4. If the
        // outline were registered like an ordinary shape, the bitmap would pick it up as its mask.
        const QByteArray xml = "<KerfXpertProject AppVersion=\"" + QByteArray(c.version)
                               + "\"><Shape Type=\"Text\" CutIndex=\"0\" Font=\"Sans\" Str=\"A\" "
                                 "H=\"5\" LnS=\"100\" HasBackupPath=\"1\" " + c.extra + ">"
                                 "<BackupPath Type=\"Path\" ShapeID=\"4\"/><XForm>1 0 0 1 0 0</XForm></Shape>"
                                 "<Shape Type=\"Bitmap\" CutIndex=\"0\" MaskID=\"4\" W=\"2\" H=\"2\"/>"
                                 "</KerfXpertProject>";
        auto p = Open(xml);
        ASSERT_TRUE(p);
        auto *text = static_cast<TextShape *>(p->FirstShape());
        EXPECT_EQ(text->oldWidth, c.oldWidth);
        EXPECT_EQ(text->bendDistort, c.bendDistort);
        if (c.lineSpacing >= 0) {
            EXPECT_EQ(text->lineSpacing, c.lineSpacing);
        } else { // (k - 1) 100 + k 100 with k = 72 / dpi: 50 on a 96-dpi screen
            // The resolution is asked of the running screen because the adapted spacing depends on
            // the machine; a fixed 50 would fail wherever the screen does not report 96 dpi.
            const double k = 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInch();
            EXPECT_NEAR(text->lineSpacing, (k - 1) * 100 + k * 100, 1e-3);
        }
        EXPECT_EQ(static_cast<BitmapShape *>(p->LastShape())->mask, nullptr);
    }
}

// Image bytes read from a file are written back as they were, not encoded again.
TEST_F(ProjectRecordsTest, EmbeddedImageBytesAreKept)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    // JPEG is lossy, so decoding and encoding again may well give other bytes. Comparing the
    // base64 text therefore tells kept bytes from newly made ones.
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&b, "JPG"));
    const QByteArray xml = "<KerfXpertProject AppVersion=\"1.6.03\"><Shape Type=\"Bitmap\" "
                           "CutIndex=\"0\" W=\"4\" H=\"4\" File=\"\" Data=\""
                           + jpeg.toBase64() + "\"/></KerfXpertProject>";
    auto p = Open(xml);
    ASSERT_TRUE(p);
    // Set for the save and cleared at the end, so that no later test finds a pointer to the
    // destroyed project.
    CurrentProject() = p.get();
    EXPECT_EQ(p->loadWarnings, QStringList());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p->Save(out, 0));
    EXPECT_TRUE(out.data().contains("Data=\"" + jpeg.toBase64() + "\""));
    p.reset();
    CurrentProject() = nullptr;
}

} // namespace

namespace {

// A known font is taken from the library without a warning; an unknown one warns once
// however many texts use it, and its saved description is written back unchanged. An
// SHX font writes its flags before its name.
TEST_F(ProjectRecordsTest, FontsFoundMissingAndShx)
{
    // Fonts are found through the global library, so both must be registered before the project is
    // opened. They need no installed font files: the names alone decide the match.
    KXFont known;
    known.Font = QFont(QStringLiteral("KxKnownFace"));
    known.Family = known.Name = QStringLiteral("KxKnownFace");
    FontLibrary::Global().AddFont(known);
    KXFont shx;
    shx.Flags = KXFont::ShxFlag;
    shx.Family = shx.Name = QStringLiteral("kxline");
    FontLibrary::Global().AddFont(shx);

    // A full font description, of which only the family before the first comma appears in the
    // warning. The remaining fields must still come back unchanged on saving.
    const QByteArray missing = "Nowhere Sans,11,-1,5,50,0,0,0,0,0";
    // Four texts in order: a known family, a missing font with a backup outline, the same missing
    // font that claims an outline but has none, and an SHX font named in capitals although the
    // library holds it in small letters.
    auto p = Open("<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">"
                  "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"KxKnownFace,9,-1,5,50,0,0,0,0,0\" Str=\"a\" H=\"5\"/>"
                  "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"" + missing + "\" Str=\"b\" H=\"5\" HasBackupPath=\"1\">"
                  "<BackupPath Type=\"Path\"><VertList>V0 0V1 1</VertList><PrimList>LineOpen</PrimList></BackupPath></Shape>"
                  "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"" + missing + "\" Str=\"c\" H=\"5\" HasBackupPath=\"1\"/>"
                  "<Shape Type=\"Text\" CutIndex=\"0\" FontFlags=\"2\" Font=\"KXLINE\" Str=\"d\" H=\"5\"/>"
                  "</KerfXpertProject>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->loadWarnings,
              QStringList{"Could not find font 'Nowhere Sans' installed on this system."})
        << p->loadWarnings.join('|').toStdString();
    auto *a = static_cast<TextShape *>(p->FirstShape());
    auto *b = static_cast<TextShape *>(a->next);
    auto *d = static_cast<TextShape *>(p->LastShape());
    EXPECT_EQ(a->font.Name, QStringLiteral("KxKnownFace"));
    EXPECT_FALSE(a->fontMissing);
    EXPECT_TRUE(b->fontMissing);
    // With the font missing, the saved outline is what remains of the text's look, so its two
    // vertices must have been read.
    ASSERT_TRUE(b->backupPath);
    EXPECT_EQ(b->backupPath->verts.size(), 2);
    EXPECT_TRUE(d->font.IsShx());

    CurrentProject() = p.get();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p->Save(out, 1));
    const QByteArray xml = out.data();
    // Both texts with the missing font write the full description, although the warning appeared
    // once.
    EXPECT_EQ(xml.count("Font=\"" + missing + "\""), 2);
    // The name is written as the library spells it, not as the file had it.
    EXPECT_TRUE(xml.contains("FontFlags=\"2\" Font=\"kxline\""));
    CurrentProject() = nullptr;
}

} // namespace
