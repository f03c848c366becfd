#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "translators/Translator.h"

#include <QColor>
#include "translators/svg/SvgDocument.h"
#include <QHash>
#include <QSet>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class BitmapShape;
class GroupShape;
class PathShape;
struct PathTreeNode;
class QXmlStreamWriter;
class Shape;

// A shape read from a definition, drawn through "use".
struct SvgDefinition
{
    Shape *shape = nullptr; // owned by the translator
    bool hasColour = false;
    QColor colour;
};

// One compound selector: a type, an id, classes and attribute tests.
struct SvgCssCompound
{
    QString type; // empty for any
    QString id;
    QStringList classes;
    QList<QPair<QString, QString>> attributes; // name, value (a null value: presence)
    bool childOfPrevious = false;               // joined to the one before by ">"
    bool never = false;                         // pseudo-classes and the like: no match
};

// One rule of a style sheet, for one selector of its list.
// One declaration of a rule's body.
struct SvgCssDeclaration
{
    QString name;
    QString value; // without "!important"
    bool important = false;
};

struct SvgCssRule
{
    QString selector;
    std::vector<SvgCssCompound> compounds;
    int specificity = 0; // ids 10000, classes and attributes 100, types 1
    QString body;
    std::vector<SvgCssDeclaration> declarations; // the body, read once
};

// What a text element hands down to its runs.
struct SvgTextStyle
{
    float fontSize = 10.0f;
    QColor colour;
    QString family;
    XForm transform;
    bool bold = false;
    bool italic = false;
    int alignV = 2; // 0 top, 1 middle, 2 baseline
    int alignH = 0; // 0 start, 1 middle, 2 end
};

// Reads an SVG document into a group of shapes in design millimetres, each on the layer its
// colour finds. One translator serves one import.
struct SvgStyleCache;

class SVGTranslator : public Translator
{
public:
    // Unit codes of ParseLength.
    enum Unit { UnitNone = 0, UnitMm, UnitCm, UnitIn, UnitPx, UnitPt, UnitPc, UnitPercent };

    SVGTranslator();
    ~SVGTranslator() override;

    QString DisplayName() const override { return QStringLiteral("SVG"); }
    // A GroupShape, or null for a malformed file (after a message box saying where) and for
    // a file without shapes. Gzip-compressed data (.svgz) is inflated first.
    Shape *Import(const char *data, qint64 length) override;

    // --- export (SVGTranslator_Export.cpp) ---
    bool Export(const std::vector<Shape *> &shapes, QIODevice *device) override;
    bool WriteDocument(const std::vector<Shape *> &shapes, QXmlStreamWriter &writer);
    // Sorts one shape tree into shapes written as they are and document-space outlines of
    // fill layers; made outlines and generated copies are kept in exportTemps.
    void CollectShapes(Shape *shape, std::vector<Shape *> &fillList,
                       std::vector<Shape *> &directList);
    void WriteShape(QXmlStreamWriter &writer, Shape *shape);
    void WritePath(QXmlStreamWriter &writer, Shape *shape);
    void WriteEllipse(QXmlStreamWriter &writer, Shape *shape);
    void WriteRect(QXmlStreamWriter &writer, Shape *shape);
    void WriteImage(QXmlStreamWriter &writer, Shape *shape);
    void WriteTransform(QXmlStreamWriter &writer, Shape *shape) const;
    void WriteStyle(QXmlStreamWriter &writer, Shape *shape) const;
    void WriteId(QXmlStreamWriter &writer, Shape *shape) const;
    static void AppendNested(PathShape *target, const PathTreeNode *node,
                             const QMap<Shape *, PathShape *> &map);

    quint8 elementIds = 0;   // every element gets an "id"
    quint8 plainOutput = 0;  // fill-layer shapes written as they are, no compound paths
    qint32 exportCounter = 1;

