#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"
#include "translators/Translator.h"
#include "translators/pdf/PDFObject.h"
#include "translators/pdf/PdfLimits.h"
#include "translators/pdf/PdfOperands.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

class BitmapShape;
class GroupShape;
class ImportClipArea;
class PathShape;
class Shape;

// Parameters of one image of a PDF or Illustrator file.
struct ImageInfo
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 bitsPerComponent = 0;
    qint32 predictor = 0;
    QByteArray colorSpace;
    QByteArray filter;
    qint32 k = 0;
    quint8 blackIsOne = 0;
    quint8 blackSeparation = 0;
    PDFObject_Stream *lookup = nullptr;
    QByteArray lookupBase;
};

int RgbToGray(int r, int g, int b);
int CmykToGray(int c, int m, int y, int k);
void SplitOperatorTokens(const QByteArray &line, QList<QByteArray> &tokens);
// The same tokens as views into the line; a string whose escaped brackets are replaced lives in
// `rewritten`.
void SplitOperatorViews(std::string_view line, std::vector<std::string_view> &tokens,
                        std::deque<QByteArray> &rewritten);
// Removes trailing NUL, tab, CR, LF and space and leading NUL, space and tab bytes.
QByteArray TrimLineEnds(const QByteArray &bytes);
void AppendTiffShortEntry(QByteArray &bytes, quint16 tag, quint16 value);
void AppendTiffLongEntry(QByteArray &bytes, quint16 tag, quint32 value);

// Whether every number of the path lies so far inside the float range that no bounds made of
// them can overflow, under a plain transform.
bool PdfNearFinite(const PathShape &path);

// Asks which page of a document of `count` pages to import (1-based); false when cancelled.
// The main window installs the dialog; without one the first page is taken.
using PdfPageAsker = bool (*)(int count, int &page);
void SetPdfPageAsker(PdfPageAsker asker);
// Whether the page choice should take the next page without asking (the Control key).
using PdfNextPageQuery = bool (*)();
void SetPdfNextPageQuery(PdfNextPageQuery query);
// The process-wide remembered page number (0 at start).
int &PdfRememberedPage();

// Reads PDF documents, PostScript-based Illustrator and EPS files into shapes in design
// millimetres. One translator serves one import.
class AITranslator : public Translator
{
public:
    AITranslator();
    ~AITranslator() override;

    QString DisplayName() const override { return QStringLiteral("Illustrator"); }
    // The streams it reads keep viewing the bytes until they are decoded: the objects are
    // read only while the bytes are there.
    Shape *Import(const char *data, qint64 length) override;
    // An Illustrator 5 file, written by AIExporter.
    bool Export(const std::vector<Shape *> &shapes, QIODevice *device) override;

    // --- objects (AITranslator_Objects.cpp) ---
    bool ReadAllObjects();
    bool ReadIndirectObject(qint32 number, qint32 generation);
    bool ReadObjectHeaderLine(QByteArray &out);
    bool ReadLine(QByteArray &out);
    PDFObject *ParseObject();
    PDFObject *ParseDictionary();
    PDFObject *ParseArray();
    PDFObject *ParseLiteralString();
    PDFObject *ParseHexString();
    PDFObject *ParseInteger();
    PDFObject *ParseReal();
    PDFObject *ParseReference();
    PDFObject *ParseStream(PDFObject_Dictionary *dict);
    void ReadNameToken(QByteArray &out);
    bool ReadObjectStream(PDFObject_Stream *stream);
    PDFObject *GetDictEntry(const PDFObject_Dictionary *dict, const QByteArray &key,
                            qint32 kind) const;
    PDFObject_Dictionary *FindDictionaryByName(const QByteArray &key, const QByteArray &name) const;
    PDFObject *Resolve(PDFObject *object) const;
    // A stream's decoded data, decoded at the first call within what the import may still
    // unpack.
    const QByteArray &StreamData(PDFObject_Stream *stream);
    void StoreObject(qint32 number, std::unique_ptr<PDFObject> object);

    // --- driver (AITranslator.cpp) ---
    Shape *ImportPage(int pageIndex, bool aiOnly);
    int FindPage(PDFObject_Dictionary *node, int pageIndex, PDFObject_Dictionary *&page,
                 int depth = 0);
    bool HasEmbeddedAIData();
    void SetPageBox(float x0, float y0, float x1, float y1);
    Point2 MapPoint(float x, float y) const;

    // --- operators (AITranslator_Operators.cpp) ---
    void RunContentStream(PDFObject_Dictionary *owner, const QByteArray &content, qint64 start);
    bool RunOperatorLine(std::string_view line, PathShape *&path, Point2 &point, int &vertex,
                         PDFObject_Dictionary *owner);
    bool RunOperatorLine(const QByteArray &line, PathShape *&path, Point2 &point, int &vertex,
                         PDFObject_Dictionary *owner);

    // --- images (AITranslator_Images.cpp) ---
    bool ReadImageInfo(PDFObject_Dictionary *dict, const QByteArray &data, ImageInfo &info);
    QImage DecodeImage(const ImageInfo &info, const QByteArray &data);
    std::unique_ptr<BitmapShape> ImportImageXObject(PDFObject_Dictionary *dict, const QByteArray &data);
    void ReadInlineImage(PDFObject_Dictionary *owner, const QByteArray &content, qint64 &offset);
    std::unique_ptr<BitmapShape> MakeImageShape(const QImage &image, const Point2 &offset);
    void ReadRasterImage();

