#include "core/projectio/ShapesDocumentIoSnapshot.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/ShapeXmlText.h"
#include "core/projectio/ShapeXml_p.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OwingRuns.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeFactory.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Where 8 significant digits are finer than the float's spacing (and the value is no power
// of two, whose lower neighbour is nearer), the nearest float to the text is the value itself.
bool KeptByDigits(float magnitude)
{
    if (!(magnitude >= 1e-4f && magnitude < 1e8f))
        return false;
    int binade = 0;
    const float fraction = std::frexp(magnitude, &binade); // magnitude = fraction * 2^binade
    if (fraction == 0.5f)
        return false;
    static const double kDigitSteps[] = {1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6,
                                         1e-5,  1e-4,  1e-3, 1e-2, 1e-1, 1e0};
    static const float kDecades[] = {1e-4f, 1e-3f, 1e-2f, 1e-1f, 1e0f, 1e1f,
                                     1e2f,  1e3f,  1e4f,  1e5f,  1e6f, 1e7f};
    int decade = 0; // magnitude >= 10^(decade - 4)
    while (decade + 1 < 12 && magnitude >= kDecades[decade + 1])
        ++decade;
    // The text is within half the digit step of the value (also when it rounds up to the
    // next power of ten); below half the float spacing 2^(binade - 24), no other float is
    // nearer to it.
    return kDigitSteps[decade] < std::ldexp(1.0, binade - 24);
}

