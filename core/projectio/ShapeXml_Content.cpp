/*
 * Writes and reads the XML attributes and child elements of text, bitmap, QR code, model and array
 * shapes. FindContentXmlKind picks the table row for a type; the attribute writer must run before
 * the writer for children, as an XML stream takes attributes only while the start tag is open. On
 * reading, attributes come first, then child elements, then a finish function for work that needs
 * them together. Links to other shapes pass as numbers: taken from the project's shapeIds on
 * writing and left in the ShapeXmlRead on reading. What cannot be used is reported with its line,
 * and a bitmap may ask to be dropped.
 */
#include "core/projectio/ShapeXml_p.h"
#include "core/projectio/BitmapImageForms_p.h"
#include "core/projectio/ShapeFormsShared_p.h"

#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/document/VersionStamp.h"
#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/PathDataText.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/TextShape.h"
#include "core/projectio/ModelMeshText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace {

// Wraps the characters without copying them, so the argument must outlive the result; string
// literals do.
QLatin1String L(const char *s)
{
    return QLatin1String(s);
}

// Flags are stored as integers, and a value other than 0 counts as set.
bool Flag(const QXmlStreamAttributes &a, const char *key)
{
    return XmlAttrInt(a, L(key)) != 0;
}

// Leaves the attribute out unless the shape is marked as linked, has a target, and the target has
// a number of 0 or more in shapeIds. That table must therefore be filled before shapes are
// written.
void WriteLinkId(Project &project, Shape &s, const Shape *target, const char *key,
                 QXmlStreamWriter &w)
{
    if (!(s.editFlags & Shape::Edit_HasLinked) || !target)
        return;
    const auto it = project.shapeIds.find(target);
    if (it != project.shapeIds.end() && it->second >= 0)
        XmlWriteInt(w, L(key), it->second);
}

// Keeps only the number, because the shape it names may not have been read yet. Without the
// attribute linkId is left as it was.
void ReadLinkId(ShapeXmlRead &r, const char *key)
{
    if (r.attrs.hasAttribute(L(key)))
        r.linkId = XmlAttrInt(r.attrs, L(key));
}

// --- text ------------------------------------------------------------------------------------

void WriteText(Project &project, Shape &s, QXmlStreamWriter &w, int)
{
    auto &t = static_cast<TextShape &>(s);
    WriteLinkId(project, s, t.followedPath, "PathID", w);
    // The remembered text is written, not the substitute in t.font, so that the design finds its
    // own font again where that is installed.
    if (t.fontMissing) {
        w.writeAttribute(L("Font"), t.storedFont);
        if (t.storedFontFlags & KXFont::ShxFlag)
            XmlWriteInt(w, L("FontFlags"), t.storedFontFlags);
    } else if (t.font.Flags & KXFont::ShxFlag) {
        // The SHX flag tells ReadText to take the Font attribute as a plain name and not as a
        // QFont description.
        XmlWriteInt(w, L("FontFlags"), t.font.Flags);
        w.writeAttribute(L("Font"), t.font.Name);
    } else {
        w.writeAttribute(L("Font"), t.font.Font.toString());
    }
    w.writeAttribute(L("Str"), t.text);
    if (t.rightToLeft)
        XmlWriteInt(w, L("RTL"), 1);
    XmlWriteG(w, L("H"), t.height, 8);
    XmlWriteG(w, L("LS"), t.letterSpacing, 8);
    XmlWriteG(w, L("LnS"), t.lineSpacing, 8);
    XmlWriteInt(w, L("Ah"), t.alignH);
    XmlWriteInt(w, L("Av"), t.alignV);
    if (t.bold)
        XmlWriteInt(w, L("Bold"), 1);
    if (t.italic)
        XmlWriteInt(w, L("Italic"), 1);
    if (t.oldWidth)
        XmlWriteInt(w, L("OldWidth"), 1);
    XmlWriteInt(w, L("Weld"), t.weld ? 1 : 0);
    if (t.bendDistort)
        XmlWriteInt(w, L("BendDistort"), 1);
    if (t.forceCase)
        XmlWriteInt(w, L("ForceCase"), 1);
    if (t.variableKind != 0)
        XmlWriteInt(w, L("Eval"), t.variableKind);
    if (t.variableOffset != 0)
        XmlWriteInt(w, L("VariableOffset"), t.variableOffset);
    // Handles mean something only for a bent text, and ReadText looks for them only when Bend is
    // present.
    if (t.bend) {
        XmlWriteInt(w, L("Bend"), 1);
        XmlWriteG(w, L("BendPX"), t.bendHandleX, 6);
        XmlWriteG(w, L("BendPY"), t.bendHandleY, 6);
    }
    // Zero or less stands for no limit to write; the attribute is then left out.
    if (t.maxWidth > 0)
        XmlWriteG(w, L("MaxWidth"), t.maxWidth, 6);
    // Written only when off, since ReadText takes a missing attribute as on.
    if (!t.squeeze)
        XmlWriteInt(w, L("SqueezeText"), 0);
    // Has to be an attribute: ReadText needs to know about the outline when it finds the font
    // missing, which is before the child element is reached.
    XmlWriteInt(w, L("HasBackupPath"), 1);
}

