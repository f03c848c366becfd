#pragma once

#include <QString>
#include <QtGlobal>

#include <set>
#include <unordered_map>
#include <vector>

class Shape;

// Which output shapes must be cut before which. A node stands for a shape (kind 0) or for a
// plan cut setting's completion (kind 1); keys are never owned or dereferenced. Node sets
// are ordered by creation, so walks over them give the same job on every run.
class ShapeLinkGraph
{
public:
    enum NodeKind { ShapeNode = 0, SettingNode = 1 };

    struct Node;
    struct ByCreation
    {
        bool operator()(const Node *a, const Node *b) const;
    };
    using NodeSet = std::set<Node *, ByCreation>;

    struct Node
    {
        const void *key = nullptr;
        qint32 kind = ShapeNode;
        quint64 serial = 0;     // creation order
        NodeSet prerequisites;  // done before this one
        NodeSet dependents;     // wait for this one
    };

    ShapeLinkGraph() = default;
    ~ShapeLinkGraph();
    ShapeLinkGraph(const ShapeLinkGraph &) = delete;
    ShapeLinkGraph &operator=(const ShapeLinkGraph &) = delete;

    // The node of key; an existing one is returned unchanged (never replaced and orphaned).
    Node *AddNode(const void *key, int kind);
    Node *FindNode(const void *key) const;
    Node *FindOrAddNode(const void *key, int kind) { return AddNode(key, kind); }
    // a comes after b. A key is never its own prerequisite.
    void AddLink(const void *a, int kindA, const void *b, int kindB);
    // into takes over from's links (none onto itself), then from is unlinked.
    void MergeNodes(const void *from, const void *into);
    // The node of oldKey is filed under newKey; a node already there is merged into it.
    void ReplaceShape(const void *oldKey, const void *newKey);
    // Removes the node and every link to it; the ready set is not touched.
    void Unlink(const void *key);
    // ready := the nodes without prerequisites.
    void CollectReady();
    // Deletes key's node once it is done; dependents left without prerequisites join the
    // ready set and are appended to newlyReady (in creation order).
    void RemoveDone(const void *key, std::vector<Node *> &newlyReady);
    void Clear();

    // Every non-null shape of the list has a node and every node can be reached in some
    // order (no cycle). Otherwise false with a message for the user in *error.
    bool Verify(const std::vector<Shape *> &shapes, QString *error) const;

    int NodeCount() const { return int(nodes.size()); }

    NodeSet ready;
    std::unordered_map<const void *, Node *> nodes;

private:
    quint64 nextSerial = 0;
};
