/*
 * Imports Illustrator, PostScript and PDF data as one group of shapes, and passes exports on to
 * AIExporter. Import detects the format from the first bytes, then either reads PostScript or
 * loads the PDF objects, picks a page and calls ImportPage. That method prefers embedded
 * Illustrator data and otherwise runs the page content, with FinishRoot checking and releasing the
 * group built meanwhile. Errors are passed along in one failure text, which the steps test before
 * going on and which Import shows at the end.
 */
#include "translators/pdf/AITranslator.h"
#include "translators/pdf/AIExporter.h"

#include "core/base/WorkArea.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/pdf/PdfDebug.h"
#include "translators/pdf/PdfLimits.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Millimetres in one point, 25.4 / 72.
constexpr float kPointMm = 0.35277778f;

// Hooks shared by all translators in the process. While they are null, a document of several pages
// opens at page 1 unless Control is held, and the keyboard itself is asked about Control.
PdfPageAsker g_pageAsker = nullptr;
PdfNextPageQuery g_nextPageQuery = nullptr;

bool ControlHeld()
{
    if (g_nextPageQuery)
        return g_nextPageQuery();
    // Keyboard state exists only with a GUI application. In a console program the cast gives null
    // and the key counts as not held.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    return false;
}

// Accepts an integer or a real object and reports through ok, which is set on each call. Null or
// another kind gives 0 with ok false, and a reference is not followed.
float NumberOf(const PDFObject *o, bool &ok)
{
    ok = true;
    if (o && o->kind == PDFObject::Kind_Int)
        return float(static_cast<const PDFObject_Int *>(o)->value);
    if (o && o->kind == PDFObject::Kind_Real)
        return static_cast<const PDFObject_Real *>(o)->value;
    ok = false;
    return 0.0f;
}

// Whether LeaveOutNonFinite would surely leave nothing out of the group: plain transforms and
// only paths that PdfNearFinite passes. Anything else is left to its full test.
bool SurelyFinite(GroupShape &group)
{
    // A transform could carry even a small coordinate out of range, so only an identity passes
    // this quick test. A false answer does not mean that something is wrong, just that the slower
    // search is needed.
    if (!(group.xform == XForm::Identity))
        return false;
    for (Shape *child = group.FirstChild(); child; child = GroupShape::NextSibling(child)) {
        if (child->Type() == Shape::Type_Group) {
            if (!SurelyFinite(*static_cast<GroupShape *>(child)))
                return false;
            continue;
        }
        if (child->Type() != Shape::Type_Path || !PdfNearFinite(*static_cast<PathShape *>(child)))
            return false;
    }
    return true;
}

} // namespace

bool PdfNearFinite(const PathShape &path)
{
    constexpr float kFar = 1e15f;
    // The bound lies far below the float limit of about 3.4e38, which leaves room for later
    // arithmetic. NaN fails both comparisons, so it is caught without a test of its own.
    auto near = [](const Point2 &p) { return std::fabs(p.x) <= kFar && std::fabs(p.y) <= kFar; };
    if (!(path.xform == XForm::Identity))
        return false;
    for (const Vert &v : path.verts)
        if (!near(v.pos) || !near(v.in) || !near(v.out))
            return false;
    return true;
}

void SetPdfPageAsker(PdfPageAsker asker)
{
    g_pageAsker = asker;
}

void SetPdfNextPageQuery(PdfNextPageQuery query)
{
    g_nextPageQuery = query;
}

// Number of the page last imported from a document of several pages, counted from 1, with 0 before
// the first. It is shared by all imports, so holding Control steps through a file: after page 3
// comes page 4.
int &PdfRememberedPage()
{
    static int page = 0;
    return page;
}

AITranslator::AITranslator() = default;

AITranslator::~AITranslator()
{
    ClearPending();
    root.reset();
    ClearObjects();
}

void AITranslator::ClearObjects()
{
    objects.clear();
}

// The pending paths are owned through plain pointers. The list is emptied after the deletes so
// that a second call, such as the one in the destructor, finds nothing to free again.
void AITranslator::ClearPending()
{
    for (PathShape *p : pending)
        delete p;
    pending.clear();
}

