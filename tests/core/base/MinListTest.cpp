#include "core/base/MinList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct Item : MinNode
{
    explicit Item(int v, int *deaths = nullptr) : value(v), deaths(deaths) {}
    ~Item() override
    {
        if (deaths)
            ++*deaths;
    }
    int value;
    int *deaths;
};

std::vector<int> Forward(const MinList &l)
{
    std::vector<int> out;
    for (MinNode *n = l.head; n; n = n->next)
        out.push_back(static_cast<Item *>(n)->value);
    return out;
}

std::vector<int> Backward(const MinList &l)
{
    std::vector<int> out;
    for (MinNode *n = l.tail; n; n = n->prev)
        out.insert(out.begin(), static_cast<Item *>(n)->value);
    return out;
}

void ExpectList(const MinList &l, const std::vector<int> &values)
{
    EXPECT_EQ(Forward(l), values);
    EXPECT_EQ(Backward(l), values);
    EXPECT_EQ(l.count, int(values.size()));
    EXPECT_EQ(l.head == nullptr, values.empty());
    EXPECT_EQ(l.tail == nullptr, values.empty());
    if (l.head) {
        EXPECT_EQ(l.head->prev, nullptr);
    }
    if (l.tail) {
        EXPECT_EQ(l.tail->next, nullptr);
    }
}

} // namespace

TEST(MinList, InsertAndRemoveKeepLinksHeadTailAndCount)
{
    MinList l;
    Item a(1), b(2), c(3), d(4);
    ExpectList(l, {});

    l.InsertAfter(nullptr, &b); // empty list: head and tail
    EXPECT_EQ(l.head, &b);
    EXPECT_EQ(l.tail, &b);
    l.InsertAfter(&b, &d); // after the tail moves the tail
    EXPECT_EQ(l.tail, &d);
    l.InsertAfter(nullptr, &a); // at the head
    l.InsertAfter(&b, &c); // in the middle
    ExpectList(l, {1, 2, 3, 4});
    EXPECT_TRUE(l.Contains(&c));

    EXPECT_EQ(l.Remove(&c), &c);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(c.prev, nullptr);
    EXPECT_FALSE(l.Contains(&c));
    ExpectList(l, {1, 2, 4});
    l.Remove(&a); // head
    ExpectList(l, {2, 4});
    l.Remove(&d); // tail
    ExpectList(l, {2});
    l.Remove(&b); // only node
    ExpectList(l, {});
}

TEST(MinList, NullAndStrayNodesChangeNothing)
{
    MinList l;
    Item a(1), stray(9);
    EXPECT_EQ(l.Remove(nullptr), nullptr);
    EXPECT_EQ(l.Remove(&stray), &stray); // empty list
    l.InsertAfter(nullptr, nullptr);
    EXPECT_FALSE(l.Contains(nullptr));
    EXPECT_FALSE(l.Contains(&stray));
    ExpectList(l, {});

    l.AddTail(&a);
    l.InsertAfter(&a, &a); // a node after itself would loop
    EXPECT_EQ(l.Remove(&stray), &stray); // unlinked node: list intact
    ExpectList(l, {1});
    l.Remove(&a);
}

TEST(MinList, OwningListDeletesItsNodesAndOthersLeaveThem)
{
    int deaths = 0;
    {
        MinList owning(true);
        for (int i = 0; i < 3; ++i)
            owning.AddTail(new Item(i, &deaths));
    }
    EXPECT_EQ(deaths, 3);

    deaths = 0;
    Item a(1, &deaths), b(2, &deaths);
    {
        MinList borrowing;
        borrowing.AddTail(&a);
        borrowing.AddTail(&b);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a.next, &b); // links left as they were
    EXPECT_EQ(b.prev, &a);

    {
        MinList empty(true); // nothing to delete
    }
    MinList l;
    l.AddTail(new Item(5, &deaths));
    l.AddHead(new Item(4, &deaths));
    ExpectList(l, {4, 5});
    l.DeleteAll();
    EXPECT_EQ(deaths, 2);
    ExpectList(l, {});
}

TEST(MinList, CopiedNodeStartsUnlinked)
{
    MinList l;
    Item a(1), b(2);
    l.AddTail(&a);
    l.AddTail(&b);
    Item copy(a);
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.prev, nullptr);
    l.Remove(&a);
    l.Remove(&b);
}