void WriteTextChildren(Project &project, Shape &s, QXmlStreamWriter &w, int version)
{
    auto &t = static_cast<TextShape &>(s);
    // With the font missing, the outline kept from the file goes out again in preference to
    // OutlinePath().
    PathShape *outline = t.fontMissing && t.backupPath ? t.backupPath : t.OutlinePath();
    // The outline is written as a shape under another element name, which ReadTextChild
    // recognises.
    if (outline)
        project.WriteShapeXml(outline, version, w, QStringLiteral("BackupPath"));
}

// Tries the preferred font among the system fonts, then among the SHX fonts, and ends with the
// application's default, so a font always comes back. It is returned by value and does not depend
// on the library afterwards.
KXFont SubstituteFont()
{
    FontLibrary &lib = FontLibrary::Global();
    const Prefs *prefs = Prefs::Singleton();
    const QString name = prefs ? prefs->DefaultFontName : QString();
    if (!name.isEmpty()) {
        if (const KXFont *f = lib.FindSystemFont(name))
            return *f;
        if (const KXFont *f = lib.FindShxFont(name))
            return *f;
    }
    // Built by hand because no library entry was found; Name is the lower-case form of the family.
    KXFont font;
    font.Font = QFont();
    font.Family = font.Font.family();
    font.Name = font.Family.toLower();
    return font;
}

void ReadText(Shape &s, ShapeXmlRead &r)
{
    auto &t = static_cast<TextShape &>(s);
    const QXmlStreamAttributes &a = r.attrs;
    // namedPath records that the file named a path, whether or not the number can later be
    // resolved. FinishText uses it to leave such a text unflipped.
    if (a.hasAttribute(L("PathID"))) {
        ReadLinkId(r, "PathID");
        r.namedPath = true;
    }
    const int flags = XmlAttrInt(a, L("FontFlags"));
    const QString fontText = a.value(L("Font")).toString();
    QString name = fontText;
    // An SHX font is looked up by the stored text itself; for a system font only the family within
    // the QFont description counts.
    if (!(flags & KXFont::ShxFlag)) {
        QFont f;
        f.fromString(fontText);
        name = f.family();
    }
    const bool hasBackup = Flag(a, "HasBackupPath");
    FontLibrary &lib = FontLibrary::Global();
    const KXFont *found = (flags & KXFont::ShxFlag) ? lib.FindShxFont(name)
                                                    : lib.FindSystemFont(name);
    if (found) {
        t.font = *found;
    } else {
        // Receives the full stored text too. If the file has an outline, this marks the text as
        // missing its font, and ReadTextChild keeps the outline on that mark.
        shapeforms::NoteMissingFont(t, r.project, name, hasBackup, fontText, flags);
        t.font = SubstituteFont();
    }
    t.SetText(a.value(L("Str")).toString());
    t.rightToLeft = Flag(a, "RTL");
    t.height = XmlAttrFloat(a, L("H"));
    t.letterSpacing = XmlAttrFloat(a, L("LS"));
    t.lineSpacing = XmlAttrFloat(a, L("LnS"));
    t.alignH = XmlAttrInt(a, L("Ah"));
    t.alignV = XmlAttrInt(a, L("Av"));
    t.bold = Flag(a, "Bold");
    t.italic = Flag(a, "Italic");
    const QString &version = r.project.AppVersion;
    // The attribute wins over the version: a 1.4.00 design without it gets the old width, while
    // one with OldWidth="0" does not.
    t.oldWidth = a.hasAttribute(L("OldWidth")) ? Flag(a, "OldWidth")
                                               : !IsVersionAtLeast(version, QStringLiteral("1.5.00"));
    t.weld = Flag(a, "Weld");
    // The same rule with another limit: without the attribute, designs older than 1.3.00 are bent
    // with distortion.
    t.bendDistort = a.hasAttribute(L("BendDistort"))
                        ? Flag(a, "BendDistort")
                        : !IsVersionAtLeast(version, QStringLiteral("1.3.00"));
    t.forceCase = Flag(a, "ForceCase");
    t.variableKind = XmlAttrInt(a, L("Eval"));
    t.variableOffset = XmlAttrInt(a, L("VariableOffset"));
    // Without Bend, the text keeps its present bend state and handles.
    if (a.hasAttribute(L("Bend"))) {
        t.bend = Flag(a, "Bend");
        t.bendActive = t.bend;
        t.bendHandleX = XmlAttrFloat(a, L("BendPX"));
        t.bendHandleY = XmlAttrFloat(a, L("BendPY"));
    }
    t.maxWidth = XmlAttrFloat(a, L("MaxWidth"));
    t.squeeze = a.hasAttribute(L("SqueezeText")) ? Flag(a, "SqueezeText") : true;
}