float FloatOfBits(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// KeptByDigits by the bits of the magnitude: within the floats of one exponent it holds from
// some magnitude up to another (the digit step only grows with the magnitude, the spacing
// stays), so each exponent keeps the bits of those two ends.
struct KeptRanges
{
    quint32 from[256], count[256];
    KeptRanges()
    {
        for (quint32 e = 0; e < 256; ++e) {
            const quint32 first = e << 23, end = (e + 1) << 23;
            from[e] = first;
            count[e] = 0;
            if (e == 255)
                continue;
            // The first kept bits: past the lower limit and the power of two.
            quint32 lo = first + 1, hi = end;
            while (lo < hi) {
                const quint32 mid = lo + (hi - lo) / 2;
                if (FloatOfBits(mid) >= 1e-4f)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            const quint32 begin = lo;
            if (begin == end || !KeptByDigits(FloatOfBits(begin)))
                continue;
            // The first bits past them that are not kept.
            lo = begin + 1;
            hi = end;
            while (lo < hi) {
                const quint32 mid = lo + (hi - lo) / 2;
                if (KeptByDigits(FloatOfBits(mid)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            from[e] = begin;
            count[e] = lo - begin;
        }
    }
};

const KeptRanges &Kept()
{
    static const KeptRanges ranges;
    return ranges;
}

inline bool KeptByRead(const KeptRanges &kept, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0x7FFFFFFFu;
    const quint32 e = bits >> 23;
    return bits - kept.from[e] < kept.count[e];
}

float ReadBackByText(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    // Kept reserved, so that emptying it keeps its room.
    thread_local QByteArray out = [] {
        QByteArray room;
        room.reserve(40);
        return room;
    }();
    out.resize(0);
    AppendG(out, value, 8);
    bool ok = false;
    const float read = float(ParseDecimal(out.constData(), out.constData() + out.size(), &ok));
    return ok && std::isfinite(read) ? read : 0.0f;
}

inline float ReadBack(const KeptRanges &kept, float value)
{
    return KeptByRead(kept, value) ? value : ReadBackByText(value);
}

} // namespace

float shapesdocument::ReadBackG8(float value)
{
    return ReadBack(Kept(), value);
}

namespace {

// Deeper trees go through the document; the reader's own limit is 200.
constexpr int kMaxDepth = 150;

// The writer formats these from the shape alone; the reader gives back what it wrote.
bool WrittenAlone(const Shape *shape, int depth)
{
    const int type = shape->Type();
    if ((type != Shape::Type_Path && type != Shape::Type_Group) || depth > kMaxDepth)
        return false;
    if ((shape->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked)) || shape->arrayUser || shape->powerScale != 1.0f)
        return false;
    if (type == Shape::Type_Path) {
        const auto *path = static_cast<const PathShape *>(shape);
        return !path->verts.isEmpty() && !path->prims.isEmpty();
    }
    const auto *group = static_cast<const GroupShape *>(shape);
    if (!group->children.head)
        return false;
    for (const MinNode *n = group->children.head; n; n = n->next) {
        if (!WrittenAlone(static_cast<const Shape *>(n), depth + 1))
            return false;
    }
    return true;
}

// What working out the writer's tabs (shapesdocument::TabsAhead) does to a path.
enum TabsWork : char {
    NoTabsWork,   // nothing: no manual tabs, or a layer that gives none
    ClearsChange, // manual tabs, none placed, as its layer has them: it clears the marks of a change
    SerialTabs    // anything else, which may depend on what the paths before it did
};

TabsWork TabsWorkOfPath(const Shape &path)
{
    if (!(path.editFlags & Shape::Edit_TabsAManual))
        return NoTabsWork;
    const CutSetting *layer = path.cutSetting;
    if (!layer)
        return SerialTabs;
    if (!layer->tabSnapshotValid && !layer->HasCutSubLayer())
        return NoTabsWork;
    return layer->manualTabs && path.tabs.isEmpty() ? ClearsChange : SerialTabs;
}

template <class S>
void CollectPreOrder(S *shape, std::vector<S *> &all)
{
    all.push_back(shape);
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next)
            CollectPreOrder(static_cast<S *>(n), all);
    }
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}


// The vertices as a read of their "V" elements gives them; false when none changes.
bool ReadBackVerts(const QVector<Vert> &verts, QVector<Vert> &out)
{
    const KeptRanges &kept = Kept();
    // A handle member the writer leaves out at its default, which the reader then puts back.
    const auto member = [&kept](float value, float absent) {
        return value == absent ? absent : ReadBack(kept, value);
    };
    const auto readBack = [&](const Vert &v) {
        Vert r;
        r.pos = Point2(ReadBack(kept, v.pos.x), ReadBack(kept, v.pos.y));
        r.out = Point2(member(v.out.x, 1.0f), member(v.out.y, 0.0f));
        r.in = Point2(member(v.in.x, 1.0f), member(v.in.y, 0.0f));
        r.flag = v.flag ? 1 : 0;
        return r;
    };
    const auto same = [](const Vert &a, const Vert &b) {
        return SameBits(a.pos.x, b.pos.x) && SameBits(a.pos.y, b.pos.y) && SameBits(a.out.x, b.out.x)
               && SameBits(a.out.y, b.out.y) && SameBits(a.in.x, b.in.x) && SameBits(a.in.y, b.in.y)
               && a.flag == b.flag;
    };
    // What the read surely gives back as it is, told from the bits alone.
    const auto keptMember = [&kept](float value, float absent) {
        return SameBits(value, absent) || KeptByRead(kept, value);
    };
    const auto keeps = [&](const Vert &v) {
        return KeptByRead(kept, v.pos.x) && KeptByRead(kept, v.pos.y) && keptMember(v.out.x, 1.0f)
               && keptMember(v.out.y, 0.0f) && keptMember(v.in.x, 1.0f) && keptMember(v.in.y, 0.0f)
               && (v.flag == 0 || v.flag == 1);
    };
    const int count = verts.size();
    int i = 0;
    Vert first;
    for (; i < count; ++i) {
        if (keeps(verts[i]))
            continue;
        first = readBack(verts[i]);
        if (!same(first, verts[i]))
            break;
    }
    if (i == count)
        return false;
    out = verts.mid(0, i);
    out.reserve(count);
    out.append(first);
    for (++i; i < count; ++i)
        out.append(readBack(verts[i]));
    return true;
}

XForm ReadBackXForm(const XForm &t)
{
    XForm r = t;
    float *members[] = {&r.m11, &r.m12, &r.m21, &r.m22, &r.dx, &r.dy};
    for (float *m : members)
        *m = shapesdocument::ReadBackG8(*m);
    return r;
}

// The header's mirror flags as they were when the document was taken.
void SetHeaderMirror(QByteArray &bytes, bool mirrorX, bool mirrorY)
{
    const int root = bytes.indexOf("<KerfXpertShapes");
    const int close = root < 0 ? -1 : bytes.indexOf('>', root);
    if (close < 0)
        return;
    QByteArray header = bytes.mid(root, close - root);
    const QByteArray before = header;
    for (const auto &[key, on] : {std::pair<const char *, bool>{"MirrorX", mirrorX}, {"MirrorY", mirrorY}}) {
        const QByteArray name = QByteArray(" ") + key + "=\"";
        const QByteArray want = name + (on ? "True" : "False") + '"';
        const QByteArray other = name + (on ? "False" : "True") + '"';
        header.replace(other, want);
    }
    if (header != before)
        bytes.replace(root, close - root, header);
}

} // namespace

std::unique_ptr<ShapesSnapshot> ShapesSnapshot::Take(const Project &project, const std::vector<Shape *> &shapes)
{
    if (project.FormatVersion != 0 || shapes.empty())
        return nullptr;
    // Read only, so on several threads: whether each tree is written alone, its size in
    // pre-order, and what working out its tabs does.
    const size_t count = shapes.size();
    std::vector<size_t> places(count + 1, 0);
    std::vector<char> tabsWork(count, NoTabsWork), marked(count, 0);
    std::vector<CutSetting *> layers(count, nullptr);
    std::atomic<bool> alone{true}, serialTabs{false};
    const auto check = [&](size_t i) {
        const Shape *shape = shapes[i];
        if (!shape || shape->parent || !WrittenAlone(shape, 0)) {
            alone = false;
            return;
        }
        if (shape->Type() != Shape::Type_Group) {
            places[i + 1] = 1;
            tabsWork[i] = char(TabsWorkOfPath(*shape));
            if (tabsWork[i] == ClearsChange) {
                marked[i] = shape->IsChanged();
                layers[i] = shape->cutSetting;
            }
        } else {
            std::vector<const Shape *> tree;
            CollectPreOrder(shape, tree);
            places[i + 1] = tree.size();
            for (const Shape *member : tree)
                if (member->editFlags & Shape::Edit_TabsAManual)
                    tabsWork[i] = SerialTabs;
        }
        if (tabsWork[i] == SerialTabs)
            serialTabs.store(true, std::memory_order_relaxed);
    };
    if (!RunInThreadedBlocks(count, 1024, check, 256)) {
        for (size_t i = 0; i < count && alone; ++i)
            check(i);
    }
    if (!alone)
        return nullptr;
    // Each tree's flags before its tabs, in pre-order, on several threads: the trees of
    // top-level shapes are apart, but for a shape listed twice, which is only read here.
    for (size_t i = 0; i < count; ++i)
        places[i + 1] += places[i];
    std::vector<Shape *> sources(places[count]);
    std::vector<quint8> manualBefore(places[count]);
    const auto collect = [&](size_t i) {
        if (shapes[i]->Type() != Shape::Type_Group) {
            sources[places[i]] = shapes[i];
            manualBefore[places[i]] = shapes[i]->editFlags & Shape::Edit_TabsAManual;
            return;
        }
        std::vector<Shape *> tree;
        CollectPreOrder(shapes[i], tree);
        for (size_t k = 0; k < tree.size(); ++k) {
            sources[places[i] + k] = tree[k];
            manualBefore[places[i] + k] = tree[k]->editFlags & Shape::Edit_TabsAManual;
        }
    };
    if (!RunInThreadedBlocks(count, 1024, collect, 256)) {
        for (size_t i = 0; i < count; ++i)
            collect(i);
    }
    // The writer's tabs, worked out on the shapes as a write of the document now would, in
    // order; a tree without manual tabs has none to work out and no flag to turn.
    std::unordered_map<const Shape *, QVector<Point2>> sourceTabs;
    bool flagsMoved = false;
    if (serialTabs.load(std::memory_order_relaxed)) {
        for (size_t i = 0; i < count; ++i) {
            if (tabsWork[i] == NoTabsWork)
                continue;
            shapesdocument::TabsAhead(shapes[i], sourceTabs);
            for (size_t k = places[i]; k < places[i + 1]; ++k)
                flagsMoved |= (sources[k]->editFlags & Shape::Edit_TabsAManual) != manualBefore[k];
        }
    } else {
        // Only paths whose working out clears their mark of a change: in order, the first
        // of a layer that finds itself or its layer marked clears both, and each later one
        // its own mark. So every such path's mark goes, and its layer's.
        for (size_t i = 0; i < count; ++i) {
            if (marked[i])
                shapes[i]->ClearChanged();
            if (layers[i])
                layers[i]->changed = false;
        }
    }
    if (flagsMoved) {
        // A shape listed again was seen after its first tabs: it had the flag of its first visit.
        std::unordered_map<const Shape *, size_t> first;
        for (size_t i = 0; i < sources.size(); ++i)
            manualBefore[i] = manualBefore[first.emplace(sources[i], i).first->second];
    }
    std::unique_ptr<ShapesSnapshot> snapshot(new ShapesSnapshot);
    const Prefs *prefs = Prefs::Singleton();
    snapshot->mirrorX = prefs && prefs->MirrorX;
    snapshot->mirrorY = prefs && prefs->MirrorY;
    // Many paths are copied on several threads (a copy reads its source and shares its
    // lists); groups, whose copying tells their children, and a few paths on this one.
    std::vector<Shape *> &clones = snapshot->clones;
    clones.assign(shapes.size(), nullptr);
    ClonePathsOnThreads(shapes.data(), shapes.size(), clones.data());
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!clones[i])
            clones[i] = shapes[i]->Clone();
    }
    // Working the tabs out may have turned a shape's manual tabs flag; the single writer
    // asks the flag as it was before, the threaded one as it is after.
    const bool restoreFlags = flagsMoved && !shapesdocument::FormsOnThreads(shapes);
    if (!sourceTabs.empty() || restoreFlags) {
        std::vector<Shape *> copies;
        for (Shape *clone : snapshot->clones)
            CollectPreOrder(clone, copies);
        for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) {
            if (auto found = sourceTabs.find(sources[i]); found != sourceTabs.end())
                snapshot->tabs.emplace(copies[i], std::move(found->second));
            if (restoreFlags)
                copies[i]->editFlags = quint8((copies[i]->editFlags & ~Shape::Edit_TabsAManual) | manualBefore[i]);
        }
    }
    return snapshot;
}

