#pragma once

// Intrusive doubly linked list. Shapes in groups and in the document, undo commands and
// format/device descriptors derive from MinNode and sit in a MinList. A node is in at most
// one list at a time; the list does not record which list a node is in.

class MinNode
{
public:
    MinNode() = default;
    // Unlinking is the list's business; a copy starts unlinked.
    MinNode(const MinNode &) : MinNode() {}
    MinNode &operator=(const MinNode &) { return *this; }
    virtual ~MinNode();

    MinNode *next = nullptr; // null at the tail or when unlinked
    MinNode *prev = nullptr; // null at the head or when unlinked
};

class MinList
{
public:
    explicit MinList(bool owning = false) : owns(owning) {}
    MinList(const MinList &) = delete;
    MinList &operator=(const MinList &) = delete;
    // An owning list deletes its nodes, head first; a non-owning one leaves them untouched.
    virtual ~MinList();

    // Links node directly after `after`, or at the head when after is null. Null node: nothing.
    void InsertAfter(MinNode *after, MinNode *node);
    // Unlinks node and returns it (null for null). A node that is plainly not linked here
    // (not the head yet without a predecessor) is returned untouched.
    MinNode *Remove(MinNode *node);
    // Walks from the head.
    bool Contains(const MinNode *node) const;

    // Unlinks the run of count nodes from first to last, linked here in that order, and
    // links it into `to` after `after` (at its head when null) in the same order.
    void MoveRun(MinNode *first, MinNode *last, int count, MinList &to, MinNode *after);
    // Links the run of count nodes from first to last, linked in no list but chained to one
    // another through next and prev in that order, after the tail as one change: the list
    // ends as count calls of AddTail would leave it, but edits moves on once (headEdits with
    // it only when the list was empty). Null ends: nothing.
    void AppendRun(MinNode *first, MinNode *last, int count);
    // Unlinks the count nodes linked between before and beyond (null: from the head, to the
    // tail) as one change: the list ends as count calls of Remove would leave it. The nodes'
    // own links are not read, and left for the caller to clear.
    void RemoveBetween(MinNode *before, MinNode *beyond, int count);
    // Links the run of count nodes from first to last, linked in no list but chained to one
    // another through next and prev in that order, after `after` (at the head when null) as
    // one change: the list ends as InsertAfter(after, node) for each node from last to first
    // would leave it, but edits moves on once. Null ends: nothing.
    void InsertRun(MinNode *after, MinNode *first, MinNode *last, int count);

    void AddHead(MinNode *node) { InsertAfter(nullptr, node); }
    void AddTail(MinNode *node) { InsertAfter(tail, node); }
    // Unlinks and deletes every node, head first, whatever `owns` says.
    void DeleteAll();
    bool IsEmpty() const { return head == nullptr; }

    bool owns = false;
    int count = 0;
    // Moves on with every change of the links, to a value no list has had before (0 for
    // none yet): a list of the nodes made at one value is still the list's own, in order,
    // while it stays the same.
    unsigned long long edits = 0;
    // The value of edits after the last change other than a link after the tail (of a list
    // not empty): while it stays, the nodes the list held then are still its first, in order.
    unsigned long long headEdits = 0;
    MinNode *head = nullptr;
    MinNode *tail = nullptr;

private:
    // Links the chained run from first to last after `after` (at the head when null); counts
    // and edits are the caller's.
    void LinkRun(MinNode *after, MinNode *first, MinNode *last);
    // Makes b follow a; a null a is the head's side, a null b the tail's.
    void Join(MinNode *a, MinNode *b);
};
