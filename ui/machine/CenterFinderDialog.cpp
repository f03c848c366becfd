/*
 * Computes the centre of a circle from three head positions read off the machine. The buttons of a
 * four-page stack drive it: each of the first three reads a point into a, b or c, and ChoosePage
 * derives the visible page from the three valid flags. The third point leads to ComputeCenter,
 * which intersects two perpendicular bisectors and stores the result in center. The jog button and
 * the OK handler both use that stored centre, so it has to be computed before they run.
 */
#include "ui/machine/CenterFinderDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/LineIntersect.h"
#include "core/platform/AskYesNo.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoStack.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Closer points would let a small reading error turn the bisector a long way. A distance of 3 mm
// is refused, exactly 4 mm is accepted.
constexpr float kMinSeparation = 4.0f; // mm between two successive points
constexpr int kGuideLayer = 30;        // tool layer T1
} // namespace

CenterFinderDialog::CenterFinderDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CenterFinderDialog"));
    setWindowTitle(tr("Center Finder"));
    resize(467, 272);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    column->addWidget(stackedWidget);
    grid->addLayout(column, 0, 0);

    const QString head = tr("laser head");
    // One row per point page. The member pointer lets the loop store the new button in the right
    // field of the dialog.
    const struct
    {
        const char *page, *label, *picture, *button;
        QString instruction, buttonText;
        QPushButton **member;
    } pages[] = {
        {"page", "label", ":/res/graphics/point1.png", "pbSetFirst",
         tr("Move %1 to a point on the outside of the circle.").arg(head),
         tr("Set First Circle Point"), &pbSetFirst},
        {"page_2", "label_2", ":/res/graphics/point2.png", "pbSetSecond",
         tr("Move %1 to a new point on the outside of the circle.  Seperation helps accuracy.").arg(head),
         tr("Set Second Circle Point"), &pbSetSecond},
        {"page_3", "label_3", ":/res/graphics/point3.png", "pbSetThird",
         tr("Move %1 to a third point on the outside of the circle.  Seperation helps accuracy.").arg(head),
         tr("Set Third Circle Point"), &pbSetThird},
    };
    // The row order fixes stack indexes 0 to 2, and the result page added afterwards gets 3.
    // ChoosePage relies on these numbers.
    for (const auto &p : pages) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(p.page));
        auto *v = new QVBoxLayout(page);
        auto *text = new QLabel(p.instruction, page);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        auto *picture = new QLabel(page);
        picture->setObjectName(QLatin1String(p.label));
        picture->setPixmap(QPixmap(QLatin1String(p.picture)));
        picture->setAlignment(Qt::AlignCenter);
        auto *button = new QPushButton(p.buttonText, page);
        button->setObjectName(QLatin1String(p.button));
        *p.member = button;
        v->addWidget(text);
        v->addWidget(picture);
        v->addWidget(button);
        stackedWidget->addWidget(page);
    }

    auto *result = new QWidget;
    result->setObjectName(QStringLiteral("page_4"));
    auto *v = new QVBoxLayout(result);
    QFont big = font();
    big.setPointSize(16);
    auto *computed = new QLabel(tr("Computed Position:"), result);
    computed->setAlignment(Qt::AlignCenter);
    computed->setFont(big);
    lblCenter = new QLabel(QStringLiteral("TextLabel"), result);
    lblCenter->setObjectName(QStringLiteral("lblCenter"));
    lblCenter->setAlignment(Qt::AlignCenter);
    lblCenter->setFont(big);
    pbJogToCenter = new QPushButton(tr("Jog to Circle Center"), result);
    pbJogToCenter->setObjectName(QStringLiteral("pbJogToCenter"));
    pbJogToCenter->setMaximumHeight(80);
    auto *row = new QHBoxLayout;
    checkBox = new QCheckBox(tr("Add Guide Circle to Project "), result);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    row->addStretch();
    row->addWidget(checkBox);
    row->addStretch();
    v->addWidget(computed);
    v->addWidget(lblCenter);
    v->addWidget(pbJogToCenter);
    v->addLayout(row);
    stackedWidget->addWidget(result);

    pbReset = new QPushButton(tr("Reset"), this);
    pbReset->setObjectName(QStringLiteral("pbReset"));
    grid->addWidget(pbReset, 2, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 2, 1);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Binds the on_..._clicked slots and on_buttonBox_accepted by object name, so it has to follow
    // the naming. The pages are created without a parent, but addWidget has adopted them by now,
    // so their buttons are found as descendants of the dialog.
    QMetaObject::connectSlotsByName(this);
    stackedWidget->setCurrentIndex(0);
}

