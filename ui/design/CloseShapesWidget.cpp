/*
 * Closes open paths directly in the project and redoes the work whenever a setting changes. The
 * constructor collects the source paths once; from then on the slider and radio buttons lead to
 * Recompute, which undoes the last run, runs the closer with the new settings and shows the
 * counts. The flag applied says whether there is a run to undo, and TakeBack relies on it when
 * recomputing, rejecting and destroying the dialog.
 */
#include "ui/design/CloseShapesWidget.h"

#include "core/shapes/Shape.h"
#include "ui/design/DesignForms_p.h"
#include "ui/design/OptimizeShapesDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

using namespace designforms;

CloseShapesWidget::CloseShapesWidget(QWidget *parent, const QVector<Shape *> &selection)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Null entries, other shape types and closed paths are skipped. A path listed twice is taken
    // once, so found counts distinct paths.
    for (Shape *s : selection)
        if (s && s->Type() == Shape::Type_Path && !s->IsClosed() && !closer.inputs.contains(s))
            closer.inputs.append(s);
    found = closer.inputs.size();
    SetupForm();
    Recompute();
}

// After a reject this changes nothing, because applied is already false.
CloseShapesWidget::~CloseShapesWidget()
{
    // Closed without OK and without reject (the dialog never ran): nothing stays applied.
    if (result() != Accepted)
        TakeBack();
}

float CloseShapesWidget::Threshold(int value)
{
    // Squaring spreads the low end: 1 gives 0.0025 mm, 20 gives 1 mm and 200, the slider's end,
    // gives 100 mm.
    const float root = float(value) * 0.05f;
    return root * root;
}

void CloseShapesWidget::SetupForm()
{
    setObjectName(QStringLiteral("CloseShapesWidget"));
    resize(400, 138);
    auto *grid = new QGridLayout(this);
    lblDistanceThreshold = Named<QLabel>(this, "lblDistanceThreshold");
    lblDistanceThreshold->setAlignment(Qt::AlignCenter);
    lblDistanceThreshold->setText(QCoreApplication::translate("CloseShapesWidget", "Distance Threshold:"));
    lblTolerance = Named<QLabel>(this, "lblTolerance");
    lblTolerance->setAlignment(Qt::AlignCenter);
    // Only a first text; the Recompute at the end of the constructor replaces it.
    lblTolerance->setText(QCoreApplication::translate("CloseShapesWidget", "0.5 mm"));
    grid->addWidget(lblDistanceThreshold, 0, 0);
    grid->addWidget(lblTolerance, 0, 1);
    hsTolerance = Named<QSlider>(this, "hsTolerance");
    hsTolerance->setOrientation(Qt::Horizontal);
    hsTolerance->setRange(0, 200);
    hsTolerance->setValue(0);
    grid->addWidget(hsTolerance, 1, 0, 1, 2);
    rbMoveEndsTogether = Named<QRadioButton>(this, "rbMoveEndsTogether");
    rbMoveEndsTogether->setText(QCoreApplication::translate("CloseShapesWidget", "Move Ends Together"));
    rbMoveEndsTogether->setChecked(true);
    rbJoinWithLine = Named<QRadioButton>(this, "rbJoinWithLine");
    rbJoinWithLine->setText(QCoreApplication::translate("CloseShapesWidget", "Join with Line"));
    grid->addWidget(rbMoveEndsTogether, 2, 0);
    grid->addWidget(rbJoinWithLine, 2, 1);
    lblResults = Named<QLabel>(this, "lblResults");
    lblResults->setAlignment(Qt::AlignCenter);
    lblResults->setText(QCoreApplication::translate("CloseShapesWidget", "Results:"));
    grid->addWidget(lblResults, 3, 0, 1, 2);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 4, 0, 1, 2);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    setWindowTitle(QCoreApplication::translate("CloseShapesWidget", "Close Paths"));
    // Comes last so that the initial values set above do not trigger Recompute. It also connects
    // the button box's rejected signal by name, which is why only accepted is connected by hand.
    QMetaObject::connectSlotsByName(this);
}

void CloseShapesWidget::TakeBack()
{
    if (applied)
        closer.UndoLastRun();
    applied = false;
}

void CloseShapesWidget::reject()
{
    // The run is undone before the base class ends the dialog, so the caller gets the project back
    // in its old state.
    TakeBack();
    QDialog::reject();
}

void CloseShapesWidget::Recompute()
{
    // buttonBox is the last widget created, so once it is set the controls and labels used below
    // exist too.
    if (!buttonBox)
        return; // still building the form
    // Each run has to start from the open paths, not from those the previous run closed.
    TakeBack();
    const float threshold = Threshold(hsTolerance->value());
    lblTolerance->setText(ToolDistanceText(threshold));
    // Nothing lies closer than no distance at all: a zero threshold closes nothing.
    if (threshold > 0.0f)
        applied = closer.Run(threshold, rbMoveEndsTogether->isChecked());
    // The closer's count is read only after a run that applied, so an older count is not shown.
    // With 5 found and 3 closed, 2 remain.
    const int closed = applied ? closer.closed : 0;
    lblResults->setText(QCoreApplication::translate("CloseShapesWidget", "Found %1 open shapes, closed %2 shapes, %3 remain")
                            .arg(found)
                            .arg(closed)
                            .arg(found - closed));
}