    // --- lengths and document (SVGTranslator.cpp) ---
    static bool ParseLength(const QString &text, float &value, int &unit);
    float ToMillimetres(float value, int unit) const;
    // A length attribute of a shape in user units: absolute units through the px size,
    // percentages of the nearest viewport (axis 0 width, 1 height, 2 its normalised
    // diagonal), em and ex by the font size. False when absent or unreadable.
    bool UserLength(const SvgElement &element, const char *name, int axis, float &value) const;
    // The element's font size in user units: inherited, 16 where nothing sets one.
    float FontSize(const SvgElement &element) const;
    SvgElement InheritsFrom(const SvgElement &e, QSet<QString> &crossed) const;
    void ReadViewport(const SvgElement &element, XForm &xf);
    void ApplyAxisRule(XForm &xf) const;
    void ReadChildren(const SvgElement &element, const XForm &parent, GroupShape *group,
                      const QColor &colour);
    void ReadGroup(const SvgElement &element, const XForm &parent, GroupShape *group,
                   const QColor &colour);
    void ReadUse(const SvgElement &element, const XForm &parent, GroupShape *group,
                 const QColor &colour);
    void ReadElement(const SvgElement &element, const XForm &parent, GroupShape *group,
                     const QColor &colour);
    void ReadDrawable(const SvgElement &element, const QString &name, const XForm &parent,
                      GroupShape *group, const QColor &colour);
    // A presentation property from the style attribute, the class rules or the attribute
    // (an !important rule of a style sheet before the style attribute).
    QString Property(const SvgElement &element, const QString &name) const;
    void ReadNestedSvg(const SvgElement &element, const XForm &parent, GroupShape *group,
                       const QColor &colour);
    // Maps the user space of an svg or symbol (its viewBox and preserveAspectRatio) into a
    // viewport at x, y of w by h parent units; false for an empty viewport.
    bool ViewportXForm(const SvgElement &element, float x, float y, float w, float h,
                       XForm &out, float &innerW, float &innerH) const;
    void ViewportSize(const SvgElement &element, float &w, float &h) const;
    // A symbol's content is cut to its viewport unless its overflow is visible.
    void ReadViewportContent(const SvgElement &element, const XForm &outer, float x, float y,
                             float w, float h, GroupShape *group, const QColor &colour);
    // A use of an element read from the element itself, under the use's transform.
    void ReadUseTarget(const SvgElement &use, const SvgElement &target, const XForm &xf,
                       GroupShape *group, const QColor &colour);
    void ReadSymbol(const SvgElement &element, const QColor &colour);
    // The first defs child of the element, before the element's other children.
    void ReadDefs(const SvgElement &element, const QColor &colour);
    void ReadDefsElement(const SvgElement &defs, const QColor &colour);
    void StoreDefinition(const SvgElement &element, Shape *shape);
    // Appends to the group, or stores a definition in definition mode without a group.
    void PlaceOrStore(const SvgElement &element, Shape *shape, GroupShape *group);

    // --- styles, colours, transforms (SVGTranslator_Style.cpp) ---
    // The colour the element's shape is filed under: the nearest paint given, by the element
    // or what it inherits from (through a use to the use), its stroke before its fill; black
    // where no fill is given at all. none: it paints nothing (stroke and fill none).
    // False when no paint is given.
    bool ResolveColour(const SvgElement &element, QColor &colour, bool &none) const;
    // The colour of one declaration text: a readable stroke ends the scan, the last readable
    // fill counts otherwise; a fill of none with no stroke sets none, a colour read clears it.
    static bool ColourFromStyle(const QString &text, QColor &colour, bool &none);
    // Whether the element, or what it inherits from, sets a stroke that paints nothing.
    bool StrokeSetToNone(const SvgElement &element) const;
    // Whether the element, or what it inherits from, sets a fill that paints nothing.
    bool FillSetToNone(const SvgElement &element) const;
    // The nearest stroke (or fill) given for the element is none or no paint.
    bool PaintSetToNone(const SvgElement &element, bool strokeSide) const;
    // A paint value: colours, currentColor, and url() references to gradients and patterns
    // (their first colour), with the fallback after them.
    bool PaintColour(const SvgElement &element, const QString &text, QColor &colour) const;
    bool ReferenceColour(const QString &id, QColor &colour, int hops) const;
    QString ClassStyle(const SvgElement &element) const;
    // The style sheet rules that match the element, found on first use.
    const std::vector<const SvgCssRule *> &MatchingRules(const SvgElement &element) const;
    // The strongest non-empty value the style sheets or the style attribute give the property:
    // the attribute's !important declarations, the sheets' !important ones, the attribute's
    // others, then the sheets' others (the last of a block, the most specific rule first).
    QString Declared(const SvgElement &element, const QString &name) const;
    void ReadStyleSheet(const SvgElement &element);
    static bool ParseColour(const QString &text, QColor &colour);
    // ParseColour that leaves colour untouched when the text is no colour.
    static bool ParseFillColour(const QString &text, QColor &colour);
    static bool NamedColour(const QString &text, QColor &colour);
    static XForm ParseTransform(const SvgElement &element);
    // The element's own transform: its CSS transform property, else its attribute.
    XForm ElementTransform(const SvgElement &element) const;