ShapesSnapshot::~ShapesSnapshot()
{
    DeleteShapes(clones.data(), clones.size());
}

const QByteArray &ShapesSnapshot::Bytes()
{
    if (written)
        return bytes;
    Project scratch;
    scratch.FormatVersion = 0;
    scratch.tabsAhead = &tabs;
    bytes = WriteShapesDocumentBytes(scratch, clones);
    scratch.tabsAhead = nullptr;
    SetHeaderMirror(bytes, mirrorX, mirrorY);
    written = true;
    return bytes;
}

bool ShapesSnapshot::Readable()
{
    PrepareRead();
    return readable;
}

void ShapesSnapshot::PrepareRead()
{
    if (prepared)
        return;
    std::vector<Shape *> all;
    topPlaces.resize(clones.size());
    for (size_t i = 0; i < clones.size(); ++i) {
        topPlaces[i] = all.size();
        CollectPreOrder(clones[i], all);
    }
    std::vector<ReadForm> forms(all.size());
    std::vector<XForm> xforms(all.size());
    std::atomic<bool> valid{true};
    const auto work = [&](size_t i, OwedHolders &owed) {
        xforms[i] = ReadBackXForm(all[i]->xform);
        if (all[i]->Type() != Shape::Type_Path)
            return;
        const auto *path = static_cast<const PathShape *>(all[i]);
        // The reader drops prims naming missing vertices, and then perhaps the path; the
        // copy is then not taken at all.
        if (!path->HasValidIndices()) {
            valid = false;
            return;
        }
        ReadForm &form = forms[i];
        QVector<Vert> verts;
        // A read's lists are in no pool.
        if (ReadBackVerts(path->verts.Data(), verts))
            form.verts = VertexArray(verts);
        else
            form.verts = path->verts;
        form.verts.SetPool(nullptr);
        // Valid prims are lines and cubics, which the read gives back as they are.
        form.prims.ShareOwed(path->prims, owed);
        form.prims.SetPool(nullptr);
    };
    // Paths of one form share one primitive block: each run of them counts it once.
    RunInOwingRuns(all.size(), 64, 32, true, work);
    readForms = std::move(forms);
    readXForms = std::move(xforms);
    readable = valid;
    prepared = true;
}

