/*
 * Applies boolean operations on the first two selected shapes straight to the project and holds at
 * most one result there at a time. Clicks, and hovering when the shapes are small enough, lead to
 * Apply, which undoes the shown result, selects the pair in the order the operation needs, runs
 * the caller's callback and records the undo step. The fields current and applied and the recorded
 * step describe the same result and have to change together. OK leaves that result in place, while
 * rejecting undoes it and selects the shapes in their first order.
 */
#include "ui/design/BooleanHelper.h"

#include "core/document/MainWindowCore.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/WebLinks.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/BooleanBuilder.h"
#include "ui/design/DesignForms_p.h"
#include "ui/widgets/HoverPushButton.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

using namespace designforms;

// Stands outside the unnamed namespace below because Q_INIT_RESOURCE declares an external function
// and cannot be used inside a namespace.
static void InitBooleanIconResources()
{
    Q_INIT_RESOURCE(ShapeDialogIcons);
    Q_INIT_RESOURCE(MainFormIcons);
}

namespace {

// The four operations: the window's code and whether B comes first.
struct Operation
{
    int code;
    bool reversed;
};
// Indexed by the dialog's operation number, so entry 0 only fills the place of "none". Union (1)
// maps to code 2 and intersection (2) to code 1. Both subtractions share code 0: 3 passes the
// shapes as selected, 4 passes them swapped.
constexpr Operation kOperations[5] = {{0, false}, {2, false}, {1, false}, {0, false}, {0, true}};

} // namespace

BooleanHelper::BooleanHelper(QWidget *parent, const QVector<Shape *> &selection,
                             std::function<bool(int)> run)
    : QDialog(parent), combine(std::move(run))
{
    // Static, so the resources are registered once however many dialogs are opened.
    static bool iconsLoaded = false;
    if (!iconsLoaded)
        InitBooleanIconResources();
    iconsLoaded = true;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    selectionAB = selection;
    if (selection.size() >= 2) {
        selectionBA = selection;
        // Only the first two change places: A, B, C becomes B, A, C.
        std::swap(selectionBA[0], selectionBA[1]);
        // The sum must stay below the limit: 700 + 799 segments preview on hover, 700 + 800 do
        // not. With fewer than two shapes this is skipped and hoverPreview stays false.
        const int segments = selection[0]->CountPrimitivesDeep() + selection[1]->CountPrimitivesDeep();
        hoverPreview = segments < BooleanPreviewLimit;
    }
    SetupForm();
}

BooleanHelper::~BooleanHelper() = default;

QString BooleanHelper::HelpUrl()
{
    return QLatin1String(WebLinks::DocumentationSite) +
           QLatin1String("/ModifierTools.html#boolean-assistant");
}

void BooleanHelper::SetupForm()
{
    setObjectName(QStringLiteral("BooleanHelper"));
    resize(447, 192);
    auto *grid = new QGridLayout(this);
    // One row for each button. The member pointers let a single loop store the button in its field
    // and connect its click and hover slots.
    struct ButtonDef
    {
        const char *name, *icon, *tip, *labelName, *label;
        HoverPushButton *BooleanHelper::*member;
        void (BooleanHelper::*click)();
        void (BooleanHelper::*hover)();
    };
    const ButtonDef defs[] = {
        {"pbUnion", ":/res/icons/bool-union.svg",
         QT_TRANSLATE_NOOP("BooleanHelper", "Keeps the full area covered by either of the two selected shapes (similar to weld)."),
         "label", QT_TRANSLATE_NOOP("BooleanHelper", "Union\nA or B"), &BooleanHelper::pbUnion,
         &BooleanHelper::doUnion, &BooleanHelper::doUnion_hover},
        {"pbIntersection", ":/res/icons/bool-intersection.svg",
         QT_TRANSLATE_NOOP("BooleanHelper", "Keeps the common area shared by the two selected shapes."),
         "label_2", QT_TRANSLATE_NOOP("BooleanHelper", "Intersection\nA and B"),
         &BooleanHelper::pbIntersection, &BooleanHelper::doIntersection,
         &BooleanHelper::doIntersection_hover},
        {"pbDiff1", ":/res/icons/bool-difference.svg",
         QT_TRANSLATE_NOOP("BooleanHelper", "Subtracts the second shape from the first."), "label_3",
         QT_TRANSLATE_NOOP("BooleanHelper", "Subtract\nA - B"), &BooleanHelper::pbDiff1,
         &BooleanHelper::doDifference1, &BooleanHelper::doDifference1_hover},
        {"pbDiff2", ":/res/icons/bool-difference2.svg",
         QT_TRANSLATE_NOOP("BooleanHelper", "Subtracts the first shape from the second."), "label_4",
         QT_TRANSLATE_NOOP("BooleanHelper", "Subtract\nB - A"), &BooleanHelper::pbDiff2,
         &BooleanHelper::doDifference2, &BooleanHelper::doDifference2_hover},
        {"pbReset", ":/res/icons/undo-5-128.png",
         QT_TRANSLATE_NOOP("BooleanHelper", "Reset to the original shapes"), "label_6",
         QT_TRANSLATE_NOOP("BooleanHelper", "Reset"), &BooleanHelper::pbReset,
         &BooleanHelper::doReset, &BooleanHelper::doReset_hover},
    };
    int column = 0;
    for (const ButtonDef &d : defs) {
        auto *button = Named<HoverPushButton>(this, d.name);
        button->setIcon(QIcon(QLatin1String(d.icon)));
        button->setIconSize(QSize(48, 48));
        button->setMaximumSize(64, 64);
        button->setToolTip(QCoreApplication::translate("BooleanHelper", d.tip));
        // The four operations stay pressed to show which result is applied. Reset stands for no
        // state, so it is a plain button.
        button->setCheckable(d.member != &BooleanHelper::pbReset);
        this->*d.member = button;
        connect(button, &QPushButton::clicked, this, d.click);
        connect(button, &HoverPushButton::HoverTrigger, this, d.hover);
        auto *label = Named<QLabel>(this, d.labelName);
        label->setAlignment(Qt::AlignCenter);
        label->setText(QCoreApplication::translate("BooleanHelper", d.label));
        grid->addWidget(button, 0, column, Qt::AlignHCenter);
        grid->addWidget(label, 1, column);
        ++column;
    }
    grid->setRowStretch(0, 1);
    // After the loop column equals the number of buttons, 5, so the line, hint and button box span
    // the whole row.
    grid->addWidget(Line(this), 2, 0, 1, column);
    label_5 = Named<QLabel>(this, "label_5");
    label_5->setWordWrap(true);
    label_5->setText(QCoreApplication::translate("BooleanHelper", "Press a button to view the action.\nPress 'Ok' to keep the result, or 'Cancel' to discard it."));
    grid->addWidget(label_5, 3, 0, 1, column);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 4, 0, 1, column);
    // Nothing else is tied to accepting: the applied step is already in the project and simply
    // stays.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(pbUnion, pbIntersection);
    setTabOrder(pbIntersection, pbDiff1);
    setTabOrder(pbDiff1, pbDiff2);
    setTabOrder(pbDiff2, pbReset);
    setWindowTitle(QCoreApplication::translate("BooleanHelper", "Boolean Assistant"));
    // The wrapped hint needs more height than the form's size in larger fonts.
    resize(size().expandedTo(QSize(447, heightForWidth(447))));
    // Binds on_BooleanHelper_rejected and on_BooleanHelper_finished to the dialog's own signals,
    // since the lookup includes the object itself. It goes by the object name set at the top; if
    // that name and the slot names drift apart, Cancel no longer restores the shapes.
    QMetaObject::connectSlotsByName(this);
}

