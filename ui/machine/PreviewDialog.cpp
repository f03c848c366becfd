/*
 * Plays a planned job over time and lets the user start, send or save it from the step reached.
 * SetJob hands the plan to the simulation widget, and ShowTimeline sets up the slider at once and
 * again when the widget reports its estimate. The progress slider holds the current step: dragging
 * and playback both change its value, and its handler passes the step on to the drawing and the
 * time label. A timer turns measured time into steps while playing is set. Choosing a "from here"
 * entry fills the public result fields and accepts the dialog, while the finished handler stores
 * preferences and window geometry.
 */
#include "ui/machine/PreviewDialog.h"
#include "ui/machine/MachineResources.h"

#include "core/base/DisplayUnits.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "jobs/CutPlan.h"
#include "ui/machine/PreviewTimeline.h"
#include "ui/machine/SimulationWidget.h"
#include "ui/platform/FileDialog.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// With no Prefs singleton, reads and writes go to one static default object, so callers needn't
// test for null and changes last until the program ends.
Prefs &CurrentPrefs()
{
    static Prefs defaults;
    Prefs *p = Prefs::Singleton();
    return p ? *p : defaults;
}

} // namespace

// SetupUi comes first because connecting slots by name needs the named children. The connections
// exist before the preferences are applied, so setting hsPlaySpeed runs its handler and updates
// speedFactor; a stored 0 equals the slider's value, emits nothing and leaves the factor at 1.0.
PreviewDialog::PreviewDialog(QWidget *parent) : QDialog(parent)
{
    InitMachineResources();
    SetupUi();
    QMetaObject::connectSlotsByName(this);
    askImageFileName = [](QWidget *owner, const QString &folder) {
        const QStringList names =
            ShowFileDialog(owner, tr("Save Image"), tr("Image files (*.png *.jpg)"), folder,
                           SaveFile, QString(), QStringLiteral("png"));
        // A cancelled file dialog gives an empty list, for which value(0) returns an empty string;
        // on_pbSaveImage_clicked takes that as no choice.
        return names.value(0);
    };
    Prefs &prefs = CurrentPrefs();
    // setChecked does not emit clicked, so the check box handlers don't run and the widget has to
    // be given the same three values directly.
    cbShowTraversals->setChecked(prefs.PreviewShowTraversals);
    cbShadeByPower->setChecked(prefs.PreviewShadeByPower);
    cbInvert->setChecked(prefs.PreviewInverted);
    widget->SetShowTraversals(prefs.PreviewShowTraversals);
    widget->SetShadeByPower(prefs.PreviewShadeByPower);
    widget->SetInverted(prefs.PreviewInverted);
    hsPlaySpeed->setValue(prefs.PreviewPlaySpeed);
    pbRunFromHere->setEnabled(false);
    connect(widget, &SimulationWidget::EstimateReady, this, &PreviewDialog::ShowTimeline);
    // The timer runs for the life of the dialog; timerEvent ignores its ticks while nothing is
    // playing.
    playbackTimer = startTimer(PreviewTimeline::PlaybackTickMs, Qt::CoarseTimer);
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::SetupUi()
{
    setObjectName(QStringLiteral("PreviewDialog"));
    resize(744, 558);
    setSizeGripEnabled(true);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(2, 2, 2, 2);

    widget = new SimulationWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget, 1);

    hsProgress = new QSlider(Qt::Horizontal, this);
    hsProgress->setObjectName(QStringLiteral("hsProgress"));
    // The slider has no travel until ShowTimeline gives it the real number of steps.
    hsProgress->setRange(0, 0);
    verticalLayout->addWidget(hsProgress);

    lblCutStats = new QLabel(this);
    lblCutStats->setObjectName(QStringLiteral("lblCutStats"));
    lblCutStats->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(lblCutStats);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hsPlaySpeed = new QSlider(Qt::Horizontal, this);
    hsPlaySpeed->setObjectName(QStringLiteral("hsPlaySpeed"));
    // The positions are indexes into the tables of PreviewTimeline::SpeedFactor: -3 is a tenth of
    // real speed, 0 is real speed and 5 is forty times.
    hsPlaySpeed->setRange(-3, 5);
    hsPlaySpeed->setPageStep(1);
    hsPlaySpeed->setValue(0);
    lblPlaySpeed = new QLabel(this);
    lblPlaySpeed->setObjectName(QStringLiteral("lblPlaySpeed"));
    cbShowTraversals = new QCheckBox(this);
    cbShowTraversals->setObjectName(QStringLiteral("cbShowTraversals"));
    cbShowTraversals->setChecked(true);
    cbShadeByPower = new QCheckBox(this);
    cbShadeByPower->setObjectName(QStringLiteral("cbShadeByPower"));
    cbInvert = new QCheckBox(this);
    cbInvert->setObjectName(QStringLiteral("cbInvert"));
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    horizontalLayout_2->addWidget(label_2);
    horizontalLayout_2->addWidget(hsPlaySpeed);
    horizontalLayout_2->addWidget(lblPlaySpeed);
    horizontalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding));
    horizontalLayout_2->addWidget(cbShowTraversals);
    horizontalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding));
    horizontalLayout_2->addWidget(cbShadeByPower);
    horizontalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding));
    horizontalLayout_2->addWidget(cbInvert);
    horizontalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding));
    horizontalLayout_2->addWidget(lblTime);
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    pbRunFromHere = new QPushButton(this);
    pbRunFromHere->setObjectName(QStringLiteral("pbRunFromHere"));
    pbSaveImage = new QPushButton(this);
    pbSaveImage->setObjectName(QStringLiteral("pbSaveImage"));
    pbPlay = new QPushButton(this);
    pbPlay->setObjectName(QStringLiteral("pbPlay"));
    pbPlay->setCheckable(true);
    pbOk = new QPushButton(this);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding));
    horizontalLayout->addWidget(pbRunFromHere);
    horizontalLayout->addWidget(pbSaveImage);
    horizontalLayout->addWidget(pbPlay);
    horizontalLayout->addWidget(pbOk);
    verticalLayout->addLayout(horizontalLayout);

    // The actions are children of the dialog with object names, so their triggered slots are
    // connected by name like those of the buttons. They appear only in the menu that
    // on_pbRunFromHere_clicked opens.
    actionStartFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/play-128.png")), QString(), this);
    actionStartFromHere->setObjectName(QStringLiteral("actionStartFromHere"));
    actionSendFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/arrow-up-6-128.svg")), QString(), this);
    actionSendFromHere->setObjectName(QStringLiteral("actionSendFromHere"));
    actionSaveFromHere = new QAction(QIcon(QStringLiteral(":/res/icons/save-128.png")), QString(), this);
    actionSaveFromHere->setObjectName(QStringLiteral("actionSaveFromHere"));

    setTabOrder(pbOk, hsProgress);
    setTabOrder(hsProgress, hsPlaySpeed);
    setTabOrder(hsPlaySpeed, cbShowTraversals);
    setTabOrder(cbShowTraversals, cbShadeByPower);
    setTabOrder(cbShadeByPower, cbInvert);
    setTabOrder(cbInvert, pbRunFromHere);
    setTabOrder(pbRunFromHere, pbSaveImage);
    setTabOrder(pbSaveImage, pbPlay);
    RetranslateUi();
}