// False means that the element is not one of this kind and has not been read from; true means it
// has been dealt with, even if the outline was thrown away.
bool ReadTextChild(Shape &s, ShapeXmlRead &r)
{
    if (r.reader.name() != QLatin1String("BackupPath"))
        return false;
    auto &t = static_cast<TextShape &>(s);
    // Held by a smart pointer, so an outline that is not taken over below is deleted on return.
    std::unique_ptr<Shape> read(r.project.ReadShapeXml(r.reader, nullptr));
    if (read) // the backup outline is no shape of the design: nothing may refer to it
        r.project.ForgetReadShape(read.get());
    // Needed only in place of a missing font. The type is tested before the cast because the
    // element could hold another kind of shape.
    if (read && read->Type() == Shape::Type_Path && t.fontMissing) {
        // The text owns its outline, so an earlier one is deleted before the pointer is replaced.
        delete t.backupPath;
        t.backupPath = static_cast<PathShape *>(read.release());
    }
    return true;
}

double ScreenDpi()
{
    // A program running with a plain QCoreApplication has no screens to ask; it gets the 96 below,
    // as does one without a primary screen.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return 96.0;
}

// Runs after the attributes and children, since it changes values that they set: transform, bend
// handles and line spacing.
bool FinishText(Shape &s, ShapeXmlRead &r)
{
    auto &t = static_cast<TextShape &>(s);
    Project &p = r.project;
    // Texts on a path are left alone, whether marked as linked or merely naming a PathID. Projects
    // without mirror settings have nothing to compare.
    if (p.hasMirrorSettings && !(s.editFlags & Shape::Edit_HasLinked) && !r.namedPath) {
        const Prefs *prefs = Prefs::Singleton();
        // Missing preferences count as not mirrored, so a design saved as mirrored is still
        // flipped then.
        const bool prefX = prefs && prefs->MirrorX;
        const bool prefY = prefs && prefs->MirrorY;
        // An axis flips when the two settings differ: mirrorX set in the design but not in the
        // preferences gives sx = -1, and two equal settings give 1.
        const float sx = p.mirrorX != prefX ? -1.0f : 1.0f;
        const float sy = p.mirrorY != prefY ? -1.0f : 1.0f;
        if (sx != 1.0f || sy != 1.0f) {
            XForm scale = XForm::Identity;
            scale.m11 = sx;
            scale.m22 = sy;
            s.SetXForm(XForm::Multiply(scale, s.xform));
            // The handles are stored apart from the transform and have to flip with it; (10, 5)
            // becomes (-10, 5) for a flip in X.
            if (t.bend) {
                t.bendHandleX *= sx;
                t.bendHandleY *= sy;
            }
        }
    }
    // Without a version there is no telling how old the design is, so its spacing is kept.
    if (!p.AppVersion.isEmpty()) {
        // At 96 dots per inch k is 0.75, and at 72 it is 1, where nothing needs to change.
        const double k = 72.0 / ScreenDpi();
        // Scales 100 plus the spacing by k, then takes the 100 off again. For k = 0.75 a spacing
        // of 10 becomes -25 + 7.5 = -17.5, that is 110 scaled to 82.5. Designs from 0.9.00 on are
        // not touched.
        if (k != 1.0 && !IsVersionAtLeast(p.AppVersion, QStringLiteral("0.9.00")))
            t.lineSpacing = float((k - 1) * 100 + k * t.lineSpacing);
    }
    // The outline must be laid out anew from the values just read and adjusted.
    t.MarkOutlineDirty();
    return true;
}

