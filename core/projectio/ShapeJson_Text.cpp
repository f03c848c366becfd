/*
 * Writes and reads the members of a text shape in JSON, including its font and a stored outline
 * that stands in when the font is missing. ReadTextJson resolves the font first, and this decides
 * whether the text is marked as missing its font. FinishTextJson relies on that mark to keep or
 * discard the outline, then adjusts the text for mirror settings that differ from the preferences.
 * WriteFont closes the circle by writing what the file once said for such a text, not the name of
 * the substitute.
 */
#include "core/projectio/ShapeJson_p.h"
#include "core/projectio/ShapeFormsShared_p.h"

#include "core/base/JsonRead.h"
#include "core/document/Project.h"
#include "core/document/VersionStamp.h"
#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <QCoreApplication>

#include <memory>

namespace {

// A flag that is off leaves no member at all, so an absent key stands for false.
void PutFlag(QJsonObject &o, const char *key, bool on)
{
    if (on)
        o.insert(QLatin1String(key), true);
}

// Chooses between three forms: the remembered text of a missing font, the plain name of an SHX
// font, or the full QFont description.
void WriteFont(const TextShape &t, QJsonObject &o)
{
    if (t.fontMissing) {
        o.insert(QStringLiteral("Font"), t.storedFont);
        // Flags are written only when the SHX bit is set; ReadFont starts from 0 and so takes a
        // font without them as a system font.
        if (t.storedFontFlags & KXFont::ShxFlag)
            o.insert(QStringLiteral("FontFlags"), t.storedFontFlags);
    } else if (t.font.IsShx()) {
        o.insert(QStringLiteral("FontFlags"), t.font.Flags);
        o.insert(QStringLiteral("Font"), t.font.Name);
    } else {
        o.insert(QStringLiteral("Font"), t.font.Font.toString());
    }
}

// The library's font named by the file, or a substitute with the warning; a text with a
// stored outline remembers what the file said.
void ReadFont(TextShape &t, ShapeJsonRead &r)
{
    // Stays 0 when the object has no flags, which selects the system font lookup.
    int flags = 0;
    JsonReadInt(r.obj, QStringLiteral("FontFlags"), flags);
    QString text;
    JsonReadString(r.obj, QStringLiteral("Font"), text);
    const bool shx = (flags & KXFont::ShxFlag) != 0;
    QString name = text;
    // A system font is stored as a QFont description, from which the family is taken:
    // "Sans,12,..." gives "Sans". An SHX text is the name itself. An empty text is not parsed, as
    // the family of a default QFont would then pass for the stored name.
    if (!shx && !text.isEmpty()) {
        QFont parsed;
        parsed.fromString(text);
        name = parsed.family();
    }
    bool hasBackup = false;
    JsonReadBool(r.obj, QStringLiteral("HasBackupPath"), hasBackup);

    const FontLibrary &library = FontLibrary::Global();
    if (const KXFont *found = shx ? library.FindShxFont(name) : library.FindSystemFont(name)) {
        // Copied from the library, and the return leaves fontMissing as it is.
        t.font = *found;
        return;
    }
    // Gets the whole stored text beside the short name: the name is for the warning, the text is
    // what WriteFont puts back on a later save.
    shapeforms::NoteMissingFont(t, r.project, name, hasBackup, text, flags);
    // Without preferences, or when their default font is not among the system fonts, the
    // application font below is used.
    const Prefs *prefs = Prefs::Singleton();
    if (const KXFont *substitute = prefs ? library.FindSystemFont(prefs->DefaultFontName) : nullptr) {
        t.font = *substitute;
    } else {
        KXFont fallback;
        fallback.Font = QFont(); // the application default
        fallback.Family = fallback.Name = fallback.Font.family();
        t.font = fallback;
    }
}

} // namespace

void WriteTextJson(Project &project, Shape &s, QJsonObject &o, int formatVersion)
{
    auto &t = static_cast<TextShape &>(s);
    WriteFont(t, o);
    o.insert(QStringLiteral("Str"), t.text);
    PutFlag(o, "RTL", t.rightToLeft);
    o.insert(QStringLiteral("H"), double(t.height));
    o.insert(QStringLiteral("LS"), double(t.letterSpacing));
    o.insert(QStringLiteral("LnS"), double(t.lineSpacing));
    o.insert(QStringLiteral("Ah"), t.alignH);
    o.insert(QStringLiteral("Av"), t.alignV);
    PutFlag(o, "Bold", t.bold);
    PutFlag(o, "Italic", t.italic);
    PutFlag(o, "OldWidth", t.oldWidth);
    PutFlag(o, "BendDistort", t.bendDistort);
    PutFlag(o, "ForceCase", t.forceCase);
    o.insert(QStringLiteral("Weld"), t.weld);
    // Members with their usual value are left out: zero for these two, no bend, no positive
    // maximum width, and squeezing switched on.
    if (t.variableKind != 0)
        o.insert(QStringLiteral("Eval"), t.variableKind);
    if (t.variableOffset != 0)
        o.insert(QStringLiteral("VariableOffset"), t.variableOffset);
    if (t.bend) {
        o.insert(QStringLiteral("Bend"), true);
        o.insert(QStringLiteral("BendPX"), double(t.bendHandleX));
        o.insert(QStringLiteral("BendPY"), double(t.bendHandleY));
    }
    if (t.maxWidth > 0)
        o.insert(QStringLiteral("MaxWidth"), double(t.maxWidth));
    if (!t.squeeze)
        o.insert(QStringLiteral("SqueezeText"), false);
    // ReadFont looks at this member before the outline is read, as NoteMissingFont needs it to
    // mark the text.
    o.insert(QStringLiteral("HasBackupPath"), true);
    // Remains an empty object when the text has no outline, so the member is present either way.
    QJsonObject backup;
    if (PathShape *outline = t.OutlinePath())
        project.WriteShapeJson(outline, formatVersion, backup);
    o.insert(QStringLiteral("BackupPath"), backup);
}

