/*
 * Checks saving and opening of project files in three forms chosen by the file name: the XML forms
 * "kxpt" and "kxpt2" and the JSON form "kxptx". Many tests build one design with every kind of
 * shape, others write a file's text by hand; they then compare shapes, layers, warnings or bytes
 * after an open. Later tests set OpenProjectFile, with its threads and its reading ahead, against
 * Project::Load on a buffer, the plain reader. The layer tables, the variable text and the current
 * project belong to the whole process, so tests reset them between steps.
 */
#include "ShapeXmlSupport.h"

#include "core/document/CurrentProject.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ProjectFile.h"
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a test
// that needs the content has to check for emptiness itself.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first. The bytes are flushed when f goes
// out of scope, so the file can be opened by others once the call returns.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Steps n times from the head of the project's shape list: Nth<T>(p, 2) is the third shape, and an
// index past the end gives null. The cast is unchecked, so T has to be the shape's real kind;
// several tests assert Type() first where the kind is itself in question.
template <class T>
T *Nth(Project &p, int n)
{
    MinNode *node = p.shapes.head;
    while (node && n-- > 0)
        node = node->next;
    return static_cast<T *>(node);
}

// A grey ramp over eight columns, 0, 30, 60 and so on up to 210, so that an image read back
// mirrored from left to right would not compare equal.
QImage TestImage()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(x * 30, x * 30, x * 30));
    return image;
}

// Fixture of the tests below. They work on state that belongs to the process, so the fixture saves
// or resets the current project and the variable text around each test, and gives each test a
// temporary folder for its files.
class ProjectFileTest : public ShapeXmlTest
{
protected:
    void SetUp() override
    {
        ShapeXmlTest::SetUp();
        previous = CurrentProject();
        // BuildDesign and opened files write into the global variable text, so each test begins
        // with a default one.
        VariableTextData::Global() = VariableTextData();
    }
    void TearDown() override
    {
        // Tests point CurrentProject() at projects on their own stack. The earlier pointer is put
        // back before the base fixture cleans up, so none of theirs is left behind.
        CurrentProject() = previous;
        ShapeXmlTest::TearDown();
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    // The opener's reset of the process-wide tables before a read.
    ProjectOpenOptions ResetTables()
    {
        // The hook clears both tables, cuts and images, so that layer values found after an open
        // come from the file. It captures the fixture through this, so the options must not be
        // used after the test has ended.
        ProjectOpenOptions o;
        o.beforeRead = [this] {
            for (bool image : {false, true})
                for (CutSetting *cs : tables.Table(image))
                    cs->ResetToDefaults();
        };
        return o;
    }

    // Every kind of shape, linked, masked and arrayed.
    void BuildDesign(Project &p)
    {
        // Leaves p as the current project, so a caller that goes on with another project sets
        // CurrentProject() itself. The order of the AddShape calls below gives the indexes used
        // throughout the tests: 0 the path, 1 the text, 2 the mask rectangle, 3 and 4 the bitmaps,
        // 5 the QR code, 6 the model, 7 the ellipse, 8 the array, 9 the group. A shape added in
        // between shifts them all.
        CurrentProject() = &p;
        CutSetting *c1 = CutSettingForLayer(1, false);
        c1->Primary().speed = 42;
        c1->Primary().defaultPower1 = true;
        c1->Primary().numPasses = 3;
        CutSettingForLayer(2, true)->Primary().speed = 250;

        PathShape *track = MakePath(c1, Verts({{0, 0}, {40, 0}, {40, 20}}), {{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}});
        p.AddShape(track, true);
        auto *text = new TextShape;
        text->cutSetting = c1;
        text->SetText(QStringLiteral("Hello & <world>"));
        text->height = 12.5f;
        text->letterSpacing = 1.5f;
        text->alignH = 1;
        text->bold = true;
        text->bend = true;
        text->bendHandleX = 30;
        text->bendHandleY = -4;
        text->maxWidth = 80;
        text->squeeze = false;
        text->variableKind = 2;
        text->variableOffset = 3;
        // A link is recorded in several places that have to agree: the text's pointer to its path,
        // the path's owner, one edit flag on each side, and the project's own record made by
        // AddShapeLink. The mask of the first bitmap below is linked in the same way.
        text->followedPath = track;
        text->editFlags |= Shape::Edit_HasLinked;
        track->owner = text;
        track->editFlags |= Shape::Edit_Linked;
        p.AddShape(text, true);
        p.AddShapeLink(text, track);

        auto *maskRect = new RectShape;
        maskRect->cutSetting = c1;
        maskRect->halfWidth = 5;
        maskRect->halfHeight = 3;
        p.AddShape(maskRect, true);
        // Both bitmaps hold the same image, which the test of shared images relies on. Just the
        // first is masked, so a mask given to the wrong bitmap would show. The second stands 30
        // units further right.
        for (int i = 0; i < 2; ++i) {
            auto *bitmap = new BitmapShape;
            bitmap->cutSetting = CutSettingForLayer(2, true);
            bitmap->SetImage(TestImage(), false, true, false);
            bitmap->halfWidth = 10;
            bitmap->halfHeight = 7.5f;
            bitmap->gamma = 1.25f;
            bitmap->contrast = 10;
            bitmap->enhanceRadius = 2;
            bitmap->sourcePath = QStringLiteral("/nowhere/photo.png");
            bitmap->xform = XForm(1, 0, 0, 1, 50 + i * 30.0f, 50);
            if (i == 0) {
                bitmap->mask = maskRect;
                bitmap->editFlags |= Shape::Edit_HasLinked;
                maskRect->owner = bitmap;
                maskRect->editFlags |= Shape::Edit_Linked;
                p.AddShapeLink(bitmap, maskRect);
            }
            p.AddShape(bitmap, true);
        }

        auto *qr = new QrCodeShape;
        qr->cutSetting = c1;
        qr->halfWidth = qr->halfHeight = 15;
        // The last letter lies outside ASCII and takes more than one byte in UTF-8, so the payload
        // also checks that such bytes come through a save and an open unchanged.
        qr->SetPayload("https://example.org/ä");
        qr->SetVariable(true);
        qr->SetVariableOffset(4);
        qr->SetErrorCorrection(2);
        p.AddShape(qr, true);

        auto *model = new ModelShape;
        model->cutSetting = c1;
        model->asWireframe = false;
        model->pixelsPerMm = 6;
        ModelFace tri{{0, 1, 2}, {0, 0, 1}};
        ModelFace quad{{0, 1, 2, 3}, {0, 0.5f, -1}};
        model->SetMesh({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 2.5f}}, {tri, quad});
        XForm3d t3;
        t3.m0 = 0.5f;
        t3.tz = 3;
        model->SetXForm3d(t3);
        p.AddShape(model, true);

        auto *source = new EllipseShape;
        source->cutSetting = c1;
        source->radiusX = 4;
        source->radiusY = 2;
        p.AddShape(source, true);
        auto *array = new ArrayShape;
        array->builder.columns = 3;
        array->builder.rows = 2;
        array->builder.columnSpacing = 2.5f;
        array->builder.randomSeed = 12345;
        array->builder.rowMirrorAltsY = true;
        array->builder.incVariableText = false;
        p.AddShape(array, true);
        // The sources are given as ellipse, then path, but after a read they are expected as path,
        // then ellipse. The XML marks each source shape with the array's number, so a reader meets
        // them in the order of the project's shapes.
        array->AddSources({source, track});

        auto *group = new GroupShape;
        group->cutSetting = CutSettingForLayer(0, false); // as a group read from a file has
        group->AddChild(MakePath(c1, Verts({{1, 1}, {2, 2}}), {{PRIM_LINE, 0, 1}}), false);
        p.AddShape(group, true);

        // The line break and the tab have to be escaped in the XML forms, where the notes are an
        // attribute: a parser turns bare ones into spaces.
        p.SetNotes(QStringLiteral("line one\nline\ttwo"));
        p.SetShowOnLoad(1);
        p.materialHeight = 3.25f;
        p.optimization.byGroup = 2;
        p.optimization.overlapDist = 0.125f;
        p.optimization.reduceDirChanges = true;
        p.autoFeed.enable = true;
        p.autoFeed.distanceType = 1;
        p.autoFeed.repeatCount = 4;
        VariableTextData::Global().start = 5;
        VariableTextData::Global().current = 17;
        VariableTextData::Global().autoAdvance = true;
    }

    QTemporaryDir dir;
    Project *previous = nullptr;
};