// The steps of Project::ReadShapeXml for the elements the writer gave the shape.
PathShape *ShapesSnapshot::BuildPathLists(const PathShape *source, size_t at, OwedHolders &owed) const
{
    auto *path = new PathShape;
    path->startVertex = source->startVertex;
    path->direction = source->direction;
    const ReadForm &form = readForms.at(at);
    path->verts = form.verts;
    path->prims.ShareOwed(form.prims, owed);
    return path;
}

void ShapesSnapshot::ReadOwnSteps(Shape &shape, const Shape &source, bool top, size_t own) const
{
    shape.cutOrderPriority = source.cutOrderPriority;
    if (top && source.IsLocked())
        shape.SetLocked(true);
    // A new shape: every mark a change of placement would set is set.
    shape.xform = readXForms.at(own);
    if (source.editFlags & Shape::Edit_TabsAManual) {
        if (const auto found = tabs.find(&source); found != tabs.end() && !found->second.isEmpty())
            shape.SetTabs(ParseTabsText(FormatTabsText(found->second)), true);
    }
}

Shape *ShapesSnapshot::BuildRead(Project &temp, const Shape *source, bool top, Shape *made, size_t &at)
{
    Shape *shape = made ? made : ShapeFactory::Create(source->Type());
    if (!shape) {
        std::vector<const Shape *> tree;
        CollectPreOrder(source, tree);
        at += tree.size();
        return nullptr;
    }
    const size_t own = at++;
    shape->orderNumber = temp.nextShapeNumber++;
    if (made) {
        // Numbered, laid on its layer and marked on its thread.
        temp.RegisterPathShape(static_cast<PathShape *>(shape));
        return shape;
    }
    const LayerInfo *layer = source->LayerOf();
    SetReadLayer(*shape, LayerSlotFromFileIndex(layer ? layer->index : 0));
    ReadOwnSteps(*shape, *source, top, own);
    if (source->Type() == Shape::Type_Path) {
        auto *path = static_cast<PathShape *>(shape);
        OwedHolders owed;
        PathShape *lists = BuildPathLists(static_cast<const PathShape *>(source), own, owed);
        path->startVertex = lists->startVertex;
        path->direction = lists->direction;
        path->verts = std::move(lists->verts);
        path->prims = std::move(lists->prims);
        delete lists;
        temp.RegisterPathShape(path);
    } else {
        auto *group = static_cast<GroupShape *>(shape);
        for (const MinNode *n = static_cast<const GroupShape *>(source)->children.head; n; n = n->next) {
            Shape *child = BuildRead(temp, static_cast<const Shape *>(n), false, nullptr, at);
            if (child && !group->AddChild(child, false))
                delete child;
        }
    }
    shape->InvalidateAll();
    return shape;
}

