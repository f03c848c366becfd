#include "core/base/MinList.h"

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
    return node;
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