// The statistics, speed and time labels get only starting texts here; ShowTimeline and the slider
// handlers replace them later.
void PreviewDialog::RetranslateUi()
{
    setWindowTitle(tr("Preview"));
    hsProgress->setToolTip(tr("Move this control to display the cut over time"));
    lblCutStats->setText(tr("Cut distance and time estimates"));
    label_2->setText(tr("Playback Speed"));
    lblPlaySpeed->setText(tr("1.0x"));
    cbShowTraversals->setText(tr("Show traversal moves"));
    cbShowTraversals->setToolTip(tr("Toggles the display of non-cutting rapid moves as pale red lines"));
    cbShadeByPower->setText(tr("Shade according to power"));
    cbShadeByPower->setToolTip(tr("Make cut lines darker or lighter according the power settings applied"));
    cbInvert->setText(tr("Invert"));
    cbInvert->setToolTip(tr("When enabled, draws the engraving as white lines on black,\n"
                            "useful for previewing engraving on dark materials like slate or granite."));
    lblTime->setText(tr("0:00.0"));
    label->setText(tr("Black lines are cuts, Red lines are moves between cuts"));
    pbRunFromHere->setText(tr("Start here"));
    pbRunFromHere->setToolTip(tr("Start or save a job from the current point in the preview"));
    pbSaveImage->setText(tr("Save Image"));
    pbSaveImage->setToolTip(tr("Save the current preview to a file\nHold Shift to save with a transparent background"));
    pbPlay->setText(tr("Play"));
    pbPlay->setToolTip(tr("Run the simulation"));
    pbOk->setText(tr("Ok"));
    actionStartFromHere->setText(tr("Start job on laser from here"));
    actionSendFromHere->setText(tr("Send job to laser from here"));
    actionSaveFromHere->setText(tr("Save job for running later, from here"));
    actionSaveFromHere->setToolTip(tr("Save laser file for running later, from here"));
}