// --- bitmap ----------------------------------------------------------------------------------

void WriteBitmap(Project &project, Shape &s, QXmlStreamWriter &w, int version)
{
    auto &b = static_cast<BitmapShape &>(s);
    WriteLinkId(project, s, b.mask, "MaskID", w);
    // Full sizes go into the file, twice the halves held by the shape; ReadBitmap halves them
    // again.
    XmlWriteG(w, L("W"), double(b.halfWidth) * 2, 8);
    XmlWriteG(w, L("H"), double(b.halfHeight) * 2, 8);
    XmlWriteG(w, L("Gamma"), b.gamma, 8);
    XmlWriteG(w, L("Contrast"), b.contrast, 8);
    XmlWriteG(w, L("Brightness"), b.brightness, 8);
    XmlWriteG(w, L("EnhanceAmount"), b.enhanceAmount, 8);
    XmlWriteInt(w, L("EnhanceRadius"), b.enhanceRadius);
    XmlWriteInt(w, L("EnhanceDenoise"), b.enhanceDenoise);
    w.writeAttribute(L("File"), b.sourcePath);
    // Settles for this format version which of hash and data are written. Data is judged by
    // hasData and not by its length.
    const shapeforms::BitmapImageKeys keys = shapeforms::BitmapImageToWrite(b, project, version);
    if (!keys.sourceHash.isEmpty())
        w.writeAttribute(L("SourceHash"), keys.sourceHash);
    if (keys.hasData)
        w.writeAttribute(L("Data"), QString::fromLatin1(keys.data));
}

void ReadBitmap(Shape &s, ShapeXmlRead &r)
{
    auto &b = static_cast<BitmapShape &>(s);
    const QXmlStreamAttributes &a = r.attrs;
    // Only the number of the mask is taken; b.mask is not set here.
    ReadLinkId(r, "MaskID");
    b.halfWidth = XmlAttrFloat(a, L("W")) / 2;
    b.halfHeight = XmlAttrFloat(a, L("H")) / 2;
    // The image adjustments are read only if present, so an element without them keeps the values
    // the new shape started with.
    if (XmlHasAttr(a, L("Gamma"), true))
        b.gamma = XmlAttrFloat(a, L("Gamma"));
    if (XmlHasAttr(a, L("Contrast"), true))
        b.contrast = XmlAttrFloat(a, L("Contrast"));
    if (XmlHasAttr(a, L("Brightness"), true))
        b.brightness = XmlAttrFloat(a, L("Brightness"));
    if (XmlHasAttr(a, L("EnhanceAmount"), true))
        b.enhanceAmount = XmlAttrFloat(a, L("EnhanceAmount"));
    if (XmlHasAttr(a, L("EnhanceRadius"), true))
        b.enhanceRadius = XmlAttrInt(a, L("EnhanceRadius"));
    if (XmlHasAttr(a, L("EnhanceDenoise"), true))
        b.enhanceDenoise = XmlAttrInt(a, L("EnhanceDenoise"));
    b.sourcePath = a.value(L("File")).toString();

    // Saved before the shape is passed to ReadBitmapImage, so that a warning shows the path as the
    // file gave it.
    const QString givenPath = b.sourcePath;
    QByteArray data;
    QString hash;
    if (a.hasAttribute(L("Data")))
        data = a.value(L("Data")).toString().toLatin1();
    if (a.hasAttribute(L("SourceHash")))
        hash = a.value(L("SourceHash")).toString();
    // Null stands for an absent attribute, which is not the same as an empty one.
    const shapeforms::BitmapImageRead read = shapeforms::ReadBitmapImage(
        b, r.project, a.hasAttribute(L("Data")) ? &data : nullptr,
        a.hasAttribute(L("SourceHash")) ? &hash : nullptr);
    // The table row for bitmaps has no finish function, so the wish to discard the shape travels
    // in r.drop. A missing image only brings a warning, and the bitmap stays.
    if (read == shapeforms::BitmapImageRead::Drop)
        r.drop = true;
    else if (read == shapeforms::BitmapImageRead::Missing)
        r.Warn(QCoreApplication::translate("Project",
                                           "The image %0 of a bitmap (line %1) is missing or "
                                           "cannot be read."),
               givenPath.isEmpty() ? QStringLiteral("(embedded)") : givenPath, r.Line());
}

