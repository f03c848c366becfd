#pragma once

#include "core/fonts/KXFont.h"
#include "core/geometry/Rect2.h"
#include "core/shapes/Shape.h"

#include <QString>
#include <QVector>

#include <utility>

// A string in a font. All geometry comes from one cached outline path that the layout
// builds on demand. Project file keys are given beside the members.
class TextShape : public Shape
{
public:
    TextShape();
    ~TextShape() override;

    int Type() const override { return Type_Text; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    int PropertyCount() const override { return 5; }
    void SetXForm(const XForm &xf) override;
    void Translate(const Point2 &offset) override;
    bool IsClosedArea() override { return !font.IsShx(); }
    void NotifyOwner() override;

    // Base fields, then every member of the text (outline and backup path cloned).
    void CopyFrom(const TextShape &other);
    bool FollowsPath() const { return followedPath != nullptr; }

    KXFont font;                    // "Font", "FontFlags"
    float height = 0.0f;            // "H"; set by the creator
    float letterSpacing = 0.0f;     // "LS"
    float lineSpacing = 0.0f;       // "LnS", percent
    qint32 alignH = ALIGN_H_LEFT;   // "Ah"; set by the creator
    qint32 alignV = ALIGN_V_TOP;    // "Av"; set by the creator
    qint32 variableKind = 0;        // "Eval"
    bool italic = false;            // "Italic"
    bool bold = false;              // "Bold"
    bool weld = true;               // "Weld"
    bool bendDistort = false;       // "BendDistort"
    bool rightToLeft = false;       // "RTL"
    bool oldWidth = false;          // "OldWidth"
    bool forceCase = false;         // "ForceCase"
    float maxWidth = 0.0f;          // "MaxWidth", 0 = no limit
    bool squeeze = true;            // "SqueezeText"
    bool bendHandleShown = false;   // computed by the layout
    bool bend = false;              // "Bend"
    bool bendActive = false;        // computed by the layout
    float bendHandleX = 100.0f;     // "BendPX"
    float bendHandleY = 0.0f;       // "BendPY"
    qint32 variableOffset = 0;      // "VariableOffset"
    float squeezeCache = 1.0f;
    bool squeezeCacheInvalid = true;
    Shape *followedPath = nullptr;  // "PathID", not owned
    bool fontMissing = false;
    PathShape *backupPath = nullptr; // "BackupPath", owned
    QString storedFont;             // "Font" while the font is missing
    qint32 storedFontFlags = 0;     // "FontFlags" while the font is missing
    QString text;                   // "Str"
    qint32 lineCount = 0;
    QVector<std::pair<Point2, Point2>> caretSegments;
    PathShape *outline = nullptr;   // owned layout result
};