// Clears flags only: the old coordinates stay in a, b and c and mean nothing until valid is set
// again. The caller still has to call ChoosePage to return to the first page.
void CenterFinderDialog::Reset()
{
    a.valid = b.valid = c.valid = false;
    abSeparated = bcSeparated = true;
}

// Reads the head position into t and returns whether that worked; a null protocol counts as a
// failed read. With the process offset enabled in the profile, the offset is taken off: a reading
// of 105 with an offset of 5 gives 100.
bool CenterFinderDialog::ReadTarget(Protocol *protocol, Target &t)
{
    t.valid = protocol && protocol->GetPositionXY(t.p.x, t.p.y);
    if (!t.valid)
        return false;
    DeviceProfile *profile = protocol->Profile();
    bool offset = false;
    if (profile && profile->GetBool("EnableProcessOffset", offset) && offset) {
        // Starting from zero means that an offset which is not filled in subtracts nothing.
        float ox = 0.0f, oy = 0.0f;
        profile->GetFloat("ProcessOffsetX", ox);
        profile->GetFloat("ProcessOffsetY", oy);
        t.p.x -= ox;
        t.p.y -= oy;
    }
    return true;
}

void CenterFinderDialog::SetTargetA(Protocol *protocol)
{
    ReadTarget(protocol, a);
    qCDebug(lcKerfXpert) << "1st Actual:" << a.p.x << a.p.y << "1st Valid:" << a.valid;
}

void CenterFinderDialog::SetTargetB(Protocol *protocol)
{
    ReadSeparated(protocol, b, a, abSeparated, abDistance);
    qCDebug(lcKerfXpert) << "2nd Actual:" << b.p.x << b.p.y << "2nd Valid:" << b.valid;
}

void CenterFinderDialog::SetTargetC(Protocol *protocol)
{
    ReadSeparated(protocol, c, b, bcSeparated, bcDistance);
    qCDebug(lcKerfXpert) << "3rd Actual:" << c.p.x << c.p.y << "3rd Valid:" << c.valid;
}

// Shared by the second and third point, each measured against the one before it. The point keeps
// valid set even when it is too close, so callers have to test separated as well.
void CenterFinderDialog::ReadSeparated(Protocol *protocol, Target &t, const Target &previous,
                                       bool &separated, float &distance)
{
    // A failed read leaves the separation as it was.
    if (!ReadTarget(protocol, t))
        return;
    distance = Point2::Length(previous.p - t.p);
    separated = distance >= kMinSeparation;
    if (!separated && DebugLogging)
        qCDebug(lcKerfXpert) << "-- Not enough seperation - aborted";
}

// Handles only the states reached by taking the points in order. Any other mix of flags, such as b
// without a, leaves the current page showing.
void CenterFinderDialog::ChoosePage()
{
    if (!a.valid && !b.valid && !c.valid)
        stackedWidget->setCurrentIndex(0);
    else if (a.valid && !b.valid && !c.valid)
        stackedWidget->setCurrentIndex(1);
    else if (a.valid && b.valid && !c.valid)
        stackedWidget->setCurrentIndex(2);
    else if (a.valid && b.valid && c.valid)
        stackedWidget->setCurrentIndex(3);
}