void AITranslator::Fail(const QString &text)
{
    // The first message is kept, since later failures tend to follow from it. A text that is not
    // empty also serves as the signal to stop.
    if (failure.isEmpty())
        failure = text;
}

PDFObject_Dictionary *AITranslator::Catalog() const
{
    return FindDictionaryByName("Type", "Catalog");
}

// Takes corners in points and stores the box in millimetres, mirrored where the preferences ask
// for it: 72 points becomes 25.4, or the area width less 25.4. The origin offset is derived from
// the stored box, so it has to come second.
void AITranslator::SetPageBox(float x0, float y0, float x1, float y1)
{
    Rect2::SetFromCoords(pageBox, sx * kPointMm * x0 + ox0, sy * kPointMm * y0 + oy0,
                         sx * kPointMm * x1 + ox0, sy * kPointMm * y1 + oy0);
    originOffset = Point2(sx * pageBox.x + ox0, sy * pageBox.y + oy0);
}

// Applies the current transform while still in points, and only then scales to millimetres,
// mirrors and shifts. With an identity transform, a canvas scale of 1 and no offset, x = 72 lands
// at 25.4.
Point2 AITranslator::MapPoint(float x, float y) const
{
    const float tx = transform.m11 * x + transform.m21 * y + transform.dx;
    const float ty = transform.m12 * x + transform.m22 * y + transform.dy;
    return Point2(sx * kPointMm * canvasScale * tx + originOffset.x,
                  sy * kPointMm * canvasScale * ty + originOffset.y);
}