// The timeline is refreshed at once so that the controls show the pending state, and again through
// EstimateReady. A null plan is still passed to the widget and only skips the inversion test.
void PreviewDialog::SetJob(CutPlan *plan, const Point2 &startPoint)
{
    widget->Simulate(plan, startPoint, true);
    ShowTimeline();
    // This only switches inversion on. When ShouldInvert says no, the setting taken from the
    // preferences stays.
    if (plan && PreviewTimeline::ShouldInvert(plan->cutSettings)) {
        cbInvert->setChecked(true);
        if (!widget->Inverted())
            widget->SetInverted(true);
    }
}

// While the estimate is pending, the slider and Play are disabled and the time is blank. The
// handle is put at the last step, so the preview opens on the finished job; with 600 steps the
// range is 0 to 600 and a page is 6 steps.
void PreviewDialog::ShowTimeline()
{
    const bool known = !widget->EstimatePending();
    stepCount = widget->StepCount();
    {
        // Without the blocker, changing the range and value would run on_hsProgress_valueChanged
        // and move the widget's current step. It ends with this block, so later slider changes are
        // signalled again.
        const QSignalBlocker block(hsProgress);
        hsProgress->setRange(0, stepCount);
        hsProgress->setPageStep(PreviewTimeline::PageStep(stepCount));
        hsProgress->setValue(stepCount);
    }
    hsProgress->setEnabled(known);
    pbPlay->setEnabled(known);
    lblTime->setText(known ? PreviewTimeline::FormatPreviewTime(PreviewTimeline::StepSeconds(stepCount))
                           : QString());
    // The handle stands at the end, where nothing is left to run. Moving it back enables the
    // button.
    pbRunFromHere->setEnabled(false);
    UpdateStats();
}

// The widget's distances and times are read only once the estimate is in; until then a waiting
// text stands in their place.
void PreviewDialog::UpdateStats()
{
    if (widget->EstimatePending()) {
        lblCutStats->setText(tr("Working out the cut distance and time estimate..."));
        return;
    }
    lblCutStats->setText(PreviewTimeline::StatsText(
        widget->cutDistance, widget->cutTime, widget->rapidDistance, widget->rapidTime,
        widget->totalTime, !DisplayUnitsMetricDistance(), DistanceUnitScale));
}

void PreviewDialog::on_pbOk_clicked()
{
    accept();
}

