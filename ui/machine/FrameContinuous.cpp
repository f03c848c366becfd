/*
 * Polls the head on a timer and compares each position with the one before it. Two nearly equal
 * positions in a row mean the head has stopped, so the path is sent again. The caller fills in the
 * protocol, path, speed and power after construction. Losing the machine ends the dialog as
 * rejected, while OK ends it as accepted.
 */
#include "ui/machine/FrameContinuous.h"

#include "CoreGui/laser/Protocol.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimerEvent>

#include <cmath>

// Shared by all dialogs of this class, while the count it is compared with starts at zero in each
// dialog.
int FrameContinuous::maxLitTraces = 3;

namespace {

// The head is polled ten times a second: often enough to re-trace at once, without keeping
// a core busy the way an idle-time timer would.
constexpr int kPollMs = 100;

} // namespace

FrameContinuous::FrameContinuous(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrameContinuous"));
    setWindowTitle(tr("Framing"));
    resize(337, 106);
    auto *grid = new QGridLayout(this);
    label_2 = new QLabel(tr("Framing"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    label = new QLabel(tr("Press OK when finished"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(label_2, 0, 0);
    grid->addWidget(label, 1, 0);
    grid->addWidget(buttonBox, 2, 0);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ticks arrive through the event loop, so the caller can still set the public fields between
    // construction and exec.
    timerId = startTimer(kPollMs, Qt::CoarseTimer);
}

FrameContinuous::~FrameContinuous()
{
    if (timerId)
        killTimer(timerId);
}

void FrameContinuous::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        Tick();
    else
        QDialog::timerEvent(event);
}

void FrameContinuous::Tick()
{
    if (!protocol || !protocol->IsReady()) {
        reject();
        return;
    }
    float x = 0.0f, y = 0.0f;
    // A failed reading keeps the older position, so the next good one is compared with that.
    if (!protocol->GetPositionXY(x, y))
        return;
    qCDebug(lcKerfXpert) << x << y;
    const Point2 here(x, y);
    if (havePrevious) {
        const Point2 d = here - previous;
        // Moving from (10, 10) to (10.05, 10) gives 0.05 and counts as rest; 0.2 does not.
        if (std::sqrt(d.x * d.x + d.y * d.y) < 0.1f) {
            // a firing laser traces a bounded number of times; the rest only move the head
            const bool lit = fire && litTraces < maxLitTraces;
            // Only an accepted trace is counted, so a refused one does not use up a lit trace.
            // With a limit of 3, the fourth accepted trace goes out with power 0.
            if (protocol->ShowTightFrame(path, options, speed, lit ? power : 0.0f, lit, false)) {
                ++traces;
                if (lit)
                    ++litTraces;
            }
        }
    }
    previous = here;
    havePrevious = true;
}
