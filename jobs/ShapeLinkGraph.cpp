#include "jobs/ShapeLinkGraph.h"

#include <QCoreApplication>

bool ShapeLinkGraph::ByCreation::operator()(const Node *a, const Node *b) const
{
    return a->serial < b->serial;
}

ShapeLinkGraph::~ShapeLinkGraph()
{
    Clear();
}

ShapeLinkGraph::Node *ShapeLinkGraph::AddNode(const void *key, int kind)
{
    auto it = nodes.find(key);
    if (it != nodes.end())
        return it->second;
    auto *node = new Node;
    node->key = key;
    node->kind = kind;
    node->serial = nextSerial++;
    nodes.emplace(key, node);
    return node;
}

ShapeLinkGraph::Node *ShapeLinkGraph::FindNode(const void *key) const
{
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : it->second;
}

void ShapeLinkGraph::AddLink(const void *a, int kindA, const void *b, int kindB)
{
    if (a == b)
        return;
    Node *na = AddNode(a, kindA);
    Node *nb = AddNode(b, kindB);
    na->prerequisites.insert(nb);
    nb->dependents.insert(na);
}

void ShapeLinkGraph::MergeNodes(const void *from, const void *into)
{
    Node *f = FindNode(from);
    Node *t = FindNode(into);
    if (!f || !t || f == t)
        return;
    for (Node *p : f->prerequisites) {
        if (p == t)
            continue;
        t->prerequisites.insert(p);
        p->dependents.insert(t);
    }
    for (Node *d : f->dependents) {
        if (d == t)
            continue;
        t->dependents.insert(d);
        d->prerequisites.insert(t);
    }
    Unlink(from);
}

void ShapeLinkGraph::ReplaceShape(const void *oldKey, const void *newKey)
{
    Node *node = FindNode(oldKey);
    if (!node || oldKey == newKey)
        return;
    if (FindNode(newKey)) {
        MergeNodes(newKey, oldKey);
        node = FindNode(oldKey);
    }
    nodes.erase(oldKey);
    node->key = newKey;
    nodes[newKey] = node;
}

void ShapeLinkGraph::Unlink(const void *key)
{
    Node *node = FindNode(key);
    if (!node)
        return;
    for (Node *d : node->dependents)
        d->prerequisites.erase(node);
    for (Node *p : node->prerequisites)
        p->dependents.erase(node);
    nodes.erase(key);
    ready.erase(node);
    delete node;
}

void ShapeLinkGraph::CollectReady()
{
    ready.clear();
    for (const auto &entry : nodes) {
        if (entry.second->prerequisites.empty())
            ready.insert(entry.second);
    }
}

void ShapeLinkGraph::RemoveDone(const void *key, std::vector<Node *> &newlyReady)
{
    Node *node = FindNode(key);
    if (!node)
        return;
    nodes.erase(key);
    for (Node *d : node->dependents) {
        d->prerequisites.erase(node);
        if (d->prerequisites.empty() && ready.insert(d).second)
            newlyReady.push_back(d);
    }
    for (Node *p : node->prerequisites)
        p->dependents.erase(node);
    ready.erase(node);
    delete node;
}

void ShapeLinkGraph::Clear()
{
    for (const auto &entry : nodes)
        delete entry.second;
    nodes.clear();
    ready.clear();
}

bool ShapeLinkGraph::Verify(const std::vector<Shape *> &shapes, QString *error) const
{
    for (Shape *s : shapes) {
        if (s && !FindNode(s)) {
            if (error)
                *error = QCoreApplication::translate(
                    "CutBuilder", "A shape of the job is missing from the cut order.");
            return false;
        }
    }
    // Kahn's walk: every node must become free once its prerequisites are done.
    std::unordered_map<const Node *, size_t> waiting;
    std::vector<const Node *> free;
    waiting.reserve(nodes.size());
    for (const auto &entry : nodes) {
        const size_t n = entry.second->prerequisites.size();
        waiting.emplace(entry.second, n);
        if (n == 0)
            free.push_back(entry.second);
    }
    size_t done = 0;
    while (!free.empty()) {
        const Node *n = free.back();
        free.pop_back();
        ++done;
        for (const Node *d : n->dependents) {
            if (--waiting[d] == 0)
                free.push_back(d);
        }
    }
    if (done != nodes.size()) {
        if (error)
            *error = QCoreApplication::translate(
                "CutBuilder", "The cut order of the job contains a cycle: %n shape(s) can never be cut.",
                nullptr, int(nodes.size() - done));
        return false;
    }
    return true;
}
