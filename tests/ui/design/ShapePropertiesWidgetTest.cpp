// The shape properties dock on real shapes: rows per selection, "multi" where the shapes
// disagree, and every edit one undo step that reaches the shapes (and a group's insides).
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/ShapePropertiesWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Exercises the properties panel on shapes held in a scoped project. The rig feeds the panel its
// selection and a change event; the panel builds its rows, and a test finds an editor by its label
// and changes it. The edit reaches the shapes through the program-wide undo stack, so both the
// stack's count and the shapes' sizes are checked. The stack, the event target and the display
// unit are shared, and the rig resets them when it ends.
RectShape *Rect(float w, float h)
{
    auto *r = new RectShape;
    r->halfWidth = w / 2;
    r->halfHeight = h / 2;
    r->InvalidateAll();
    return r;
}

struct PanelRig
{
    PanelRig()
    {
        // Steps left by an earlier test would upset the counts.
        ProgramUndoStack().Clear();
        panel.selectionSource = [this] { return selection; };
        SetLaserEventTarget(&panel); // the edits' 1014 comes back to the panel
    }
    ~PanelRig()
    {
        // The target is a bare pointer to the panel, so it is cleared before the panel is
        // destroyed. The stack is emptied here too, while the project and the panel still exist.
        SetLaserEventTarget(nullptr);
        ProgramUndoStack().Clear();
        SetDisplayUnits(0);
    }
    template <class T>
    T *Add(T *s)
    {
        project.AddShape(s, false);
        return s;
    }
    void Select(const QVector<Shape *> &shapes)
    {
        // The selection is stored before the event, because the panel asks selectionSource for it.
        // Calling event directly has the rows ready on return, with no event loop.
        selection = shapes;
        LaserEvent changed(LE_SelectionChanged);
        panel.event(&changed);
    }
    QStringList Names() const
    {
        QStringList names;
        for (const PropertyEditorRow &row : panel.rows)
            names << row.label->text();
        return names;
    }
    // Gives null when no row has that label or its editor is of another type. Look the editor up
    // again after Select or RebuildProperties, as the rows may be new.
    template <class Editor>
    Editor *EditorOf(const QString &name) const
    {
        for (const PropertyEditorRow &row : panel.rows)
            if (row.label->text() == name)
                return qobject_cast<Editor *>(row.editor);
        return nullptr;
    }
    // The preferences and the project are in scope before the panel is constructed, because
    // members are built in this order.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    ShapePropertiesWidget panel{nullptr};
    QVector<Shape *> selection;
};

// The rows that rectangles, ellipses and groups have in common, in the order the panel shows them.
const QStringList kBase{"Cut Order Priority", "Power Scale", "Locked"};

} // namespace

TEST(ShapePropertiesWidget, RowsFollowTheSelection)
{
    PanelRig rig;
    // The two rectangles differ in width only, so of their sizes just the width can read "multi".
    RectShape *a = rig.Add(Rect(10, 20)), *b = rig.Add(Rect(30, 20));
    auto *e = rig.Add(new EllipseShape);
    EXPECT_EQ(rig.panel.windowTitle(), QStringLiteral("Shape Properties"));
    rig.Select({});
    EXPECT_TRUE(rig.panel.rows.empty());
    rig.Select({a});
    EXPECT_EQ(rig.Names(), kBase + QStringList({"Width", "Height", "Corner Radius"}));
    EXPECT_EQ(rig.EditorOf<QDoubleSpinBox>("Width")->decimals(), 3); // wide range
    EXPECT_DOUBLE_EQ(rig.EditorOf<QDoubleSpinBox>("Width")->value(), 10);
    rig.Select({a, e});
    // A rectangle and an ellipse together show only the rows both have; width, height and corner
    // radius go.
    EXPECT_EQ(rig.Names(), kBase);
    rig.Select({a, b});
    EXPECT_EQ(rig.Names().size(), 6);
    EXPECT_EQ(rig.EditorOf<QDoubleSpinBox>("Width")->text(), QStringLiteral("multi"));
    EXPECT_NE(rig.EditorOf<QDoubleSpinBox>("Height")->text(), QStringLiteral("multi"));
    rig.Select({});
    EXPECT_TRUE(rig.panel.rows.empty());
}

