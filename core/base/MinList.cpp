#include "core/base/MinList.h"

#include <atomic>

namespace {

// Each thread takes the values of edits in blocks of its own, so that no two changes of any
// lists have the same value. A block outlasts any thread's changes: the values a thread gives
// run on one by one, and the edits of a list changed on one thread move on by the count of
// changes made there in between.
constexpr unsigned long long EditsPerBlock = 1ull << 32;
std::atomic<unsigned long long> editBlocks{0};

unsigned long long NextEdit()
{
    thread_local unsigned long long next = 0, end = 0;
    if (next == end) {
        next = (editBlocks.fetch_add(1, std::memory_order_relaxed) + 1) * EditsPerBlock;
        end = next + EditsPerBlock;
    }
    return next++;
}

} // namespace

MinNode::~MinNode() = default;

MinList::~MinList()
{
    if (owns)
        DeleteAll();
}

void MinList::InsertAfter(MinNode *after, MinNode *node)
{
    if (!node || node == after)
        return;
    const bool appended = after && after == tail;
    if (after) {
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        node->prev = after;
        after->next = node;
    } else {
        node->next = head;
        if (head)
            head->prev = node;
        node->prev = nullptr;
        head = node;
    }
    if (after == tail)
        tail = node;
    ++count;
    edits = NextEdit();
    if (!appended)
        headEdits = edits;
}

MinNode *MinList::Remove(MinNode *node)
{
    if (!node)
        return nullptr;
    if (node != head && !node->prev)
        return node; // not linked in this list
    if (node == head)
        head = node->next;
    if (node == tail)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    if (count > 0)
        --count;
    edits = NextEdit();
    headEdits = edits;
    return node;
}

void MinList::MoveRun(MinNode *first, MinNode *last, int runCount, MinList &to, MinNode *after)
{
    if (!first || !last)
        return;
    RemoveBetween(first->prev, last->next, runCount);
    to.LinkRun(after, first, last);
    to.count += runCount;
    to.edits = NextEdit();
    to.headEdits = to.edits;
}

void MinList::AppendRun(MinNode *first, MinNode *last, int runCount)
{
    if (!first || !last)
        return;
    const bool wasEmpty = !tail;
    Join(tail, first);
    Join(last, nullptr);
    count += runCount;
    edits = NextEdit();
    if (wasEmpty)
        headEdits = edits;
}

void MinList::RemoveBetween(MinNode *before, MinNode *beyond, int runCount)
{
    Join(before, beyond);
    if (count > 0)
        count = count > runCount ? count - runCount : 0;
    edits = NextEdit();
    headEdits = edits;
}

void MinList::InsertRun(MinNode *after, MinNode *first, MinNode *last, int runCount)
{
    if (!first || !last)
        return;
    // Only the first of the single links, that of the last node, could go after the tail.
    const bool appended = runCount == 1 && after && after == tail;
    LinkRun(after, first, last);
    count += runCount;
    edits = NextEdit();
    if (!appended)
        headEdits = edits;
}

void MinList::LinkRun(MinNode *after, MinNode *first, MinNode *last)
{
    MinNode *following = after ? after->next : head;
    Join(after, first);
    Join(last, following);
}

void MinList::Join(MinNode *a, MinNode *b)
{
    if (a)
        a->next = b;
    else
        head = b;
    if (b)
        b->prev = a;
    else
        tail = a;
}

bool MinList::Contains(const MinNode *node) const
{
    if (!node)
        return false;
    for (const MinNode *n = head; n; n = n->next)
        if (n == node)
            return true;
    return false;
}

void MinList::DeleteAll()
{
    while (head)
        delete Remove(head);
}