// Takes the place of drawing the design for the thumbnail. It ignores the shapes and fills
// whatever size is asked for, so the picture is the same in each run, and the size of the stored
// image shows what the save requested: 256 by 256.
QImage WhiteRenderer(const std::vector<Shape *> &, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Saved in both forms and opened again, every shape, link, layer and record is back, and
// saving the opened project writes the same file again.
TEST_F(ProjectFileTest, EveryKindSurvivesBothForms)
{
    for (const char *name : {"design.kxpt", "design.kxpt2"}) {
        SCOPED_TRACE(name);
        // The tables still hold what the previous round's open put there, so they are cleared
        // before the design is built again.
        for (bool image : {false, true})
            for (CutSetting *cs : tables.Table(image))
                cs->ResetToDefaults();
        VariableTextData::Global() = VariableTextData();
        Project src;
        BuildDesign(src);
        // These are copies, not references: the tables are shared by all projects, and the open
        // further down resets and refills the very entries that the design used.
        const CutSetting layer1(*CutSettingForLayer(1, false));
        const CutSetting image2(*CutSettingForLayer(2, true));
        QString error;
        ASSERT_TRUE(SaveProjectFile(src, Path(name), &error, WhiteRenderer)) << error.toStdString();
        // The save records the form it wrote in the project: 1 for "kxpt2", 0 for "kxpt".
        EXPECT_EQ(src.FormatVersion, QByteArray(name).endsWith('2') ? 1 : 0);
        EXPECT_EQ(QImage::fromData(src.thumbnail, "PNG").size(), QSize(256, 256));
        const QByteArray first = ReadAll(Path(name));
        EXPECT_TRUE(first.contains("<Thumbnail Source=\"" + src.thumbnail.toBase64() + "\""));

        // Without this the values 5 and 17 set by BuildDesign would still be there after the open,
        // and the checks on them would pass whatever the file holds.
        VariableTextData::Global() = VariableTextData();
        std::unique_ptr<Project> p = OpenProjectFile(Path(name), &error, ResetTables());
        ASSERT_TRUE(p) << error.toStdString();
        CurrentProject() = p.get();

        // DiffFieldIds lists the fields in which two settings differ, so an empty list means that
        // the layer came back whole, not just the few values the design had set.
        EXPECT_EQ(CutSettingForLayer(1, false)->DiffFieldIds(layer1), std::vector<int>());
        EXPECT_EQ(CutSettingForLayer(2, true)->DiffFieldIds(image2), std::vector<int>());
        EXPECT_TRUE(CutSettingForLayer(1, false)->Primary().defaultPower1);
        EXPECT_EQ(p->notes, src.notes);
        EXPECT_EQ(p->showNotesOnLoad, 1);
        EXPECT_EQ(p->materialHeight, 3.25f);
        EXPECT_TRUE(p->optimization == src.optimization);
        EXPECT_TRUE(p->autoFeed == src.autoFeed);
        EXPECT_EQ(VariableTextData::Global().current, 17);
        EXPECT_EQ(VariableTextData::Global().start, 5);
        EXPECT_TRUE(VariableTextData::Global().autoAdvance);

        ASSERT_EQ(p->shapes.count, src.shapes.count);
        // The path, the rectangle, the ellipse and the group are compared as a whole. The other
        // kinds are checked field by field below, since they hold pointers or images that need a
        // look of their own.
        for (int i : {0, 2, 7, 9})
            EXPECT_EQ(ShapeDifference(Nth<Shape>(src, i), Nth<Shape>(*p, i)), QString()) << i;

        auto *track = Nth<PathShape>(*p, 0);
        auto *text = Nth<TextShape>(*p, 1);
        ASSERT_EQ(text->Type(), Shape::Type_Text);
        EXPECT_EQ(text->text, QStringLiteral("Hello & <world>"));
        EXPECT_EQ(text->height, 12.5f);
        EXPECT_EQ(text->letterSpacing, 1.5f);
        // The design does not set weld, so this part checks that a default of true is kept as
        // well.
        EXPECT_TRUE(text->bold && text->bend && !text->squeeze && text->weld);
        EXPECT_EQ(text->bendHandleX, 30.0f);
        EXPECT_EQ(text->maxWidth, 80.0f);
        EXPECT_EQ(text->variableKind, 2);
        EXPECT_EQ(text->variableOffset, 3);
        EXPECT_EQ(text->followedPath, track);
        EXPECT_EQ(track->owner, text);

        auto *maskRect = Nth<RectShape>(*p, 2);
        auto *b0 = Nth<BitmapShape>(*p, 3);
        auto *b1 = Nth<BitmapShape>(*p, 4);
        ASSERT_EQ(b0->Type(), Shape::Type_Bitmap);
        EXPECT_EQ(b0->mask, maskRect);
        EXPECT_EQ(maskRect->owner, b0);
        EXPECT_EQ(b1->mask, nullptr);
        ASSERT_TRUE(b0->sourceImage && b1->sourceImage);
        // QImage's comparison also looks at the pixel format, which may change on the way through
        // the file, so both sides are brought to one format first.
        EXPECT_EQ(b0->sourceImage->convertToFormat(QImage::Format_ARGB32),
                  Nth<BitmapShape>(src, 3)->sourceImage->convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(b0->halfWidth, 10.0f);
        EXPECT_EQ(b0->gamma, 1.25f);
        EXPECT_EQ(b0->enhanceRadius, 2);
        EXPECT_EQ(b1->xform, Nth<BitmapShape>(src, 4)->xform);

        auto *qr = Nth<QrCodeShape>(*p, 5);
        EXPECT_EQ(qr->payload, QByteArray("https://example.org/ä"));
        EXPECT_TRUE(qr->variable);
        EXPECT_EQ(qr->variableOffset, 4);
        EXPECT_EQ(qr->errorCorrection, 2);

        auto *model = Nth<ModelShape>(*p, 6);
        auto *srcModel = Nth<ModelShape>(src, 6);
        EXPECT_FALSE(model->asWireframe);
        EXPECT_EQ(model->pixelsPerMm, 6.0f);
        EXPECT_EQ(model->vertices.size(), 4);
        ASSERT_EQ(model->faces.size(), 2);
        EXPECT_EQ(model->faces[1].indices, srcModel->faces[1].indices);
        EXPECT_EQ(model->faces[1].normal.z, -1.0f);
        EXPECT_EQ(model->modelXForm.m0, 0.5f);
        EXPECT_EQ(model->modelXForm.tz, 3.0f);

        auto *array = Nth<ArrayShape>(*p, 8);
        ASSERT_EQ(array->Type(), Shape::Type_Array);
        EXPECT_EQ(array->sources, (QVector<Shape *>{track, Nth<Shape>(*p, 7)}));
        EXPECT_EQ(array->builder.columns, 3);
        EXPECT_EQ(array->builder.rows, 2);
        EXPECT_EQ(array->builder.columnSpacing, 2.5f);
        EXPECT_EQ(array->builder.randomSeed, 12345);
        EXPECT_TRUE(array->builder.rowMirrorAltsY);
        EXPECT_FALSE(array->builder.incVariableText);

        // Saved again, the opened project writes the same file.
        p->thumbnail = src.thumbnail;
        // No renderer is passed this time, so the thumbnail copied on the line above is what makes
        // equal bytes possible.
        ASSERT_TRUE(SaveProjectFile(*p, Path(QStringLiteral("again-") + name), &error));
        EXPECT_EQ(ReadAll(Path(QStringLiteral("again-") + name)), first);
        // p is destroyed at the end of this round, and src with it, so the pointer to p is dropped
        // first.
        CurrentProject() = nullptr;
    }
}

// Two bitmaps of one image: "kxpt2" stores the image once, "kxpt" in each bitmap; both
// read back with the image.
TEST_F(ProjectFileTest, SharedImagesAreStoredOnceInTheSecondForm)
{
    Prefs prefs;
    prefs.BitmapSourceSharing = true;
    Prefs *oldPrefs = Prefs::Singleton();
    // The singleton now points at an object on this test's stack, and the pointer saved above is
    // put back at the end. Sharing has to be on before BuildDesign makes the bitmaps, so that they
    // get the image keys checked below.
    Prefs::SetSingleton(&prefs);
    {
        Project src;
        BuildDesign(src);
        ASSERT_FALSE(Nth<BitmapShape>(src, 3)->imageKey.isEmpty());
        for (const char *name : {"shared.kxpt", "shared.kxpt2", "shared.kxptx"}) {
            SCOPED_TRACE(name);
            // True for "kxpt2" and "kxptx": "kxpt" is the one ending of the three that stores the
            // image in each bitmap.
            const bool once = !QByteArray(name).endsWith("kxpt");
            QString error;
            ASSERT_TRUE(SaveProjectFile(src, Path(name), &error));
            const QByteArray bytes = ReadAll(Path(name));
            int data = 0, hashes = 0;
            if (QByteArray(name).endsWith('x')) {
                const QJsonArray shapes = QJsonDocument::fromJson(bytes).object().value("Project")
                                              .toObject().value("Shapes").toArray();
                for (const QJsonValue &v : shapes) {
                    // A bool adds 0 or 1, so these two lines count the shapes that have the
                    // member. The XML forms are counted by their attribute text instead, with the
                    // leading blank that keeps longer names ending the same way out of the count.
                    data += v.toObject().contains("Data");
                    hashes += v.toObject().value("SourceHash") == "0";
                }
            } else {
                data = bytes.count(" Data=\"");
                hashes = bytes.count(" SourceHash=\"0\"");
            }
            // The design has two bitmaps of one image. Shared, that makes one "Data" and two
            // references to number 0; otherwise two "Data" and no reference.
            EXPECT_EQ(data, once ? 1 : 2);
            EXPECT_EQ(hashes, once ? 2 : 0);
            // Read back also where the preference keeps images apart.
            prefs.BitmapSourceSharing = false;
            std::unique_ptr<Project> p = OpenProjectFile(Path(name), &error, ResetTables());
            // The file is opened with sharing switched off, and the open must leave the setting as
            // the user had it. It is then switched on again for the next form's save.
            EXPECT_FALSE(prefs.BitmapSourceSharing);
            prefs.BitmapSourceSharing = true;
            ASSERT_TRUE(p) << error.toStdString();
            EXPECT_EQ(p->loadWarnings.filter("image").size(), 0);
            for (int i : {3, 4}) {
                ASSERT_TRUE(Nth<BitmapShape>(*p, i)->sourceImage) << i;
                EXPECT_EQ(Nth<BitmapShape>(*p, i)->sourceImage->convertToFormat(QImage::Format_ARGB32),
                          Nth<BitmapShape>(src, i)->sourceImage->convertToFormat(QImage::Format_ARGB32));
            }
            p.reset(); // frees its images though src is current
            // Destroying the opened project must not clear or move the pointer to the current one.
            EXPECT_EQ(CurrentProject(), &src);
        }
        CurrentProject() = nullptr;
    }
    Prefs::SetSingleton(oldPrefs);
}

// The reporter is a free function with no fixture to write to, so the messages are collected in a
// variable of the file. It outlives the tests and is cleared before each open.
QStringList g_imageMessages;
void CaptureImageMessage(const QString &title, const QString &text)
{
    g_imageMessages << title + '|' + text;
}

// Bitmaps without an image keep the path the file gave, empty or not, in every form; a file
// that turns up beside the project is taken at the next open.
TEST_F(ProjectFileTest, BitmapsWithoutAnImageKeepTheirPath)
{
    BitmapShape::SetMessageReporter(CaptureImageMessage);
    // The lambda is called at once and gives the PNG's bytes, so the image is on disk beside the
    // projects before the first of them is opened.
    WriteFile(Path("here.png"), [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        TestImage().save(&buffer, "PNG");
        return png;
    }());
    // Three cases by index: no path at all, a path whose file is nowhere, and a path whose folder
    // does not exist but whose file name does, beside the project.
    const QString given[] = {QString(), QStringLiteral("/nowhere/lost.png"),
                             QStringLiteral("/nowhere/here.png")};
    for (const char *name : {"empty.kxpt", "empty.kxpt2", "empty.kxptx"}) {
        SCOPED_TRACE(name);
        Project src;
        CurrentProject() = &src;
        for (const QString &path : given) {
            auto *bitmap = new BitmapShape;
            bitmap->cutSetting = CutSettingForLayer(2, true);
            bitmap->halfWidth = bitmap->halfHeight = 5;
            bitmap->sourcePath = path;
            src.AddShape(bitmap, true);
        }
        QString error;
        ASSERT_TRUE(SaveProjectFile(src, Path(name), &error)) << error.toStdString();
        // Drops the messages that making and saving the bitmaps may have caused, so that the list
        // compared below is that of the open.
        g_imageMessages.clear();
        std::unique_ptr<Project> p = OpenProjectFile(Path(name), &error, ResetTables());
        ASSERT_TRUE(p) << error.toStdString();
        CurrentProject() = p.get();
        ASSERT_EQ(p->shapes.count, 3);
        EXPECT_EQ(Nth<BitmapShape>(*p, 0)->sourcePath, QString());
        EXPECT_EQ(Nth<BitmapShape>(*p, 0)->sourceImage, nullptr);
        EXPECT_EQ(Nth<BitmapShape>(*p, 1)->sourcePath, given[1]);
        EXPECT_EQ(Nth<BitmapShape>(*p, 1)->sourceImage, nullptr);
        // The folder given in the file is replaced by the project's own, as that is where the
        // image was found.
        EXPECT_EQ(Nth<BitmapShape>(*p, 2)->sourcePath, Path("here.png"));
        EXPECT_TRUE(Nth<BitmapShape>(*p, 2)->sourceImage);
        // Messages and warnings name the paths the file gave.
        EXPECT_EQ(g_imageMessages,
                  QStringList{"Image not found|The image file '/nowhere/lost.png' could not be found"});
        const QStringList warnings = p->loadWarnings.filter("image");
        // The load warnings cover the empty path too, in the order of the shapes. The bitmap that
        // found its image adds none.
        ASSERT_EQ(warnings.size(), 2) << p->loadWarnings.join('\n').toStdString();
        EXPECT_TRUE(warnings[0].contains("(embedded)")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[1].contains("/nowhere/lost.png")) << warnings[1].toStdString();
        CurrentProject() = nullptr;
    }
    // The reporter is shared by the whole process, so it is taken off again for the tests that
    // follow.
    BitmapShape::SetMessageReporter(nullptr);
}

// Files that cannot be opened say why, and nothing of the open document changes: the
// tables are not reset and the current project stays.
TEST_F(ProjectFileTest, BadFilesAreRefusedWithAMessage)
{
    Project current;
    CurrentProject() = &current;
    current.AddShape(MakePath(CutSettingForLayer(0, false), Verts({{0, 0}, {1, 1}}), {{PRIM_LINE, 0, 1}}), true);
    const QByteArray good = ReadAll(QStringLiteral(KX_TEST_DATA_DIR "/minimal.kxpt"));
    ASSERT_FALSE(good.isEmpty());
    // Blank space counts as empty, and both plain words and XML with another root count as no
    // project. The cut file keeps two thirds of a good one, enough to be known as a project and
    // then found incomplete. The newer file is refused here because the options carry no
    // acceptNewer hook to ask.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"empty.kxpt", "", "empty"},
        {"blank.kxpt", "  \n", "empty"},
        {"text.kxpt", "just some words", "not a project"},
        {"other.kxpt", "<?xml version=\"1.0\"?><svg/>", "not a project"},
        {"cut.kxpt", good.left(good.size() * 2 / 3), "damaged or incomplete"},
        {"newer.kxpt", "<KerfXpertProject AppVersion=\"9.0.00\" FormatVersion=\"0\"/>", "newer version"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        bool reset = false;
        ProjectOpenOptions options;
        // The hook stands for the reset of the layer tables. If it ran for a refused file, the
        // open document would already have lost its layers.
        options.beforeRead = [&reset] { reset = true; };
        QString error;
        EXPECT_FALSE(OpenProjectFile(Path(c.name), &error, options));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_FALSE(reset);
        EXPECT_EQ(CurrentProject(), &current);
        EXPECT_EQ(current.shapes.count, 1);
    }
    // The newer file opens when the user agrees.
    ProjectOpenOptions agree;
    // The hook is given the version as it stands in the file and decides by its result. The file
    // itself is still there from the loop above.
    agree.acceptNewer = [](const QString &v) { return v == QLatin1String("9.0.00"); };
    QString error;
    EXPECT_TRUE(OpenProjectFile(Path("newer.kxpt"), &error, agree));

    // Project::Load itself fails on a file with no element.
    Project p;
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // Project::Load has no error argument; it leaves its reason in loadError.
    EXPECT_FALSE(p.Load(empty));
    EXPECT_FALSE(p.loadError.isEmpty());
    CurrentProject() = nullptr;
}

// The file is read once, checked as it goes: until the whole of it has been read, nothing
// but the new project changes. A file damaged after its layers, its variable text and many
// shapes is refused with the message a check of the file alone gives, and the layer values,
// their use counts, the variable text and the current project stay as they were. A sound
// file reports its progress with the previous project current, applies its layers after
// beforeRead, and keeps its warnings in file order.
TEST_F(ProjectFileTest, OnePassOpenChangesNothingBeforeTheWholeFileIsRead)
{
    Project current;
    CurrentProject() = &current;
    current.AddShape(MakePath(CutSettingForLayer(0, false), Verts({{0, 0}, {1, 1}}), {{PRIM_LINE, 0, 1}}), true);
    // 77 here and 5 on the next line differ from the 300 and 9 in the file below, so a value
    // applied too early can be told from one that was left alone.
    CutSettingForLayer(1, false)->Primary().speed = 77;
    VariableTextData::Global().start = 5;
    // Both counts are taken after the current project's shape was added, so they are what a
    // refused open has to leave behind.
    const int used0 = CutSettingForLayer(0, false)->useCount;
    const int used1 = CutSettingForLayer(1, false)->useCount;

    // Two arrays far too large and a layer setting without an index give three warnings, with the
    // setting between the arrays. Warnings gathered by kind instead of in file order would come
    // out in another order.
    QByteArray body = R"(<?xml version="1.0" encoding="UTF-8"?>
<KerfXpertProject AppVersion="1.5.02" FormatVersion="0">
  <VariableText><Start Value="9"/></VariableText>
  <Shape Type="VirtualArray" VArrayID="0" numCols="1000000000" numRows="1000000000"/>
  <Shape Type="Ellipse" CutIndex="1" VArrayID="0" Rx="1" Ry="1"><XForm>1 0 0 1 0 0</XForm></Shape>
  <CutSetting type="Cut"><name Value="no index"/></CutSetting>
  <CutSetting type="Cut"><index Value="1"/><speed Value="300"/></CutSetting>
  <Shape Type="VirtualArray" VArrayID="1" numCols="900000000" numRows="900000000"/>
  <Shape Type="Ellipse" CutIndex="1" VArrayID="1" Rx="1" Ry="1"><XForm>1 0 0 1 0 0</XForm></Shape>
)";
    for (int i = 0; i < 200; ++i)
        body += "  <Shape Type=\"Rect\" CutIndex=\"1\" W=\"4\" H=\"4\" Cr=\"0\"><XForm>1 0 0 1 "
                + QByteArray::number(i) + " 0</XForm></Shape>\n";
    // The file holds 204 shapes: two arrays, their two ellipses and the 200 rectangles.
    const QByteArray good = body + "</KerfXpertProject>\n";
    const QByteArray damaged = body + "  <Shape Type=\"Rect\" CutIndex=\"1\"></Shap>\n</KerfXpertProject>\n";

    // Two kinds of late damage. The first has an end tag that does not match, after all the good
    // shapes. The second loses its last 30 bytes: the closing line takes 20 of them, so the cut
    // reaches into the last shape.
    for (const QByteArray &bytes : {damaged, good.left(good.size() - 30)}) {
        WriteFile(Path("late.kxpt"), bytes);
        // Reads the same bytes with Qt's parser alone to learn its error and line. The opener's
        // message must name exactly these, however it reads the file.
        QXmlStreamReader check(bytes);
        while (!check.atEnd())
            check.readNext();
        ASSERT_TRUE(check.hasError());
        const QString expected = QStringLiteral("%1 is damaged or incomplete: %2 (line %3).")
                                     .arg(Path("late.kxpt"), check.errorString())
                                     .arg(check.lineNumber());
        bool reset = false;
        ProjectOpenOptions options;
        options.beforeRead = [&reset] { reset = true; };
        QString error;
        EXPECT_FALSE(OpenProjectFile(Path("late.kxpt"), &error, options));
        // The whole text is compared, so a wrong line number fails as well.
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(reset);
        EXPECT_EQ(CurrentProject(), &current);
        EXPECT_EQ(current.shapes.count, 1);
        EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, 77);
        EXPECT_EQ(CutSettingForLayer(0, false)->useCount, used0);
        EXPECT_EQ(CutSettingForLayer(1, false)->useCount, used1);
        EXPECT_EQ(VariableTextData::Global().start, 5);
    }

    WriteFile(Path("good.kxpt"), good);
    std::vector<qint64> seen;
    int resets = 0;
    ProjectOpenOptions options;
    options.beforeRead = [&] {
        ++resets;
        // When the hook runs, the whole file has been read and accepted, yet its layers and
        // variable text are still held back. If they were applied first, a hook that resets the
        // tables would wipe them out.
        EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, 77); // not yet applied
        EXPECT_EQ(VariableTextData::Global().start, 5);
    };
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, good.size());
        // While the file is being read the user still has the previous project, so it has to stay
        // the current one at each report.
        EXPECT_EQ(CurrentProject(), &current);
        seen.push_back(done);
    };
    QString error;
    std::unique_ptr<Project> p = OpenProjectFile(Path("good.kxpt"), &error, options);
    ASSERT_TRUE(p) << error.toStdString();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(p->shapes.count, 204);
    EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, 300);
    EXPECT_EQ(VariableTextData::Global().start, 9);
    // With 204 shapes in the file this asks for about one report per shape. The numbers may repeat
    // but not go back, and the last one has to lie beyond nine tenths of the file.
    ASSERT_GE(seen.size(), 200u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), good.size() * 9 / 10);
    ASSERT_EQ(p->loadWarnings.size(), 3) << p->loadWarnings.join('\n').toStdString();
    EXPECT_TRUE(p->loadWarnings[0].contains("1000000000 x 1000000000"));
    EXPECT_TRUE(p->loadWarnings[1].contains("without a layer index"));
    EXPECT_TRUE(p->loadWarnings[2].contains("900000000 x 900000000"));
    CurrentProject() = nullptr;
}