    // --- shapes (SVGTranslator_Shapes.cpp) ---
    void ReadPath(const SvgElement &element, const XForm &parent, GroupShape *group,
                  const QColor &colour);
    void ReadPoly(const SvgElement &element, const XForm &parent, GroupShape *group,
                  const QColor &colour, bool closed);
    void ReadCircle(const SvgElement &element, const XForm &parent, GroupShape *group,
                    const QColor &colour);
    void ReadEllipse(const SvgElement &element, const XForm &parent, GroupShape *group,
                     const QColor &colour);
    void ReadRect(const SvgElement &element, const XForm &parent, GroupShape *group,
                  const QColor &colour);
    void ReadLine(const SvgElement &element, const XForm &parent, GroupShape *group,
                  const QColor &colour);
    // The element's transform (its own list, then the parent's) and its colour; false when
    // the element is not drawn (no colour, or a transform beyond the float range).
    bool BeginElement(const SvgElement &element, const XForm &parent, const QColor &colour,
                      XForm &xf, QColor &resolved) const;
    // Files a circle, ellipse or rectangle under its colour, places it and hands it over.
    void PlaceParametric(const SvgElement &element, Shape *shape, const XForm &xf,
                         const QColor &colour, GroupShape *group);
    static void AddLine(const Point2 &point, const XForm &xf, PathShape &path);
    static void AddCubic(const Point2 &c1, const Point2 &c2, const Point2 &end, const XForm &xf,
                         PathShape &path);

    // --- text (SVGTranslator_Text.cpp) ---
    void ReadText(const SvgElement &element, const XForm &parent, GroupShape *group,
                  const QColor &colour);
    void ReadTextNode(const SvgNode &node, Point2 &pen, SvgTextStyle style, GroupShape *group);
    // What a text, tspan or textPath element sets: colour, font, anchor, position and shifts.
    void ReadTextAttributes(const SvgElement &element, Point2 &pen, SvgTextStyle &style);
    // The shifts of a dx or dy list in user units (an unreadable one is 0).
    QVector<float> ShiftsOf(const SvgElement &element, const char *name) const;
    // The characters of a textPath laid along the path it names, in one run; at the pen,
    // with a note, where the path cannot be followed.
    void ReadTextPath(const SvgElement &element, Point2 &pen, const SvgTextStyle &style,
                      GroupShape *group);
    static QMap<QString, QString> InheritedStyle(const SvgElement &element);
    static bool CssProperty(const QString &declarations, const QString &name, QString &value);

    // --- images and clip paths (SVGTranslator_Image.cpp) ---
    void ReadImage(const SvgElement &element, const XForm &parent, GroupShape *group,
                   const QColor &colour);
    void PlaceImage(const SvgElement &element, const XForm &parent, GroupShape *group,
                    const QColor &colour, BitmapShape *bitmap);

    // --- clip paths (SVGTranslator_Clip.cpp) ---
    // Cuts what an element with clip-path url(#id) drew into content to the clip's area:
    // closed shapes by intersection, open paths to their pieces inside, pictures by a mask;
    // what lies wholly outside goes. Notes what it could not clip.
    void ClipContent(const SvgElement &element, const QString &id, const XForm &parent,
                     GroupShape *content);
    // Cuts content to area (any shape tree in design space, not kept) in the same way.
    void ClipToShape(Shape *area, GroupShape *content);
    // Stores a clipPath element's shapes as the definition of its id, in the clip's user
    // space without its own transform, and the fill rule of each.
    void ReadClipPath(const SvgElement &element);
    // The clip area (placed in design space) with its shapes of the nonzero rule as loops
    // that fill the same by the even-odd rule.
    std::unique_ptr<Shape> WithClipRules(std::unique_ptr<Shape> area, const QString &id) const;
    // Whether a clip path's child fills by the nonzero rule (clip-rule), not even-odd.
    bool NonZeroClipRule(const SvgElement &element) const;
    // Notes a closed shape of the element as painting only its outline when its fill is none,
    // so that a clip cuts its stroke, not its area.
    void NoteOutlineOnly(const SvgElement &element, const Shape *shape);
    // Links mask (owned by group from now on) to the bitmap as its crop, on the tool layer.
    void AttachMask(BitmapShape *bitmap, Shape *mask, GroupShape *group);