// The steps of TakeShapesFromDocument and Project::ReadShapesDocument.
bool ShapesSnapshot::TakeShapes(Project &target, std::vector<Shape *> &out)
{
    Q_UNUSED(target) // no links among these shapes
    if (!Readable())
        return false;
    Project temp;
    temp.FormatVersion = 0;
    temp.hasMirrorSettings = true;
    temp.mirrorX = mirrorX;
    temp.mirrorY = mirrorY;
    const bool sharing = temp.BeginRead();
    // The top-level paths with their lists on several threads, the rest in order here.
    // Paths of one form share one primitive block: each run of them counts it once. Every
    // kind the copies hold is made, so the read numbers them in pre-order from the first
    // number on: the paths take theirs here, with their layer and the mark of a change.
    std::vector<Shape *> made(clones.size(), nullptr);
    std::vector<CutSetting *> madeLayers(clones.size(), nullptr);
    const int firstNumber = temp.nextShapeNumber;
    RunInOwingRuns(clones.size(), 1024, 256, true, [&](size_t i, OwedHolders &owed) {
        const Shape *source = clones[i];
        if (source->Type() != Shape::Type_Path)
            return;
        PathShape *path = BuildPathLists(static_cast<const PathShape *>(source), topPlaces[i], owed);
        path->orderNumber = firstNumber + int(topPlaces[i]);
        const LayerInfo *layer = source->LayerOf();
        SetReadLayer(*path, LayerSlotFromFileIndex(layer ? layer->index : 0));
        ReadOwnSteps(*path, *source, true, topPlaces[i]);
        // A new shape is marked changed; its setting's mark is left to the caller.
        madeLayers[i] = path->cutSetting;
        made[i] = path;
    });
    // The shapes go through the project's list only for a mirror to apply to them all; the
    // read's last steps find no links or arrays among them.
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrored = prefs && (prefs->MirrorX != mirrorX || prefs->MirrorY != mirrorY);
    const size_t first = out.size();
    out.reserve(first + clones.size());
    const size_t count = clones.size();
    // A path made on the threads is done, unless a mirror takes it through the list.
    const bool madeDone = !mirrored && !temp.PoolSharing();
    const CutSetting *marked = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (madeDone && made[i]) {
            out.push_back(made[i]);
            ++temp.nextShapeNumber;
            temp.modified = true;
            if (madeLayers[i] && madeLayers[i] != marked) {
                madeLayers[i]->changed = true;
                marked = madeLayers[i];
            }
            continue;
        }
        // The sources and the threads' paths lie apart, each on lines of its own.
        if (i + ShapePrefetchDistance < count) {
            PrefetchShape(clones[i + ShapePrefetchDistance]);
            PrefetchShape(made[i + ShapePrefetchDistance]);
        }
        size_t at = topPlaces[i];
        Shape *shape = BuildRead(temp, clones[i], true, made[i], at);
        if (!shape)
            continue;
        if (!mirrored) {
            out.push_back(shape);
        } else if (!temp.AddShape(shape, false)) {
            delete shape;
            continue;
        }
        temp.modified = true;
        if (shape->cutSetting)
            shape->MarkChanged();
    }
    ++Shape::editSerial;
    temp.FinishRead(sharing);
    if (mirrored) {
        temp.ApplyMirror();
        while (Shape *shape = temp.FirstShape()) {
            temp.RemoveShape(shape, false);
            out.push_back(shape);
        }
    }
    BoundShapes(out.data() + first, out.size() - first);
    return true;
}