// Runs for user drags and for the setValue calls of playback alike, which is how PlaybackTick
// moves the drawing without touching the widget itself.
void PreviewDialog::on_hsProgress_valueChanged(int value)
{
    widget->SetCurrentStep(value);
    lblTime->setText(PreviewTimeline::FormatPreviewTime(PreviewTimeline::StepSeconds(value)));
    pbRunFromHere->setEnabled(value < stepCount);
}

void PreviewDialog::on_cbShowTraversals_clicked(bool checked)
{
    widget->SetShowTraversals(checked);
    CurrentPrefs().PreviewShowTraversals = checked;
}

void PreviewDialog::on_cbShadeByPower_clicked(bool checked)
{
    widget->SetShadeByPower(checked);
    CurrentPrefs().PreviewShadeByPower = checked;
}

// Unlike the two handlers above, this does not write the preference; on_PreviewDialog_finished
// stores it when the dialog is accepted.
void PreviewDialog::on_cbInvert_clicked(bool checked)
{
    if (checked != widget->Inverted())
        widget->SetInverted(checked);
}

// Position 2 gives factor 5 and the label "x 5"; position -1 gives 0.5 and "/ 2". A change during
// playback takes effect at the next tick.
void PreviewDialog::on_hsPlaySpeed_valueChanged(int value)
{
    speedFactor = PreviewTimeline::SpeedFactor(value);
    lblPlaySpeed->setText(PreviewTimeline::SpeedLabel(speedFactor));
}

// Pressing Play at the end starts over from step 0, otherwise playback goes on from the handle.
// The clock and lastElapsed are reset together, so time spent paused is not counted in the first
// tick.
void PreviewDialog::on_pbPlay_clicked(bool checked)
{
    if (checked) {
        if (hsProgress->value() >= hsProgress->maximum())
            hsProgress->setValue(0);
        pbPlay->setText(tr("Pause", "Pause playback of the preview"));
        playing = true;
        playbackClock.start();
        lastElapsed = 0;
    } else {
        playing = false;
        pbPlay->setText(tr("Play", "Begin playing the preview"));
    }
}

void PreviewDialog::PlaybackTick(qint64 deltaMs)
{
    if (!playing)
        return;
    // The sum is made in 64 bits because the slider can reach the largest int, where adding in int
    // could overflow.
    const qint64 next = qint64(hsProgress->value()) + PreviewTimeline::PlaybackAdvance(speedFactor, deltaMs);
    // At the end the button is reset by hand, since setChecked does not emit clicked. A job with
    // no steps has a maximum of 0, so playback stops on its first tick.
    if (next >= hsProgress->maximum()) {
        hsProgress->setValue(hsProgress->maximum());
        pbPlay->setChecked(false);
        pbPlay->setText(tr("Play", "Begin playing the preview"));
        playing = false;
        return;
    }
    hsProgress->setValue(int(next));
}

void PreviewDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != playbackTimer) {
        QDialog::timerEvent(event);
        return;
    }
    if (!playing)
        return;
    // The measured time is used instead of the nominal interval, so a late tick advances further
    // and playback keeps its speed.
    const qint64 now = playbackClock.elapsed();
    const qint64 delta = now - lastElapsed;
    lastElapsed = now;
    PlaybackTick(delta);
}

void PreviewDialog::on_pbSaveImage_clicked()
{
    // The comparison is exact: Shift must be the only modifier held for a transparent background.
    const bool transparent = QGuiApplication::keyboardModifiers() == Qt::ShiftModifier;
    Prefs &prefs = CurrentPrefs();
    const QString folder = QFileInfo(prefs.LastExportPath).path();
    const QString name = askImageFileName ? askImageFileName(this, folder) : QString();
    if (name.isEmpty())
        return;
    prefs.LastExportPath = QFileInfo(name).absolutePath();
    if (!widget->RenderToFile(name, transparent))
        AskYesNo(tr("Save Image"), tr("The image could not be saved as %1").arg(name), false, true);
}

