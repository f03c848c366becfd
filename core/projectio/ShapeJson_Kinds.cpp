/*
 * Converts nine kinds of shape to and from the members of a JSON object, with one table row for
 * each kind. FindShapeJsonKind picks the row by type, and the functions in it work on a Shape cast
 * to that kind. Reading takes two steps that share one ShapeJsonRead: the read function takes
 * plain values and list numbers, then the finish function, where the row has one, takes the long
 * lists and decides whether the shape is kept. Path lists also pass through the project, where
 * they are stored and looked up under their numbers.
 */
#include "core/projectio/ShapeJson_p.h"

#include "core/base/JsonRead.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ArraySettingsJson.h"
#include "core/projectio/BitmapImageForms_p.h"
#include "core/projectio/ModelMeshText.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/PathListsById_p.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

namespace {

// Widening a float to double is exact, so the JSON object holds the very value of the member.
void Put(QJsonObject &obj, const char *key, float value)
{
    obj.insert(QLatin1String(key), double(value));
}

// The result matters to GetHalf, which leaves its target alone when this returns false.
bool Get(const QJsonObject &obj, const char *key, float &value)
{
    return JsonReadFloat(obj, QLatin1String(key), value);
}

// A full size read into a half size.
void GetHalf(const QJsonObject &obj, const char *key, float &half)
{
    // Read into a local first, so that half changes only on success: a stored 25 gives 12.5, and
    // when Get returns false the old half stays.
    float full = 0.0f;
    if (Get(obj, key, full))
        half = full / 2;
}

void WriteEllipse(Project &, Shape &s, QJsonObject &o, int)
{
    // The cast is unchecked. It holds because the function is reached through the kKinds row of
    // the matching type, and the same goes for the other functions in that table.
    auto &e = static_cast<EllipseShape &>(s);
    Put(o, "Rx", e.radiusX);
    Put(o, "Ry", e.radiusY);
}

void ReadEllipse(Shape &s, ShapeJsonRead &r)
{
    // The results of Get are not looked at: a radius that is not read raises no warning and does
    // not drop the shape.
    auto &e = static_cast<EllipseShape &>(s);
    Get(r.obj, "Rx", e.radiusX);
    Get(r.obj, "Ry", e.radiusY);
}

void WriteRect(Project &, Shape &s, QJsonObject &o, int)
{
    auto &rect = static_cast<RectShape &>(s);
    // The file holds full sizes and the shape holds halves: a halfWidth of 12.5 is written as 25,
    // and GetHalf turns it back. The corner radius is written as it is.
    o.insert(QStringLiteral("W"), double(rect.halfWidth) * 2);
    o.insert(QStringLiteral("H"), double(rect.halfHeight) * 2);
    Put(o, "Cr", rect.cornerRadius);
}

void ReadRect(Shape &s, ShapeJsonRead &r)
{
    auto &rect = static_cast<RectShape &>(s);
    GetHalf(r.obj, "W", rect.halfWidth);
    GetHalf(r.obj, "H", rect.halfHeight);
    Get(r.obj, "Cr", rect.cornerRadius);
}

void WritePolygon(Project &, Shape &s, QJsonObject &o, int)
{
    auto &p = static_cast<PolygonShape &>(s);
    // These are radii, written without the doubling that the rectangle's sizes get.
    Put(o, "Rx", p.radiusX);
    Put(o, "Ry", p.radiusY);
    o.insert(QStringLiteral("N"), p.sides);
}

void ReadPolygon(Shape &s, ShapeJsonRead &r)
{
    auto &p = static_cast<PolygonShape &>(s);
    Get(r.obj, "Rx", p.radiusX);
    Get(r.obj, "Ry", p.radiusY);
    JsonReadInt(r.obj, QStringLiteral("N"), p.sides);
}

// --- path -------------------------------------------------------------------------------

void WritePath(Project &, Shape &s, QJsonObject &o, int)
{
    auto &path = static_cast<PathShape &>(s);
    QByteArray text;
    // Both lists are stored as one string each, built by the helpers that also serve as the
    // counterpart of ParseVertList and ParsePrimList in FinishPath.
    AppendVertListText(text, path.verts.Data());
    o.insert(QStringLiteral("VertList"), QString::fromLatin1(text));
    // The buffer is used again, so it must be emptied or the primitive list would begin with the
    // vertex text.
    text.clear();
    AppendPrimListText(text, path.prims.Data(), path.verts.size());
    o.insert(QStringLiteral("PrimList"), QString::fromLatin1(text));
}

// Takes the list numbers before FinishPath looks at the lists themselves, since a path may give a
// number in place of its list.
void ReadPathIds(Shape &s, ShapeJsonRead &r)
{
    auto &path = static_cast<PathShape &>(s);
    Project &project = r.project;
    // PrimID comes first because the return below leaves early when there is no usable VertID, and
    // FinishPath still needs primNumber then.
    JsonReadInt(r.obj, QStringLiteral("PrimID"), r.primNumber);
    if (!JsonReadInt(r.obj, QStringLiteral("VertID"), r.vertNumber) || r.vertNumber < 0)
        return;
    // Reached with a number of 0 or more. Vertices gained here are what FinishPath starts from,
    // and a VertList in the object takes their place.
    pathlists::AdoptVerts(project, r.vertNumber, path);
}

// Settles the vertices first, then the primitives, because primitives are checked against the
// vertex count. Returning false drops the path.
bool FinishPath(Shape &s, ShapeJsonRead &r)
{
    auto &path = static_cast<PathShape &>(s);
    Project &project = r.project;
    QString text;
    if (JsonReadString(r.obj, QStringLiteral("VertList"), text)) {
        // Parsing works on a copy, so a bad number leaves the path with the vertices it had.
        QVector<Vert> verts = path.verts.Data();
        if (ParseVertList(QStringView(text), verts)) {
            path.verts = verts;
            // Stored under the number of this path once the text has parsed; a list that failed to
            // parse is not stored.
            pathlists::StoreVerts(project, r.vertNumber, path);
        } else {
            r.Warn(QCoreApplication::translate("Project", "bad number in path data"));
        }
    }
    if (JsonReadString(r.obj, QStringLiteral("PrimList"), text)) {
        QVector<Prim> prims = path.prims.Data();
        // Counts primitives left out for naming a vertex that does not exist. They cost a warning,
        // while the rest of the list is still used; a bad number, in contrast, rejects the whole
        // list.
        int dropped = 0;
        // The size must be that of the final vertex list, which is why VertList is handled above.
        if (ParsePrimList(QStringView(text), path.verts.size(), prims, &dropped)) {
            if (dropped > 0)
                r.Warn(QCoreApplication::translate("Project", "Error: prim uses bad vert index"));
            path.prims = prims;
            pathlists::StorePrims(project, r.primNumber, path);
        } else {
            r.Warn(QCoreApplication::translate("Project", "bad number in path data"));
        }
    }
    // Still empty means that no PrimList gave primitives, so the number is tried. With PrimID 7
    // and no PrimList, list 7 is fetched from the pool when the project shares pools, otherwise
    // from primListsById. An unknown number there leaves the path empty, and it is dropped below.
    if (r.primNumber >= 0 && path.prims.isEmpty()) {
        if (project.PoolSharing()) {
            path.prims = project.primPool.FindPrimsById(r.primNumber);
        } else {
            const auto it = project.primListsById.find(r.primNumber);
            if (it != project.primListsById.end())
                path.prims = it->second;
        }
    }
    // A list taken by number may name vertices this path does not have.
    if (!path.HasValidIndices()) {
        // Indices are checked again here because the count given to ParsePrimList covers lists
        // read from text, not those fetched by number.
        r.Warn(QCoreApplication::translate("Project", "Error: prim uses bad vert index"));
        return false;
    }
    // A path needs both lists. The general message is left out when warned is already set, as the
    // cause has then been reported.
    if (path.verts.isEmpty() || path.prims.isEmpty()) {
        if (!r.warned)
            r.Warn(QCoreApplication::translate("Project", "path without vertices or primitives dropped"));
        return false;
    }
    // Registered last, so that a path dropped by one of the returns above is not known to the
    // project by its address.
    project.RegisterPathShape(&path);
    return true;
}

// --- array ------------------------------------------------------------------------------

void WriteArray(Project &, Shape &s, QJsonObject &o, int)
{
    // The settings belong to the array's builder; the mirror flags set in ReadArray are not
    // written here.
    ArraySettings::WriteJson(static_cast<ArrayShape &>(s).builder, o);
}

void ReadArray(Shape &s, ShapeJsonRead &r)
{
    auto &array = static_cast<ArrayShape &>(s);
    // Stays -1 when the member cannot be read. The settings are then skipped and the builder keeps
    // its values, as it does for a negative number.
    int number = -1;
    if (JsonReadInt(r.obj, QStringLiteral("VArrayID"), number) && number >= 0) {
        // ReadJson reports through this text; an empty one means there is nothing to warn about.
        QString message;
        ArraySettings::ReadJson(array.builder, r.obj, &message);
        if (!message.isEmpty())
            r.Warn(message);
    }
    Project &project = r.project;
    // The flags saved with the project win over the preferences. With neither at hand the array
    // keeps its own.
    if (project.hasMirrorSettings) {
        array.mirrorX = project.mirrorX;
        array.mirrorY = project.mirrorY;
    } else if (const Prefs *prefs = Prefs::Singleton()) {
        array.mirrorX = prefs->MirrorX;
        array.mirrorY = prefs->MirrorY;
    }
}

// --- QR code ----------------------------------------------------------------------------

void WriteQrCode(Project &, Shape &s, QJsonObject &o, int)
{
    auto &q = static_cast<QrCodeShape &>(s);
    o.insert(QStringLiteral("W"), double(q.halfWidth) * 2);
    o.insert(QStringLiteral("H"), double(q.halfHeight) * 2);
    // The payload is held as UTF-8 bytes and stored as text; ReadQrCode encodes it to UTF-8 again.
    o.insert(QStringLiteral("Content"), QString::fromUtf8(q.payload));
    if (q.variable) {
        o.insert(QStringLiteral("Variable"), true);
        o.insert(QStringLiteral("VariableOffset"), q.variableOffset);
    }
    o.insert(QStringLiteral("ErrorCorrection"), q.errorCorrection);
}

void ReadQrCode(Shape &s, ShapeJsonRead &r)
{
    auto &q = static_cast<QrCodeShape &>(s);
    GetHalf(r.obj, "W", q.halfWidth);
    GetHalf(r.obj, "H", q.halfHeight);
    QString content;
    if (JsonReadString(r.obj, QStringLiteral("Content"), content))
        q.payload = content.toUtf8();
    // Must be read before the offset, which is taken only for a variable code, just as it is
    // written only for one.
    JsonReadBool(r.obj, QStringLiteral("Variable"), q.variable);
    if (q.variable)
        JsonReadInt(r.obj, QStringLiteral("VariableOffset"), q.variableOffset);
    // Starts from the present level and is kept within 0 to 3: a stored 7 becomes 3 and -2 becomes
    // 0.
    int level = q.errorCorrection;
    if (JsonReadInt(r.obj, QStringLiteral("ErrorCorrection"), level))
        q.errorCorrection = qBound(0, level, 3);
}

// --- model -------------------------------------------------------------------------------

void WriteModel(Project &, Shape &s, QJsonObject &o, int)
{
    auto &m = static_cast<ModelShape &>(s);
    o.insert(QStringLiteral("AsWireframe"), m.asWireframe);
    Put(o, "Ppmm", m.pixelsPerMm);
    // The transform and both mesh lists are texts, which FinishModel parses.
    o.insert(QStringLiteral("XForm3d"), FormatXForm3dText(m.XForm3dRef(), 6));
    QByteArray text;
    AppendVert3ListText(text, m.vertices);
    o.insert(QStringLiteral("Vert3List"), QString::fromLatin1(text));
    text.clear();
    AppendFaceListText(text, m.faces);
    o.insert(QStringLiteral("FaceList"), QString::fromLatin1(text));
}

void ReadModel(Shape &s, ShapeJsonRead &r)
{
    auto &m = static_cast<ModelShape &>(s);
    // Only the plain values are taken here; transform and mesh wait for FinishModel.
    JsonReadBool(r.obj, QStringLiteral("AsWireframe"), m.asWireframe);
    Get(r.obj, "Ppmm", m.pixelsPerMm);
}

bool FinishModel(Shape &s, ShapeJsonRead &r)
{
    auto &m = static_cast<ModelShape &>(s);
    QString text;
    if (JsonReadString(r.obj, QStringLiteral("XForm3d"), text))
        m.SetXForm3d(ParseXForm3dText(text));
    // Copies again, so that a failed parse leaves the mesh untouched. A list missing from the
    // object keeps the one the model has.
    QVector<Point3> vertices = m.vertices;
    QVector<ModelFace> faces = m.faces;
    bool ok = true;
    if (JsonReadString(r.obj, QStringLiteral("Vert3List"), text))
        ok = ParseVert3List(text.toUtf8(), vertices);
    // Faces are not parsed once the vertices have failed. Both lists reach SetMesh together or not
    // at all, so new faces are never paired with old vertices because of a bad number.
    if (ok && JsonReadString(r.obj, QStringLiteral("FaceList"), text))
        ok = ParseFaceList(text.toUtf8(), faces);
    if (!ok)
        r.Warn(QCoreApplication::translate("Project", "bad number in model data"));
    else
        m.SetMesh(vertices, faces);
    // Bad mesh text costs a warning, not the shape.
    return true;
}

// --- bitmap ------------------------------------------------------------------------------

void WriteBitmap(Project &project, Shape &s, QJsonObject &o, int formatVersion)
{
    auto &b = static_cast<BitmapShape &>(s);
    o.insert(QStringLiteral("W"), double(b.halfWidth) * 2);
    o.insert(QStringLiteral("H"), double(b.halfHeight) * 2);
    Put(o, "Gamma", b.gamma);
    Put(o, "Contrast", b.contrast);
    Put(o, "Brightness", b.brightness);
    Put(o, "EnhanceAmount", b.enhanceAmount);
    o.insert(QStringLiteral("EnhanceRadius"), b.enhanceRadius);
    o.insert(QStringLiteral("EnhanceDenoise"), b.enhanceDenoise);
    o.insert(QStringLiteral("File"), b.sourcePath);
    // Decides for this format version whether the image goes out as a hash, as data, or both. The
    // data test is on hasData, so data that is present but empty is still written.
    const shapeforms::BitmapImageKeys keys =
        shapeforms::BitmapImageToWrite(b, project, formatVersion);
    if (!keys.sourceHash.isEmpty())
        o.insert(QStringLiteral("SourceHash"), keys.sourceHash);
    if (keys.hasData)
        o.insert(QStringLiteral("Data"), QString::fromLatin1(keys.data));
}

void ReadBitmap(Shape &s, ShapeJsonRead &r)
{
    auto &b = static_cast<BitmapShape &>(s);
    const QJsonObject &o = r.obj;
    GetHalf(o, "W", b.halfWidth);
    GetHalf(o, "H", b.halfHeight);
    Get(o, "Gamma", b.gamma);
    Get(o, "Contrast", b.contrast);
    Get(o, "Brightness", b.brightness);
    Get(o, "EnhanceAmount", b.enhanceAmount);
    JsonReadInt(o, QStringLiteral("EnhanceRadius"), b.enhanceRadius);
    JsonReadInt(o, QStringLiteral("EnhanceDenoise"), b.enhanceDenoise);
    JsonReadString(o, QStringLiteral("File"), b.sourcePath);
    // Copied before ReadBitmapImage gets the shape, so that the warning names the path given in
    // the object.
    const QString givenPath = b.sourcePath;
    QString text, hash;
    const bool hasData = JsonReadString(o, QStringLiteral("Data"), text);
    const bool hasHash = JsonReadString(o, QStringLiteral("SourceHash"), hash);
    const QByteArray data = text.toLatin1();
    // The sizes read stay: loading sets the natural size, the file's size is the shown one.
    const float halfWidth = b.halfWidth, halfHeight = b.halfHeight;
    // A null pointer tells an absent member from one that is present but empty.
    const shapeforms::BitmapImageRead read = shapeforms::ReadBitmapImage(
        b, r.project, hasData ? &data : nullptr, hasHash ? &hash : nullptr);
    if (read == shapeforms::BitmapImageRead::Drop)
        r.drop = true;
    else if (read == shapeforms::BitmapImageRead::Missing)
        r.Warn(QCoreApplication::translate("Project", "The image %1 of a bitmap is missing or cannot be read.")
                   .arg(givenPath.isEmpty() ? QStringLiteral("(embedded)") : givenPath));
    // Put back after the image is loaded, which is why both were saved before the call.
    b.halfWidth = halfWidth;
    b.halfHeight = halfHeight;
}

bool FinishBitmap(Shape &, ShapeJsonRead &r)
{
    // ReadBitmap cannot reject the shape itself, so it sets drop and the refusal is given here.
    return !r.drop;
}

// Bitmap links ("MaskID") and shared images read by "SourceHash" join with the save context.
const ShapeJsonKind kKinds[] = {
    {Shape::Type_Text, WriteTextJson, ReadTextJson, FinishTextJson},
    {Shape::Type_Path, WritePath, ReadPathIds, FinishPath},
    {Shape::Type_Ellipse, WriteEllipse, ReadEllipse, nullptr},
    {Shape::Type_Rect, WriteRect, ReadRect, nullptr},
    {Shape::Type_Polygon, WritePolygon, ReadPolygon, nullptr},
    {Shape::Type_Array, WriteArray, ReadArray, nullptr},
    {Shape::Type_QrCode, WriteQrCode, ReadQrCode, nullptr},
    {Shape::Type_Model, WriteModel, ReadModel, FinishModel},
    {Shape::Type_Bitmap, WriteBitmap, ReadBitmap, FinishBitmap},
};

} // namespace

// Gives null for a type without a row, so the result must be tested, and so must finish, which is
// null in several rows. The pointer refers to the constant table and is not to be freed.
const ShapeJsonKind *FindShapeJsonKind(int type)
{
    for (const ShapeJsonKind &k : kKinds) {
        if (k.type == type)
            return &k;
    }
    return nullptr;
}
