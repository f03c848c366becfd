/*
 * Builds the cylinder correction dialog and passes values between its widgets, the public setting
 * members and the protocol. Showing it copies the members aside and fills the widgets. The axis
 * and convex slots write their member at once, while the other settings reach the members only
 * through collect_values. Accepting stores the widget values without sending them. Cancelling
 * restores the copies and sends them, because Show Valid Boundary may already have sent trial
 * values.
 */
#include "ui/machine/ProjectionSetupDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Returns the widget with its concrete type, so a widget can be created, named and assigned in one
// expression. The names matter beyond styling: connectSlotsByName finds the on_..._clicked slots
// through them.
template <class W>
W *Named(W *w, const char *name, const QString &tip = QString())
{
    w->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

// The button is not checkable and holds no state; its click slot goes through SetAxis or
// SetConvex, which check the matching radio button.
QPushButton *PictureButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *b = Named(new QPushButton(QIcon(QLatin1String(icon)), QStringLiteral("..."), parent), name, tip);
    b->setCheckable(false);
    return b;
}

} // namespace

ProjectionSetupDialog::ProjectionSetupDialog(Protocol *protocol, QWidget *parent)
    : QDialog(parent), protocol(protocol)
{
    setObjectName(QStringLiteral("ProjectionSetupDialog"));
    setWindowTitle(tr("Cylinder Correction Setup"));
    resize(373, 467);
    auto *top = new QVBoxLayout(this);
    cbEnable = Named(new QCheckBox(tr("Enable Cylinder Correction"), this), "cbEnable",
                     tr("Apply cylinder correction to all output"));
    QFont bold = cbEnable->font();
    bold.setBold(true);
    bold.setPointSize(8);
    cbEnable->setFont(bold);
    top->addWidget(cbEnable);

    const QString xTip = tr("The object is oriented such that it curves along the X axis");
    const QString yTip = tr("The object is oriented such that it curves along the Y axis");
    const QString convexTip = tr("Engraving is on the outside of the cylinder");
    const QString concaveTip = tr("Engraving is on the inside of the cylinder");
    auto *grid = new QGridLayout;
    rbUseX = Named(new QRadioButton(tr("Along X Axis"), this), "rbUseX", xTip);
    rbUseY = Named(new QRadioButton(tr("Along Y Axis"), this), "rbUseY", yTip);
    // All four radio buttons share the dialog as parent, so without separate groups Qt would treat
    // them as one exclusive set, and choosing Convex would clear the chosen axis.
    auto *axisGroup = new QButtonGroup(this);
    axisGroup->setObjectName(QStringLiteral("btnGroupAxis"));
    axisGroup->addButton(rbUseX);
    axisGroup->addButton(rbUseY);
    pbUseX = PictureButton(this, "pbUseX", ":/res/graphics/project_on_x.png", xTip);
    pbUseY = PictureButton(this, "pbUseY", ":/res/graphics/project_on_y.png", yTip);
    rbConvex = Named(new QRadioButton(tr("Convex"), this), "rbConvex", convexTip);
    rbConcave = Named(new QRadioButton(tr("Concave"), this), "rbConcave", concaveTip);
    auto *convexGroup = new QButtonGroup(this);
    convexGroup->setObjectName(QStringLiteral("btnGroupConcaveConvex"));
    convexGroup->addButton(rbConvex);
    convexGroup->addButton(rbConcave);
    pbConvex = PictureButton(this, "pbConvex", ":/res/icons/convex.svg", convexTip);
    pbConcave = PictureButton(this, "pbConcave", ":/res/icons/concave.svg", concaveTip);
    grid->addWidget(rbUseX, 0, 0);
    grid->addWidget(rbUseY, 0, 1);
    grid->addWidget(pbUseX, 1, 0);
    grid->addWidget(pbUseY, 1, 1);
    grid->addWidget(rbConvex, 2, 0);
    grid->addWidget(rbConcave, 2, 1);
    grid->addWidget(pbConvex, 3, 0);
    grid->addWidget(pbConcave, 3, 1);
    top->addLayout(grid);

    auto *values = new QGridLayout;
    sbFocus = Named(new QDoubleSpinBox(this), "sbFocus",
                    tr("Distance from focus point to the mirrors in the galvo head"));
    sbFocus->setMaximumWidth(100);
    lblFocus = Named(new QLabel(tr("Mirror Distance (%1)").arg(DistanceUnitLabel), this), "lblFocus");
    sbDiameter = Named(new QDoubleSpinBox(this), "sbDiameter", tr("Diameter of the object being engraved"));
    sbDiameter->setMaximumWidth(100);
    lblDiameter = Named(new QLabel(tr("Object Diameter (%1)").arg(DistanceUnitLabel), this), "lblDiameter");
    values->addWidget(lblFocus, 0, 0);
    values->addWidget(sbFocus, 0, 1);
    values->addWidget(lblDiameter, 1, 0);
    values->addWidget(sbDiameter, 1, 1);
    top->addLayout(values);
    pbShowValid = Named(new QPushButton(tr("Show Valid Boundary"), this), "pbShowValid",
                        tr("Display a tool layer that defines the engravable bounds, given the above settings."));
    top->addWidget(pbShowValid);
    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ProjectionSetupDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &ProjectionSetupDialog::reject);
    top->addWidget(buttonBox);
    setTabOrder(cbEnable, rbUseX);
    setTabOrder(rbUseX, rbUseY);
    setTabOrder(rbUseY, pbUseX);
    setTabOrder(pbUseX, pbUseY);
    // Has to come after every child is created and named, since it matches existing children to
    // slots of the form on_name_signal. The button box is connected by hand above because accept
    // and reject do not follow that pattern.
    QMetaObject::connectSlotsByName(this);
}

void ProjectionSetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Kept for reject, so the copies must be taken before anything below or any slot changes the
    // members.
    keptEnabled = enabled;
    keptAxis = axis;
    keptDiameter = diameter;
    keptMirrorDistance = mirrorDistance;
    keptConvex = convex;
    // The boxes are configured before they get values, because setValue clamps to the range in
    // force at that moment. A fresh QDoubleSpinBox ends at 99.99, which would cut a mirror
    // distance of 100.
    ConfigureDistanceSpinBox(sbDiameter, 1.0f, 1000.0f, 1.0f, 1);
    ConfigureDistanceSpinBox(sbFocus, 1.0f, 1000.0f, 1.0f, 1);
    sbDiameter->setValue(ToDisplayDistance(diameter));
    sbFocus->setValue(ToDisplayDistance(mirrorDistance));
    {
        const QSignalBlocker block(cbEnable);
        cbEnable->setChecked(enabled);
    }
    SetAxis(axis);
    SetConvex(convex);
    // Called directly because a check box signals only real changes: on a first show with
    // correction off, the box is already unchecked and the dependent widgets would stay enabled.
    on_cbEnable_stateChanged(cbEnable->checkState());
}

// Code 0 means X and any other code checks Y. The member keeps the code as passed until
// collect_values reduces it to 0 or 1.
void ProjectionSetupDialog::SetAxis(int code)
{
    axis = code;
    const QSignalBlocker bx(rbUseX), by(rbUseY);
    // An exclusive group refuses to uncheck its checked button, so the call that passes true does
    // the switching and the group clears the other button.
    rbUseY->setChecked(code != 0);
    rbUseX->setChecked(code == 0);
}

void ProjectionSetupDialog::SetConvex(bool on)
{
    convex = on;
    const QSignalBlocker bx(rbConvex), by(rbConcave);
    rbConvex->setChecked(on);
    rbConcave->setChecked(!on);
}

// Reads the check box instead of the argument, so showEvent can call it too. The member enabled is
// left alone until collect_values.
void ProjectionSetupDialog::on_cbEnable_stateChanged(int)
{
    const bool on = cbEnable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{rbUseX, rbUseY, pbUseX, pbUseY, sbDiameter, sbFocus,
                                                       lblDiameter, lblFocus, pbShowValid, rbConvex,
                                                       rbConcave, pbConvex, pbConcave})
        w->setEnabled(on);
}

// Needs widgets that showEvent has filled. Before the first show no radio button is checked, so
// this would store axis 1 and concave.
void ProjectionSetupDialog::collect_values()
{
    diameter = float(FromDisplayDistance(sbDiameter->value()));
    mirrorDistance = float(FromDisplayDistance(sbFocus->value()));
    axis = rbUseX->isChecked() ? 0 : 1;
    enabled = cbEnable->isChecked();
    convex = rbConvex->isChecked();
}

void ProjectionSetupDialog::push_values()
{
    if (protocol)
        protocol->SetCylinderCorrection(enabled, axis, diameter, mirrorDistance, convex);
}

void ProjectionSetupDialog::accept()
{
    // Collected before the base call, because that emits accepted and finished, and a handler may
    // read the members.
    collect_values();
    QDialog::accept();
}

// Also reached through Escape and the window's close button, so those undo trial settings as well.
void ProjectionSetupDialog::reject()
{
    enabled = keptEnabled;
    axis = keptAxis;
    diameter = keptDiameter;
    mirrorDistance = keptMirrorDistance;
    convex = keptConvex;
    push_values();
    QDialog::reject();
}

void ProjectionSetupDialog::on_pbShowValid_clicked()
{
    // Shapes are gathered first, so a refusal leaves members and protocol untouched. The settings
    // are sent before the check because the check is handed only the shapes.
    QVector<Shape *> shapes;
    if (!host.gatherOutputShapes || !host.gatherOutputShapes(shapes))
        return;
    collect_values();
    push_values();
    Rect2 area;
    // Any result but 1 leaves the previous rectangle and its remembered step in place.
    if (!host.checkCylinderCorrection || host.checkCylinderCorrection(shapes, area) != 1)
        return;
    // The previous rectangle goes only while its step is still the newest: a step the user
    // has since buried under others, or undone, is left alone.
    UndoStack &stack = ProgramUndoStack();
    // The remembered pointer is only compared, not followed, as its node may be gone. The name is
    // compared too, since a later node could occupy the same address.
    if (validAreaStep && stack.undoList.head == validAreaStep && stack.UndoName() == validAreaName)
        stack.Undo();
    validAreaStep = nullptr;
    if (!host.showValidCorrectionArea)
        return;
    host.showValidCorrectionArea(area);
    // Relies on the callback having just pushed its step as the newest one; nothing may be added
    // to the stack in between.
    validAreaStep = static_cast<UndoNode *>(stack.undoList.head);
    validAreaName = stack.UndoName();
}
