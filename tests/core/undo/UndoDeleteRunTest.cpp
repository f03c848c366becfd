#include "UndoDocFixture.h"

#include "core/undo/UndoDeleteShapes.h"

#include <climits>

namespace {

// A delete of shapes that lie in one run of the list leaves it in one change; every other
// list goes shape by shape. Both ways must leave the same document, step after step.
class UndoDeleteRun : public UndoDocTest
{
protected:
    void TearDown() override
    {
        UndoDeleteShapes::runFrom = keptRunFrom;
        UndoDocTest::TearDown();
    }

    QVector<Shape *> Order() const
    {
        QVector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // What a step leaves: the document as saved (order, selection, use counts, priorities),
    // the list itself, each record and the settings' own counts and marks.
    struct Left
    {
        QByteArray saved;
        QVector<Shape *> order;
        int count = 0;
        bool headMoved = false; // headEdits moved on with the last change
        bool modified = false;
        std::vector<std::pair<Shape *, bool>> records; // predecessor, removed
        std::vector<std::pair<MinNode *, MinNode *>> links; // of the listed shapes
        std::vector<std::tuple<int, bool, int>> settings; // use count, changed, priority
    };
    Left Capture(const UndoDeleteShapes &record, const QVector<Shape *> &listed)
    {
        Left l;
        l.saved = SavedBytes();
        l.order = Order();
        l.count = project->shapes.count;
        l.headMoved = project->shapes.headEdits == project->shapes.edits;
        l.modified = project->modified;
        for (const UndoDeleteShapes::Record &r : record.records)
            l.records.emplace_back(r.pred, r.removed);
        for (Shape *s : listed)
            l.links.emplace_back(s->prev, s->next);
        for (const CutSetting *cs : tables.Table(false))
            l.settings.emplace_back(cs->useCount, cs->changed, cs->priority);
        return l;
    }
    // Marks that the steps set, cleared so that each step shows its own.
    void ClearMarks()
    {
        project->modified = false;
        for (CutSetting *cs : tables.Table(false))
            cs->changed = false;
    }

    struct Case
    {
        const char *name;
        std::vector<int> picks; // places in the list
        bool oneRun;            // taken as one run
    };
    // Each case deleted both ways from the whole document selected, then undone, redone and
    // undone again; every step leaves the same, and the undos the document it started from.
    void RunCases(const std::vector<Case> &cases)
    {
        const QVector<Shape *> start = Order();
        // A layer that loses its last shape loses its priority too.
        int priority = 0;
        for (CutSetting *cs : tables.Table(false))
            cs->priority = priority++;
        for (const Case &c : cases) {
            QVector<Shape *> listed;
            for (int i : c.picks)
                listed.append(start[i]);
            std::vector<Left> steps[2];
            for (int way = 0; way < 2; ++way) {
                const bool run = way == 1;
                UndoDeleteShapes::runFrom = run ? 1 : INT_MAX;
                window.SetSelection(start);
                ClearMarks();
                auto *record = new UndoDeleteShapes(listed, false);
                EXPECT_EQ(record->oneRun, run && c.oneRun) << c.name;
                Stack().Push(record);
                steps[way].push_back(Capture(*record, listed));
                for (int step = 0; step < 3; ++step) {
                    ClearMarks();
                    if (step % 2)
                        Stack().Redo();
                    else
                        Stack().Undo();
                    steps[way].push_back(Capture(*record, listed));
                }
                Stack().Clear();
            }
            for (size_t k = 0; k < steps[0].size(); ++k) {
                const Left &serial = steps[0][k], &run = steps[1][k];
                EXPECT_TRUE(run.saved == serial.saved)
                    << c.name << " step " << k << FirstDifference(run.saved, serial.saved);
                EXPECT_EQ(run.order, serial.order) << c.name << " step " << k;
                EXPECT_EQ(run.count, serial.count) << c.name << " step " << k;
                EXPECT_EQ(run.headMoved, serial.headMoved) << c.name << " step " << k;
                EXPECT_EQ(run.modified, serial.modified) << c.name << " step " << k;
                EXPECT_EQ(run.records, serial.records) << c.name << " step " << k;
                EXPECT_EQ(run.links, serial.links) << c.name << " step " << k;
                EXPECT_EQ(run.settings, serial.settings) << c.name << " step " << k;
            }
            EXPECT_EQ(steps[1][1].order, start) << c.name;
            EXPECT_EQ(steps[1][3].order, start) << c.name;
            EXPECT_TRUE(steps[1][3].saved == steps[1][1].saved) << c.name;
        }
    }

    // Squares on layers 0 and 1 in turn.
    void Squares(int count)
    {
        for (int i = 0; i < count; ++i)
            Square(float(i % 100) * 5, float(i / 100) * 5, i % 2);
    }
    static std::vector<int> Range(int from, int to)
    {
        std::vector<int> out;
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
            out.push_back(i);
        return out;
    }

    const int keptRunFrom = UndoDeleteShapes::runFrom;
};

} // namespace

TEST_F(UndoDeleteRun, PlainShapesLeaveAsTheyWouldOneByOne)
{
    Squares(12);
    RunCases({
        {"all", Range(0, 11), true},
        {"block at the start", Range(0, 4), true},
        {"block in the middle", Range(3, 8), true},
        {"block at the end", Range(7, 11), true},
        {"one shape", {5}, true},
        {"reverse order", Range(8, 3), false},
        {"not contiguous", {1, 2, 4, 5}, false},
        {"listed twice", {2, 3, 4, 3}, false},
        {"first listed again last", {2, 3, 4, 2}, false},
    });
}

// Groups, arrays, their sources, linked shapes and locked shapes in the run.
TEST_F(UndoDeleteRun, ShapesThatHoldOthersGoOneByOne)
{
    Squares(6);
    PathShape *locked = Square(40, 0);
    locked->SetLocked(true);
    Square(45, 0, 1);
    auto *group = new GroupShape;
    group->AddChild(Square(50, 0, 1, false), false);
    group->AddChild(Square(55, 0, 0, false), false);
    project->AddShape(group, true);
    Square(60, 0);
    auto *array = new ArrayShape;
    array->builder.columns = 2;
    project->AddShape(array, true);
    array->AddSources({Square(65, 0, 1)});
    PathShape *path = Square(70, 0);
    TextOn(path);
    Square(75, 0, 1);
    // 0-5 plain, 6 locked, 7 plain, 8 group, 9 plain, 10 array, 11 its source, 12 a path
    // with the text 13 on it, 14 plain.
    ASSERT_EQ(Order().size(), 15);
    RunCases({
        {"locked inside", Range(5, 7), false},
        {"locked first", Range(6, 7), true},
        {"group", Range(7, 9), false},
        {"array", Range(9, 10), false},
        {"array source", Range(11, 12), false},
        {"text and its path", Range(12, 14), false},
        {"all", Range(0, 14), false},
    });
}

// Long enough to be shared out over threads.
TEST_F(UndoDeleteRun, ALongRunLeavesAsItWouldOneByOne)
{
    Squares(6000);
    RunCases({
        {"block to the end", Range(1000, 5999), true},
        {"block with a gap", [] {
             std::vector<int> picks = Range(0, 5999);
             picks.erase(picks.begin() + 3000);
             return picks;
         }(),
         false},
    });
}