    // What the last import left out because of its limits (empty when nothing).
    const QString &Warning() const { return warning; }
    // Linked shapes of the result (bitmaps and their clip-path masks, texts and the paths
    // they follow); added to the current project when the import succeeds.
    const std::vector<std::pair<Shape *, Shape *>> &MaskLinks() const { return maskLinks; }

    float pointSize = 0.35277778f;
    float pixelSize = 0.26458333f;
    qint64 inflateLimit;  // bytes a compressed document may unpack to
    qint64 useCopyLimit;  // shapes that "use" may copy in all

private:
    // A length converted for text and image sizes: cm, in, pt and pc to millimetres, others
    // as written.
    float TextLength(float value, int unit) const;
    // An x or y offset of a viewport or a use: converted by its unit, 0 when absent.
    float OffsetLength(const QString &text) const;
    // Takes every shape of a tree out of the colour buckets.
    void Unfile(Shape *shape);
    void NoteLimit(const QString &text);
    // Puts each path a text of the result follows beside its text, linked to it.
    void PlaceTextGuides(GroupShape *result);
    void NoteDepthLimit();

    std::vector<SvgCssRule> cssRules; // in the order of the style sheets
    // The rules matching each node of the document, as a number of a list in ruleLists
    // (0: not matched yet); cleared when the rules change. Elements styled alike share a list.
    mutable std::vector<quint32> elementRules;
    // Each list: the most specific (then the latest) rule last.
    mutable std::deque<std::vector<const SvgCssRule *>> ruleLists;
    mutable std::map<std::vector<const SvgCssRule *>, quint32> ruleListNumbers;
    mutable const SvgDocument *rulesDocument = nullptr; // whose nodes elementRules numbers
    mutable quint64 rulesGeneration = 0;                // and which tree read there
    void ForgetMatchedRules() const;
    // The declarations of the style attributes of the last few elements asked about, each
    // read once (forgotten with the matched rules).
    mutable std::shared_ptr<SvgStyleCache> styleCache;
    const SvgStyleCache &StyleOf(const SvgElement &element, int &slot) const;
    QMap<QString, SvgDefinition> definitions;
    QHash<QString, SvgElement> idElements; // every element with an id, first one wins
    QHash<QString, SvgElement> activeUses; // ids being read through use now, and the use
    SvgElement contextElement;             // the use whose content is being read
    bool cycleFound = false;                // a use led back to one being read
    bool hidden = false;                    // visibility:hidden where the walk is
    XForm documentTransform;
    float viewportW = 0.0f, viewportH = 0.0f; // nearest viewport in user units
    bool definitionMode = false;
    bool clipGeometry = false; // reading a clip path: unpainted shapes count
    QSet<QString> activeClips; // ids of the clip paths being read
    QHash<QString, std::vector<bool>> clipNonZero; // per clip, its leaves' fill rule
    QSet<const Shape *> outlineOnly; // drawn shapes of no fill, while they live
    int clippedReads = 0;            // content being read for a clip to cut
    int depth = 0;              // element nesting of the walk
    // The walk's share of the progress: the document's size, elements walked.
    qint64 documentBytes = 0;
    int walked = 0;
    qint64 expandedShapes = 0;  // shapes copied by "use" so far
    QString warning;
    std::vector<std::pair<Shape *, Shape *>> maskLinks;
    std::vector<Shape *> textGuides; // paths that texts follow, owned until placed
    QMap<const Shape *, qint32> exportNumbers;
    std::vector<Shape *> exportTemps; // owned while an export runs
    std::vector<Shape *> arrayCopies; // generated copies, deleted after the export
};