// The caller owns the returned shape. Null stands for a failure, for a page choice that was
// declined and for a file with nothing to import.
Shape *AITranslator::Import(const char *bytes, qint64 size)
{
    aiVersion = 0.0f;
    isPdf = isPostScript = isEpsCandidate = 0;
    rasterMode = textSkip = 0;
    inLayer = layerShown = 0;
    data = bytes;
    length = bytes ? qMax<qint64>(size, 0) : 0;
    viewInput = true;
    pos = 0;
    pageBox = Rect2();
    originOffset = Point2(0, 0);
    transform = baseTransform = XForm::Identity;
    stackFloor = 0;
    strokeColor = fillColor = QColor(0, 0, 0, 255);
    colorSpaceKind = 1;
    const Prefs *prefs = Prefs::Singleton();
    sx = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    sy = prefs && prefs->MirrorY ? -1.0f : 1.0f;
    const WorkArea &area = ProgramWorkArea();
    ox0 = sx < 0 ? area.width : 0.0f;
    oy0 = sy < 0 ? area.height : 0.0f;

    if (length > 0 && data[0] != '%' && length > 8) {
        // A file that does not begin with a percent sign must carry the binary DOS EPS header,
        // whose first four bytes are fixed. Input of eight bytes or fewer is not tested, because
        // the offset read below would lie outside it.
        static const uchar dosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
        if (std::memcmp(data, dosEps, 4) != 0) {
            // Messages appear only for the outermost import. A nested one just returns its result
            // to the import that started it.
            if (nestingLevel == 0)
                AskYesNo(QCoreApplication::translate("File_Import", "Unsupported file type"),
                         QCoreApplication::translate("File_Import", "This file does not appear to be an Adobe Illustrator file"),
                         false, false);
            return nullptr;
        }
        // The next four bytes hold the start of the PostScript, low byte first: 20 00 00 00 means
        // byte 32. They are widened to unsigned before shifting, as a high byte shifted as int
        // could run into the sign. An offset past the end is replaced by 8, just behind these
        // fields.
        const quint32 offset = quint32(uchar(data[4])) | quint32(uchar(data[5])) << 8
                               | quint32(uchar(data[6])) << 16 | quint32(uchar(data[7])) << 24;
        pos = qint64(offset) <= length ? qint64(offset) : 8;
    }

    QByteArray first;
    ReadLine(first);
    first = first.trimmed();
    if (first.startsWith('%')) {
        if (first.startsWith("%PDF-")) {
            isPdf = 1;
            PdfDebug("File contains PDF content");
        } else if (first.startsWith("%!")) {
            // Any PostScript, with or without the structuring comments' "-Adobe-".
            isPostScript = 1;
            PdfDebug("File contains AI content");
        }
        if (first.contains(" EPSF")) {
            isEpsCandidate = 1;
            PdfDebug("Candidate EPS file");
        }
    }
    std::unique_ptr<Shape> result;
    if (isPostScript) {
        result.reset(ImportPostScript());
    } else if (isPdf) {
        bool readable = ReadAllObjects();
        // Objects from a read that broke off are dropped, so nothing below works on half a
        // document.
        if (!readable)
            ClearObjects();
        PDFObject_Dictionary *catalog = readable ? Catalog() : nullptr;
        int pageCount = 0;
        if (catalog) {
            if (catalog->Has("Pages")) {
                auto *pages = static_cast<PDFObject_Dictionary *>(
                    GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary));
                const PDFObject *count = pages ? pages->Value("Count") : nullptr;
                if (count && count->kind == PDFObject::Kind_Int
                    && static_cast<const PDFObject_Int *>(count)->value >= 1)
                    pageCount = static_cast<const PDFObject_Int *>(count)->value;
                // A Pages entry that does not lead to a dictionary still counts as one page if a
                // page object exists, and ImportPage then finds that page by its type.
                if (!pages && FindDictionaryByName("Type", "Page"))
                    pageCount = 1;
            } else if (FindDictionaryByName("Type", "Page")) {
                pageCount = 1;
            }
        }
        if (pageCount >= 1) {
            // Embedded Illustrator data is tried before the user is asked for a page. If it gives
            // no shape and no failure, the ordinary page import follows.
            if (HasEmbeddedAIData())
                result.reset(ImportPage(0, true));
            if (!result && failure.isEmpty()) {
                int page = 1;
                bool chosen = true;
                if (pageCount > 1) {
                    if (ControlHeld()) {
                        page = PdfRememberedPage() + 1;
                    } else if (g_pageAsker) {
                        // A false answer leaves the remembered page as it was and ends the import
                        // with neither a shape nor a message.
                        chosen = g_pageAsker(pageCount, page);
                    }
                    // Control on the last page asks for one too many: of five pages, a remembered
                    // 5 gives 6, which is brought back to 5.
                    page = qBound(1, page, pageCount);
                    if (chosen)
                        PdfRememberedPage() = page;
                }
                if (chosen)
                    result.reset(ImportPage(page - 1, false));
            }
        } else if (!readable && failure.isEmpty() && nestingLevel == 0) {
            // Damaged private data lets the page be read from its content instead.
            Fail(QCoreApplication::translate("PDF_Import",
                                             "The file is damaged: an object cannot be read."));
        }
    }
    // A failure discards even a finished shape, while a warning is shown alongside the shape it
    // concerns.
    if (!failure.isEmpty()) {
        result.reset();
        if (nestingLevel == 0)
            AskYesNo(QCoreApplication::translate("PDF_Import", "PDF import"), failure, false,
                     false);
    } else if (result && !warning.isEmpty() && nestingLevel == 0) {
        AskYesNo(QCoreApplication::translate("PDF_Import", "PDF import"), warning, false, false);
    }
    return result.release();
}

// Ends an import that was building into root and hands the group over. Without keepEmpty an empty
// group gives null, and a failure gives null either way. The current pointer is cleared in both
// cases, because it may point into the group that leaves or is destroyed here.
Shape *AITranslator::FinishRoot(bool keepEmpty)
{
    ClearPending();
    GroupShape *group = root.get();
    if (!failure.isEmpty() || (!group->FirstChild() && !keepEmpty)) {
        root.reset();
        current = nullptr;
        ClearShapeColors();
        return nullptr;
    }
    // Numbers past the float range (a transform that overflows) leave their shapes out.
    // Shapes placed only as PdfNearFinite passed them, in groups of plain transforms, leave
    // nothing to look for.
    if (placedUnchecked && !SurelyFinite(*group))
        if (const int leftOut =
                LeaveOutNonFinite(*group, [this](Shape *s) { ForgetShapeColors(s); }))
            Note(NonFiniteNote(leftOut));
    // Layers are assigned after shapes with unusable numbers have gone, so the colours of those
    // shapes, forgotten above, play no part in it.
    AssignLayersByColor();
    group->InvalidateAll();
    current = nullptr;
    return root.release();
}