// What a file says that cannot be used is dropped or clamped, each with a load warning.
TEST_F(ProjectFileTest, UnsafeContentIsMendedWithWarnings)
{
    // Shape 1 names itself as its mask, and shape 2 follows shape 1, which is a bitmap and no
    // path. Two bitmaps carry data that is no image, the array asks for a billion by a billion
    // copies, and two faces of the model point at vertices that do not exist.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<KerfXpertProject AppVersion="1.6.03" FormatVersion="0">
  <Shape Type="Rect" CutIndex="0" ShapeID="0" W="4" H="4" Cr="0"><XForm>1 0 0 1 0 0</XForm></Shape>
  <Shape Type="Bitmap" CutIndex="0" ShapeID="1" MaskID="1" W="4" H="4" File="" Data="bm90IGFuIGltYWdl"><XForm>1 0 0 1 0 0</XForm></Shape>
  <Shape Type="Text" CutIndex="0" ShapeID="2" PathID="1" Font="Nofont,10,-1,5,50,0,0,0,0,0" Str="x" H="5"><XForm>1 0 0 1 0 0</XForm></Shape>
  <Shape Type="Bitmap" CutIndex="0" W="4" H="4" File="" Data="QUJD"><XForm>1 0 0 1 0 0</XForm></Shape>
  <Shape Type="VirtualArray" VArrayID="0" numCols="1000000000" numRows="1000000000"/>
  <Shape Type="Ellipse" CutIndex="0" VArrayID="0" Rx="1" Ry="1"><XForm>1 0 0 1 0 0</XForm></Shape>
  <Shape Type="Model" CutIndex="0" Ppmm="4"><XForm>1 0 0 1 0 0</XForm>
    <Vert3List>V0 0 0V1 0 0V0 1 0</Vert3List><FaceList>T0 1 2N0 0 1T0 1 99N0 0 1P-1 0 1 2N0 0 1</FaceList></Shape>
  <Notes ShowOnLoad="0" Notes=""/>
</KerfXpertProject>
)";
    WriteFile(Path("unsafe.kxpt"), xml);
    QString error;
    std::unique_ptr<Project> p = OpenProjectFile(Path("unsafe.kxpt"), &error, ResetTables());
    ASSERT_TRUE(p) << error.toStdString();
    const QString warnings = p->loadWarnings.join('\n');
    // The indexes follow the file: rectangle 0, the self-masked bitmap 1, text 2, the second
    // bitmap 3, the array 4, its ellipse 5, the model 6. Nothing is left out, as a shape with a
    // bad part is kept without that part.
    auto *rect = Nth<RectShape>(*p, 0);
    auto *selfMasked = Nth<BitmapShape>(*p, 1);
    auto *text = Nth<TextShape>(*p, 2);
    EXPECT_EQ(selfMasked->mask, nullptr);       // masked by itself
    EXPECT_EQ(text->followedPath, nullptr);     // laid on a bitmap
    EXPECT_EQ(rect->owner, nullptr);
    // One for the mask and one for the text's path.
    EXPECT_EQ(p->loadWarnings.filter("link was dropped").size(), 2) << warnings.toStdString();
    EXPECT_EQ(p->loadWarnings.filter("cannot be read").size(), 2) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains("Could not find font 'Nofont'"));

    auto *array = Nth<ArrayShape>(*p, 4);
    // An impossible size becomes a single copy in both directions, and the array keeps its source,
    // so the ellipse is not lost with it.
    EXPECT_EQ(array->builder.columns, 1);
    EXPECT_EQ(array->builder.rows, 1);
    EXPECT_EQ(array->sources.size(), 1);
    EXPECT_TRUE(warnings.contains("1000000000 x 1000000000")) << warnings.toStdString();

    auto *model = Nth<ModelShape>(*p, 6);
    // The model has three vertices, so index 99 and index -1 are both out of range. Their faces
    // are dropped whole, which leaves the first of three and a warning that counts two.
    ASSERT_EQ(model->faces.size(), 1);
    EXPECT_EQ(model->faces[0].indices, (QVector<qint32>{0, 1, 2}));
    EXPECT_TRUE(warnings.contains("2 faces of a model"));
}

// Old files switch tabs on for the layers of shapes that carry tabs; newer ones do not.
TEST_F(ProjectFileTest, OldFilesEnableLayerTabs)
{
    // The %1 becomes layer 3 for the shape with tabs. The shape without tabs is on layer 5, which
    // must stay off in every case.
    const char *body = R"(
  <Shape Type="Rect" CutIndex="%1" W="4" H="4" Cr="0"><XForm>1 0 0 1 0 0</XForm><Tabs>1,2 3,4 </Tabs></Shape>
  <Shape Type="Rect" CutIndex="5" W="4" H="4" Cr="0"><XForm>1 0 0 1 0 0</XForm></Shape>
)";
    // 0.9.16 is the last version that is migrated and 0.9.17 the first that is not. A file without
    // a version counts as old, and so does one whose version has two parts, such as "1.6".
    const struct
    {
        const char *stamp;
        bool migrated;
    } cases[] = {{"AppVersion=\"0.9.16\"", true}, {"", true}, {"AppVersion=\"1.6\"", true},
                 {"AppVersion=\"0.9.17\"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stamp);
        const QByteArray xml = "<KerfXpertProject " + QByteArray(c.stamp) + ">"
                               + QString::fromLatin1(body).arg(3).toUtf8() + "</KerfXpertProject>";
        WriteFile(Path("old.kxpt"), xml);
        QString error;
        std::unique_ptr<Project> p = OpenProjectFile(Path("old.kxpt"), &error, ResetTables());
        ASSERT_TRUE(p) << error.toStdString();
        EXPECT_EQ(CutSettingForLayer(3, false)->HasTabsEnabled(), c.migrated);
        EXPECT_FALSE(CutSettingForLayer(5, false)->HasTabsEnabled());
    }
}

// A save that fails part-way leaves the previous file as it was.
TEST_F(ProjectFileTest, FailedSaveKeepsThePreviousFile)
{
    Project p;
    BuildDesign(p);
    QString error;
    ASSERT_TRUE(SaveProjectFile(p, Path("keep.kxpt"), &error));
    const QByteArray before = ReadAll(Path("keep.kxpt"));

    // 200,000 characters of notes cannot fit in the 65,536 bytes allowed below, so the write stops
    // part-way whatever the rest of the design takes.
    p.SetNotes(QString(200000, QLatin1Char('n')));
    bool saved = false;
    {
        // The limit holds until the end of this block. The outcome is kept in saved and looked at
        // afterwards, when files can be written in full again.
        kxtest::ScopedFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        saved = SaveProjectFile(p, Path("keep.kxpt"), &error);
    }

    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QLatin1String("Could not save"))) << error.toStdString();
    EXPECT_EQ(ReadAll(Path("keep.kxpt")), before);
    // One name in the folder means that no partly written temporary file is left beside the
    // project.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.kxpt"});

    // A save into a folder that does not exist fails too, without creating anything.
    EXPECT_FALSE(SaveProjectFile(p, Path("missing/x.kxpt"), &error));
    CurrentProject() = nullptr;
}