void ShapesSnapshot::BoundShapes(Shape *const *shapes, size_t count)
{
    const Prefs *prefs = Prefs::Singleton();
    const bool nowMirrorX = prefs && prefs->MirrorX, nowMirrorY = prefs && prefs->MirrorY;
    const bool reuse = kept.size() == count && keptMirrorX == nowMirrorX && keptMirrorY == nowMirrorY;
    if (!reuse)
        kept.assign(count, KeptShape{});
    keptMirrorX = nowMirrorX;
    keptMirrorY = nowMirrorY;
    // The same lists under the same transform have the same bounds; any other shape (a
    // group, or a path whose transform differs) is worked out and kept for the next take.
    const auto bound = [&](size_t i) {
        Shape *shape = shapes[i];
        KeptShape &own = kept[i];
        const bool path = shape->Type() == Shape::Type_Path;
        if (reuse && path && own.bounds.current && std::memcmp(&own.xform, &shape->xform, sizeof(XForm)) == 0) {
            PutBackBounds(shape, own.bounds);
            return;
        }
        shape->Bounds();
        if (path)
            static_cast<PathShape *>(shape)->IsClosed();
        own.xform = shape->xform;
        own.bounds = KeepBounds(shape);
    };
    if (!RunInThreadedBlocks(count, 512, bound, 64)) {
        for (size_t i = 0; i < count; ++i)
            bound(i);
    }
}