// The page index counts from 0. With aiOnly set, the method stops after the embedded data instead
// of reading the page content, which lets Import try that data first without choosing a page.
Shape *AITranslator::ImportPage(int pageIndex, bool aiOnly)
{
    PDFObject_Dictionary *catalog = Catalog();
    if (!catalog)
        return nullptr;
    PDFObject_Dictionary *page = nullptr;
    if (auto *pages = static_cast<PDFObject_Dictionary *>(
            GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary))) {
        FindPage(pages, pageIndex, page);
    } else {
        page = FindDictionaryByName("Type", "Page");
    }
    if (!page || !failure.isEmpty())
        return nullptr;
    if (PDFObject_Dictionary *priv = PrivateDataOf(page)) {
        // Null without a failure means that the private data gave nothing, and the page content is
        // used instead. With a failure set, the test below stops the import.
        if (Shape *shape = ImportPrivateData(priv)) {
            PdfDebug("PDF contains embedded AI content");
            return shape;
        }
    }
    if (aiOnly || !failure.isEmpty())
        return nullptr;
    // Content lands as viewers show the page: its visible box from the origin, turned.
    Point2 size;
    transform = baseTransform = PagePlacement(page, size);
    // A mirrored axis mirrors the page within its own size.
    originOffset = Point2(sx < 0 ? kPointMm * size.x : 0.0f, sy < 0 ? kPointMm * size.y : 0.0f);
    // Clips and saved transforms belong to one page. Leftovers from earlier content would cut or
    // move the new shapes.
    stackFloor = 0;
    transformStack.clear();
    clipAreas.clear();
    clipStack.clear();
    baseClips.clear();
    clipPending = 0;
    PDFObject *contents = Resolve(page->Value("Contents"));
    if (contents && contents->kind == PDFObject::Kind_Stream) {
        root = std::make_unique<GroupShape>();
        current = root.get();
        RunContentStream(page, StreamData(static_cast<PDFObject_Stream *>(contents)), 0);
        return FinishRoot(false);
    }
    if (contents && contents->kind == PDFObject::Kind_Array) {
        // The parts of a content array form one program, where a path or a saved state may begin
        // in one part and end in the next. They are joined before running for that reason, and a
        // part that cannot be read gives up the whole page.
        QByteArray buffer;
        for (const auto &item : static_cast<PDFObject_Array *>(contents)->items) {
            PDFObject *element = Resolve(item.get());
            if (!element || element->kind != PDFObject::Kind_Stream
                || !AppendStreamData(element, buffer))
                return nullptr;
            // Tested after each part, so many small streams cannot add up past the limit
            // unnoticed.
            if (buffer.size() > kPdfMaxDecodedBytes) {
                Fail(QCoreApplication::translate("PDF_Import",
                                                 "The page's content is larger than %1 bytes.")
                         .arg(kPdfMaxDecodedBytes));
                return nullptr;
            }
        }
        root = std::make_unique<GroupShape>();
        current = root.get();
        RunContentStream(page, buffer, 0);
        // Unlike a single stream, an array of streams that draws nothing still gives an empty
        // group.
        return FinishRoot(true);
    }
    return nullptr;
}

// Page attributes may be set on a parent node, so the search climbs from the page towards the root
// and the nearest value wins. The depth limit also ends a chain of parents that loops.
PDFObject *AITranslator::InheritedEntry(PDFObject_Dictionary *page, const QByteArray &key,
                                        qint32 kind) const
{
    PDFObject_Dictionary *node = page;
    for (int depth = 0; node && depth <= kPdfMaxPageTreeDepth; ++depth) {
        if (PDFObject *value = GetDictEntry(node, key, kind))
            return value;
        node = static_cast<PDFObject_Dictionary *>(
            GetDictEntry(node, "Parent", PDFObject::Kind_Dictionary));
    }
    return nullptr;
}

