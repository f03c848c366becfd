#pragma once

#include "core/fonts/KXFont.h"
#include "core/geometry/Rect2.h"
#include "core/shapes/Shape.h"

#include <QPainterPath>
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
    bool PropertyInfo(int index, ShapePropertyInfo &info) const override;
    bool GetFloatProperty(int index, float &value) const override;
    bool GetIntProperty(int index, int &value) const override;
    bool SetFloatProperty(int index, float value) override;
    bool SetIntProperty(int index, int value) override;
    void InvalidateChildren() override {}
    void SetXForm(const XForm &xf) override;
    void Translate(const Point2 &offset) override;
    bool IsClosedArea() override { return !font.IsShx(); }
    void NotifyOwner() override;

    // Base fields, then every member of the text (outline and backup path cloned).
    void CopyFrom(const TextShape &other);
    bool FollowsPath() const { return followedPath != nullptr; }
    // Tabs become blanks; recounts the lines, marks the outline dirty and notifies.
    void SetText(const QString &value);

    // --- layout (TextLayout*.cpp) ---
    // Replaces the cached outline from the current settings.
    void RebuildOutline();
    // Uniform scale of the maximum-width rule (cached until the next notification).
    float SqueezeFactor();
    // Origin of line i in text coordinates; count -1 measures the whole line.
    Point2 LinePosition(const QString &line, int i, int count, float *lineSqueeze);
    // Appends the elements of path: (x, y) becomes t applied to (kx x, ky y).
    void AppendPainterPath(const QPainterPath &path, const Point2 &scale, const XForm &t);
    // Bend of a point about the circle (centre, radius = distance of the centre from the
    // line): the mapped point, and the tangent angle in *angle.
    static Point2 BendPoint(const Point2 &pt, const Point2 &centre, float lineRadius,
                            float *angle);
    void LayoutBentLine(const QString &line, const Point2 &pos, float lineSqueeze);
    void WarpPainterPath(const QPainterPath &path, const Point2 &scale, const XForm &t,
                         const Point2 &centre, float lineRadius);
    void WarpShxPath(const PathShape &path, const Point2 &centre, float lineRadius);
    void LayoutOnPath();

    // --- editing queries ---
    Point2 CaretPoint(int index, bool world);
    int CharIndexAt(const Point2 &world);
    int CharIndexOnLine(int index, int lineDelta);
    std::pair<Point2, Point2> CaretSegment(int index) const;
    float CharWidth(const QString &str, int index);

    // --- variable content (VariableText*.cpp) ---
    // The text the layout shows: the raw text or its expansion, upper case when forced.
    QString DisplayText() const;
    static QString FormatCsvFields(const QString &pattern, int record);
    static QString FormatSerial(const QString &format, int value);
    QString ExpandVariableText(const QString &pattern) const;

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

private:
    // Size 100, letter spacing, bold and italic on the own font before measuring.
    void PrepareFont();
    // Line width in font units (advance, or tight width plus the spacing).
    qreal LineWidth(const QString &line, int count);
    // Replaces the outline by its weld when that keeps the text's extent.
    void WeldOutline();
    // Appends the glyphs of a system-font string under scale and transform.
    void AppendGlyphs(const QString &str, const Point2 &scale, const XForm &t);
    // Appends an SHX string path under scale then t, baked.
    void AppendShxString(const QString &str, const Point2 &scale, const XForm &t);
    // Integer and float sets of "Squeeze" and "Max Width": both mark sets and notify.
    void ScalingPropertyChanged();

    // Set while the layout runs: texts that follow each other (or themselves) get the
    // outline as far as it is built instead of rebuilding it under the running layout.
    bool m_layingOut = false;
};
