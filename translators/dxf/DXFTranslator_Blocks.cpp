/*
 * Keeps DXF blocks as groups of shapes and turns inserts into copies of them. An insert outside a
 * block is copied at once; one inside a block leaves a placeholder and a pending entry under the
 * wanted name, since that block may come later or still wait for inserts of its own. Resolving
 * works from the innermost block outwards and has to run before inserts outside blocks are read,
 * or they would copy unfinished groups. Pending entries hold raw pointers, so they are dropped
 * before the group they stand in is deleted.
 */
#include "translators/dxf/DXFTranslator.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/dxf/DxfValues_p.h"

#include <QCoreApplication>
#include <QDebug>

#include <climits>
#include <cmath>
#include <memory>

namespace {

constexpr float kDegree = 0.017453292f;

// The copy of one cell of the insert's array; cell (0, 0) stands at the insertion point.
XForm InsertTransform(const XForm &own, const DxfPendingInsert &insert, int column = 0,
                      int row = 0)
{
    XForm xf = own;
    XForm::ScaleXY(xf, insert.scaleX, insert.scaleY);
    XForm::Rotate(xf, -insert.rotation * kDegree);
    Point2 at = insert.point;
    if (column != 0 || row != 0) {
        // The offset turns with the insert but ignores its scale. At 90 degrees with a column
        // spacing of 10, column 1 lands 10 further along y; with a row spacing of 5, row 1 lands 5
        // back along x.
        const double angle = double(insert.rotation) * 0.017453292519943295;
        const double dx = column * insert.columnSpacing, dy = row * insert.rowSpacing;
        at.x = float(double(at.x) + dx * std::cos(angle) - dy * std::sin(angle));
        at.y = float(double(at.y) + dx * std::sin(angle) + dy * std::cos(angle));
    }
    XForm::Translate(xf, at);
    return xf;
}

void AddCounts(std::map<QByteArray, int> &to, const std::map<QByteArray, int> &from)
{
    for (const auto &entry : from)
        DXFTranslator::CountLeftOut(to, entry.first, entry.second);
}

} // namespace

void DXFTranslator::BeginBlock()
{
    blockBase = Point2(0, 0);
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 2:
            // A block left open (no ENDBLK, or a second name) is dropped unstored.
            if (openBlock)
                DropPendingIn(openBlock->group.get());
            // The previous block and its group die here, so no pending entry may point into them
            // any more.
            openBlock = std::make_unique<DxfBlock>();
            openBlock->name = value;
            openBlock->group = std::make_unique<GroupShape>();
            currentGroup = openBlock->group.get();
            inBlock = true;
            qCDebug(lcKerfXpert) << "  " << value;
            break;
        case 10: blockBase.x = float(X(DxfDouble(value))); break;
        case 20: blockBase.y = float(Y(DxfDouble(value))); break;
        default: break;
        }
    }
}

// Leaves the entries in the list with dangling pointers; the caller must discard the list right
// after.
void DXFTranslator::DropPending(const std::vector<DxfPendingInsert> &list)
{
    for (const DxfPendingInsert &p : list) {
        p.parent->RemoveChild(p.placeholder, false);
        delete p.placeholder;
    }
}

// Pending inserts that stand in a group about to be deleted.
void DXFTranslator::DropPendingIn(const GroupShape *group)
{
    for (auto it = pendingInserts.begin(); it != pendingInserts.end();) {
        std::vector<DxfPendingInsert> &list = it->second;
        for (size_t i = 0; i < list.size();)
            if (list[i].parent == group) {
                list[i].parent->RemoveChild(list[i].placeholder, false);
                delete list[i].placeholder;
                list.erase(list.begin() + long(i));
            } else {
                ++i;
            }
        // Names with no entry left are removed too, because the resolvers take an empty map to
        // mean that nothing is waiting.
        it = list.empty() ? pendingInserts.erase(it) : std::next(it);
    }
}