namespace {

// A rectangle [x0 y0 x1 y1] ordered low to high; false for anything else or one of no area.
bool ReadBox(const PDFObject *object, float box[4])
{
    // The cast relies on the caller having asked for an array. Null is allowed and gives false,
    // and elements must be direct numbers, as NumberOf follows no references.
    const auto *array = static_cast<const PDFObject_Array *>(object);
    if (!array || array->items.size() != 4)
        return false;
    float v[4];
    bool ok = true;
    for (int i = 0; ok && i < 4; ++i)
        v[i] = NumberOf(array->items[size_t(i)].get(), ok);
    if (!ok)
        return false;
    // The corners may come in either order: 612 792 0 0 becomes 0 0 612 792.
    box[0] = std::min(v[0], v[2]);
    box[1] = std::min(v[1], v[3]);
    box[2] = std::max(v[0], v[2]);
    box[3] = std::max(v[1], v[3]);
    return std::isfinite(box[0]) && std::isfinite(box[1]) && std::isfinite(box[2])
           && std::isfinite(box[3]) && box[0] < box[2] && box[1] < box[3];
}

} // namespace

// Works in points throughout, and MapPoint converts to millimetres later. The size returned is
// that of the page after turning, which the mirroring in ImportPage depends on.
XForm AITranslator::PagePlacement(PDFObject_Dictionary *page, Point2 &size) const
{
    // Without a usable media box a page is a US letter sheet, as viewers take it.
    float box[4] = {0, 0, 612, 792}, crop[4];
    ReadBox(InheritedEntry(page, "MediaBox", PDFObject::Kind_Array), box);
    if (ReadBox(InheritedEntry(page, "CropBox", PDFObject::Kind_Array), crop)) {
        const float x0 = std::max(box[0], crop[0]), y0 = std::max(box[1], crop[1]);
        const float x1 = std::min(box[2], crop[2]), y1 = std::min(box[3], crop[3]);
        // A crop box that does not overlap the media box is ignored, since the intersection would
        // have no area.
        if (x0 < x1 && y0 < y1) {
            box[0] = x0;
            box[1] = y0;
            box[2] = x1;
            box[3] = y1;
        }
    }
    // /Rotate turns the page clockwise, snapped to a quarter turn.
    int degrees = 0;
    if (const PDFObject *o = InheritedEntry(page, "Rotate", PDFObject::Kind_Int))
        degrees = int(static_cast<const PDFObject_Int *>(o)->value % 360);
    else if (const PDFObject *r = InheritedEntry(page, "Rotate", PDFObject::Kind_Real))
        if (std::isfinite(static_cast<const PDFObject_Real *>(r)->value))
            degrees = int(std::fmod(double(static_cast<const PDFObject_Real *>(r)->value), 360.0));
    // The remainder lies between -359 and 359, so adding 360 keeps the division positive and 45
    // rounds to the nearest quarter. -90 gives 315 / 90 = 3, and 100 gives 505 / 90 = 5, which is
    // 1 after the remainder.
    const int quarter = ((degrees + 360 + 45) / 90) % 4;
    static const XForm turns[4] = {{1, 0, 0, 1, 0, 0}, {0, -1, 1, 0, 0, 0},
                                   {-1, 0, 0, -1, 0, 0}, {0, 1, -1, 0, 0, 0}};
    XForm placement = turns[quarter];
    const Point2 a = placement.Map(Point2(box[0], box[1])), b = placement.Map(Point2(box[2], box[3]));
    // Shifts the turned box back to the origin. A 612 by 792 page turned by one quarter has
    // corners at (0, 0) and (792, -612), so dy is 612 and the size becomes 792 by 612.
    placement.dx = -std::min(a.x, b.x);
    placement.dy = -std::min(a.y, b.y);
    size = Point2(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    return placement;
}

// Walks the tree in page order and returns how many pages it counted below the node. The index is
// relative to that node, and the page found comes back through the reference. For index 2, a first
// child holding two pages returns 2, so a page that follows it directly is the match.
int AITranslator::FindPage(PDFObject_Dictionary *node, int pageIndex, PDFObject_Dictionary *&page,
                           int depth)
{
    std::vector<const PDFObject *> &path = pageTreePath;
    // The path and the visit count are members shared by the whole recursion, so only the
    // outermost call resets them. The path holds just the ancestors of the current node, which is
    // why a node is removed again on leaving.
    if (depth == 0) {
        path.clear();
        pageTreeVisits = 0;
    }
    // A tree visits each node once: more visits mean nodes shared or looped.
    if (depth > kPdfMaxPageTreeDepth || ++pageTreeVisits > objects.size() + 1
        || std::find(path.begin(), path.end(), node) != path.end()) {
        Fail(QCoreApplication::translate("PDF_Import",
                                         "The file's page tree refers to itself."));
        return 0;
    }
    auto *kids = static_cast<PDFObject_Array *>(GetDictEntry(node, "Kids", PDFObject::Kind_Array));
    if (!kids)
        return 0;
    path.push_back(node);
    int count = 0;
    for (const auto &item : kids->items) {
        PDFObject *element = item.get();
        if (!element)
            continue;
        if (element->kind == PDFObject::Kind_Reference)
            element = Resolve(element);
        if (!element || element->kind != PDFObject::Kind_Dictionary)
            continue;
        auto *dict = static_cast<PDFObject_Dictionary *>(element);
        count += FindPage(dict, pageIndex - count, page, depth + 1);
        // Stops as soon as the page is found or a nested call has failed, since the count no
        // longer matters then.
        if (page || !failure.isEmpty())
            break;
        if (dict->HasNameValue("Type", "Page")) {
            if (pageIndex == count) {
                page = dict;
                break;
            }
            ++count;
        }
    }
    path.pop_back();
    return count;
}

// Looks at the first page only, matching the page index 0 that Import passes along with aiOnly. It
// follows the first child down to a node that is a page or has no children. A tree deeper than the
// limit counts as having no data, without raising a failure.
bool AITranslator::HasEmbeddedAIData()
{
    PDFObject_Dictionary *catalog = Catalog();
    if (!catalog)
        return false;
    PDFObject_Dictionary *page = nullptr;
    if (auto *node = static_cast<PDFObject_Dictionary *>(
            GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary))) {
        for (int depth = 0; depth <= kPdfMaxPageTreeDepth; ++depth) {
            if (node->HasNameValue("Type", "Page") || !node->Value("Kids")) {
                page = node;
                break;
            }
            auto *kids = static_cast<PDFObject_Array *>(
                GetDictEntry(node, "Kids", PDFObject::Kind_Array));
            PDFObject *first = kids && !kids->items.empty() ? Resolve(kids->items[0].get())
                                                             : nullptr;
            if (!first || first->kind != PDFObject::Kind_Dictionary)
                return false;
            node = static_cast<PDFObject_Dictionary *>(first);
        }
    } else {
        page = FindDictionaryByName("Type", "Page");
    }
    if (!page)
        return false;
    return PrivateDataOf(page) != nullptr;
}

// The three lookups are chained without tests in between, so GetDictEntry has to accept a null
// dictionary. Null at the end means that the page carries no Illustrator data.
PDFObject_Dictionary *AITranslator::PrivateDataOf(PDFObject_Dictionary *page) const
{
    auto *piece = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(page, "PieceInfo", PDFObject::Kind_Dictionary));
    auto *illustrator = static_cast<PDFObject_Dictionary *>(
        GetDictEntry(piece, "Illustrator", PDFObject::Kind_Dictionary));
    return static_cast<PDFObject_Dictionary *>(
        GetDictEntry(illustrator, "Private", PDFObject::Kind_Dictionary));
}

// Uses a separate exporter object, so the import state held here is neither read nor changed.
bool AITranslator::Export(const std::vector<Shape *> &shapes, QIODevice *device)
{
    AIExporter exporter;
    return exporter.Export(shapes, device);
}