    // --- PostScript and private data (AITranslator_PostScript.cpp) ---
    Shape *ImportPostScript();
    bool ReadHeaderComments();
    void SkipToEndProlog();
    void SkipToEndSetup();
    Shape *ImportPrivateData(PDFObject_Dictionary *priv);
    bool AppendStreamData(PDFObject *object, QByteArray &bytes);
    // A nested import of bytes in a fresh translator; null past the nesting limit.
    Shape *ImportNested(const QByteArray &bytes, float *aiVersionOut = nullptr);

    const std::map<qint32, std::unique_ptr<PDFObject>> &Objects() const { return objects; }
    float AIVersion() const { return aiVersion; }
    const Point2 &OriginOffset() const { return originOffset; }
    const QColor &StrokeColor() const { return strokeColor; }
    const QColor &FillColor() const { return fillColor; }
    // Set by the reader when the file was refused for its structure (a cycle, a limit).
    const QString &Failure() const { return failure; }
    // What the import could not do as the file says (shown after a successful import).
    const QString &Warning() const { return warning; }
    // Nesting level of this translator in the imports that contain it.
    int nestingLevel = 0;
    // For files named as PostScript (eps, ps): PostScript that Illustrator did not write is
    // refused instead of read as Illustrator operators.
    bool illustratorPostScriptOnly = false;
    // Bytes that decoding may still produce in this import and the ones nested in it.
    qint64 decodeBudget = kPdfMaxTotalDecodedBytes;

    // --- state (members shared by the readers) ---
    const char *data = nullptr;
    qint64 length = 0;
    qint64 pos = 0;
    quint8 isPdf = 0, isPostScript = 0, isEpsCandidate = 0;
    float aiVersion = 0.0f;
    Rect2 pageBox;
    Point2 originOffset;
    float canvasScale = 1.0f;
    std::map<qint32, std::unique_ptr<PDFObject>> objects;
    PdfOperandStack operands;
    std::vector<std::string_view> lineTokens; // the tokens of the line being run
    std::deque<QByteArray> lineStore;         // bytes of tokens the line had to rewrite
    int lineDepth = 0;                        // lines being run, a form's inside its caller's
    QColor strokeColor{0, 0, 0, 255};
    QColor fillColor{0, 0, 0, 255};
    int colorSpaceKind = 1;
    XForm transform;
    std::vector<XForm> transformStack;
    // What a Q without its q returns to: the page's placement, or a form's starting state;
    // the stacks' entries below stackFloor belong to the pages and forms outside.
    XForm baseTransform;
    size_t stackFloor = 0;
    std::vector<PathShape *> pending;
    // Clip areas in design space, all of which a painted shape is cut to; saved by q.
    std::vector<std::shared_ptr<const ImportClipArea>> clipAreas;
    std::vector<std::vector<std::shared_ptr<const ImportClipArea>>> clipStack;
    std::vector<std::shared_ptr<const ImportClipArea>> baseClips;
    quint8 clipPending = 0; // W or W* seen: the pending paths clip from the next paint or n
    // A shape was placed that PdfNearFinite did not pass: the finished page is walked for
    // numbers past the float range.
    bool placedUnchecked = false;
    std::unique_ptr<GroupShape> root;
    GroupShape *current = nullptr;
    quint8 inLayer = 0, layerShown = 0;
    quint8 rasterMode = 0, textSkip = 0;
    QByteArray rasterEndMarker;

private:
    void ClearObjects();
    // True (with the failure set) past the nesting limit of arrays and dictionaries.
    bool TooDeep();
    void FailTooLarge();
    void SkipSpace();
    // The page's PieceInfo/Illustrator/Private dictionary, or null.
    PDFObject_Dictionary *PrivateDataOf(PDFObject_Dictionary *page) const;
    void ClearPending();
    // Makes the pending paths the next clip area when W or W* asked for it.
    void TakeClip();
    // Adds a finished shape to the current group, cut to the clip areas.
    void PlaceClipped(Shape *shape, const QColor *colour);
    void Note(const QString &text);
    void Fail(const QString &text);
    bool Paint(std::string_view op, PathShape *&path, int &vertex);
    void SetColor(bool fill, const QColor &colour);
    void ColorSpaceOperator(const QByteArray &name, PDFObject_Dictionary *owner);
    void PlaceXObject(const QByteArray &name, PDFObject_Dictionary *owner);
    // A form's /Matrix, the identity when it has none that can be read.
    XForm FormMatrix(const PDFObject_Dictionary *form) const;
    // An entry of the page or, inherited, of the page-tree nodes above it.
    PDFObject *InheritedEntry(PDFObject_Dictionary *page, const QByteArray &key, qint32 kind) const;
    // From user space to the page as viewers show it: the crop box (within the media box)
    // turned by /Rotate, its lower left corner at the origin; size is the page so placed.
    XForm PagePlacement(PDFObject_Dictionary *page, Point2 &size) const;
    float Number(int index) const;
    PDFObject_Dictionary *Catalog() const;
    Shape *FinishRoot(bool keepEmpty);

    int nesting = 0;           // array and dictionary depth while parsing
    bool viewInput = false;    // streams view the bytes handed to Import instead of copying
    int formDepth = 0;
    int formPlacements = 0;
    std::set<const PDFObject *> activeForms;
    QString failure;
    QString warning;
    float sx = 1.0f, sy = 1.0f, ox0 = 0.0f, oy0 = 0.0f;
    // Number look-ahead: where the last scan found its deciding byte.
    qint64 lookStart = -1, lookEnd = -1;
    char lookByte = 0;
    std::vector<const PDFObject *> pageTreePath; // nodes FindPage is inside of
    size_t pageTreeVisits = 0;
};