// sendAllowed is read at each call, so the send entry follows the value the caller set before
// exec.
QList<QAction *> PreviewDialog::RunFromHereActions() const
{
    QList<QAction *> list{actionStartFromHere};
    if (sendAllowed)
        list.append(actionSendFromHere);
    list.append(actionSaveFromHere);
    return list;
}

void PreviewDialog::on_pbRunFromHere_clicked()
{
    // The menu lives only for this call, but the actions belong to the dialog and outlive it. The
    // chosen action's slot calls ChooseFromHere, which may accept the dialog.
    QMenu menu(this);
    menu.addActions(RunFromHereActions());
    menu.exec(QCursor::pos());
}

// If the widget has no plan position for the current step, the dialog stays open and the result
// fields keep their values. The locals make sure that only a complete position is copied. After a
// plain OK fromHere is still false and action is 0, which lets the caller tell the two endings
// apart.
void PreviewDialog::ChooseFromHere(int chosenAction)
{
    int job = 0, pass = 0, prim = 0;
    if (!widget->CurrentPlanPosition(job, pass, prim))
        return;
    planJob = job;
    planPass = pass;
    planPrim = prim;
    action = chosenAction;
    fromHere = true;
    accept();
}

void PreviewDialog::on_actionStartFromHere_triggered()
{
    ChooseFromHere(1);
}

void PreviewDialog::on_actionSendFromHere_triggered()
{
    ChooseFromHere(2);
}

void PreviewDialog::on_actionSaveFromHere_triggered()
{
    ChooseFromHere(3);
}

// Connected by the dialog's own object name, so it runs after both accept and reject. The display
// options are stored only on accept, the position and size in either case.
void PreviewDialog::on_PreviewDialog_finished(int result)
{
    Prefs &prefs = CurrentPrefs();
    if (result == QDialog::Accepted) {
        prefs.PreviewShowTraversals = cbShowTraversals->isChecked();
        prefs.PreviewShadeByPower = cbShadeByPower->isChecked();
        prefs.PreviewInverted = cbInvert->isChecked();
        prefs.PreviewPlaySpeed = hsPlaySpeed->value();
    }
    qCDebug(lcKerfXpert) << "storing preview window";
    prefs.PreviewPosX = float(pos().x());
    prefs.PreviewPosY = float(pos().y());
    prefs.PreviewSizeX = float(width());
    prefs.PreviewSizeY = float(height());
}

// Keys not listed stop here and are not passed to QDialog, so its own handling of Enter does not
// apply. The zoom factors are reciprocal (1.25 times 0.8 is 1), so plus and then minus returns to
// the same zoom unless a limit intervenes.
void PreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        widget->ZoomBy(1.25f);
        break;
    case Qt::Key_Minus:
        widget->ZoomBy(0.8f);
        break;
    // Escape accepts where QDialog would reject, so the display options are stored as they are
    // with OK.
    case Qt::Key_Escape:
        accept();
        break;
    default:
        break;
    }
}

// Geometry is restored on the first show only, so a dialog that is hidden and shown again stays
// where the user put it. Holding Shift skips the restore, and a stored width that is not above
// zero counts as nothing stored.
void PreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    const Prefs &prefs = CurrentPrefs();
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier || !(prefs.PreviewSizeX > 0.0f))
        return;
    qCDebug(lcKerfXpert) << "restoring preview window";
    const QPoint at(int(prefs.PreviewPosX), int(prefs.PreviewPosY));
    QScreen *screen = QGuiApplication::screenAt(at);
    // The stored corner may lie on a screen that is no longer connected. Position and size are
    // then both left alone, and the 744 by 558 from SetupUi remains.
    if (screen && screen->availableGeometry().contains(at)) {
        move(at);
        resize(int(prefs.PreviewSizeX), int(prefs.PreviewSizeY));
    }
}
