#pragma once

#include <QVector>

#include <utility>
#include <vector>

// Lists of a step's kept values, let go by a step that is deleted and taken up by the next
// one: a step of many shapes would otherwise fault in new memory for its lists every time.
template <class T>
class UndoSpareLists
{
public:
    // An empty list with room for size values; a spare one far larger is let go rather than
    // held by a small step.
    static QVector<T> Take(int size)
    {
        QVector<T> list;
        std::vector<QVector<T>> &spare = Spare();
        if (!spare.empty()) {
            if (spare.back().capacity() <= 2 * size + 64)
                list.swap(spare.back());
            spare.pop_back();
        }
        list.reserve(size);
        return list;
    }
    // Takes list's memory for a later Take; list is left empty.
    static void GiveBack(QVector<T> &list)
    {
        QVector<T> kept;
        kept.swap(list);
        std::vector<QVector<T>> &spare = Spare();
        if (!kept.isDetached() || kept.capacity() < MinCapacity || spare.size() >= MaxLists)
            return;
        kept.resize(0);
        spare.push_back(std::move(kept));
    }

private:
    static constexpr size_t MaxLists = 3;
    static constexpr int MinCapacity = 4096; // smaller lists come cheap
    static std::vector<QVector<T>> &Spare()
    {
        static std::vector<QVector<T>> lists;
        return lists;
    }
};