void CenterFinderDialog::Tell(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

void CenterFinderDialog::on_pbSetFirst_clicked()
{
    SetTargetA(pLaserComm);
    if (!a.valid)
        Tell(tr("Communication failed"), tr("Unable to query the current position of the laser"));
    ChoosePage();
}

void CenterFinderDialog::on_pbSetSecond_clicked()
{
    SetTargetB(pLaserComm);
    // Returning before ChoosePage keeps the second page up although b is already marked valid. The
    // next press simply overwrites b.
    if (!abSeparated) {
        Tell(tr("Unable to Calculate"), tr("Not enough seperation between points"));
        return;
    }
    if (!b.valid)
        Tell(tr("Communication failed"), tr("Unable to query the current position of the laser"));
    ChoosePage();
}

void CenterFinderDialog::on_pbSetThird_clicked()
{
    SetTargetC(pLaserComm);
    if (!bcSeparated) {
        Tell(tr("Unable to Calculate"), tr("Not enough seperation between points"));
        return;
    }
    // A failed read stops here, because ComputeCenter would otherwise work with an unusable third
    // point.
    if (!c.valid) {
        Tell(tr("Communication failed"), tr("Unable to query the current position of the laser"));
        return;
    }
    ChoosePage();
    ComputeCenter();
}

// The centre is equally far from all three points, so it lies on the perpendicular bisector of a-b
// and on that of b-c. For a (0,0), b (10,0), c (10,10) the midpoints are (5,0) and (10,5), the
// directions (0,-10) and (-10,0), and the lines meet at (5,5).
void CenterFinderDialog::ComputeCenter()
{
    // Swapping the x and y differences and negating one turns the chord by 90 degrees. The length
    // does not matter, as only the line's direction is used.
    const Point2 d1(b.p.y - a.p.y, a.p.x - b.p.x);
    const Point2 d2(b.p.y - c.p.y, c.p.x - b.p.x);
    mid1 = Point2((a.p.x + b.p.x) * 0.5f, (a.p.y + b.p.y) * 0.5f);
    mid2 = Point2((b.p.x + c.p.x) * 0.5f, (b.p.y + c.p.y) * 0.5f);
    Point2 x;
    // Points on one straight line have parallel bisectors and no common centre. All three points
    // are then dropped and the user starts again at the first page.
    if (!LineIntersection(mid1, mid1 + d1, mid2, mid2 + d2, x)) {
        Tell(tr("Center Finder Failed"), tr("Unable to calculate Center"));
        Reset();
        ChoosePage();
        return;
    }
    center = x;
    lblCenter->setText(QString::asprintf("X: %0.1f, Y: %0.1f", double(center.x), double(center.y)));
    if (DebugLogging) {
        const WorkArea &area = ProgramWorkArea();
        qCDebug(lcKerfXpert) << "test1:" << d1.x << d1.y << "test2:" << d2.x << d2.y << "mid1:" << mid1.x
                 << mid1.y << "mid2:" << mid2.x << mid2.y << "center:" << center.x << center.y
                 << "workspace: " << area.width << area.height;
    }
}

void CenterFinderDialog::on_pbReset_clicked()
{
    Reset();
    SendLaserEvent(LE_Redraw);
    ChoosePage();
}

void CenterFinderDialog::on_pbJogToCenter_clicked()
{
    const WorkArea &area = ProgramWorkArea();
    // The limits themselves are excluded: with a width of 300, x = 300 is refused, and so is x =
    // 0. A refused centre also discards the three points.
    if (center.x > 0.0f && center.x < area.width && center.y > 0.0f && center.y < area.height) {
        if (moveLaserTo)
            moveLaserTo(center);
        return;
    }
    Reset();
    SendLaserEvent(LE_Redraw);
    ChoosePage();
    Tell(tr("Definition Error"), tr("Cannot move to calculated center"));
}

// Runs on OK and adds the guide circle only if the box is ticked. The circle goes in through the
// undo stack, so it can be undone like other shapes.
void CenterFinderDialog::on_buttonBox_accepted()
{
    if (!checkBox->isChecked())
        return;
    // Averaging the three distances evens out rounding. In the example above each is about 7.07,
    // so the ellipse gets a width and height of about 14.14.
    const float r = (Point2::Length(center - a.p) + Point2::Length(center - b.p)
                     + Point2::Length(center - c.p)) / 3.0f;
    ProgramUndoStack().Push(new UndoCreateEllipse(center, Point2(2.0f * r, 2.0f * r), kGuideLayer));
}
