#pragma once

#include <QList>
#include <QVector>

#include <memory>
#include <vector>

class CutSetting;
class PathShape;
class ProgressSink;
class Shape;

// One entry of a PathTree: a shape of the list, its outline path and where it nests.
struct PathTreeNode
{
    enum Flag : quint8 { Closed = 0x01, Polygon = 0x02 };

    Shape *shape = nullptr;       // null for an entry that is neither a path nor a bitmap
    PathShape *path = nullptr;    // the shape's outline
    PathTreeNode *parent = nullptr;
    float area = 0.0f;            // signed, under the full transform
    qint32 index = 0;             // position in the list given to the build
    qint32 depth = 0;             // number of ancestors
    quint8 flags = 0;
    bool detached = false;        // by PathTree::DetachNode, until the purge
    QVector<PathTreeNode *> children; // in order of attachment; not owned

    bool IsClosed() const { return flags & Closed; }
    bool IsPolygon() const { return flags & Polygon; }
};

// The node of each shape in one table of open slots, without an allocation per entry; the
// names are those of QMap, whose part it plays. keys() are in ascending order.
class ShapeNodeMap
{
public:
    PathTreeNode *value(const Shape *key, PathTreeNode *fallback = nullptr) const
    {
        if (!key)
            return hasNull ? nullValue : fallback;
        const Slot *s = Find(key);
        return s ? s->node : fallback;
    }
    bool contains(const Shape *key) const { return key ? Find(key) != nullptr : hasNull; }
    // Sets the node of key, replacing one it had.
    void insert(Shape *key, PathTreeNode *node);
    // The number of entries removed, 0 or 1.
    int remove(const Shape *key);
    int size() const { return int(count) + (hasNull ? 1 : 0); }
    bool isEmpty() const { return size() == 0; }
    QList<Shape *> keys() const;
    void clear();
    // Room for n entries in all without a rehash.
    void reserve(size_t n);
    // f(node) for the node of each entry, which f may change.
    template <typename F>
    void ForEachNode(F f)
    {
        if (hasNull)
            f(nullValue);
        for (Slot &s : table)
            if (s.key)
                f(s.node);
    }

private:
    struct Slot
    {
        Shape *key;
        PathTreeNode *node;
    };
    size_t Home(const Shape *key) const
    {
        return size_t((quint64(reinterpret_cast<quintptr>(key)) * 0x9E3779B97F4A7C15ull) >> 20)
               & mask;
    }
    const Slot *Find(const Shape *key) const;
    void Rehash(size_t size);

    std::vector<Slot> table;   // a power of two of them, at most half full; key null: free
    size_t mask = 0;
    size_t count = 0;          // of the table's slots in use
    bool hasNull = false;      // the entry of no shape, kept apart
    PathTreeNode *nullValue = nullptr;
};

// Which path lies directly inside which closed path, for one list of shapes: the parent of
// a node is the enclosing closed path of smallest absolute area that the layer rules allow.
// Owns its nodes, never the shapes or paths. The nodes sit in blocks, a build's in one block
// in list order; a removed node's place is given back only when the tree is cleared.
class PathTree
{
public:
    PathTree() = default;
    ~PathTree();
    PathTree(const PathTree &) = delete;
    PathTree &operator=(const PathTree &) = delete;

    // Adds one node per list entry (into an empty tree) and links parents; false when the
    // progress sink was cancelled, leaving parents found so far linked but no depths.
    bool Build(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFillParents,
               bool anyLayer, ProgressSink *progress = nullptr, int progressFrom = 0,
               int progressTo = 0);
    // The tree a Build of shapes (the last build's shapes in another order) with the same
    // rules would make, taken from the last build without its search: true when nothing the
    // search reads has changed since (settings, marks, parents, outlines, sizes), the tree was
    // only changed by a build, and the new order keeps the order of equal areas. False,
    // changing nothing, otherwise: then Clear and Build.
    bool Reindex(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFillParents,
                 bool anyLayer);
    // Replaces this tree by a copy of source (flags, nodes, links and map).
    void Copy(const PathTree &source);
    // Deletes every node; the flags stay.
    void Clear();
    // Removes one node, lifting its children to its parent (appended after the parent's
    // own); depths and marks are not recomputed. False when the node is not in the tree.
    bool RemoveNode(PathTreeNode *node);
    // RemoveNode of the first node (list order) of shape; false when there is none.
    bool Remove(Shape *shape);
    // Remove of each listed shape in list order, in one pass over the nodes.
    void RemoveShapes(const std::vector<Shape *> &shapes);
    // RemoveNode in two steps, for many removals one at a time: the node (one of the list)
    // leaves the nesting at once (its children lifted as RemoveNode lifts them), the node list
    // and the map only at PurgeDetached, for all detached nodes in one pass. NodeOf still
    // finds a detached node; detaching it again changes nothing.
    void DetachNode(PathTreeNode *node);
    void PurgeDetached();
    // No two nodes have the same shape: NodeOf then gives the first node of each shape.
    bool ShapesUnique() const;
    // Gives oldShape's node to newShape; false, changing nothing, when oldShape has none.
    bool ReplaceShape(Shape *oldShape, Shape *newShape);

    // The node of shape, or null.
    PathTreeNode *NodeOf(Shape *shape) const { return map.value(shape, nullptr); }
    // NodeOf of each shape into out: where the shapes are unique and the list follows the
    // node list, each is found next to the one before it instead of through the map.
    void NodesOf(const std::vector<Shape *> &shapes, std::vector<PathTreeNode *> &out) const;

    bool logTime = false;
    bool markPaths = false;   // write oddDepth and oddClosedDepth into the paths
    bool includeOpen = false; // open paths may be parents

    QVector<PathTreeNode *> nodes; // one per list entry, in list order
    ShapeNodeMap map;

private:
    // Depths from every top node down, the paths' depth marks cleared at the tops first.
    void SetRootDepths();
    void SetDepths(PathTreeNode *node);
    // Takes the node out of the nesting: out of its parent's children, which take its own.
    void Unlink(PathTreeNode *node);
    // The map without the shapes of the nodes that go.
    void DropShapes(const std::vector<PathTreeNode *> &gone);

    size_t detachedCount = 0; // nodes marked detached, until the purge

    // Room for count more nodes in one block.
    void ReserveNodes(size_t count);
    PathTreeNode *NewNode();
    // A node gone from the tree: its lists are let go, its place stays in its block.
    static void DropNode(PathTreeNode *node);
    std::vector<std::unique_ptr<PathTreeNode[]>> blocks;
    size_t blockUsed = 0;   // of the last block
    size_t blockSize = 0;

    // What the last build read of each node (in node order), for Reindex.
    struct Built
    {
        const CutSetting *setting;
        const void *parent; // the shape's group
        const PathShape *path;
        int layer;
        int subLayer;
        int verts;
        int prims;
        float bounds[4];
        bool needsNesting;
        bool fill;
    };
    void SnapshotBuild(const std::vector<PathTreeNode *> &order, bool sameLayerOnly,
                       bool skipFillParents, bool anyLayer);
    bool reusable = false;
    quint8 builtRules = 0;
    std::vector<Built> built;
    std::vector<PathTreeNode *> builtOrder; // the build's order of the nodes with paths
};
