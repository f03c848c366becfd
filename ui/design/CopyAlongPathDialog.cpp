/*
 * Previews copies of an object along a path in the project while the dialog is open.
 * SetObjectAndPath supplies the two shapes and finds where on the path to start; showing the
 * dialog or editing a number then runs UpdatePreview. That removes the old copies, hands all
 * settings to builder and adds the new ones. Of copy count and spacing, one is the input and the
 * other is filled in from the build's result.
 */
#include "ui/design/CopyAlongPathDialog.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/prefs/ConstantTables.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "geometry/vector/CopyAlongPathStart.h"
#include "ui/design/DesignForms_p.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace designforms;

CopyAlongPathDialog::CopyAlongPathDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupForm();
}

CopyAlongPathDialog::~CopyAlongPathDialog()
{
    // Runs however the dialog was closed, so the preview copies are cleared after OK as well as
    // after Cancel.
    RemovePreview();
}

void CopyAlongPathDialog::SetupForm()
{
    setObjectName(QStringLiteral("CopyAlongPathDialog"));
    resize(287, 132);
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 2);
    cbRotateCopies = Named<QCheckBox>(this, "cbRotateCopies");
    rbCopies = Named<QRadioButton>(this, "rbCopies");
    sbCopies = SpinBox<QSpinBox>(this, "sbCopies");
    sbCopies->setRange(1, 2000);
    sbCopies->setValue(4);
    rbSpacing = Named<QRadioButton>(this, "rbSpacing");
    sbSpacing = SpinBox<QDoubleSpinBox>(this, "sbSpacing");
    sbSpacing->setRange(0, 2000);
    // A spacing written back by UpdatePreview is rounded to two decimals too: 12.346 becomes
    // 12.35, and that is the value used if the user then switches to spacing.
    sbSpacing->setDecimals(2);
    sbSpacing->setValue(10);
    lblDimension = Named<QLabel>(this, "lblDimension");
    cbIncVariableText = Named<QCheckBox>(this, "cbIncVariableText");
    for (QCheckBox *box : {cbRotateCopies, cbIncVariableText})
        box->setStyleSheet(SwitchStyleSheet());
    cbIncVariableText->setChecked(true);
    rbCopies->setChecked(true);
    grid->addWidget(cbRotateCopies, 0, 0, 1, 3);
    grid->addWidget(rbCopies, 1, 0);
    grid->addWidget(sbCopies, 1, 1);
    grid->addWidget(rbSpacing, 2, 0);
    grid->addWidget(sbSpacing, 2, 1);
    grid->addWidget(lblDimension, 2, 2);
    grid->addWidget(cbIncVariableText, 3, 0, 1, 3);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 4, 0, 1, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(QCoreApplication::translate("CopyAlongPathDialog", "Copy Along Path"));
    cbRotateCopies->setText(QCoreApplication::translate("CopyAlongPathDialog", "Rotate Copies"));
    rbCopies->setText(QCoreApplication::translate("CopyAlongPathDialog", "Number of Copies"));
    rbSpacing->setText(QCoreApplication::translate("CopyAlongPathDialog", "Space Between Copies"));
    lblDimension->setText(QCoreApplication::translate("CopyAlongPathDialog", "mm"));
    cbIncVariableText->setText(QCoreApplication::translate("CopyAlongPathDialog", "Auto-Increment variable text"));
    // Placed after the initial values so that they do not reach the valueChanged slots while the
    // form is being built.
    QMetaObject::connectSlotsByName(this);
}

// Stores the shapes and the start position but does not refresh the preview; showEvent or
// UpdatePreview does that. With either shape missing it stops early and the old start values stay,
// which does no harm because UpdatePreview tests the same two pointers.
void CopyAlongPathDialog::SetObjectAndPath(Shape *o, PathShape *p)
{
    object = o;
    path = p;
    ownedPath.reset();
    if (!object || !path)
        return;
    // The search begins from the centre of the object's bounds. It may put a replacement path into
    // ownedPath; path then points to that one, and ownedPath keeps it alive for the later builds.
    const CopyAlongPathStart start = FindCopyAlongPathStart(object->Bounds().Centre(), *path, &ownedPath);
    if (ownedPath)
        path = ownedPath.get();
    startPrim = start.primitive;
    startParam = start.t;
    startDistance = start.offset;
}

void CopyAlongPathDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdatePreview();
}

void CopyAlongPathDialog::on_sbCopies_valueChanged(int)
{
    // Editing a number also selects its mode, so the build uses the value just entered and not the
    // other one.
    rbCopies->setChecked(true);
    UpdatePreview();
}

void CopyAlongPathDialog::on_sbSpacing_valueChanged(double)
{
    rbSpacing->setChecked(true);
    UpdatePreview();
}

void CopyAlongPathDialog::UpdatePreview()
{
    // Comes before the check for missing shapes, so old copies disappear even when there is
    // nothing new to build.
    RemovePreview();
    if (!object || !path)
        return;
    builder.project = CurrentProject();
    builder.source = object;
    builder.path = path;
    builder.startPrimitive = startPrim;
    builder.startOffset = startDistance;
    builder.byCount = rbCopies->isChecked();
    builder.count = sbCopies->value();
    builder.spacing = float(sbSpacing->value());
    builder.rotate = cbRotateCopies->isChecked();
    builder.autoIncrement = cbIncVariableText->isChecked();
    // Both results are cleared so that values from an earlier build cannot be written into the
    // controls.
    builder.shownSpacing = 0.0f;
    builder.shownCount = 0;
    if (builder.Build()) {
        // Fills in the number the user did not choose: by count, the spacing that came out, and by
        // spacing, the number of copies. Signals are blocked because the other control's slot
        // would switch the mode and start another build.
        if (builder.byCount && builder.shownSpacing > 0.0f) {
            const QSignalBlocker block(sbSpacing);
            sbSpacing->setValue(builder.shownSpacing);
        } else if (!builder.byCount && builder.shownCount > 0) {
            const QSignalBlocker block(sbCopies);
            sbCopies->setValue(builder.shownCount);
        }
        builder.AddPreviewToProject();
    }
    // Sent even when the build fails, because the old copies were removed above and the view still
    // has to drop them.
    SendLaserEvent(LE_Redraw);
}

void CopyAlongPathDialog::RemovePreview()
{
    builder.ClearCopies();
}