// --- QR code ---------------------------------------------------------------------------------

void WriteQr(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &q = static_cast<QrCodeShape &>(s);
    XmlWriteG(w, L("W"), double(q.halfWidth) * 2, 8);
    XmlWriteG(w, L("H"), double(q.halfHeight) * 2, 8);
    w.writeAttribute(L("Content"), QString::fromUtf8(q.payload));
    // The offset belongs to a variable code and is written only with it.
    if (q.variable) {
        XmlWriteInt(w, L("Variable"), 1);
        XmlWriteInt(w, L("VariableOffset"), q.variableOffset);
    }
    XmlWriteInt(w, L("ErrorCorrection"), q.errorCorrection);
}

void ReadQr(Shape &s, ShapeXmlRead &r)
{
    auto &q = static_cast<QrCodeShape &>(s);
    const QXmlStreamAttributes &a = r.attrs;
    q.halfWidth = XmlAttrFloat(a, L("W")) / 2;
    q.halfHeight = XmlAttrFloat(a, L("H")) / 2;
    // The payload is UTF-8 bytes, so the text is encoded again. Content, variable state, offset
    // and correction level are set through the shape's own setters.
    q.SetPayload(a.value(L("Content")).toString().toUtf8());
    // Must come before the offset, which is accepted only if the code is variable by then.
    if (a.hasAttribute(L("Variable")))
        q.SetVariable(Flag(a, "Variable"));
    if (a.hasAttribute(L("VariableOffset")) && q.variable)
        q.SetVariableOffset(XmlAttrInt(a, L("VariableOffset")));
    if (a.hasAttribute(L("ErrorCorrection")))
        q.SetErrorCorrection(XmlAttrInt(a, L("ErrorCorrection")));
}

// --- model -----------------------------------------------------------------------------------

QByteArray MeshText(const QVector<Point3> &vertices)
{
    QByteArray out;
    // An estimate of 24 bytes for each vertex, 24000 for a thousand, to spare repeated growth;
    // longer text still fits, as the array grows when needed.
    out.reserve(vertices.size() * 24);
    AppendVert3ListText(out, vertices);
    return out;
}

// Chosen by the element type, so WriteModelChildren can call both lists by the same name.
QByteArray MeshText(const QVector<ModelFace> &faces)
{
    QByteArray out;
    AppendFaceListText(out, faces);
    return out;
}

void WriteModel(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &m = static_cast<ModelShape &>(s);
    // Only the short values are attributes. The transform and the mesh follow as child elements
    // from WriteModelChildren.
    XmlWriteInt(w, L("AsWireframe"), m.asWireframe ? 1 : 0);
    XmlWriteG(w, L("Ppmm"), m.pixelsPerMm, 6);
}

void WriteModelChildren(Project &, Shape &s, QXmlStreamWriter &w, int)
{
    auto &m = static_cast<ModelShape &>(s);
    w.writeTextElement(QStringLiteral("XForm3d"), FormatXForm3dText(m.modelXForm, 6));
    // The mesh texts are plain ASCII, so they go through a writer that takes bytes.
    XmlWriteAsciiTextElement(w, QStringLiteral("Vert3List"), MeshText(m.vertices));
    XmlWriteAsciiTextElement(w, QStringLiteral("FaceList"), MeshText(m.faces));
}

void ReadModel(Shape &s, ShapeXmlRead &r)
{
    auto &m = static_cast<ModelShape &>(s);
    // Both attributes are optional, and a missing one leaves the model's own value.
    if (r.attrs.hasAttribute(L("AsWireframe")))
        m.asWireframe = Flag(r.attrs, "AsWireframe");
    if (r.attrs.hasAttribute(L("Ppmm")))
        m.pixelsPerMm = XmlAttrFloat(r.attrs, L("Ppmm"));
}