void DXFTranslator::EndBlock()
{
    // Moving the pointer closes the block on every path out, while the block and its group keep
    // their addresses, so the pointers in pending entries stay valid.
    std::unique_ptr<DxfBlock> block = std::move(openBlock);
    currentGroup = nullptr;
    inBlock = false;
    if (!block)
        return;
    // A block made up only of inserts does not count as empty, since their placeholders are
    // children of the group.
    if (block->name.isEmpty() || !block->group->FirstChild()) {
        const auto it = pendingInserts.find(block->name);
        if (it != pendingInserts.end()) {
            DropPending(it->second);
            pendingInserts.erase(it);
        }
        DropPendingIn(block->group.get());
        return;
    }
    // Puts the base point at the origin, so that a copy's base lands on the insertion point. With
    // base (10, 5), a point at (12, 5) moves to (2, 5), and an unscaled, unrotated insert at (100,
    // 50) shows it at (102, 50).
    block->group->Translate(Point2(-blockBase.x, -blockBase.y));
    auto &slot = blocks[block->name];
    if (slot)
        DropPendingIn(slot->group.get()); // a redefinition replaces the earlier block
    slot = std::move(block);
}

// Blocks are copied only once their own inserts are resolved, so their count stays valid.
bool DXFTranslator::CanCopy(DxfBlock &block)
{
    if (block.shapeCount < 0)
        block.shapeCount = qint64(block.group->CountDeep()) + 1;
    const qint64 count = block.shapeCount;
    // A refused block is not charged, so a smaller one may still fit: with a limit of 1000 and 990
    // copied, a block of 20 is refused and one of 10 is accepted.
    if (copiedShapes + count > insertCopyLimit) {
        NoteLimit(QCoreApplication::translate("DXFTranslator",
                                              "Some block inserts were left out: the drawing "
                                              "would copy more than %1 shapes.")
                      .arg(insertCopyLimit));
        return false;
    }
    copiedShapes += count;
    return true;
}

void DXFTranslator::ReadInsert()
{
    DxfPendingInsert insert;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 2: insert.name = value; break;
        case 10: insert.point.x = float(X(DxfDouble(value))); break;
        case 20: insert.point.y = float(Y(DxfDouble(value))); break;
        case 41: insert.scaleX = DxfFloat(value); break;
        case 42: insert.scaleY = DxfFloat(value); break;
        case 50: insert.rotation = DxfFloat(value); break;
        case 70: insert.columns = DxfInt(value); break;
        case 71: insert.rows = DxfInt(value); break;
        case 44: insert.columnSpacing = Len(DxfDouble(value)); break;
        case 45: insert.rowSpacing = Len(DxfDouble(value)); break;
        default: break;
        }
    }
    // The format's counts are 16-bit; none or fewer than one place a single copy.
    insert.columns = qBound(1, insert.columns, 32767);
    insert.rows = qBound(1, insert.rows, 32767);
    // An infinite spacing times column 0 would be NaN and spoil the cells of the other rows as
    // well.
    if (!std::isfinite(insert.columnSpacing))
        insert.columnSpacing = 0.0;
    if (!std::isfinite(insert.rowSpacing))
        insert.rowSpacing = 0.0;
    if (insert.name.isEmpty())
        return;
    qCDebug(lcKerfXpert) << "  " << insert.name;
    if (inBlock && openBlock) {
        // A name inserted twice in this block is referenced once but gets two pending entries;
        // both are placed in the same step, before the reference is cleared.
        openBlock->referenced.insert(insert.name);
        insert.placeholder = new PathShape;
        insert.parent = currentGroup;
        insert.parentBlock = openBlock.get();
        currentGroup->AddChild(insert.placeholder, false);
        pendingInserts[insert.name].push_back(insert);
        return;
    }
    if (!currentGroup)
        return;
    // An insert of an unknown name draws nothing.
    const auto it = blocks.find(insert.name);
    if (it != blocks.end())
        PlaceCells(*it->second, insert, currentGroup, nullptr);
}