void BooleanHelper::SetSelection(const QVector<Shape *> &shapes)
{
    if (MainWindowCore *core = MainWindowCore::Current())
        core->SetSelection(shapes);
}

// Clearing applied makes a second call do nothing. The field current is left alone, so each caller
// has to set it afterwards.
void BooleanHelper::TakeBack()
{
    if (applied)
        step.UndoIfNewest();
    applied = false;
}

// A null button unchecks all four. setChecked does not emit clicked, so this cannot start another
// operation.
void BooleanHelper::CheckOnly(HoverPushButton *button)
{
    for (HoverPushButton *b : {pbUnion, pbIntersection, pbDiff1, pbDiff2})
        b->setChecked(b == button);
}

// Expects 1 to 4, the index into both the button list here and kOperations.
void BooleanHelper::Apply(int operation)
{
    HoverPushButton *const buttons[5] = {nullptr, pbUnion, pbIntersection, pbDiff1, pbDiff2};
    // The shown operation again: it stays, and so does its button (the click toggled it).
    if (current == operation) {
        CheckOnly(buttons[operation]);
        return;
    }
    bool ok = false;
    if (selectionAB.size() >= 2 && combine) {
        // The earlier result goes first, so that combine works on the original shapes and not on
        // its own output.
        TakeBack();
        const Operation &op = kOperations[operation];
        SetSelection(op.reversed ? selectionBA : selectionAB);
        ok = combine(op.code);
        if (ok)
            step.Record(ProgramUndoStack(), BooleanBuilder::UndoName());
    }
    // On failure the old result is already gone, so the state falls back to "none" with no button
    // pressed.
    current = ok ? operation : 0;
    applied = ok;
    CheckOnly(ok ? buttons[operation] : nullptr);
}

// A hovered result is applied just like a clicked one. A click that follows on the same button
// finds it current and only fixes the button's checked state.
void BooleanHelper::Hover(int operation)
{
    if (hoverPreview)
        Apply(operation);
}

void BooleanHelper::doReset()
{
    TakeBack();
    // Without this, choosing the same operation again would count as already shown and do nothing.
    current = 0;
    CheckOnly(nullptr);
}

void BooleanHelper::doReset_hover()
{
    if (hoverPreview)
        doReset();
}

void BooleanHelper::on_BooleanHelper_rejected()
{
    TakeBack();
    current = 0;
    // B - A selects the swapped pair, so the first order is put back explicitly.
    SetSelection(selectionAB);
}

// finished is emitted for OK and Cancel alike, so the position is remembered either way.
void BooleanHelper::on_BooleanHelper_finished(int)
{
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->BoolHelpPosX = float(pos().x());
        prefs->BoolHelpPosY = float(pos().y());
    }
}

void BooleanHelper::showEvent(QShowEvent *event)
{
    // Only the first show moves the window; later ones leave it where the user put it.
    if (firstShow) {
        const Prefs *prefs = Prefs::Singleton();
        // Holding Shift while the dialog opens skips the saved position. The query asks the window
        // system for the present key state instead of relying on the last event received.
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        if (!shift && prefs && prefs->BoolHelpPosX >= 0.0f) {
            qCDebug(lcKerfXpert) << "restoring preview window";
            const QPoint saved(int(prefs->BoolHelpPosX), int(prefs->BoolHelpPosY));
            // screenAt gives null for a point on no screen, for instance after a monitor was
            // unplugged. The window then keeps its default place and does not open out of reach.
            if (QGuiApplication::screenAt(saved))
                move(saved);
        }
        firstShow = false;
    }
    QDialog::showEvent(event);
}

void BooleanHelper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        OpenOnDesktop(QUrl(HelpUrl()));
        return;
    }
    // The base class turns Escape into reject, which is what takes the result back, so other keys
    // must reach it.
    QDialog::keyPressEvent(event);
}
