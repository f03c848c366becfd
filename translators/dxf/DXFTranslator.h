#pragma once

#include "core/fonts/KXFont.h"
#include "core/geometry/Point2.h"
#include "translators/Translator.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

class GroupShape;
class ImportStream;
class PathShape;
class QIODevice;
class Shape;

struct DxfLayer
{
    QString handle;
    QString name;
    QColor colour;
    qint32 colourIndex = 0;
    quint32 trueColour = 0;
    qint32 flags = 0;
    bool visible = true;
    bool hasTrueColour = false;
};

struct DxfTextStyle
{
    QString name;
    float height = 0.0f;
    float widthFactor = 1.0f;
    QString fontFile;
    QString fontFamily;
};

struct DxfLineType
{
    QString name;
    float patternLength = 0.0f;
    std::vector<float> elements; // negative: a gap
};

struct DxfBlock
{
    QByteArray name;
    std::unique_ptr<GroupShape> group;
    std::set<QByteArray> referenced; // blocks inserted in this one, not yet resolved
    qint64 shapeCount = -1;          // shapes a copy holds, counted once the group is final
    std::map<QByteArray, int> leftOut; // entities a copy would hold and cannot draw, by kind
    ~DxfBlock();
};

struct DxfPendingInsert
{
    QByteArray name;
    Shape *placeholder = nullptr; // empty path standing where the copy goes
    GroupShape *parent = nullptr;
    Point2 point;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f; // degrees
    // An array of copies (MINSERT): columns along the block's x axis, rows along its y
    // axis, spaced in millimetres under the rotation and not scaled.
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    DxfBlock *parentBlock = nullptr; // the block the insert stands in, if any
};

// DXF colour index to red, green, blue.
struct AciColour
{
    quint8 r, g, b;
};
extern const AciColour AciColorTable[256];

// Reads the text form of DXF into a group of shapes in millimetres, each on the layer its
// colour finds. One translator serves one import.
class DXFTranslator : public Translator
{
public:
    DXFTranslator();
    ~DXFTranslator() override;

    QString DisplayName() const override { return QStringLiteral("AutoCAD DXF"); }
    // A GroupShape, or null: without an ENTITIES section or shapes, and after a message box
    // for a binary, damaged or cut-short file.
    Shape *Import(const char *data, qint64 length) override;
    // The same read from the device as it goes: what it holds is what it draws and a window
    // of the file.
    Shape *ImportFrom(QIODevice &device) override;
    // An R12 drawing, written by DxfR12Exporter.
    bool Export(const std::vector<Shape *> &shapes, QIODevice *device) override;

    // Adds n entities of a kind left out to the counts: by kind for the first
    // kDxfMaxLeftOutKinds kinds, the rest under the empty kind.
    static void CountLeftOut(std::map<QByteArray, int> &counts, const QByteArray &kind, int n);

    // Millimetres per drawing unit of the DXFUnits codes.
    static float UnitScaleOf(int code);
    void SetUnits(int code) { unitScale = UnitScaleOf(code); }

    // What the last import left out or why it failed (empty when nothing).
    const QString &Warning() const { return warning; }
    const QString &Error() const { return error; }

    // Test and benchmark switches: the literal forms of the indexed steps (same results).
    bool blockIndex = true;      // block inserts resolved by one ordered pass
    bool memoisedBasis = true;   // spline basis values kept per parameter
    qint64 insertCopyLimit;      // shapes that block inserts may copy in all
    int dashLimit;               // dashes per LINE

    // --- reading (DXFTranslator.cpp) ---
    Shape *Read(ImportStream &in);
    // Where each section the import reads starts, found in one pass.
    void IndexSections();
    // The reading position, and back to one taken before.
    qint64 Mark() const;
    void Rewind(qint64 mark);
    bool NextLine(QByteArray &buffer);
    // One group-code pair; false at the end of the data or at a code line that is no number.
    bool ReadPair(int &code, QByteArray &value);
    bool PeekCode(int &code);
    // The next pair of the entity or table entry being read; false at its end (the next
    // code 0, left unread).
    bool NextEntityPair(int &code, QByteArray &value);
    // The same for entities read in two stages: pairs before the first code 10 are common
    // codes, applied here; the pairs from it on are the caller's.
    bool NextGeometryPair(int &code, QByteArray &value, bool &geometry);
    // To the start of the section the index found; false when there is none.
    bool FindSection(const char *name);
    void ReadHeader();
    void ReadTables();
    void ReadObjects();
    void ReadEntities(bool blocks);
    void ReadLayer();
    void ReadTextStyle();
    void ReadLineType();
    void ReadDictionary();
    void ReadXRecord();
    void AutoCloseShapes(GroupShape *result);
    // Shared by every entity reader: handle, layer, visibility, colour.
    void ApplyCommonCode(int code, const QByteArray &value);
    void ReadDimension();