void ReadTextJson(Shape &s, ShapeJsonRead &r)
{
    auto &t = static_cast<TextShape &>(s);
    const QJsonObject &o = r.obj;
    // Comes first so that font and fontMissing are settled before the other members are set.
    ReadFont(t, r);
    QString text;
    if (JsonReadString(o, QStringLiteral("Str"), text))
        t.SetText(text);
    JsonReadBool(o, QStringLiteral("RTL"), t.rightToLeft);
    JsonReadFloat(o, QStringLiteral("H"), t.height);
    JsonReadFloat(o, QStringLiteral("LS"), t.letterSpacing);
    JsonReadFloat(o, QStringLiteral("LnS"), t.lineSpacing);
    JsonReadInt(o, QStringLiteral("Ah"), t.alignH);
    JsonReadInt(o, QStringLiteral("Av"), t.alignV);
    JsonReadBool(o, QStringLiteral("Bold"), t.bold);
    JsonReadBool(o, QStringLiteral("Italic"), t.italic);
    JsonReadBool(o, QStringLiteral("OldWidth"), t.oldWidth);
    // Must follow the read above, because designs older than 1.5.00 get the old width whatever the
    // member says.
    if (!IsVersionAtLeast(r.project.AppVersion, QStringLiteral("1.5.00")))
        t.oldWidth = true;
    JsonReadBool(o, QStringLiteral("BendDistort"), t.bendDistort);
    JsonReadBool(o, QStringLiteral("ForceCase"), t.forceCase);
    JsonReadBool(o, QStringLiteral("Weld"), t.weld);
    JsonReadInt(o, QStringLiteral("Eval"), t.variableKind);
    JsonReadInt(o, QStringLiteral("VariableOffset"), t.variableOffset);
    bool bend = false;
    // The handles are read only along with a readable Bend, and bendActive starts out equal to it.
    if (JsonReadBool(o, QStringLiteral("Bend"), bend)) {
        t.bend = t.bendActive = bend;
        JsonReadFloat(o, QStringLiteral("BendPX"), t.bendHandleX);
        JsonReadFloat(o, QStringLiteral("BendPY"), t.bendHandleY);
    }
    JsonReadFloat(o, QStringLiteral("MaxWidth"), t.maxWidth);
    JsonReadBool(o, QStringLiteral("SqueezeText"), t.squeeze);
}

bool FinishTextJson(Shape &s, ShapeJsonRead &r)
{
    auto &t = static_cast<TextShape &>(s);
    const QJsonValue backup = r.obj.value(QLatin1String("BackupPath"));
    if (backup.isObject()) {
        // Owned here until it is handed to the text, so an outline that is not wanted is deleted
        // at the end of the block.
        std::unique_ptr<Shape> path(r.project.ReadShapeJson(backup.toObject(), nullptr));
        // The outline is kept only for a missing font; with the font present the text is laid out
        // from it.
        if (path && path->Type() == Shape::Type_Path && t.fontMissing) {
            // The text holds its outline by raw pointer, so the old one is deleted before it is
            // replaced.
            delete t.backupPath;
            t.backupPath = static_cast<PathShape *>(path.release());
        } else if (path) {
            ForgetWaitingSources(r.project, path.get()); // never handed to an array later
        }
    }
    t.MarkOutlineDirty(); // laid out again with the members and font read
    // A text not laid on a path is pre-flipped for a design saved under other mirror flags.
    const Prefs *prefs = Prefs::Singleton();
    // Needs mirror flags on both sides to compare. Either the link flag or a PathID member marks a
    // text on a path, even before the link is resolved.
    if (r.project.hasMirrorSettings && prefs && !(t.editFlags & Shape::Edit_HasLinked)
        && !r.obj.contains(QLatin1String("PathID"))) {
        // Each axis flips where the two settings differ. With only X differing, sx is -1 and sy is
        // 1, and a bend handle at (10, 5) moves to (-10, 5).
        const float sx = r.project.mirrorX != prefs->MirrorX ? -1.0f : 1.0f;
        const float sy = r.project.mirrorY != prefs->MirrorY ? -1.0f : 1.0f;
        if (sx != 1.0f || sy != 1.0f) {
            t.SetXForm(XForm::Multiply(XForm(sx, 0, 0, sy, 0, 0), t.xform));
            if (t.bend) {
                t.bendHandleX *= sx;
                t.bendHandleY *= sy;
            }
        }
    }
    return true;
}