// Minimal files written by hand open with their shapes and layers.
TEST_F(ProjectFileTest, HandWrittenFilesOpen)
{
    for (const char *name : {"minimal.kxpt", "minimal.kxpt2"}) {
        SCOPED_TRACE(name);
        QString error;
        std::unique_ptr<Project> p =
            OpenProjectFile(QStringLiteral(KX_TEST_DATA_DIR "/") + name, &error, ResetTables());
        ASSERT_TRUE(p) << error.toStdString();
        EXPECT_EQ(p->loadWarnings, QStringList());
        ASSERT_EQ(p->shapes.count, 3);
        auto *rect = Nth<RectShape>(*p, 0);
        ASSERT_EQ(rect->Type(), Shape::Type_Rect);
        EXPECT_EQ(rect->halfWidth, 20.0f);
        EXPECT_EQ(rect->LayerOf()->index, 0);
        auto *path = Nth<PathShape>(*p, 1);
        ASSERT_EQ(path->Type(), Shape::Type_Path);
        EXPECT_EQ(path->verts.size(), 3);
        EXPECT_EQ(path->prims.size(), 3);
        EXPECT_EQ(path->LayerOf()->index, 1);
        auto *array = Nth<ArrayShape>(*p, 2);
        ASSERT_EQ(array->Type(), Shape::Type_Array);
        // The array's source has to be the very rectangle at index 0, not a copy of it.
        EXPECT_EQ(array->sources, QVector<Shape *>{rect});
        EXPECT_EQ(array->builder.columns, 2);
        EXPECT_EQ(CutSettingForLayer(0, false)->Primary().speed, 30.0f);
        EXPECT_EQ(CutSettingForLayer(1, false)->Primary().maxPower, 55.0f);
        EXPECT_EQ(p->notes, QStringLiteral("two\nlines"));
        EXPECT_EQ(p->materialHeight, 4.0f);
        EXPECT_EQ(p->FormatVersion, QByteArray(name).endsWith('2') ? 1 : 0);
    }
}

} // namespace

namespace {

// The reader itself, given a file cut short anywhere, keeps what came before the cut and
// leaves one warning naming the parser's error.
TEST_F(ProjectFileTest, ReaderSurvivesEveryCut)
{
    Project src;
    BuildDesign(src);
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    // The second argument picks the form: 1 is "kxpt2", as in Kxpt2Bytes below, and 2 is the JSON
    // form.
    ASSERT_TRUE(src.Save(whole, 1));
    const QByteArray xml = whole.data();
    CurrentProject() = nullptr;
    // About a hundred cuts spread evenly over the text. The lower bound of 1 keeps the loop moving
    // if the text is ever shorter than 97 bytes.
    const int step = std::max(1, xml.size() / 97);
    // The first cut falls at byte 60, near the XML declaration, and the last more than 30 bytes
    // before the end, so each part is really incomplete.
    for (int cut = 60; cut < xml.size() - 30; cut += step) {
        Project p;
        CurrentProject() = &p;
        QBuffer part;
        part.setData(xml.left(cut));
        part.open(QIODevice::ReadOnly);
        if (!p.Load(part))
            continue; // cut before the root element's name ended
        const auto parserWarnings = std::count_if(p.loadWarnings.begin(), p.loadWarnings.end(),
                                                  [](const QString &w) { return w.endsWith("?)"); });
        // The reader may warn of other things too, such as links to shapes behind the cut, so just
        // the warnings that end in the parser's manner are counted.
        EXPECT_LE(parserWarnings, 1) << cut;
        EXPECT_LE(p.shapes.count, src.shapes.count);
        CurrentProject() = nullptr;
    }
    CurrentProject() = nullptr;
}

// Bytes of the "kxpt2" form of a project, the common ground for comparing projects.
QByteArray Kxpt2Bytes(Project &p)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    // An ASSERT cannot be used in a function that returns a value, so a failed save is recorded
    // here and the bytes written so far are returned.
    EXPECT_TRUE(p.Save(b, 1));
    return b.data();
}

// Saved as "kxptx" and as "kxpt2" and opened again, the two projects are the same, hidden
// and tool layers included.
TEST_F(ProjectFileTest, JsonFormReopensLikeTheXmlForm)
{
    // The opener's reset, keeping the image table's entries of the image kind.
    const auto reset = [this] {
        for (bool image : {false, true})
            for (CutSetting *cs : tables.Table(image)) {
                // The type is set after the reset, which would otherwise overwrite it.
                cs->ResetToDefaults();
                if (image)
                    cs->Primary().type = CutType_Image;
            }
    };
    ProjectOpenOptions options;
    options.beforeRead = reset;
    QByteArray reopened[2];
    const char *names[2] = {"design.kxptx", "design.kxpt2"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        // Both rounds start from the same layer values, otherwise the second file could differ for
        // what the first open left behind.
        reset();
        VariableTextData::Global() = VariableTextData();
        Project src;
        BuildDesign(src);
        CutSettingForLayer(1, false)->hide = true;
        // Layer 30 gets a shape of its own because the settings of layers in use are what a save
        // has to carry; its frame and priority are then given values to look for after the open.
        CutSetting *tool = CutSettingForLayer(30, false);
        auto *onTool = new RectShape;
        onTool->cutSetting = tool;
        onTool->halfWidth = onTool->halfHeight = 2;
        src.AddShape(onTool, true);
        tool->frame = false;
        tool->priority = 5;
        QString error;
        ASSERT_TRUE(SaveProjectFile(src, Path(names[i]), &error, WhiteRenderer)) << error.toStdString();
        // 2 for "kxptx" in the first round, 1 for "kxpt2" in the second.
        EXPECT_EQ(src.FormatVersion, 2 - i);
        if (i == 0) {
            const QJsonObject root = QJsonDocument::fromJson(ReadAll(Path(names[i]))).object();
            EXPECT_TRUE(root.value("AppVersion").isString());
            const QJsonObject project = root.value("Project").toObject();
            EXPECT_EQ(project.value("Shapes").toArray().size(), src.shapes.count);
            EXPECT_EQ(project.value("Thumbnail").toObject().value("Source").toString().toLatin1(),
                      src.thumbnail.toBase64());
            // Without shapes every layer slot is written.
            Project blank;
            // Counts the entries of both tables whose layer index lies in 0 to 31; an entry with
            // any other index is not expected in the list.
            int written = 0;
            for (bool image : {false, true})
                for (const CutSetting *cs : tables.Table(image))
                    written += cs->layer->index >= 0 && cs->layer->index < 32;
            EXPECT_EQ(blank.WriteJson().value("CutList").toArray().size(), written);
        }

        // The next open starts from other layer values.
        CutSettingForLayer(1, false)->hide = false;
        tool->frame = true;
        tool->priority = -1;
        VariableTextData::Global() = VariableTextData();
        std::unique_ptr<Project> p = OpenProjectFile(Path(names[i]), &error, options);
        ASSERT_TRUE(p) << error.toStdString();
        CurrentProject() = p.get();
        EXPECT_TRUE(CutSettingForLayer(1, false)->hide);
        EXPECT_FALSE(CutSettingForLayer(30, false)->frame);
        EXPECT_EQ(CutSettingForLayer(30, false)->priority, 5);
        EXPECT_EQ(Nth<TextShape>(*p, 1)->followedPath, Nth<Shape>(*p, 0));
        p->thumbnail = src.thumbnail;
        // Both projects are written in one and the same form whatever they were read from, with
        // the same picture, so a difference in the bytes comes from what the two readers made of
        // their files.
        p->FormatVersion = 1;
        reopened[i] = Kxpt2Bytes(*p);
        CurrentProject() = nullptr;
    }
    EXPECT_FALSE(reopened[0].isEmpty());
    // Comparing the bytes covers every member that a project file can hold, beyond the few checked
    // above.
    EXPECT_EQ(reopened[0], reopened[1]);

}

// A "kxptx" save whose bytes do not all reach the disk fails and keeps the previous file.
TEST_F(ProjectFileTest, FailedJsonSaveIsReported)
{
    Project p;
    BuildDesign(p);
    QString error;
    ASSERT_TRUE(SaveProjectFile(p, Path("keep.kxptx"), &error));
    const QByteArray before = ReadAll(Path("keep.kxptx"));

    // As with the XML form, the notes alone are larger than the 65,536 bytes the limit leaves, so
    // the write has to stop part-way.
    p.SetNotes(QString(200000, QLatin1Char('n')));
    bool saved = false;
    {
        kxtest::ScopedFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        saved = SaveProjectFile(p, Path("keep.kxptx"), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QLatin1String("Could not save"))) << error.toStdString();
    EXPECT_EQ(ReadAll(Path("keep.kxptx")), before);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A device that does not accept writes has to make the save fail as well; the bytes that reach
    // the device decide, not the building of the JSON.
    EXPECT_FALSE(p.Save(readOnly, 2));
    CurrentProject() = nullptr;
}