    // --- geometry (DXFTranslator_Geometry.cpp) ---
    void ReadLineEntity();
    void ReadCircle();
    void ReadArc();
    void ReadEllipse();
    void ReadLwPolyline();
    void ReadPolyline();
    static void AddBulgeArc(const Point2 &p1, const Point2 &p2, float bulge, PathShape &path,
                            bool mirrored);

    // --- blocks (DXFTranslator_Blocks.cpp) ---
    void BeginBlock();
    void EndBlock();
    void ReadInsert();
    void ResolveBlockInserts();

    // --- text (DXFTranslator_Text.cpp) ---
    void ReadText();
    void ReadAttrib();
    void ReadMText();
    KXFont ResolveFont(const QString &name) const;

    // --- splines (DXFTranslator_Spline.cpp) ---
    void ReadSpline();

    // A drawing coordinate and length in millimetres.
    double X(double v) const { return double(unitScale) * (v - extMinX); }
    double Y(double v) const { return double(unitScale) * (v - extMinY); }
    double Len(double v) const { return double(unitScale) * v; }

    // Import context.
    std::map<QString, QString> xrecordTexts;
    std::map<QString, QString> mtextDictionaries;
    bool autoDetectUnits = true;
    float unitScale = 1.0f;
    GroupShape *currentGroup = nullptr;
    bool inBlock = false;
    std::unique_ptr<DxfBlock> openBlock;
    Point2 blockBase;
    std::map<QByteArray, std::unique_ptr<DxfBlock>> blocks;
    std::map<QByteArray, std::vector<DxfPendingInsert>> pendingInserts;
    QColor currentColour;
    DxfLayer currentLayer;
    bool entityVisible = true;
    std::map<QString, DxfLayer> layers;
    std::map<QString, DxfTextStyle> textStyles;
    std::map<QString, DxfLineType> lineTypes;
    double extMinX = 0, extMinY = 0, extMaxX = 0, extMaxY = 0;
    QByteArray codeLine;
    ImportStream *stream = nullptr;
    // The data ends here: after the EOF pair, or at a line too long for a DXF.
    qint64 dataEnd = 0;
    qint64 longLineAt = -1; // where that line starts, -1 none
    std::map<QByteArray, qint64> sectionStart;
    qint32 entityHandle = -1;

private:
    // Files a new shape under the current colour.
    void BeginShape(Shape *shape);
    // Appends a filed shape to the current group, or unfiles and deletes it.
    void EndShape(Shape *shape, bool keep);
    // The section reader stopped before its ENDSEC.
    void NoteDamage();
    void NoteLimit(const QString &text);
    // An entity of this kind was read and not drawn; the warning counts them by kind.
    void NoteLeftOut(const char *kind);
    void ReportLeftOut();
    void DropPending(const std::vector<DxfPendingInsert> &list);
    void DropPendingIn(const GroupShape *group);
    void PlaceCopy(DxfBlock &block, const DxfPendingInsert &insert);
    bool CanCopy(DxfBlock &block);
    // Every cell of the insert's array that the copy limit allows, each added after the last
    // (after `after` first, or at the end when null); the left-out entities of the copies go
    // to the parent block or, outside blocks, to the warning.
    void PlaceCells(DxfBlock &block, const DxfPendingInsert &insert, GroupShape *parent,
                    Shape *after);
    void ResolveLiteral();
    void ResolveIndexed();
    void ReadTextEntity(bool attrib);

    QColor emitColour;   // colour the shape being built was filed under
    bool damaged = false;
    qint64 copiedShapes = 0;
    std::map<QByteArray, int> leftOut;
    QString warning;
    QString error;
};
