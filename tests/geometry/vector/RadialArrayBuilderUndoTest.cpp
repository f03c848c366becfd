/*
 * Takes circular arrays through their preview life cycle on a real project: Build makes the
 * copies, AddPreviewToProject shows them, and Commit turns them into one undo step while
 * ClearCopies or the destructor takes them out again. Saved bytes, link counts and the undo count
 * show whether anything is left behind. Text linked to a path serves as the source where links
 * matter, because its copies need links of their own.
 */
#include "OperationUndoFixture.h"

#include "geometry/vector/RadialArrayBuilder.h"

namespace {

class RadialUndoTest : public OperationUndoTest
{
protected:
    // Three copies over a partial turn of 90 degrees land at 30, 60 and 90, so each copied source
    // yields three shapes.
    void Quarter(RadialArrayBuilder &b, const std::vector<Shape *> &sources)
    {
        b.project = project.get();
        b.numCopies = 3;
        b.startAngle = 0;
        b.endAngle = 90;
        b.sources = sources;
    }
};

} // namespace

TEST_F(RadialUndoTest, AcceptingThePreviewIsOneStepWithItsSelectionAndGroup)
{
    struct Case
    {
        bool select, group, lastIsCentre;
        int selected; // shapes selected after the commit
    };
    // Three copies of the linked pair: six shapes, with the two sources selected or grouped
    // alongside (the centre shape, when it is the last source, stays out).
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, false, 8},
        {true, true, false, 1},
        {true, false, true, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.select << c.group << c.lastIsCentre);
        // History and selection both refer to shapes by pointer, so they are emptied before the
        // shapes of the previous case are deleted.
        Stack().Clear();
        window.SetSelection({});
        while (Shape *old = project->FirstShape()) {
            project->RemoveShape(old, true);
            // Links are kept apart from the shape list and have to go before the shape they name
            // is freed.
            project->RemoveShapeLinks(old);
            delete old;
        }
        PathShape *path = Square(20, 0);
        TextShape *text = TextOn(path);
        PathShape *centre = Square(-2, -2);
        const QByteArray before = SavedBytes();

        RadialArrayBuilder b;
        Quarter(b, c.lastIsCentre ? std::vector<Shape *>{text, path, centre}
                                  : std::vector<Shape *>{text, path});
        b.useLastAsCenter = c.lastIsCentre;
        ASSERT_TRUE(b.Build());
        const size_t made = b.results.size();
        // Two copied sources times three copies; a centre passed as third source adds none.
        ASSERT_EQ(made, 6u);
        b.AddPreviewToProject();
        const int links = project->LinkCount();
        EXPECT_GT(links, 2); // the copies' text-path links are recorded for the preview

        ASSERT_TRUE(b.Commit(c.select, c.group, Stack()));
        // The committed shapes now belong to the project, so the builder must let go of them or
        // its destructor would take them out again.
        EXPECT_TRUE(b.results.empty());
        EXPECT_EQ(project->LinkCount(), links);
        // Selecting gives 6 copies + 2 sources = 8 shapes, while grouping puts the same eight into
        // a single selected group.
        EXPECT_EQ(window.Selection().Shapes().size(), c.selected);
        EXPECT_FALSE(centre->IsSelected());
        ExpectStep(before, QStringLiteral("Create Circular Array"), 0);
    }
}

TEST_F(RadialUndoTest, ClearingOrDroppingThePreviewRestoresTheProject)
{
    PathShape *path = Square(20, 0);
    TextShape *text = TextOn(path);
    const QByteArray before = SavedBytes();
    {
        RadialArrayBuilder b;
        Quarter(b, {text, path});
        ASSERT_TRUE(b.Build());
        b.AddPreviewToProject();
        b.ClearCopies();
        EXPECT_TRUE(SavedBytes() == before);
        // Building again after clearing shows that the builder can be reused, and leaves a preview
        // for the destructor to remove.
        ASSERT_TRUE(b.Build());
        b.AddPreviewToProject();
    } // the destructor takes the preview out before deleting it
    EXPECT_TRUE(SavedBytes() == before);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(RadialUndoTest, NoCopiesPushNothing)
{
    PathShape *path = Square(20, 0);
    struct Case
    {
        const char *name;
        int copies;
        std::vector<Shape *> sources;
        bool built;
    };
    const Case cases[] = {
        {"no sources", 3, {}, true},
        {"one step of a full turn", 1, {path}, true},
        {"no steps", 0, {path}, false},
    };
    const QByteArray before = SavedBytes();
    for (const Case &c : cases) {
        RadialArrayBuilder b;
        Quarter(b, c.sources);
        b.numCopies = c.copies;
        b.endAngle = 360;
        // The error text is set exactly when Build fails; an empty but valid array leaves it
        // blank.
        EXPECT_EQ(b.Build(), c.built) << c.name;
        EXPECT_EQ(b.error.isEmpty(), c.built) << c.name;
        // Commit refuses both a failed build and an empty one, even when asked to select and
        // group, so no empty step reaches the history.
        EXPECT_FALSE(b.Commit(true, true, Stack())) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }
}