bool ReadModelChild(Shape &s, ShapeXmlRead &r)
{
    auto &m = static_cast<ModelShape &>(s);
    // Refers to storage of the reader, so it is compared before readElementText moves the reader
    // on.
    const QStringRef name = r.reader.name();
    if (name == QLatin1String("XForm3d")) {
        // Reads up to the end of the element and ignores elements nested in it, which leaves the
        // reader in place for the next child.
        m.SetXForm3d(ParseXForm3dText(r.reader.readElementText(QXmlStreamReader::SkipChildElements)));
    } else if (name == QLatin1String("Vert3List")) {
        // Parsed straight into the model. Faces may come before vertices in the file, so indices
        // are not checked until FinishModel.
        ParseVert3List(r.reader.readElementText(QXmlStreamReader::SkipChildElements).toUtf8(),
                       m.vertices);
    } else if (name == QLatin1String("FaceList")) {
        ParseFaceList(r.reader.readElementText(QXmlStreamReader::SkipChildElements).toUtf8(),
                      m.faces);
    } else {
        // Nothing has been read from the element at this point, so the caller can still handle it.
        return false;
    }
    return true;
}

bool FinishModel(Shape &s, ShapeXmlRead &r)
{
    auto &m = static_cast<ModelShape &>(s);
    // Faces naming vertices the mesh does not have would be read out of range when drawn.
    QVector<ModelFace> faces;
    // Room for the usual case in which no face is dropped.
    faces.reserve(m.faces.size());
    int dropped = 0;
    // A face is kept only if each index names a vertex. With 8 vertices the valid indices are 0 to
    // 7, so an 8 or a -1 drops the whole face. The order of the others is kept.
    for (const ModelFace &f : m.faces) {
        bool ok = true;
        for (qint32 i : f.indices)
            ok = ok && i >= 0 && i < m.vertices.size();
        if (ok)
            faces.append(f);
        else
            ++dropped;
    }
    // One warning gives the number of faces, however many were dropped.
    if (dropped)
        r.Warn(QCoreApplication::translate("Project",
                                           "%0 faces of a model (line %1) name vertices it "
                                           "does not have and were dropped."),
               QString::number(dropped), r.Line());
    // Called even if nothing was dropped, because the child elements were parsed into the members
    // without going through SetMesh.
    m.SetMesh(m.vertices, faces);
    // The model is kept even if no face is left.
    return true;
}

// --- array -----------------------------------------------------------------------------------

void WriteArray(Project &project, Shape &s, QXmlStreamWriter &w, int)
{
    auto &arr = static_cast<ArrayShape &>(s);
    const auto it = project.arrayIds.find(&arr);
    // An array without an entry in arrayIds gets -1. The attribute is written either way, which
    // matters because ReadArray reads the settings only when it is there.
    XmlWriteInt(w, L("VArrayID"), it != project.arrayIds.end() ? it->second : -1);
    const GridArrayBuilder &g = arr.builder;
    XmlWriteInt(w, L("numCols"), g.columns);
    XmlWriteInt(w, L("numRows"), g.rows);
    XmlWriteG(w, L("colSpace"), g.columnSpacing, 6);
    XmlWriteG(w, L("rowSpace"), g.rowSpacing, 6);
    XmlWriteG(w, L("colShift"), g.columnShift, 6);
    XmlWriteG(w, L("rowShift"), g.rowShift, 6);
    XmlWriteInt(w, L("colSpaceFromCenter"), g.columnSpaceCenters);
    XmlWriteInt(w, L("rowSpaceFromCenter"), g.rowSpaceCenters);
    XmlWriteInt(w, L("colReverseDir"), g.columnReverse);
    XmlWriteInt(w, L("rowReverseDir"), g.rowReverse);
    XmlWriteInt(w, L("colXMirror"), g.columnMirrorAltsX);
    XmlWriteInt(w, L("rowXMirror"), g.rowMirrorAltsX);
    XmlWriteInt(w, L("colYMirror"), g.columnMirrorAltsY);
    XmlWriteInt(w, L("rowYMirror"), g.rowMirrorAltsY);
    XmlWriteInt(w, L("incVariableText"), g.incVariableText);
    XmlWriteInt(w, L("incAmount"), g.variableInc);
    XmlWriteInt(w, L("colShiftByHalf"), g.columnShiftHalf);
    XmlWriteInt(w, L("rowShiftByHalf"), g.rowShiftHalf);
    XmlWriteInt(w, L("randomRotation"), g.randomOrientation);
    XmlWriteInt(w, L("randomSeed"), g.randomSeed);
}