TEST(ShapePropertiesWidget, EditsOfSeveralShapesAreOneStepAndMultiIsNeverApplied)
{
    PanelRig rig;
    RectShape *a = rig.Add(Rect(10, 20)), *b = rig.Add(Rect(30, 20));
    rig.Select({a, b});
    UndoStack &stack = ProgramUndoStack();
    // A shared row applies to both; the "multi" width beside it is left alone.
    rig.EditorOf<QDoubleSpinBox>("Height")->setValue(25);
    // One entry for both shapes, so the single Undo further down has to restore both heights.
    EXPECT_EQ(stack.undoList.count, 1);
    EXPECT_EQ(stack.UndoName(), QStringLiteral("Edit Shape Properties"));
    EXPECT_NEAR(a->halfHeight * 2, 25, 1e-4);
    EXPECT_NEAR(b->halfHeight * 2, 25, 1e-4);
    EXPECT_NEAR(a->halfWidth * 2, 10, 1e-4);
    EXPECT_NEAR(b->halfWidth * 2, 30, 1e-4);
    EXPECT_EQ(rig.EditorOf<QDoubleSpinBox>("Width")->text(), QStringLiteral("multi"));
    // The same value to four decimals pushes nothing.
    rig.EditorOf<QDoubleSpinBox>("Height")->setValue(25.00001);
    EXPECT_EQ(stack.undoList.count, 1);
    stack.Undo();
    EXPECT_NEAR(a->halfHeight * 2, 20, 1e-4);
    EXPECT_NEAR(b->halfHeight * 2, 20, 1e-4);

    // A partly checked box is not applied until turned on, then it leaves tri-state.
    a->SetLocked(true);
    // The lock was set on one shape directly, without an undo step, and the panel learns of it
    // only through this new selection.
    rig.Select({a, b});
    auto *locked = rig.EditorOf<QCheckBox>("Locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->checkState(), Qt::PartiallyChecked);
    // A three-state box goes from partly checked to checked on a click, so both shapes end up
    // locked.
    locked->click();
    EXPECT_EQ(locked->checkState(), Qt::Checked);
    EXPECT_FALSE(locked->isTristate());
    EXPECT_TRUE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    // The undo above emptied the list, so this one entry is the lock edit.
    EXPECT_EQ(stack.undoList.count, 1);
}

TEST(ShapePropertiesWidget, AGroupTakesTheEditIntoEveryNestedShape)
{
    PanelRig rig;
    // Builds outer { near, inner { deep } }. Only the outer group is added to the project and
    // selected, so the edit has to find the other three by going down the tree.
    auto *inner = new GroupShape;
    RectShape *deep = Rect(5, 5);
    inner->AddChild(deep, false);
    auto *outer = rig.Add(new GroupShape);
    RectShape *near = Rect(8, 8);
    outer->AddChild(near, false);
    outer->AddChild(inner, false);
    rig.Select({outer});
    EXPECT_EQ(rig.Names(), kBase);
    rig.EditorOf<QSpinBox>("Cut Order Priority")->setValue(7);
    UndoStack &stack = ProgramUndoStack();
    // Four shapes change, yet a single entry is pushed.
    EXPECT_EQ(stack.undoList.count, 1);
    EXPECT_EQ(stack.UndoName(), QStringLiteral("Edit Shape Properties"));
    for (Shape *s : {static_cast<Shape *>(outer), static_cast<Shape *>(near), static_cast<Shape *>(inner),
                     static_cast<Shape *>(deep)}) {
        int priority = 0;
        // Property 0 is the cut order priority. The call is asserted first, since a failed read
        // would leave only the initial 0 to compare.
        ASSERT_TRUE(s->GetIntProperty(0, priority));
        EXPECT_EQ(priority, 7);
    }
}

TEST(ShapePropertiesWidget, DistancesShowInTheDisplayUnit)
{
    PanelRig rig;
    RectShape *a = rig.Add(Rect(25.4f, 10));
    // Set before the selection, because rows take their unit when they are built: 25.4 mm then
    // shows as 1.000.
    SetDisplayUnits(2);
    rig.Select({a});
    auto *width = rig.EditorOf<QDoubleSpinBox>("Width");
    EXPECT_EQ(width->text(), QStringLiteral("1.000"));
    EXPECT_DOUBLE_EQ(width->singleStep(), 1.0);
    // 2 in is 50.8 mm. Only the edited row may be written: the height's shown 0.394 in would come
    // back as 10.0076 mm.
    width->setValue(2);
    EXPECT_NEAR(a->halfWidth * 2, 50.8, 1e-3);
    // The height row, shown rounded to 0.394 in, keeps its exact 10 mm.
    EXPECT_FLOAT_EQ(a->halfHeight * 2, 10.0f);
    EXPECT_EQ(ProgramUndoStack().undoList.count, 1);
    // Back in millimetres the rebuilt row shows the stored size.
    SetDisplayUnits(0);
    // Nothing is selected anew after the unit changes, so the rows are rebuilt by hand.
    rig.panel.RebuildProperties();
    EXPECT_NEAR(rig.EditorOf<QDoubleSpinBox>("Width")->value(), 50.8, 1e-3);
}