void DXFTranslator::PlaceCells(DxfBlock &block, const DxfPendingInsert &insert,
                               GroupShape *parent, Shape *after)
{
    for (int row = 0; row < insert.rows; ++row)
        for (int column = 0; column < insert.columns; ++column) {
            // Every cell copies as much: once one is refused, so are the rest.
            if (!CanCopy(block))
                return;
            std::unique_ptr<Shape> clone(block.group->Clone());
            clone->SetXForm(InsertTransform(clone->xform, insert, column, row));
            if (!FiniteXForm(clone->xform) || !FiniteBounds(clone.get()))
                continue; // numbers too large for the design
            Shape *placed = clone.release();
            // Each copy goes behind the one before, so the cells keep their order and the insert
            // its place among its siblings.
            if (after)
                parent->InsertChildAfter(placed, after, false);
            else
                parent->AddChild(placed, false);
            after = after ? placed : nullptr;
            RegisterShapeColors(placed);
            // Counts multiply through nesting: 2 undrawn entities in a block placed as 3 cells add
            // 6 to the parent block, and two copies of that parent add 12 to the warning.
            AddCounts(insert.parentBlock ? insert.parentBlock->leftOut : leftOut, block.leftOut);
        }
}

void DXFTranslator::PlaceCopy(DxfBlock &block, const DxfPendingInsert &insert)
{
    PlaceCells(block, insert, insert.parent, insert.placeholder);
    // The placeholder marks the position for the first cell, so it goes only after the cells are
    // placed, even if none was.
    insert.parent->RemoveChild(insert.placeholder, false);
    delete insert.placeholder;
}

// The first ready key in ascending order, again and again, rescanning every key per step.
void DXFTranslator::ResolveLiteral()
{
    while (!pendingInserts.empty()) {
        auto ready = pendingInserts.end();
        for (auto it = pendingInserts.begin(); it != pendingInserts.end(); ++it) {
            const auto b = blocks.find(it->first);
            if (b != blocks.end() && b->second->referenced.empty()) {
                ready = it;
                break;
            }
        }
        if (ready == pendingInserts.end())
            return;
        // A copy of the key, as the entry that holds it is erased below.
        const QByteArray key = ready->first;
        DxfBlock &block = *blocks[key];
        for (const DxfPendingInsert &insert : ready->second)
            PlaceCopy(block, insert);
        for (auto &b : blocks)
            b.second->referenced.erase(key);
        pendingInserts.erase(key);
    }
}

// The same order in one pass: a key becomes ready when its last reference resolves, and the
// smallest ready key always goes next.
void DXFTranslator::ResolveIndexed()
{
    // Maps a name to the blocks that insert it. The plain pointers hold because no block is added
    // or replaced while resolving.
    std::map<QByteArray, std::vector<DxfBlock *>> dependants;
    std::set<QByteArray> ready;
    for (auto &b : blocks)
        for (const QByteArray &name : b.second->referenced)
            dependants[name].push_back(b.second.get());
    for (const auto &entry : pendingInserts) {
        const auto b = blocks.find(entry.first);
        if (b != blocks.end() && b->second->referenced.empty())
            ready.insert(entry.first);
    }
    while (!ready.empty()) {
        const QByteArray key = *ready.begin();
        ready.erase(ready.begin());
        DxfBlock &block = *blocks[key];
        for (const DxfPendingInsert &insert : pendingInserts[key])
            PlaceCopy(block, insert);
        pendingInserts.erase(key);
        const auto users = dependants.find(key);
        if (users == dependants.end())
            continue;
        for (DxfBlock *user : users->second) {
            // If A inserts B and B inserts C, placing C clears B's last reference and makes B
            // ready. A is then complete but gets no turn, as no pending insert asks for it.
            user->referenced.erase(key);
            if (user->referenced.empty() && pendingInserts.count(user->name))
                ready.insert(user->name);
        }
    }
}

void DXFTranslator::ResolveBlockInserts()
{
    if (blockIndex)
        ResolveIndexed();
    else
        ResolveLiteral();
    // What is left names an undefined block, or one that waits on itself directly or through
    // others. Only those placeholders go; the blocks around them stay usable.
    if (pendingInserts.empty())
        return;
    qCDebug(lcKerfXpert) << "Not all block insert references could be fixed - possible circular?";
    for (auto &entry : pendingInserts) {
        for (size_t i = 0; i < entry.second.size(); ++i)
            qCDebug(lcKerfXpert) << "=> " << entry.first;
        DropPending(entry.second);
    }
    pendingInserts.clear();
}