// Hostile or damaged "kxptx" files: refused before anything changes, or read with the
// defaults where a member is missing or of the wrong type.
TEST_F(ProjectFileTest, BadJsonFilesAreRefusedOrReadWithDefaults)
{
    Project src;
    BuildDesign(src);
    QString error;
    ASSERT_TRUE(SaveProjectFile(src, Path("good.kxptx"), &error));
    const QByteArray good = ReadAll(Path("good.kxptx"));
    CurrentProject() = nullptr;
    {
        // The device's name picks the form, whatever its letter case.
        WriteFile(Path("Good.KXPTX"), good);
        // A QFile has a name for Load to look at, and its ending in capitals still means JSON.
        QFile file(Path("Good.KXPTX"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Project p;
        CurrentProject() = &p;
        EXPECT_TRUE(p.Load(file));
        EXPECT_EQ(p.shapes.count, src.shapes.count);
        CurrentProject() = nullptr;
        // The same bytes in a buffer have no name, so Load takes them for XML, and JSON text has
        // no root element to find.
        QBuffer unnamed;
        unnamed.setData(good);
        unnamed.open(QIODevice::ReadOnly);
        Project q;
        EXPECT_FALSE(q.Load(unnamed)); // read as XML
    }

    // 5000 nested arrays are deeper than Qt's JSON parser accepts, so this file fails as a whole.
    QByteArray deepArrays = QByteArray(5000, '[') + QByteArray(5000, ']');
    QByteArray deepGroups;
    // Each group adds two levels, its object and its list of children, so 400 groups make 800. The
    // parser still takes that, and the limit on depth falls to the reader of the shapes, which
    // warns.
    for (int i = 0; i < 400; ++i)
        deepGroups += "{\"Type\":\"Group\",\"Children\":[";
    // Each closing bracket also needs the brace that ends its group's object.
    deepGroups += QByteArray(400, ']').replace("]", "]}");
    // 200,000 numbers where shapes should be, then one object without a type. The list has to be
    // passed over entry by entry without making the file fail.
    QByteArray hugeShapes = "[";
    for (int i = 0; i < 200000; ++i)
        hugeShapes += "7,";
    hugeShapes += "{}]";
    // Leaves the outer object open, so each case below that starts with it adds the closing brace
    // itself.
    const QByteArray v = "{\"AppVersion\":\"1.6.03\",\"Project\":";
    // The line between refused and opened: a file needs to be JSON with an object at the top, a
    // version and a "Project" object with something in it. Once it has these, members of the wrong
    // type do not refuse it.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"not JSON", "hello", false},
        {"truncated", good.left(good.size() / 2), false},
        {"array root", "[1,2]", false},
        {"no project", "{\"AppVersion\":\"1.6.03\"}", false},
        {"project not an object", v + "5}", false},
        {"empty project", v + "{}}", false},
        {"no stamp", "{\"Project\":{\"Notes\":{}}}", false},
        {"deep arrays", v + "{\"x\":" + deepArrays + "}}", false},
        {"wrong types", v + "{\"FormatVersion\":\"2\",\"MaterialHeight\":\"x\",\"MirrorX\":true,"
                            "\"CutList\":[5,{\"type\":\"Cut\",\"index\":3,\"speed\":\"fast\"}],"
                            "\"Shapes\":{\"a\":1},\"Notes\":[1],\"UIPrefs\":7,\"VariableText\":\"x\"}}", true},
        {"fraction", v + "{\"FormatVersion\":2.7,\"MirrorY\":false}}", true},
        {"deep groups", v + "{\"Shapes\":[" + deepGroups + "]}}", true},
        {"huge array", v + "{\"Shapes\":" + hugeShapes + "}}", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path("bad.kxptx");
        QFile::remove(path);
        WriteFile(path, c.bytes);
        bool reset = false;
        ProjectOpenOptions o;
        o.beforeRead = [&reset] { reset = true; };
        error.clear();
        std::unique_ptr<Project> p = OpenProjectFile(path, &error, o);
        CurrentProject() = nullptr;
        EXPECT_EQ(bool(p), c.opens) << error.toStdString();
        EXPECT_EQ(reset, c.opens); // a refused file changes nothing
        if (!p) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        // Zero in each file that opens, also in the one that gives the height as the text "x".
        EXPECT_EQ(p->materialHeight, 0.0f);
        // The case "wrong types" gives MirrorX alone and "fraction" gives MirrorY alone; the
        // project counts as having mirror settings in the second but not in the first.
        EXPECT_FALSE(p->hasMirrorSettings && QByteArray(c.what) == "wrong types");
        if (QByteArray(c.what) == "wrong types") {
            // The version is given as the text "2", which is not a number, so the default 0
            // stands.
            EXPECT_EQ(p->FormatVersion, 0);
            EXPECT_EQ(p->shapes.count, 0);
        }
        if (QByteArray(c.what) == "fraction") {
            // 2.7 is cut to 2, not rounded to 3.
            EXPECT_EQ(p->FormatVersion, 2);
            EXPECT_TRUE(p->hasMirrorSettings);
        }
        if (QByteArray(c.what) == "deep groups") {
            EXPECT_TRUE(p->loadWarnings.join(' ').contains("deeply"));
        }
    }
}

// Random members of a saved "kxptx" project replaced by values of other types, and random
// bytes changed: the reader never crashes and never keeps more shapes than there were.
TEST_F(ProjectFileTest, JsonReaderSurvivesFuzzing)
{
    Project src;
    BuildDesign(src);
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(src.Save(whole, 2));
    const QJsonObject root = QJsonDocument::fromJson(whole.data()).object();
    const QJsonObject project = root.value("Project").toObject();
    CurrentProject() = nullptr;

    // The seed is fixed and the numbers are taken from the generator directly, whose sequence the
    // C++ standard defines, so a failing round comes back in the next run.
    std::mt19937 rng(20261227);
    const QJsonValue odd[] = {QJsonValue(), QJsonValue(-1e300), QJsonValue(true), QJsonValue("x"),
                              QJsonArray{1, "a"}, QJsonObject{{"Type", "Group"}}, QJsonValue(1e9)};
    // A std::function and not a plain lambda variable, because the body calls itself for the
    // members it goes down into.
    std::function<QJsonValue(const QJsonValue &)> mutate = [&](const QJsonValue &value) -> QJsonValue {
        // One value in twelve is replaced, at any depth. When it is an object or an array,
        // everything inside goes with it, so whole lists of shapes vanish now and then.
        if (rng() % 12 == 0)
            return odd[rng() % (sizeof odd / sizeof odd[0])];
        if (value.isObject()) {
            QJsonObject o = value.toObject();
            // keys() gives a list of its own, so members can be removed from the object during the
            // loop. About one in forty goes.
            for (const QString &key : o.keys()) {
                if (rng() % 40 == 0)
                    o.remove(key);
                else
                    o.insert(key, mutate(o.value(key)));
            }
            return o;
        }
        if (value.isArray()) {
            QJsonArray a = value.toArray();
            for (int i = 0; i < a.size(); ++i)
                a[i] = mutate(a[i]);
            return a;
        }
        return value;
    };
    for (int round = 0; round < 150; ++round) {
        // The project itself may be the value replaced. Anything but an object then turns into an
        // empty one here, which ReadJson has to accept too.
        const QJsonObject mutated = mutate(project).toObject();
        Project p;
        CurrentProject() = &p;
        EXPECT_TRUE(p.ReadJson(mutated));
        EXPECT_LE(p.shapes.count, src.shapes.count);
        // The result is not compared. Writing walks over all that was read, so a half-made shape
        // would show up here.
        Kxpt2Bytes(p);
        CurrentProject() = nullptr;

        QByteArray bytes = QJsonDocument(QJsonObject{{"AppVersion", "1.6.03"}, {"Project", mutated}}).toJson();
        // Four bytes get a value from 0 to 127, which may break the JSON itself or just change a
        // name or number in it.
        for (int i = 0; i < 4; ++i)
            bytes[int(rng() % bytes.size())] = char(rng() % 128);
        WriteFile(Path("fuzz.kxptx"), bytes);
        QString error;
        std::unique_ptr<Project> opened = OpenProjectFile(Path("fuzz.kxptx"), &error);
        // Either outcome is fine, but a refusal has to come with a message.
        EXPECT_TRUE(opened || !error.isEmpty());
        CurrentProject() = nullptr;
    }
}

// The clipboard's bytes of a mixed selection (every kind, curves with handles and smooth
// points, a nested group, a path with no prims) match those kept in shapes_document.kxsel.
// KX_WRITE_FIXTURES=1 rewrites the file.
TEST_F(ProjectFileTest, ShapesDocumentBytesMatchFixture)
{
    Project src;
    BuildDesign(src);
    CutSetting *c1 = CutSettingForLayer(1, false);
    // The coordinates run from 1e-7 to 123456.78 and one handle reaches 1e9, so the fixture also
    // fixes how very small and very large numbers are written.
    QVector<Vert> curve = Verts({{-1.5f, 2.25f}, {1e-7f, 123456.78f}, {3.0f, -4.125f}, {0.1f, 0.2f}});
    curve[0].out = Point2(0.5f, -0.25f);
    curve[1].in = Point2(2.0f, 0.0f);
    curve[1].flag = 1;
    curve[2].in = Point2(1.0f, 0.75f);
    curve[2].out = Point2(-3.5f, 1e9f);
    curve[3].flag = 1;
    PathShape *bezier = MakePath(c1, curve, {{PRIM_CUBIC, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_CUBIC, 2, 3}, {PRIM_LINE, 3, 0}});
    bezier->xform = XForm(0.5f, 0.25f, -0.25f, 0.5f, 7.5f, -3);
    src.AddShape(bezier, true);
    auto *outer = new GroupShape;
    outer->cutSetting = CutSettingForLayer(0, false);
    auto *inner = new GroupShape;
    inner->cutSetting = CutSettingForLayer(0, false);
    inner->AddChild(MakePath(c1, Verts({{5, 5}, {6, 7}, {8, 5}}), {{PRIM_LINE, 0, 1}, {PRIM_CUBIC, 1, 2}}), false);
    outer->AddChild(inner, false);
    // A single vertex and an empty list of prims: a path with nothing to draw still has its place
    // in the document.
    outer->AddChild(MakePath(c1, Verts({{9, 9}}), {}), false);
    src.AddShape(outer, true);
    std::vector<Shape *> selection;
    int index = 0;
    for (MinNode *n = src.shapes.head; n; n = n->next, ++index) {
        if (index != 2) // the mask's rectangle stays behind
            selection.push_back(static_cast<Shape *>(n));
    }
    const QByteArray doc = WriteShapesDocumentBytes(src, selection);
    // Formatted on several threads whatever its size, the bytes of one writer. (The text's
    // font reads differently once it has been written: both go after a first write.)
    const int kept = shapesdocument::threadedFrom;
    // From one shape on the work is split, so that even this small selection takes the threaded
    // way. The old value is put back before the next write, which then serves as the comparison.
    shapesdocument::threadedFrom = 1;
    const QByteArray threaded = WriteShapesDocumentBytes(src, selection);
    shapesdocument::threadedFrom = kept;
    EXPECT_TRUE(threaded == WriteShapesDocumentBytes(src, selection));
    const QString fixture = QStringLiteral(KX_TEST_DATA_DIR "/shapes_document.kxsel");
    // With the variable set the file is written first and then read back, so the comparison below
    // passes on the new content; a normal run compares with the stored file.
    if (qEnvironmentVariableIsSet("KX_WRITE_FIXTURES")) {
        QFile out(fixture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(doc);
    }
    const QByteArray expected = ReadAll(fixture);
    ASSERT_FALSE(expected.isEmpty());
    // Equal sizes are asserted first, so that the search for the first difference can use one
    // index for both.
    ASSERT_EQ(doc.size(), expected.size());
    EXPECT_TRUE(doc == expected);
    if (doc != expected) {
        for (int i = 0; i < doc.size(); ++i) {
            if (doc[i] != expected[i]) {
                // Shows up to 60 bytes from the first difference and stops, instead of printing
                // two whole documents.
                ADD_FAILURE() << "first difference at byte " << i << ": " << doc.mid(i, 60).constData();
                break;
            }
        }
    }
}

// Every top-level shape copied as a shapes-only document and pasted into another project
// comes back the same, on the same layers, with its links; the reading counts no use.
TEST_F(ProjectFileTest, ShapesDocumentCarriesShapesAndLinks)
{
    Project src;
    BuildDesign(src);
    auto *empty = new PathShape;
    empty->cutSetting = CutSettingForLayer(1, false);
    src.AddShape(empty, true); // an empty path is carried, though a project save drops it
    std::vector<Shape *> selection;
    for (MinNode *n = src.shapes.head; n; n = n->next)
        selection.push_back(static_cast<Shape *>(n));
    const QByteArray doc = WriteShapesDocumentBytes(src, selection);
    const QByteArray withoutEmpty =
        WriteShapesDocumentBytes(src, std::vector<Shape *>(selection.begin(), selection.end() - 1));
    // The selection without its last member, the empty path, gives exactly one path element fewer,
    // so the empty one was written.
    EXPECT_EQ(doc.count("<Shape Type=\"Path\""), withoutEmpty.count("<Shape Type=\"Path\"") + 1);
    selection.pop_back(); // the reader drops a path without geometry
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(doc.contains("<KerfXpertShapes FormatVersion=\"0\" MirrorX=\"False\" MirrorY=\"False\">"));
    EXPECT_STREQ(kShapeListMimeType, "KerfXpert/shapeList");

    // Taken after the design was built, so it includes the design's shapes. Reading must not add
    // to it; adding the pasted shapes to the project comes later.
    const int uses = CutSettingForLayer(1, false)->useCount;
    Project dst;
    CurrentProject() = &dst;
    std::vector<Shape *> pasted;
    // The shapes are handed over in pasted and do not belong to dst until AddShape takes them
    // below.
    ASSERT_TRUE(TakeShapesFromDocument(doc, dst, pasted));
    EXPECT_EQ(CutSettingForLayer(1, false)->useCount, uses);
    ASSERT_EQ(pasted.size(), selection.size());
    for (Shape *s : pasted)
        dst.AddShape(s, true);
    for (size_t i = 0; i < pasted.size(); ++i) {
        if (i == 8)
            continue; // an array read back has no layer of its own
        EXPECT_EQ(ShapeDifference(selection[i], pasted[i]), QString()) << i;
        // The tables are shared by all projects, so the same layer means the very same CutSetting
        // pointer.
        EXPECT_EQ(pasted[i]->cutSetting, selection[i]->cutSetting) << i;
    }
    auto *text = static_cast<TextShape *>(pasted[1]);
    auto *bitmap = static_cast<BitmapShape *>(pasted[3]);
    auto *array = static_cast<ArrayShape *>(pasted[8]);
    EXPECT_EQ(text->followedPath, pasted[0]);
    // Beyond the shapes' own pointers, the project's record of links has to be there as well, and
    // for the mask it is asked from the rectangle's side.
    EXPECT_EQ(dst.LinkedShape(text), pasted[0]);
    EXPECT_EQ(bitmap->mask, pasted[2]);
    EXPECT_EQ(dst.LinkedShape(pasted[2]), bitmap);
    EXPECT_EQ(array->sources, (QVector<Shape *>{pasted[0], pasted[7]}));

    // Roots of the sibling product are read; other names, even in other letter case, are not.
    const struct
    {
        const char *root;
        bool read;
    } roots[] = {{"FresonixShapes", true}, {"FresonixProject", true}, {"KerfXpertProject", true},
                 {"kerfxpertshapes", false}, {"Other", false}};
    for (const auto &r : roots) {
        QByteArray renamed = doc;
        // Replaces the name in the opening and the closing tag alike, so the document stays well
        // formed and just the root decides.
        renamed.replace("KerfXpertShapes", r.root);
        std::vector<Shape *> out;
        EXPECT_EQ(TakeShapesFromDocument(renamed, dst, out), r.read) << r.root;
        EXPECT_EQ(out.size(), r.read ? pasted.size() : 0u) << r.root;
        // These shapes were not added to dst, so the test has to delete them itself.
        for (Shape *s : out)
            delete s;
    }
    std::vector<Shape *> none;
    EXPECT_FALSE(TakeShapesFromDocument("", dst, none));
    CurrentProject() = nullptr;
}

// A project file imported becomes one group of its shapes; its layer settings and notes
// are not read.
TEST_F(ProjectFileTest, ProjectFileImportsAsAGroup)
{
    Project src;
    BuildDesign(src);
    QString error;
    ASSERT_TRUE(SaveProjectFile(src, Path("import.kxpt2"), &error));
    // The saved file says 42 for this layer. A speed still at 99 after the import shows that the
    // file's layers were passed over.
    CutSettingForLayer(1, false)->Primary().speed = 99;
    const QByteArray bytes = ReadAll(Path("import.kxpt2"));

    Project dst;
    CurrentProject() = &dst;
    // The group is not added to dst, so the pointer here owns it and its children.
    std::unique_ptr<GroupShape> group(ImportProjectAsGroup(bytes, dst, &error));
    ASSERT_TRUE(group) << error.toStdString();
    // Each top-level shape of the file becomes one child, in the same order, so the indexes of
    // BuildDesign hold for the children too.
    EXPECT_EQ(group->children.count, src.shapes.count);
    EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, 99.0f);
    EXPECT_TRUE(dst.notes.isEmpty());
    int i = 0;
    for (MinNode *n = group->children.head; n; n = n->next, ++i) {
        if (i != 8) { // an array read back has no layer of its own
            EXPECT_EQ(ShapeDifference(Nth<Shape>(src, i), static_cast<Shape *>(n)), QString()) << i;
        }
    }
    // The second child is the text, and it has to follow the first child of the same group, not a
    // path of another project.
    auto *text = static_cast<TextShape *>(group->children.head->next);
    EXPECT_EQ(text->followedPath, group->children.head);

    EXPECT_FALSE(ImportProjectAsGroup("<svg/>", dst, &error));
    EXPECT_FALSE(error.isEmpty());
    // The right root is not enough: a project without shapes gives no group.
    EXPECT_FALSE(ImportProjectAsGroup("<KerfXpertProject/>", dst, &error));
    CurrentProject() = nullptr;
}

} // namespace

namespace {

// The opener lifts path list texts out of the file before its XML reader runs; the plain
// device reader does not. Both must read the same paths with the same warnings (and line
// numbers), whatever surrounds the lists: comments naming list elements, character
// references, attributes, line breaks inside a list, CDATA elsewhere in the file.
TEST_F(ProjectFileTest, LiftedPathListsReadLikeThePlainReader)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
    // Six paths after a comment that itself contains a list. In turn they have plain lists, lists
    // with all kinds of line breaks, a character reference together with an end index that does
    // not exist, an attribute on the list element, a bad number, and a smooth mark before the next
    // vertex.
    const QByteArray shapes =
        "<!-- <VertList>V9 9V8 8</VertList> -->\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList>V0 0V40 0V40 20</VertList><PrimList>LineClosed</PrimList>\n"
        "</Shape>\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList>V1 1\nV2 2\r\nV3 3\n</VertList>\n<PrimList>L0 1\nL1 2\nL2 0</PrimList>\n"
        "</Shape>\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList>V5&#32;5V6 6</VertList><PrimList>L0 1L1 7</PrimList>\n"
        "</Shape>\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList a=\"1\">#0</VertList><PrimList>LineOpen</PrimList>\n"
        "</Shape>\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList>V0 0Vx 1</VertList><PrimList>#1</PrimList>\n"
        "</Shape>\n"
        "<Shape Type=\"Path\" CutIndex=\"0\">\n"
        "<VertList>V7 7c0x2 c0y3 SV8 8</VertList><PrimList>B0 1</PrimList>\n"
        "</Shape>\n";
    const QByteArray tail = "</KerfXpertProject>\n";
    // The CDATA section holds text that looks just like a vertex list but is none, outside of any
    // path. Lifting by a search for the tag alone would take it.
    const QByteArray cdata = "<Notes ShowOnLoad=\"0\" Notes=\"n\"/><Extra><![CDATA[<VertList>V1 1</VertList>]]></Extra>\n";
    for (const QByteArray &file : {head + shapes + tail, head + shapes + cdata + tail}) {
        SCOPED_TRACE(file.contains("CDATA") ? "with CDATA" : "plain");
        WriteFile(Path("lists.kxpt2"), file);
        QString error;
        std::unique_ptr<Project> opened = OpenProjectFile(Path("lists.kxpt2"), &error, ResetTables());
        ASSERT_TRUE(opened) << error.toStdString();

        // Held by a pointer so that the project can be destroyed at a chosen point below, while it
        // is the current one.
        auto plainProject = std::make_unique<Project>();
        Project &plain = *plainProject;
        {
            CurrentProjectScope scope(&plain);
            QBuffer buffer;
            buffer.setData(file);
            buffer.open(QIODevice::ReadOnly);
            ASSERT_TRUE(plain.Load(buffer));
        }
        EXPECT_EQ(opened->loadWarnings, plain.loadWarnings);
        // An empty list would mean that the bad paths were not noticed by either reader, and the
        // comparison above would prove little.
        EXPECT_FALSE(opened->loadWarnings.isEmpty());
        ASSERT_EQ(opened->shapes.count, plain.shapes.count);
        // Not six, since paths whose lists cannot be used may be dropped, by both readers alike.
        ASSERT_GE(opened->shapes.count, 3);
        for (int i = 0; i < opened->shapes.count; ++i) {
            SCOPED_TRACE(i);
            auto *a = Nth<PathShape>(*opened, i);
            auto *b = Nth<PathShape>(plain, i);
            ASSERT_EQ(a->verts.size(), b->verts.size());
            for (int k = 0; k < a->verts.size(); ++k)
                EXPECT_TRUE(SameRecord(a->verts[k], b->verts[k])) << k;
            ASSERT_EQ(a->prims.size(), b->prims.size());
            for (int k = 0; k < a->prims.size(); ++k) {
                EXPECT_EQ(a->prims[k].start, b->prims[k].start);
                EXPECT_EQ(a->prims[k].end, b->prims[k].end);
                EXPECT_EQ(a->prims[k].kind, b->prims[k].kind);
            }
        }
        // The first path: exactly what the file says, in storage of exactly that size.
        auto *first = Nth<PathShape>(*opened, 0);
        ASSERT_EQ(first->verts.size(), 3);
        EXPECT_EQ(first->verts[1].pos, Point2(40, 0));
        EXPECT_EQ(first->verts.Data().capacity(), 3);
        // "LineClosed" over three vertices makes three lines, the last one back to the start.
        EXPECT_EQ(first->prims.Data().capacity(), 3);
        auto *second = Nth<PathShape>(*opened, 1);
        EXPECT_EQ(second->verts.size(), 3);
        // The second path's list is broken by three forms of line end, and its last vertex still
        // has to be (3, 3).
        EXPECT_EQ(second->verts[2].pos, Point2(3, 3));
        {
            CurrentProjectScope scope(&plain);
            plainProject.reset();
        }
        // Declared before the reset so that opened is still the current project while it is being
        // destroyed.
        CurrentProjectScope scope(opened.get());
        opened.reset();
    }
}

// Reads the file both ways: lifted through OpenProjectFile and through the plain reader;
// every path of the two must hold the same records.
void ExpectSamePaths(Project &opened, Project &plain)
{
    // Joined into one text so that a failure prints the warnings in readable form.
    EXPECT_EQ(opened.loadWarnings.join(QLatin1Char('\n')).toStdString(),
              plain.loadWarnings.join(QLatin1Char('\n')).toStdString());
    ASSERT_EQ(opened.shapes.count, plain.shapes.count);
    // Walks both lists side by side. Calling Nth for each index would start at the head every
    // time, which adds up with thousands of shapes. All shapes have to be paths, as the casts
    // below are unchecked.
    MinNode *nodeA = opened.shapes.head, *nodeB = plain.shapes.head;
    for (int i = 0; i < opened.shapes.count; ++i, nodeA = nodeA->next, nodeB = nodeB->next) {
        SCOPED_TRACE(i);
        auto *a = static_cast<PathShape *>(nodeA);
        auto *b = static_cast<PathShape *>(nodeB);
        ASSERT_EQ(a->verts.size(), b->verts.size());
        for (int k = 0; k < a->verts.size(); ++k)
            ASSERT_TRUE(SameRecord(a->verts[k], b->verts[k])) << k;
        ASSERT_EQ(a->prims.size(), b->prims.size());
        for (int k = 0; k < a->prims.size(); ++k)
            ASSERT_TRUE(SameRecord(a->prims[k], b->prims[k])) << k;
        // Digests worked out while parsing ahead equal those of the plain lists.
        ASSERT_EQ(a->verts.Digest(), b->verts.Digest());
        ASSERT_EQ(a->prims.Digest(), b->prims.Digest());
        // Bounds worked out while opening equal those worked out when first asked.
        ASSERT_TRUE(a->Bounds() == b->Bounds());
        ASSERT_TRUE(a->ControlBounds() == b->ControlBounds());
    }
}

// Reads the bytes with Project::Load straight from a buffer, without the opener's lifting, threads
// or reading ahead, and so gives the result that the opener has to match. The project is current
// just for the call; the caller destroys it with Dispose.
std::unique_ptr<Project> ReadPlain(const QByteArray &file)
{
    auto project = std::make_unique<Project>();
    CurrentProjectScope scope(project.get());
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(project->Load(buffer));
    return project;
}

// Makes the project the current one while it is destroyed and leaves the caller's pointer empty.
void Dispose(std::unique_ptr<Project> &project)
{
    CurrentProjectScope scope(project.get());
    project.reset();
}

// "LineClosed" and "LineOpen" over the same number of vertices are made once per read and
// shared by the paths that name them; the lists are those the plain reader makes.
TEST_F(ProjectFileTest, GeneratedPrimListsOfOneSizeShareTheirStorage)
{
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
    // Paths 0 and 1 are closed over three vertices, 2 and 6 open over three, 3 closed over four,
    // and 4 closed over a single one. Path 5 spells out the same three lines that "LineClosed"
    // gives for paths 0 and 1.
    const struct
    {
        const char *verts, *prims;
    } paths[] = {
        {"V0 0V4 0V4 2", "LineClosed"}, {"V1 1V5 1V5 3", "LineClosed"}, {"V0 0V4 0V4 2", "LineOpen"},
        {"V0 0V4 0V4 2V0 2", "LineClosed"}, {"V2 2", "LineClosed"}, {"V0 0V1 1V2 0", "L0 1L1 2L2 0"},
        {"V7 7V8 8V9 9", "LineOpen"},
    };
    for (const auto &p : paths)
        file += QByteArray("<Shape Type=\"Path\" CutIndex=\"0\"><VertList>") + p.verts
                + "</VertList><PrimList>" + p.prims + "</PrimList></Shape>\n";
    file += "</KerfXpertProject>\n";
    WriteFile(Path("generated.kxpt2"), file);
    QString error;
    std::unique_ptr<Project> opened = OpenProjectFile(Path("generated.kxpt2"), &error, ResetTables());
    ASSERT_TRUE(opened) << error.toStdString();
    std::unique_ptr<Project> plain = ReadPlain(file);
    ASSERT_EQ(opened->shapes.count, int(std::size(paths)));
    ExpectSamePaths(*opened, *plain);
    auto prims = [&](int i) -> const PrimitiveArray & { return Nth<PathShape>(*opened, i)->prims; };
    EXPECT_TRUE(prims(0).SharesWith(prims(1)));
    EXPECT_TRUE(prims(2).SharesWith(prims(6)));
    EXPECT_FALSE(prims(0).SharesWith(prims(2)));
    EXPECT_FALSE(prims(0).SharesWith(prims(3)));
    // Equal content is not enough: the list of path 5 was written out in the file, so it has
    // storage of its own.
    EXPECT_FALSE(prims(0).SharesWith(prims(5)));
    // A single vertex that is closed gets one prim.
    EXPECT_EQ(prims(4).size(), 1);
    // A change to one path's list leaves the others as they were.
    Nth<PathShape>(*opened, 1)->prims.At(0).kind = PRIM_CUBIC;
    EXPECT_EQ(prims(0)[0].kind, PRIM_LINE);
    EXPECT_FALSE(prims(0).SharesWith(prims(1)));
    Dispose(plain);
    Dispose(opened);
}

// A file large enough that its vertex lists are parsed ahead on several threads reads as
// the plain reader reads it: numbers of every written form, handles, smooth flags, lists
// read in two parts, lists not lifted, shared lists named by number, bad numbers, curves.
TEST_F(ProjectFileTest, VertexListsParsedAheadReadLikeThePlainReader)
{
    std::mt19937 rng(7);
    // One random value in one of six written forms: whole, short decimal, tiny with an exponent,
    // long exponent form, a leading point without a zero, and four fixed decimals. With v = -37.2
    // the fifth gives ".37". Other libraries may draw other values from the same seed, which does
    // no harm since both readers get the same text.
    auto number = [&](int k) -> QByteArray {
        std::uniform_int_distribution<int> pick(0, 5);
        const float v = std::uniform_real_distribution<float>(-500, 500)(rng);
        switch ((pick(rng) + k) % 6) {
        case 0: return QByteArray::number(int(v));
        case 1: return QByteArray::number(double(v), 'g', 8);
        case 2: return QByteArray::number(double(v) * 1e-7, 'g', 8);
        case 3: return QByteArray::number(double(v), 'e', 3);
        case 4: return "." + QByteArray::number(qAbs(int(v)));
        default: return QByteArray::number(double(v), 'f', 4);
        }
    };
    // With eight vertices, 1, 4 and 7 get handles with one coordinate each, and 2 and 6 are marked
    // smooth. A bad list ends in a vertex whose x has 40 digits.
    auto vertList = [&](int count, bool bad) {
        QByteArray text;
        for (int k = 0; k < count; ++k) {
            text += "V" + number(k) + " " + number(k + 1);
            if (k % 3 == 1)
                text += "c0x" + number(k) + "c1y" + number(k + 2);
            if (k % 4 == 2)
                text += "S";
        }
        if (bad)
            text += "V1234567890123456789012345678901234567890 1";
        return text;
    };
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
    const int paths = 1500;
    for (int i = 0; i < paths; ++i) {
        // Two to eight vertices per path.
        const int count = 2 + i % 7;
        QByteArray shape = "<Shape Type=\"Path\" CutIndex=\"0\"";
        if (i % 10 == 0)
            shape += " VertID=\"" + QByteArray::number(i) + "\"";
        // Paths 1, 11, 21 and so on name the number given by the path just before and have no list
        // of their own, so they depend on a list that was read earlier.
        if (i % 10 == 1)
            shape += " VertID=\"" + QByteArray::number(i - 1) + "\"";
        shape += ">\n";
        if (i % 10 != 1) {
            // Every thirteenth path with a list has an attribute on the element, one of the forms
            // that is not lifted.
            const char *open = i % 13 == 0 ? "<VertList a=\"1\">" : "<VertList>";
            shape += open + vertList(count, i % 97 == 5) + "</VertList>\n";
            // A second list element in the same path, so its vertices come in two parts.
            if (i % 50 == 3)
                shape += "<VertList>" + vertList(2, false) + "</VertList>\n";
        }
        QByteArray prims = i % 3 ? "LineClosed" : "LineOpen";
        // Every fifth path writes its prims out, curves and lines in turn. The remainder brings
        // the last one back to vertex 0: with four vertices it is "L3 0".
        if (i % 5 == 4 && i % 10 != 1) {
            prims.clear();
            for (int k = 0; k < count; ++k)
                prims += (k % 2 ? "L" : "B") + QByteArray::number(k) + " "
                         + QByteArray::number((k + 1) % count);
        }
        shape += "<PrimList>" + prims + "</PrimList>\n";
        file += shape + "</Shape>\n";
    }
    file += "</KerfXpertProject>\n";
    WriteFile(Path("many.kxpt2"), file);
    QString error;
    std::unique_ptr<Project> opened = OpenProjectFile(Path("many.kxpt2"), &error, ResetTables());
    ASSERT_TRUE(opened) << error.toStdString();
    std::unique_ptr<Project> plain = ReadPlain(file);
    // Fifteen of the 1500 paths are given a vertex with a 40-digit number. The bound leaves room
    // for those and for paths that depend on their lists, but not for larger losses.
    EXPECT_GT(opened->shapes.count, paths - 30);
    EXPECT_FALSE(opened->loadWarnings.isEmpty());
    ExpectSamePaths(*opened, *plain);
    // A path naming an earlier path's list shares it.
    EXPECT_TRUE(Nth<PathShape>(*opened, 1)->verts.SharesWith(Nth<PathShape>(*opened, 0)->verts));
    Dispose(plain);
    Dispose(opened);
}

// A file of tens of megabytes is read in slices and its lists are lifted piece by piece on a
// few threads: bodies across the pieces' edges, bodies with line breaks, references or
// markup, and a CDATA section in the last piece read as the plain reader reads them.
TEST_F(ProjectFileTest, LargeFilesReadInPiecesReadLikeThePlainReader)
{
    std::mt19937 rng(11);
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
    const int paths = 9000;
    // Goes on until there are both 9000 paths and 33 MiB of text, whichever comes later.
    for (int i = 0; file.size() < (33 << 20) || i < paths; ++i) {
        // 50 to 449 vertices, so the lists differ in length and the edges of the pieces fall at
        // ever different places within them.
        const int count = 50 + int(rng() % 400);
        QByteArray verts;
        verts.reserve(count * 16);
        for (int k = 0; k < count; ++k) {
            verts += 'V';
            // The coordinates are worked out from the indexes, so neighbouring paths differ and a
            // list given to the wrong path would show.
            verts += QByteArray::number(i % 500 * 100 + k);
            verts += ' ';
            verts += QByteArray::number(i / 500 * 100 + k % 7);
            if (i % 11 == 3 && k % 50 == 7)
                verts += '\n';
        }
        // &#86; is the character reference for V, so these lists hold no plain V at all until the
        // parser has resolved it.
        if (i % 13 == 5)
            verts.replace("V", "&#86;");
        // A processing instruction inside the element, after the last vertex, splits off a piece
        // of markup that is no part of the list.
        if (i % 17 == 6)
            verts += "<?pi x?>";
        file += "    <Shape Type=\"Path\" CutIndex=\"" + QByteArray::number(i % 30) + "\">\n"
                "        <XForm>1 0 0 1 0 0</XForm>\n        <VertList>" + verts + "</VertList>\n"
                "        <PrimList>" + (i % 3 ? "LineClosed" : "LineOpen") + "</PrimList>\n    </Shape>\n";
    }
    const QByteArray tail = "</KerfXpertProject>\n";
    const QByteArray cdata = "<Extra><![CDATA[<VertList>V1 1</VertList>]]></Extra>\n";
    for (const QByteArray &bytes : {file + tail, file + cdata + tail}) {
        SCOPED_TRACE(bytes.contains("CDATA") ? "with CDATA" : "plain");
        WriteFile(Path("large.kxpt2"), bytes);
        QString error;
        std::unique_ptr<Project> opened = OpenProjectFile(Path("large.kxpt2"), &error, ResetTables());
        ASSERT_TRUE(opened) << error.toStdString();
        std::unique_ptr<Project> plain = ReadPlain(bytes);
        ASSERT_GE(opened->shapes.count, paths);
        ExpectSamePaths(*opened, *plain);
        // Both projects go before the next round, so that the vertices of two large files are not
        // held at once.
        Dispose(plain);
        Dispose(opened);
    }
}

// Long runs of plain path elements are read on other threads while the opener's reader
// goes through the rest: the design, the order numbers, the layers and the warnings are
// those of the plain reader, whatever breaks the runs (shared lists, other kinds, groups,
// comments, text, line ends of every form); a run with a warning or damage in it makes the
// opener read the file again alone, so that its messages are the plain reader's.
TEST_F(ProjectFileTest, RunsOfPathsReadOnThreadsReadLikeThePlainReader)
{
    // Builds one path element whose place and layer follow from i. The text in extra goes into the
    // opening tag.
    auto path = [](int i, const QByteArray &extra, const QByteArray &verts) {
        const QByteArray x = QByteArray::number(i % 300), y = QByteArray::number(i / 300);
        return "<Shape Type=\"Path\" CutIndex=\"" + QByteArray::number(i % 31) + "\"" + extra
               + ">\n        <XForm>1 0 0 1 " + x + " " + y + "</XForm>\n        <VertList>"
               + verts + "</VertList>\n        <PrimList>LineClosed</PrimList>\n    </Shape>";
    };
    const QByteArray ring = "V0 0c0x1c1x1V2 0c0x1c1x1V2 2c0x1c1x1V0 2c0x1c1x1";
    // Builds the file with odd in place of element 4500, in the middle, where long runs of plain
    // paths lie before and after it.
    auto design = [&](const QByteArray &odd) {
        QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n";
        const int count = 9000;
        for (int i = 0; i < count; ++i) {
            // Mostly a plain line feed, now and then CR LF or CR alone. XML counts each of them as
            // one line end, and the line numbers in messages depend on that.
            const char *end = i % 1300 == 7 ? "\r\n    " : i % 2100 == 9 ? "\r    " : "\n    ";
            if (i == count / 2) {
                file += odd + "\n    ";
                continue;
            }
            // Six elements in each 997 are something other than a plain path, so the runs between
            // them stay long enough to be worth a thread.
            switch (i % 997) {
            // Two paths with one and the same list number, both with the list written out.
            case 100:
                file += path(i, " VertID=\"" + QByteArray::number(i) + "\"", ring) + end;
                file += path(i + 1, " VertID=\"" + QByteArray::number(i) + "\"", ring) + end;
                break;
            case 200:
                file += "<Shape Type=\"Rect\" CutIndex=\"2\" W=\"4\" H=\"3\" Cr=\"0\"><XForm>1 0 0 1 5 5</XForm></Shape>";
                break;
            case 300:
                file += "<Shape Type=\"Group\"><XForm>1 0 0 1 0 0</XForm><Children>" + path(i, "", ring)
                        + "</Children></Shape>";
                break;
            case 400:
                file += "<!-- <Shape Type=\"Path\"/> -->";
                break;
            case 500:
                file += path(i, " CutOrder=\"3\" Locked=\"1\" StartV=\"2\" Direction=\"1\" PowerScale=\"50\"", ring)
                        + " text ";
                break;
            case 600:
                // The layer is given in three ways here, twice as an attribute and once as an
                // element, and both readers have to settle on the same one.
                file += path(i, " LayerIndex=\"4\"", ring).replace("<XForm>", "<CutIndex Value=\"5\"/><Tabs>1 1 2 2</Tabs><XForm>");
                break;
            default:
                // Every 301st path has an attribute that no reader knows.
                file += path(i, i % 301 ? "" : " x=\"1\"", ring);
            }
            file += end;
        }
        return file + "<Notes ShowOnLoad=\"0\" Notes=\"n\"/>\n</KerfXpertProject>\n";
    };
    // Content that cannot be used still opens, with warnings. Broken XML is refused, and its
    // message has to name the parser's error and line although the damage lies in a run read on
    // another thread.
    const struct
    {
        const char *name;
        QByteArray odd;
        bool refused;
    } cases[] = {
        {"clean", path(1, "", ring), false},
        {"bad number in a run", path(1, "", "V0 0V1234567890123456789012345678901234567890 1"), false},
        {"bad prim index in a run", path(1, "", ring).replace("LineClosed", "L0 9"), false},
        {"unknown kind in a run", "<Shape Type=\"Nothing\"/>", false},
        {"damaged in a run", path(1, "", ring).replace("</XForm>", "</XFor>"), true},
        {"cut in a run", path(1, "", ring).left(60) + "<Shape Type=\"Path\">", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = design(c.odd);
        WriteFile(Path("runs.kxpt2"), file);
        QString error;
        int resets = 0;
        ProjectOpenOptions options = ResetTables();
        const auto reset = options.beforeRead;
        // Wraps the usual reset to count its calls.
        options.beforeRead = [&] {
            ++resets;
            reset();
        };
        std::unique_ptr<Project> opened = OpenProjectFile(Path("runs.kxpt2"), &error, options);
        if (c.refused) {
            QXmlStreamReader check(file);
            while (!check.atEnd())
                check.readNext();
            ASSERT_TRUE(check.hasError());
            EXPECT_FALSE(opened);
            EXPECT_EQ(resets, 0);
            EXPECT_EQ(error, QStringLiteral("%1 is damaged or incomplete: %2 (line %3).")
                                 .arg(Path("runs.kxpt2"), check.errorString())
                                 .arg(check.lineNumber()));
            continue;
        }
        ASSERT_TRUE(opened) << error.toStdString();
        // Once, even where the opener had to read the file a second time.
        EXPECT_EQ(resets, 1);
        std::unique_ptr<Project> plain = ReadPlain(file);
        EXPECT_EQ(opened->loadWarnings.join('\n').toStdString(), plain->loadWarnings.join('\n').toStdString());
        // Just the first case may be silent; the other two kinds of bad path and the unknown shape
        // each have to leave something to read.
        EXPECT_EQ(opened->loadWarnings.isEmpty(), c.odd == path(1, "", ring));
        ASSERT_EQ(opened->shapes.count, plain->shapes.count);
        // The 9000 elements include a few comments, which are no shapes, and some extra paths from
        // the pairs.
        ASSERT_GT(opened->shapes.count, 8900);
        MinNode *b = plain->shapes.head;
        int i = 0;
        // ShapeDifference is used here and not ExpectSamePaths, because the design also has
        // rectangles and groups.
        for (MinNode *a = opened->shapes.head; a && b; a = a->next, b = b->next, ++i) {
            auto *x = static_cast<Shape *>(a);
            auto *y = static_cast<Shape *>(b);
            ASSERT_EQ(ShapeDifference(x, y), QString()) << i;
            // The shapes of a run are made on other threads, so their numbers have to be given out
            // as if the file had been read from top to bottom.
            ASSERT_EQ(x->orderNumber, y->orderNumber) << i;
            ASSERT_EQ(x->cutSetting, y->cutSetting) << i;
            ASSERT_EQ(x->editFlags, y->editFlags) << i;
            ASSERT_EQ(x->cutOrderPriority, y->cutOrderPriority) << i;
            ASSERT_EQ(x->IsLocked(), y->IsLocked()) << i;
        }
        Dispose(plain);
        Dispose(opened);
    }
}

// A file read ahead is taken by the next open of it: nothing program-wide changes until then
// (layers, variable text, use counts, the current project), and that open calls beforeRead
// and gives what a plain open gives, its bytes read on a thread of their own beforehand or
// not. A file changed since, another file, or a file the read ahead could not keep (damaged,
// newer) is read by the open itself, with its message and question.
TEST_F(ProjectFileTest, ReadAheadIsTakenByTheNextOpenOfTheSameFile)
{
    Project current;
    CurrentProject() = &current;
    CutSettingForLayer(1, false)->Primary().speed = 77;
    VariableTextData::Global().start = 5;
    // The layer speed and the number of shapes tell the versions of the file apart after an open:
    // 6000 shapes with 300, or 3 shapes with 310.
    auto design = [](int count, int speed) {
        QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<KerfXpertProject AppVersion=\"1.6.03\" FormatVersion=\"1\">\n"
                          "  <VariableText><Start Value=\"9\"/></VariableText>\n"
                          "  <CutSetting type=\"Cut\"><index Value=\"1\"/><speed Value=\""
                          + QByteArray::number(speed) + "\"/></CutSetting>\n";
        for (int i = 0; i < count; ++i)
            file += "  <Shape Type=\"Path\" CutIndex=\"1\"><XForm>1 0 0 1 " + QByteArray::number(i % 100)
                    + " " + QByteArray::number(i / 100)
                    + "</XForm><VertList>V0 0c0x1c1x1V2 0c0x1c1x1V2 2c0x1c1x1</VertList>"
                      "<PrimList>LineClosed</PrimList></Shape>\n";
        return file + "</KerfXpertProject>\n";
    };
    const QByteArray good = design(6000, 300);
    WriteFile(Path("ahead.kxpt2"), good);
    WriteFile(Path("other.kxpt2"), design(3, 310));
    WriteFile(Path("newer.kxpt2"), QByteArray(good).replace("1.6.03", "9.0.00"));
    // The closing line takes 20 of these 40 bytes, so the cut also reaches into the last shape.
    WriteFile(Path("cut.kxpt2"), good.left(good.size() - 40));

    // The values of the open document. They are checked after each read ahead and again in
    // beforeRead, which runs before the file's values are applied.
    auto unchanged = [&] {
        EXPECT_EQ(CurrentProject(), &current);
        EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, 77);
        EXPECT_EQ(VariableTextData::Global().start, 5);
    };
    auto open = [&](const QString &name, int &resets, QString &error, int &asked) {
        ProjectOpenOptions options;
        options.beforeRead = [&] {
            ++resets;
            unchanged();
        };
        // Agrees to newer files and counts the questions, so a case can tell whether it was asked:
        // once for the newer file, not at all for the others.
        options.acceptNewer = [&](const QString &) {
            ++asked;
            return true;
        };
        return OpenProjectFile(Path(name), &error, options);
    };
    std::unique_ptr<Project> plain = ReadPlain(good);

    const struct
    {
        const char *name;
        const char *ahead;  // the file read ahead
        const char *opened; // the file then opened
        bool rewrite;       // the file read ahead is written again before the open
        int shapesHeld;
        int shapes;        // of the project opened, 0: refused
        int speed;         // layer 1's after the open
        int asked;
        bool bytesAhead;    // its bytes were read ahead on their own thread first
    } cases[] = {
        {"taken", "ahead.kxpt2", "ahead.kxpt2", false, 6000, 6000, 300, 0, false},
        {"taken from bytes read ahead", "ahead.kxpt2", "ahead.kxpt2", false, 6000, 6000, 300, 0, true},
        {"changed since", "ahead.kxpt2", "ahead.kxpt2", true, 6000, 3, 310, 0, true},
        {"another file", "ahead.kxpt2", "other.kxpt2", false, 6000, 3, 310, 0, false},
        {"newer", "newer.kxpt2", "newer.kxpt2", false, 0, 6000, 300, 1, true},
        {"damaged", "cut.kxpt2", "cut.kxpt2", false, 0, 0, 77, 0, false},
        {"damaged, bytes read ahead", "cut.kxpt2", "cut.kxpt2", false, 0, 0, 77, 0, true},
        {"out of time", "ahead.kxpt2", "ahead.kxpt2", false, 0, 6000, 300, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An open at the end of the previous round may have applied the file's speed and a start
        // of 9, so the values that unchanged() expects are set again.
        CutSettingForLayer(1, false)->Primary().speed = 77;
        VariableTextData::Global().start = 5;
        const QString ahead = Path(QString::fromLatin1(c.ahead));
        const int used1 = CutSettingForLayer(1, false)->useCount;
        int prepared = 0;
        const bool outOfTime = std::strcmp(c.name, "out of time") == 0;
        if (c.bytesAhead)
            ReadProjectBytesAhead(ahead);
        // The callback gets the finished project before it is kept. It has to run once when a
        // project is held and not at all for a newer, a damaged or an unfinished read.
        ReadProjectAhead(ahead, [&](Project &p) {
            ++prepared;
            EXPECT_EQ(p.shapes.count, 6000);
            // A deadline of 0 has already passed, so the read ahead gives up and the open has to
            // do all the work.
            p.SetPoolSharing(true); // marks the project read ahead
        }, outOfTime ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
        EXPECT_EQ(prepared, c.shapesHeld ? 1 : 0);
        EXPECT_EQ(ShapesReadAhead(ahead), c.shapesHeld);
        unchanged();
        if (!c.shapesHeld) {
            // Compared just where nothing is held; a project that is held has 6000 shapes on this
            // layer.
            EXPECT_EQ(CutSettingForLayer(1, false)->useCount, used1);
        }
        if (c.rewrite) {
            // The new text has 3 shapes instead of 6000 and another speed. Neither the project
            // held nor the bytes read before may be used for it.
            QFile::remove(ahead);
            WriteFile(ahead, design(3, 310));
        }
        int resets = 0, asked = 0;
        QString error;
        std::unique_ptr<Project> opened = open(QString::fromLatin1(c.opened), resets, error, asked);
        // Nothing is held after an open, even after one of another file or one that was refused.
        EXPECT_EQ(ShapesReadAhead(ahead), 0);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(CutSettingForLayer(1, false)->Primary().speed, c.speed);
        if (!c.shapes) {
            // These are the bytes of the cut file, so the parser's error and line are the ones its
            // message has to name.
            QXmlStreamReader check(good.left(good.size() - 40));
            while (!check.atEnd())
                check.readNext();
            EXPECT_FALSE(opened);
            EXPECT_EQ(resets, 0);
            EXPECT_EQ(error, QStringLiteral("%1 is damaged or incomplete: %2 (line %3).")
                                 .arg(ahead, check.errorString())
                                 .arg(check.lineNumber()));
            EXPECT_EQ(CutSettingForLayer(1, false)->useCount, used1);
            continue;
        }
        ASSERT_TRUE(opened) << error.toStdString();
        EXPECT_EQ(resets, 1);
        // The mark set in the callback shows where the project came from. It is there in the two
        // "taken" cases; all the others were read anew by the open.
        EXPECT_EQ(opened->PoolSharing(), c.shapesHeld && !c.rewrite && std::strcmp(c.ahead, c.opened) == 0);
        EXPECT_EQ(VariableTextData::Global().start, 9);
        ASSERT_EQ(opened->shapes.count, c.shapes);
        // The shapes are compared where the opened file is the large one, whether it was taken,
        // read after a question or read after the time ran out.
        if (c.shapes == plain->shapes.count) {
            MinNode *b = plain->shapes.head;
            int i = 0;
            for (MinNode *a = opened->shapes.head; a && b; a = a->next, b = b->next, ++i) {
                auto *x = static_cast<Shape *>(a);
                auto *y = static_cast<Shape *>(b);
                ASSERT_EQ(ShapeDifference(x, y), QString()) << i;
                ASSERT_EQ(x->cutSetting, y->cutSetting) << i;
                ASSERT_TRUE(x->Bounds() == y->Bounds()) << i;
            }
        }
        Dispose(opened);
        if (c.rewrite) {
            QFile::remove(ahead);
            // The later cases need the large file again under this name.
            WriteFile(ahead, good);
        }
    }
    Dispose(plain);
    CurrentProject() = nullptr;
}

// A read held opens quietly only while it is of the unchanged file and the open has nothing
// to say: no load warnings and no notes to show. Its open takes it.
TEST_F(ProjectFileTest, OnlyAReadAheadWithNothingToSayOpensQuietly)
{
    Project current;
    CurrentProject() = &current;
    auto design = [](const QByteArray &extra) { return kxtest::TrianglesProject(20, extra); };
    // A read ahead can be held and still not be quiet: notes marked to be shown on loading or an
    // image that cannot be read are things the user has to see.
    const struct
    {
        const char *name;
        QByteArray extra;
        bool otherAsked; // another file is asked about
        bool rewrite;    // the file is written again after the read
        bool quiet;
    } cases[] = {
        {"plain", "", false, false, true},
        {"notes kept closed", "  <Notes ShowOnLoad=\"0\" Notes=\"n\"/>\n", false, false, true},
        {"notes to show", "  <Notes ShowOnLoad=\"1\" Notes=\"n\"/>\n", false, false, false},
        {"a load warning", "  <Shape Type=\"Bitmap\" CutIndex=\"0\" W=\"4\" H=\"4\" File=\"\" Data=\"QUJD\"><XForm>1 0 0 1 0 0</XForm></Shape>\n",
         false, false, false},
        {"another file", "", true, false, false},
        {"written again", "", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("quiet.kxpt2"));
        // Each round writes the file anew, and the open of the round before took its read, so
        // nothing is held at this point.
        QFile::remove(path);
        WriteFile(path, design(c.extra));
        EXPECT_FALSE(ReadAheadOpensQuietly(path)) << "nothing read yet";
        ReadProjectAhead(path);
        ASSERT_GT(ShapesReadAhead(path), 0);
        if (c.rewrite) {
            QFile::remove(path);
            // The new text has notes to show. An answer given from the read that is held would say
            // quiet and be wrong for the file on disk.
            WriteFile(path, design("  <Notes ShowOnLoad=\"1\" Notes=\"n\"/>\n"));
        }
        EXPECT_EQ(ReadAheadOpensQuietly(c.otherAsked ? Path(QStringLiteral("other.kxpt2")) : path), c.quiet);
        QString error;
        std::unique_ptr<Project> opened = OpenProjectFile(path, &error, ResetTables());
        ASSERT_TRUE(opened) << error.toStdString();
        // Asked again after the open, because a read is good for one open and the next has to
        // start afresh.
        EXPECT_FALSE(ReadAheadOpensQuietly(path)) << "the open took the read";
        Dispose(opened);
    }
    CurrentProject() = nullptr;
}

} // namespace

// Files far larger than memory allows (sparse, so they cost no disk) are refused with a
// message, in a process that could not hold them: the XML form is read from the file as it
// goes, the JSON form is refused by its size with the size and the limit named.
TEST_F(ProjectFileTest, HugeFilesAreRefusedWithoutReadingThemIntoMemory)
{
    QTemporaryDir big;
    ASSERT_TRUE(big.isValid());
    const QByteArray good = ReadAll(QStringLiteral(KX_TEST_DATA_DIR "/minimal.kxpt"));
    ASSERT_FALSE(good.isEmpty());
    constexpr qint64 MiB = qint64(1) << 20;
    // The first file starts with a whole, good project, and the zeros after its end have to make
    // it damaged. The second is zeros throughout, three GiB of them. The third is over the 256 MB
    // that the JSON form allows, and its message names both sizes.
    const struct
    {
        const char *name;
        QByteArray start;
        qint64 size;
        const char *message;
    } cases[] = {
        {"zeros-after.kxpt2", good, 1200 * MiB, "damaged or incomplete"},
        {"zeros.kxpt2", QByteArray(), 3 * 1024 * MiB, "not a project file"},
        {"huge.kxptx", "{\"AppVersion\":\"1.0\",", 300 * MiB, "is 300.0 MB; files of this kind are read up to 256.0 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = big.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.start);
        // Makes the file longer without writing to it; the part that is added reads as zeros.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        // The result is a number because that is what comes back from the run with limited memory:
        // 0 for the right refusal, 1 if the file was opened, 2 if it was refused with another
        // message.
        const int result = kxtest::RunWithMemoryLimit(256 * MiB, [&] {
            QString error;
            if (OpenProjectFile(path, &error, {}))
                return 1;
            return error.contains(QLatin1String(c.message)) ? 0 : 2;
        });
        EXPECT_EQ(result, 0);
        // Once more without the limit: the same message shows that the file was refused for what
        // it is, not because memory ran out.
        QString error;
        EXPECT_FALSE(OpenProjectFile(path, &error, {}));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        QFile::remove(path);
    }
}