// Every change of the links of any list, on any thread, moves its edits to a value no list
// has had: a list made anew where another was, changed as often, never shows the other's.
TEST(MinList, EveryChangeOfAnyListGivesANewEditsValue)
{
    std::vector<unsigned long long> seen;
    Item a(1), b(2), c(3);
    MinList first, second;
    EXPECT_EQ(first.edits, 0u);
    const auto note = [&](const MinList &list) { seen.push_back(list.edits); };
    first.AddTail(&a);
    note(first);
    second.AddTail(&b);
    note(second);
    first.AddTail(&c);
    note(first);
    first.MoveRun(&a, &c, 2, second, &b);
    note(first);
    note(second);
    second.Remove(&a);
    note(second);
    second.Remove(&c);
    second.Remove(&b);
    std::vector<unsigned long long> others(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < others.size(); ++t)
        threads.emplace_back([&others, t] {
            Item x(0);
            MinList list;
            list.AddTail(&x);
            list.Remove(&x);
            others[t] = list.edits;
        });
    for (std::thread &t : threads)
        t.join();
    seen.insert(seen.end(), others.begin(), others.end());
    std::vector<unsigned long long> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0u), 0);
}

// Links after the tail of a list that holds nodes leave its headEdits: the nodes it held
// then are still its first. Every other change moves it to a value no list has had.
TEST(MinList, OnlyLinksAfterTheTailKeepTheHeadEdits)
{
    Item a(1), b(2), c(3), d(4), e(5);
    MinList list, other;
    other.AddTail(&e);
    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool kept;
    };
    const Step steps[] = {
        {"first node", [&] { list.AddTail(&a); }, false},
        {"after the tail", [&] { list.AddTail(&b); }, true},
        {"after the tail again", [&] { list.InsertAfter(&b, &c); }, true},
        {"before the head", [&] { list.Remove(&c); list.AddHead(&c); }, false},
        {"in the middle", [&] { list.InsertAfter(&c, &d); }, false},
        {"tail taken", [&] { list.Remove(&b); }, false},
        {"run moved out", [&] { list.MoveRun(&a, &a, 1, other, &e); }, false},
    };
    std::vector<unsigned long long> seen;
    for (const Step &step : steps) {
        const unsigned long long before = list.headEdits;
        step.change();
        if (step.kept) {
            EXPECT_EQ(list.headEdits, before) << step.what;
        } else {
            EXPECT_NE(list.headEdits, 0u) << step.what;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), list.headEdits), 0) << step.what;
        }
        seen.push_back(list.headEdits);
    }
    EXPECT_NE(other.headEdits, 0u);
    while (list.head)
        list.Remove(list.head);
    while (other.head)
        other.Remove(other.head);
}

// A run chained beforehand goes after the tail in one change: the same list as linking its
// nodes one by one, and the head edits kept unless the list was empty.
TEST(MinList, AppendRunLinksAChainedRunAfterTheTail)
{
    struct Case
    {
        int held, run;
    };
    const Case cases[] = {{0, 1}, {0, 3}, {2, 1}, {2, 3}};
    for (const Case &c : cases) {
        std::vector<Item> items;
        items.reserve(size_t(c.held + c.run));
        for (int i = 0; i < c.held + c.run; ++i)
            items.emplace_back(i);
        MinList list;
        for (int i = 0; i < c.held; ++i)
            list.AddTail(&items[size_t(i)]);
        Item *first = &items[size_t(c.held)], *last = &items.back();
        for (Item *a = first; a < last; ++a) {
            a->next = a + 1;
            (a + 1)->prev = a;
        }
        const unsigned long long edits = list.edits, headEdits = list.headEdits;
        list.AppendRun(nullptr, last, c.run);
        list.AppendRun(first, nullptr, c.run);
        EXPECT_EQ(list.edits, edits) << c.held << " " << c.run;
        list.AppendRun(first, last, c.run);
        std::vector<int> values(items.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = int(i);
        ExpectList(list, values);
        EXPECT_NE(list.edits, edits) << c.held << " " << c.run;
        if (c.held) {
            EXPECT_EQ(list.headEdits, headEdits) << c.held << " " << c.run;
        } else {
            EXPECT_EQ(list.headEdits, list.edits) << c.run;
        }
        while (list.head)
            list.Remove(list.head);
    }
}
