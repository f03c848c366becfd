#pragma once

#include <QMap>
#include <QVector>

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

// Which path lies directly inside which closed path, for one list of shapes: the parent of
// a node is the enclosing closed path of smallest absolute area that the layer rules allow.
// Owns its nodes, never the shapes or paths.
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
    QMap<Shape *, PathTreeNode *> map;

private:
    // Depths from every top node down, the paths' depth marks cleared at the tops first.
    void SetRootDepths();
    void SetDepths(PathTreeNode *node);
    // Takes the node out of the nesting: out of its parent's children, which take its own.
    void Unlink(PathTreeNode *node);
    // The map without the shapes of the nodes that go (gone, withShape of them with a shape).
    void DropShapes(const std::vector<PathTreeNode *> &gone, size_t withShape);

    size_t detachedCount = 0; // nodes marked detached, until the purge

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