// Reads what WriteArray wrote, by the same keys. A setting whose attribute is missing keeps the
// builder's value; ranges are left to ReadArray.
void ReadArraySettings(GridArrayBuilder &g, const QXmlStreamAttributes &a)
{
    // One small reader for each type of member: integer, float and flag.
    auto i = [&a](const char *key, qint32 &v) {
        if (a.hasAttribute(L(key)))
            v = XmlAttrInt(a, L(key));
    };
    auto f = [&a](const char *key, float &v) {
        if (a.hasAttribute(L(key))) {
            const float x = XmlAttrFloat(a, L(key));
            // An infinite or undefined spacing would spread to the position of the cells, so the
            // old value is kept.
            if (std::isfinite(x))
                v = x;
        }
    };
    auto b = [&a](const char *key, bool &v) {
        if (a.hasAttribute(L(key)))
            v = XmlAttrInt(a, L(key)) != 0;
    };
    i("numCols", g.columns);
    i("numRows", g.rows);
    f("colSpace", g.columnSpacing);
    f("rowSpace", g.rowSpacing);
    f("colShift", g.columnShift);
    f("rowShift", g.rowShift);
    b("colSpaceFromCenter", g.columnSpaceCenters);
    b("rowSpaceFromCenter", g.rowSpaceCenters);
    b("colReverseDir", g.columnReverse);
    b("rowReverseDir", g.rowReverse);
    b("colXMirror", g.columnMirrorAltsX);
    b("rowXMirror", g.rowMirrorAltsX);
    b("colYMirror", g.columnMirrorAltsY);
    b("rowYMirror", g.rowMirrorAltsY);
    b("incVariableText", g.incVariableText);
    i("incAmount", g.variableInc);
    b("colShiftByHalf", g.columnShiftHalf);
    b("rowShiftByHalf", g.rowShiftHalf);
    b("randomRotation", g.randomOrientation);
    i("randomSeed", g.randomSeed);
}

void ReadArray(Shape &s, ShapeXmlRead &r)
{
    auto &arr = static_cast<ArrayShape &>(s);
    // Without this attribute the element carries no array settings, and the builder is left as it
    // is.
    if (r.attrs.hasAttribute(L("VArrayID"))) {
        GridArrayBuilder &g = arr.builder;
        ReadArraySettings(g, r.attrs);
        // Widened to 64 bits before multiplying: 100000 by 100000 is 10000000000, which would
        // overflow 32 bits and could slip under the limit.
        const qint64 cols = g.columns, rows = g.rows;
        // Counts below 1 are refused along with grids above MaxCells, so 0 x 5 is reset too.
        if (cols < 1 || rows < 1 || cols * rows > GridArrayBuilder::MaxCells) {
            r.Warn(QCoreApplication::translate("Project",
                                               "An array of %0 cells (line %1) is beyond "
                                               "what a design can hold; it was reset to one cell."),
                   QStringLiteral("%1 x %2").arg(cols).arg(rows), r.Line());
            // Both counts are reset, even if only one was out of range; spacing and the other
            // settings stay as read.
            g.columns = 1;
            g.rows = 1;
        }
        // Remembers the file's number under the address of the array, in the same table that
        // WriteArray looks in.
        r.project.arrayIds[&arr] = XmlAttrInt(r.attrs, L("VArrayID"));
    }
    const Prefs *prefs = Prefs::Singleton();
    // The design's own mirror flags go first, then the preferences; without either the array is
    // not mirrored.
    if (r.project.hasMirrorSettings) {
        arr.mirrorX = r.project.mirrorX;
        arr.mirrorY = r.project.mirrorY;
    } else {
        arr.mirrorX = prefs && prefs->MirrorX;
        arr.mirrorY = prefs && prefs->MirrorY;
    }
}

const ShapeXmlKind kContentKinds[] = {
    {Shape::Type_Text, WriteText, WriteTextChildren, ReadText, ReadTextChild, FinishText},
    {Shape::Type_Bitmap, WriteBitmap, nullptr, ReadBitmap, nullptr, nullptr},
    {Shape::Type_QrCode, WriteQr, nullptr, ReadQr, nullptr, nullptr},
    {Shape::Type_Model, WriteModel, WriteModelChildren, ReadModel, ReadModelChild, FinishModel},
    {Shape::Type_Array, WriteArray, nullptr, ReadArray, nullptr, nullptr},
};

} // namespace

// Gives null for kinds that are not in this table, such as paths and rectangles. The children,
// child and finish entries of a row may be null too and must be tested before a call.
const ShapeXmlKind *FindContentXmlKind(int type)
{
    for (const ShapeXmlKind &k : kContentKinds) {
        if (k.type == type)
            return &k;
    }
    return nullptr;
}

