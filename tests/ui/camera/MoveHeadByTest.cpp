// Head moves by an offset: mirrored axes, the move panel's speed and power, a clamped
// absolute move when the head's position is known and a relative one when it is not.
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/WorkArea.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/camera/MoveHeadBy.h"
#include "ui/machine/MoveLaserWidget.h"

#include <QDoubleSpinBox>

#include <gtest/gtest.h>

namespace {

// Keeps each move with its arguments and never changes its own position, so what is checked is the
// request itself.
class RecordingProtocol : public Protocol_Dummy
{
public:
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        // Leaves the caller's variables untouched, so they hold nothing usable after false.
        if (!knowsPosition)
            return false;
        x = px, y = py, z = 0, u = 0;
        return true;
    }
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override
    {
        moves.push_back({x, y, speed, power, absolute});
        return true;
    }
    struct Move
    {
        float x, y, speed, power;
        bool absolute;
    };
    bool knowsPosition = true;
    float px = 0, py = 0;
    std::vector<Move> moves;
};

} // namespace

TEST(MoveHeadBy, MirroredClampedAbsoluteOrRelative)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope(&prefs);
    WorkArea &area = ProgramWorkArea();
    // The work area is shared by the whole program, so a full copy is kept and put back at the
    // end.
    const WorkArea saved = area;
    area.originX = area.originY = 0;
    area.width = 400;
    area.height = 300;
    MoveLaserWidget panel;
    panel.sbJogSpeed->setValue(40);

    // A speed of 0 takes the panel's 40, while 12 is used as given. At the edge 395 + 10 = 405 is
    // cut to the width of 400; mirrored, 100 + 5 becomes 100 - 5 = 95. With the position unknown,
    // 500 goes out uncut as a relative move, though it exceeds the width.
    const struct
    {
        const char *name;
        bool mirrorX, knows;
        float px, py, dx, dy, speed;
        bool moves;
        float x, y, wantSpeed;
        bool absolute;
    } cases[] = {
        {"zero offset", false, true, 10, 10, 0, 0, 25, false, 0, 0, 0, false},
        {"plain", false, true, 100, 50, 5, -3, 0, true, 105, 47, 40, true},
        {"clamped at the edge", false, true, 395, 50, 10, 0, 12, true, 400, 50, 12, true},
        {"mirrored X", true, true, 100, 50, 5, 0, 0, true, 95, 50, 40, true},
        {"position unknown", false, false, 0, 0, 500, 2, 0, true, 500, 2, 40, false},
    };
    for (const auto &c : cases) {
        prefs.MirrorX = c.mirrorX;
        // A new one for each case, so the count of moves starts at zero.
        RecordingProtocol protocol;
        protocol.knowsPosition = c.knows;
        protocol.px = c.px;
        protocol.py = c.py;
        MoveHeadBy(panel, &protocol, c.dx, c.dy, c.speed);
        ASSERT_EQ(protocol.moves.size(), c.moves ? 1u : 0u) << c.name;
        // Nothing was recorded, so front() below would be undefined.
        if (!c.moves)
            continue;
        const auto &m = protocol.moves.front();
        EXPECT_FLOAT_EQ(m.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(m.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(m.speed, c.wantSpeed) << c.name;
        EXPECT_EQ(m.power, 0.0f) << c.name;
        EXPECT_EQ(m.absolute, c.absolute) << c.name;
    }
    MoveHeadBy(panel, nullptr, 1, 1, 0); // no machine: nothing to do
    area = saved;
}
