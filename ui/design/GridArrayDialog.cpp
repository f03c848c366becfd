/*
 * Builds, previews and tears down a grid of copies that the user shapes through one form. Form
 * changes reach UpdatePreview, which removes the previous copies, writes the form into the
 * settings behind current and builds again. LoadSettings picks those settings: the working array's
 * builder in virtual mode, flatSettings otherwise; it also measures the sources, which the count
 * and spacing conversions need. The loading and writeTotals flags and signal blockers stop values
 * set by code from being taken for user input. DiscardPreview, also run by the destructor, removes
 * whatever the caller has not taken over by then.
 */
#include "ui/design/GridArrayDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "ui/design/DesignForms_p.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

using namespace designforms;

namespace {

// Factor from stored lengths to the unit on screen: multiply to show a value, divide to store one.
// With a factor of 0.5, a stored 10 shows as 5, and a typed 5 is stored as 10. Settings, prefs and
// shape bounds hold stored lengths; the distance boxes hold shown ones.
float Scale() { return DistanceUnitScale; }

} // namespace

// Lengths must share one unit, and the result is at least 1. The step from one copy to the next is
// s when measured by centres and s + d when s is a gap between edges, so n copies span (n - 1)
// steps plus d.
int GridCountForTotal(float total, float s, float d, bool byCentres)
{
    // The sign of s gives the direction, and a is its size. A source with no extent, or one that
    // already fills the total, gets a single copy before any division takes place.
    const double W = total, a = std::fabs(s);
    if (d == 0.0f || d >= W)
        return 1;
    // By centres, total 100, size 10 and spacing 30 give floor((30 + 90) / 30) = 4, spanning 3 *
    // 30 + 10 = 100. With a gap of 5 between edges, floor(105 / 15) = 7 copies span 7 * 10 + 6 * 5
    // = 100.
    double count = 1;
    if (byCentres)
        count = (W >= d + s && a != 0.0) ? std::floor((a + W - d) / a) : 1;
    else if (s >= 0)
        count = std::floor((a + W) / (a + d));
    else if (a <= 2.0 * d) {
        // A negative gap makes copies overlap. Total 100, size 10 and gap -5 leave a step of 5, so
        // 95 / 5 = 19 copies, spanning 18 * 5 + 10 = 100.
        count = std::ceil((s + W) / (s + d));
        // Past a full overlap the step turns negative and the copies run backwards. Gap -15 with
        // size 10 gives 85 / -5 = -17; taking off 2 makes -19, and the absolute value is again 19
        // copies with a step of 5.
        if (a > d)
            count -= 2;
        count = std::fabs(count);
    } else
        count = std::fabs(std::floor((a - 2.0 * d + W) / (d - W)));
    // A gap of exactly -d makes the step zero and the division infinite, which ends here as one
    // copy.
    if (!std::isfinite(count) || count < 1)
        return 1;
    // The cap keeps the conversion to int within range. The count boxes then clamp the result
    // further, to their own maximum of 200.
    return count > 1e6 ? 1000000 : int(count);
}

// Without editArray a new array is created and put into the project at once, so the virtual
// preview has a shape to live in. With editArray the dialog works directly on that existing shape
// and never deletes it.
GridArrayDialog::GridArrayDialog(QWidget *parent, bool virtualFlag, ArrayShape *editArray,
                                 const QVector<Shape *> &sel)
    : QDialog(parent), project(CurrentProject()), editedArray(editArray), selection(sel)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupForm();
    if (editArray) {
        array = editArray;
        // Previews overwrite the edited array's builder while the dialog is open, so this copy is
        // what preserves the settings it had before.
        savedSettings = editArray->builder;
        editing = true;
    } else {
        array = new ArrayShape;
        if (const Prefs *prefs = Prefs::Singleton()) {
            array->mirrorX = prefs->MirrorX;
            array->mirrorY = prefs->MirrorY;
        }
        if (Project *project = CurrentProject())
            project->AddShape(array, false);
    }
    current = &array->builder;
    Q_UNUSED(virtualFlag) // the window always asks for a virtual array first
    cbVirtualArray->setChecked(true);
}

// Copies still listed in flatSettings, or held by an array that was not released, are removed here
// even after an accepted dialog. A caller that keeps the result has to take it over before the
// dialog is destroyed.
GridArrayDialog::~GridArrayDialog()
{
    DiscardPreview();
}

// Object names are functional here: connectSlotsByName matches them to the on_<name>_<signal>
// slots, and the label texts are looked up by them. Renaming a widget without its slot disconnects
// it while the code still compiles.
void GridArrayDialog::SetupForm()
{
    setObjectName(QStringLiteral("GridArrayDialog"));
    resize(467, 484);
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/grid-three-up-128.png")));
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(3, 3, 3, 3);

    auto *gbHorizontal = Named<QGroupBox>(this, "gbHorizontal");
    auto *gbVertical = Named<QGroupBox>(this, "gbVertical");
    // Each row describes one group box: the object names, then the addresses of the member
    // pointers to fill. One loop can so build both axes, and names must stay in the order in which
    // the loop indexes them.
    const struct
    {
        QGroupBox *box;
        const char *names[11];
        const char *labels[4];
        QSpinBox **count;
        QDoubleSpinBox **total, **spacing, **shift;
        QRadioButton **centres, **edges;
        QCheckBox **reverse, **half, **mirrorX, **mirrorY;
    } axes[] = {
        {gbHorizontal,
         {"sbCols", "sbTotalWidth", "sbColSpacing", "sbColShift", "rbColSpaceCenters",
          "rbColSpaceEdges", "cbColReverse", "cbColShiftHalf", "cbColMirrorAltsX", "cbColMirrorAltsY", ""},
         {"lblColumns", "lblColumns_2", "lblColumnSpacing", "label"},
         &sbCols, &sbTotalWidth, &sbColSpacing, &sbColShift, &rbColSpaceCenters, &rbColSpaceEdges,
         &cbColReverse, &cbColShiftHalf, &cbColMirrorAltsX, &cbColMirrorAltsY},
        {gbVertical,
         {"sbRows", "sbTotalHeight", "sbRowSpacing", "sbRowShift", "rbRowSpaceCenters",
          "rbRowSpaceEdges", "cbRowReverse", "cbRowShiftHalf", "cbRowMirrorAltsX", "cbRowMirrorAltsY", ""},
         {"lblRows", "lblRows_2", "lblColumnSpacing_2", "label_2"},
         &sbRows, &sbTotalHeight, &sbRowSpacing, &sbRowShift, &rbRowSpaceCenters, &rbRowSpaceEdges,
         &cbRowReverse, &cbRowShiftHalf, &cbRowMirrorAltsX, &cbRowMirrorAltsY},
    };
    int column = 0;
    for (const auto &a : axes) {
        auto *g = new QGridLayout(a.box);
        *a.count = SpinBox<QSpinBox>(a.box, a.names[0]);
        (*a.count)->setRange(1, 200);
        *a.total = SpinBox<QDoubleSpinBox>(a.box, a.names[1]);
        *a.spacing = SpinBox<QDoubleSpinBox>(a.box, a.names[2]);
        *a.shift = SpinBox<QDoubleSpinBox>(a.box, a.names[3]);
        QWidget *fields[] = {*a.count, *a.total, *a.spacing, *a.shift};
        for (int i = 0; i < 4; ++i) {
            g->addWidget(Named<QLabel>(a.box, a.labels[i]), i, 0);
            g->addWidget(fields[i], i, 1);
        }
        *a.centres = Named<QRadioButton>(a.box, a.names[4]);
        *a.edges = Named<QRadioButton>(a.box, a.names[5]);
        (*a.edges)->setChecked(true);
        *a.reverse = Named<QCheckBox>(a.box, a.names[6]);
        *a.half = Named<QCheckBox>(a.box, a.names[7]);
        *a.mirrorX = Named<QCheckBox>(a.box, a.names[8]);
        *a.mirrorY = Named<QCheckBox>(a.box, a.names[9]);
        QWidget *rest[] = {*a.centres, *a.edges, *a.reverse, *a.half, *a.mirrorX, *a.mirrorY};
        // The four labelled fields take rows 0 to 3, so the buttons and check boxes start at row 4
        // and span both grid columns.
        int row = 4;
        for (QWidget *w : rest)
            g->addWidget(w, row++, 0, 1, 2);
        grid->addWidget(a.box, 0, column++);
    }
    sbTotalWidth->setDecimals(1);
    sbTotalWidth->setRange(1, 10000);
    sbTotalWidth->setValue(5);
    sbTotalHeight->setDecimals(2);
    sbTotalHeight->setRange(0, 100000);
    sbTotalHeight->setValue(5);
    for (QDoubleSpinBox *box : {sbColSpacing, sbRowSpacing, sbColShift, sbRowShift})
        ConfigureDistanceSpinBox(box, -3000.0f, 3000.0f, 1.0f, 3);
    sbColSpacing->setValue(5);
    sbRowSpacing->setValue(5);

    auto *randomRow = new QHBoxLayout;
    cbRandomOrientation = Named<QCheckBox>(this, "cbRandomOrientation");
    sbRandomSeed = SpinBox<QSpinBox>(this, "sbRandomSeed");
    sbRandomSeed->setRange(0, 32767);
    // Starts disabled to match the unticked random box; stateChanged, which enables it, fires only
    // when that box changes.
    sbRandomSeed->setEnabled(false);
    randomRow->addWidget(cbRandomOrientation);
    randomRow->addWidget(sbRandomSeed);
    grid->addLayout(randomRow, 1, 0, 1, 2);
    auto *variableRow = new QHBoxLayout;
    cbIncVariableText = Named<QCheckBox>(this, "cbIncVariableText");
    cbIncVariableText->setChecked(true);
    sbVariableInc = SpinBox<QSpinBox>(this, "sbVariableInc");
    sbVariableInc->setRange(1, 100);
    variableRow->addWidget(cbIncVariableText);
    variableRow->addWidget(sbVariableInc);
    grid->addLayout(variableRow, 2, 0, 1, 2);
    grid->addWidget(Line(this), 3, 0, 1, 2);
    lblTotalSize = Named<QLabel>(this, "lblTotalSize");
    grid->addWidget(lblTotalSize, 4, 0, 1, 2);
    grid->addWidget(Line(this), 5, 0, 1, 2);
    cbVirtualArray = Named<QCheckBox>(this, "cbVirtualArray");
    cbVirtualArray->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(cbVirtualArray, 6, 0, 1, 2);
    cbGroupResults = Named<QCheckBox>(this, "cbGroupResults");
    cbGroupResults->setChecked(true);
    grid->addWidget(cbGroupResults, 7, 0, 1, 2);
    cbSelectResults = Named<QCheckBox>(this, "cbSelectResults");
    cbSelectResults->setChecked(true);
    grid->addWidget(cbSelectResults, 8, 0);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 8, 1);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &GridArrayDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Tab order goes across the two groups in pairs, the column field and then its row
    // counterpart, rather than down one group after the other.
    QWidget *order[] = {sbCols, sbRows, sbTotalWidth, sbTotalHeight, sbColSpacing, sbRowSpacing,
                        sbColShift, sbRowShift, rbColSpaceCenters, rbRowSpaceCenters,
                        rbColSpaceEdges, rbRowSpaceEdges, cbColReverse, cbRowReverse,
                        cbColShiftHalf, cbRowShiftHalf, cbColMirrorAltsX, cbRowMirrorAltsX,
                        cbColMirrorAltsY, cbRowMirrorAltsY, cbRandomOrientation, sbRandomSeed,
                        cbIncVariableText, sbVariableInc, cbVirtualArray, cbGroupResults,
                        cbSelectResults, buttonBox};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    setWindowTitle(QCoreApplication::translate("GridArrayDialog", "Create Grid Array"));
    gbHorizontal->setTitle(QCoreApplication::translate("GridArrayDialog", "Horizontal"));
    gbVertical->setTitle(QCoreApplication::translate("GridArrayDialog", "Vertical"));
    const char *labels[][2] = {{"lblColumns", "X Columns"},      {"lblColumns_2", "Total Width"},
                               {"lblColumnSpacing", "X Spacing"}, {"label", "X Column Shift"},
                               {"lblRows", "Y Rows"},            {"lblRows_2", "Total Height"},
                               {"lblColumnSpacing_2", "Y Spacing"}, {"label_2", "Y Row Shift"}};
    // Every name in this table must match a label name given in axes, since the result of
    // findChild is used without a test.
    for (const auto &l : labels)
        findChild<QLabel *>(QLatin1String(l[0]))->setText(QCoreApplication::translate("GridArrayDialog", l[1]));
    sbTotalWidth->setToolTip(QCoreApplication::translate("GridArrayDialog", "<html><head/><body><p>Automatically generate enough columns to fill the given width. </p><p><span style=\" font-weight:600;\">Note:</span> This just calculates the required column count. Virtual arrays will not maintain this width if shapes are changed after the fact.</p></body></html>"));
    sbTotalHeight->setToolTip(QCoreApplication::translate("GridArrayDialog", "<html><head/><body><p>Automatically generate enough rows to fill the given height. </p><p><span style=\" font-weight:600;\">Note:</span> This just calculates the required row count. Virtual arrays will not maintain this height if shapes are changed after the fact.</p></body></html>"));
    for (QRadioButton *b : {rbColSpaceCenters, rbRowSpaceCenters})
        b->setText(QCoreApplication::translate("GridArrayDialog", "Distance from center to center"));
    for (QRadioButton *b : {rbColSpaceEdges, rbRowSpaceEdges})
        b->setText(QCoreApplication::translate("GridArrayDialog", "Padding between edges"));
    for (QCheckBox *b : {cbColReverse, cbRowReverse})
        b->setText(QCoreApplication::translate("GridArrayDialog", "Reverse direction"));
    for (QCheckBox *b : {cbColShiftHalf, cbRowShiftHalf})
        b->setText(QCoreApplication::translate("GridArrayDialog", "Shift by half"));
    cbColMirrorAltsX->setText(QCoreApplication::translate("GridArrayDialog", "Mirror alternate cols in X"));
    cbColMirrorAltsY->setText(QCoreApplication::translate("GridArrayDialog", "Mirror alternate cols in Y"));
    cbRowMirrorAltsX->setText(QCoreApplication::translate("GridArrayDialog", "Mirror alternate rows in X"));
    cbRowMirrorAltsY->setText(QCoreApplication::translate("GridArrayDialog", "Mirror alternate rows in Y"));
    cbRandomOrientation->setText(QCoreApplication::translate("GridArrayDialog", "Random orientation"));
    cbIncVariableText->setText(QCoreApplication::translate("GridArrayDialog", "Auto-Increment variable text"));
    cbIncVariableText->setToolTip(QCoreApplication::translate("GridArrayDialog", "When using variable text objects automatically increment the Offset value for each duplicated text entry"));
    sbVariableInc->setToolTip(QCoreApplication::translate("GridArrayDialog", "Amount to incremement variable text entries, when Auto-Increment is enabled"));
    lblTotalSize->setText(QCoreApplication::translate("GridArrayDialog", "Total Size:"));
    cbVirtualArray->setText(QCoreApplication::translate("GridArrayDialog", "Create Virtual Array"));
    cbGroupResults->setText(QCoreApplication::translate("GridArrayDialog", "Group Results"));
    cbGroupResults->setToolTip(QCoreApplication::translate("GridArrayDialog", "Group the shapes created by this window"));
    cbSelectResults->setText(QCoreApplication::translate("GridArrayDialog", "Select Results"));
    cbSelectResults->setToolTip(QCoreApplication::translate("GridArrayDialog", "Select the resulting shapes when the dialog closes"));
    // This has to follow the creation and naming of all the widgets, because only children that
    // exist now are connected. It also means the default values set above run no slot and start no
    // preview.
    QMetaObject::connectSlotsByName(this);
    // The dialog's own finished signals by name.
    connect(this, &QDialog::rejected, this, &GridArrayDialog::on_GridArrayDialog_cancelled);
}

// The form is filled on show, not in the constructor, so showing the dialog again reloads it from
// the prefs or from the edited array.
void GridArrayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadSettings(true);
    UpdatePreview();
}

// Returns a reference, so the case without an array needs a lasting empty vector to refer to.
// Callers can then test for empty and need no check of array themselves.
const std::vector<Shape *> &GridArrayDialog::CurrentSources() const
{
    static const std::vector<Shape *> none;
    if (virtualMode)
        return array ? array->builder.sources : none;
    return flatSettings.sources;
}

// Sets virtualMode from the check box, points current at the matching settings, collects the
// sources and measures them. With initial it also fills the form; without it, as on a mode switch,
// the values the user entered stay. If there are no sources it returns early and leaves the bounds
// and the form as they were.
void GridArrayDialog::LoadSettings(bool initial)
{
    const Prefs *prefs = Prefs::Singleton();
    // The remembered mode applies to new arrays only; an edited array opens in virtual mode, as
    // ticked by the constructor.
    if (initial && !editing && prefs)
        cbVirtualArray->setChecked(prefs->GridArray_CreateVirtual);
    virtualMode = cbVirtualArray->isChecked();
    if (virtualMode) {
        if (!array)
            return;
        current = &array->builder;
        // Sources are added just once. Switching to flat and back finds the list filled and does
        // not add the selection a second time.
        if (!editing && array->sources.isEmpty())
            for (Shape *s : qAsConst(selection))
                array->AddSource(s, true, false);
        if (array->sources.isEmpty())
            return;
        array->Rebuild(true);
    } else {
        current = &flatSettings;
        if (prefs) {
            flatSettings.seenMirrorX = prefs->MirrorX;
            flatSettings.seenMirrorY = prefs->MirrorY;
        }
        // The flat list is rebuilt from nothing on each call, so repeated mode switches do not
        // pile up duplicates. When editing, it takes the sources of the edited array in place of
        // the selection.
        flatSettings.sources.clear();
        if (editing && editedArray)
            for (Shape *s : qAsConst(editedArray->sources))
                flatSettings.sources.push_back(s);
        else
            for (Shape *s : qAsConst(selection))
                flatSettings.sources.push_back(s);
        if (flatSettings.sources.empty())
            return;
    }
    const std::vector<Shape *> &sources = CurrentSources();
    // Starting from the first source keeps a default rectangle out of the union, which could
    // otherwise stretch the bounds. Uniting the first source with itself changes nothing.
    sourceBounds = sources.empty() ? Rect2() : sources.front()->Bounds();
    for (Shape *s : sources)
        Rect2::Unite(sourceBounds, s->Bounds());
    if (!initial)
        return;
    for (QDoubleSpinBox *box : {sbColSpacing, sbColShift, sbRowSpacing, sbRowShift})
        ConfigureDistanceSpinBox(box, -3000.0f, 3000.0f, 1.0f, 3);
    if (editing) {
        // Each setter below may fire its slot, and a preview at that point would write a
        // half-filled form back into the very settings being read. The stateChanged slots still
        // enable or disable their dependent boxes, as only UpdatePreview checks this flag.
        loading = true;
        const ArraySettings &s = array->builder;
        sbCols->setValue(s.columns);
        sbRows->setValue(s.rows);
        sbColSpacing->setValue(s.columnSpacing * Scale());
        sbRowSpacing->setValue(s.rowSpacing * Scale());
        sbColShift->setValue(s.columnShift * Scale());
        sbRowShift->setValue(s.rowShift * Scale());
        (s.columnSpaceCenters ? rbColSpaceCenters : rbColSpaceEdges)->setChecked(true);
        (s.rowSpaceCenters ? rbRowSpaceCenters : rbRowSpaceEdges)->setChecked(true);
        // The radio buttons react to clicked, which setChecked does not emit, so the remembered
        // mode is set by hand. If it disagreed with the buttons, the next click would convert the
        // spacing wrongly or not at all.
        colsByCentres = s.columnSpaceCenters;
        rowsByCentres = s.rowSpaceCenters;
        cbColReverse->setChecked(s.columnReverse);
        cbRowReverse->setChecked(s.rowReverse);
        cbColMirrorAltsX->setChecked(s.columnMirrorAltsX);
        cbColMirrorAltsY->setChecked(s.columnMirrorAltsY);
        cbRowMirrorAltsX->setChecked(s.rowMirrorAltsX);
        cbRowMirrorAltsY->setChecked(s.rowMirrorAltsY);
        cbColShiftHalf->setChecked(s.columnShiftHalf);
        cbRowShiftHalf->setChecked(s.rowShiftHalf);
        cbIncVariableText->setChecked(s.incVariableText);
        sbVariableInc->setValue(s.variableInc);
        cbRandomOrientation->setChecked(s.randomOrientation);
        sbRandomSeed->setValue(s.randomSeed);
        cbSelectResults->hide();
        cbGroupResults->hide();
        if (prefs) {
            cbSelectResults->setChecked(prefs->GridArray_SelectResults);
            cbGroupResults->setChecked(prefs->GridArray_GroupResults);
        }
        loading = false;
        return;
    }
    if (!prefs)
        return;
    // For a new array, loading stays false, so values that change here run previews of their own;
    // the UpdatePreview at the end of showEvent settles the final state.
    sbColSpacing->setValue(prefs->GridArray_XSpace * Scale());
    sbRowSpacing->setValue(prefs->GridArray_YSpace * Scale());
    cbColReverse->setChecked(prefs->GridArray_XReverse);
    cbRowReverse->setChecked(prefs->GridArray_YReverse);
    (prefs->GridArray_BetweenCentersX ? rbColSpaceCenters : rbColSpaceEdges)->setChecked(true);
    (prefs->GridArray_BetweenCentersY ? rbRowSpaceCenters : rbRowSpaceEdges)->setChecked(true);
    colsByCentres = prefs->GridArray_BetweenCentersX;
    rowsByCentres = prefs->GridArray_BetweenCentersY;
    cbColShiftHalf->setChecked(prefs->GridArray_XShiftByHalf);
    cbRowShiftHalf->setChecked(prefs->GridArray_YShiftByHalf);
    cbRandomOrientation->setChecked(prefs->GridArray_RandomOrientation);
    sbRandomSeed->setValue(prefs->GridArray_RandomSeed);
    cbSelectResults->setChecked(prefs->GridArray_SelectResults);
    cbGroupResults->setChecked(prefs->GridArray_GroupResults);
    // Shifts are not among the values accept stores, so a new array starts without any.
    sbColShift->setValue(0);
    sbRowShift->setValue(0);
}

// Rebuilds the preview from the form. The old copies go first, so with no sources the result is an
// empty preview and not a stale one.
void GridArrayDialog::UpdatePreview()
{
    if (loading)
        return;
    on_GridArrayDialog_cancelled();
    if (CurrentSources().empty() || !current)
        return;
    // This refers to the live settings, so when editing in virtual mode the existing array changes
    // with each preview, before the dialog is accepted.
    ArraySettings &s = *current;
    s.columns = sbCols->value();
    s.rows = sbRows->value();
    s.columnSpacing = float(sbColSpacing->value() / Scale());
    s.rowSpacing = float(sbRowSpacing->value() / Scale());
    s.columnShift = float(sbColShift->value() / Scale());
    s.rowShift = float(sbRowShift->value() / Scale());
    s.columnSpaceCenters = rbColSpaceCenters->isChecked();
    s.rowSpaceCenters = rbRowSpaceCenters->isChecked();
    s.columnReverse = cbColReverse->isChecked();
    s.rowReverse = cbRowReverse->isChecked();
    s.columnMirrorAltsX = cbColMirrorAltsX->isChecked();
    s.columnMirrorAltsY = cbColMirrorAltsY->isChecked();
    s.rowMirrorAltsX = cbRowMirrorAltsX->isChecked();
    s.rowMirrorAltsY = cbRowMirrorAltsY->isChecked();
    s.columnShiftHalf = cbColShiftHalf->isChecked();
    s.rowShiftHalf = cbRowShiftHalf->isChecked();
    s.randomOrientation = cbRandomOrientation->isChecked();
    s.incVariableText = cbIncVariableText->isChecked();
    s.variableInc = sbVariableInc->value();
    s.randomSeed = sbRandomSeed->value();

    // In flat mode the total grows from the source bounds by each copy's bounds; in virtual mode
    // the array reports its own.
    Rect2 size = sourceBounds;
    if (virtualMode) {
        array->InvalidateAll();
        array->copiesDirty = true;
        array->Rebuild(true);
        size = array->Bounds();
    } else {
        // Flat copies become shapes of the project for as long as the preview lasts. The copies
        // list is the record by which on_GridArrayDialog_cancelled finds and removes them.
        flatSettings.Build(false);
        Project *project = CurrentProject();
        for (Shape *copy : flatSettings.copies) {
            if (project)
                project->AddShape(copy, true);
            Rect2::Unite(size, copy->Bounds());
        }
    }
    if (writeTotals) {
        // Without the blockers, writing the totals would call FitCountsToTotals, which would
        // recompute the counts the user has just set.
        const QSignalBlocker bw(sbTotalWidth), bh(sbTotalHeight);
        sbTotalWidth->setValue(size.width * Scale());
        sbTotalHeight->setValue(size.height * Scale());
    }
    // The unit label fills both %3 places with one arg call. The count is the number of grid
    // cells: 3 columns and 2 rows show 6, however many sources there are.
    lblTotalSize->setText(QCoreApplication::translate("GridArrayDialog", "Total Size: %1 %3 x %2 %3  (Count: %4)")
                              .arg(double(size.width * Scale()), 0, 'g', 6)
                              .arg(double(size.height * Scale()), 0, 'g', 6)
                              .arg(DistanceUnitLabel)
                              .arg(s.columns * s.rows));
    SendLaserEvent(LE_Redraw);
}

// Compares pointers only and never follows the stored one, which may no longer be valid. A dialog
// opened without a project never counts as having lost one.
bool GridArrayDialog::ProjectGone() const
{
    return project && CurrentProject() != project;
}

// Acts on the mode in virtualMode, not on the check box, so it must run before LoadSettings
// changes that mode. In virtual mode the array itself stays and loses only its copies.
void GridArrayDialog::on_GridArrayDialog_cancelled()
{
    if (ProjectGone()) {
        // The array, its copies and the flat copies were the project's.
        array = editedArray = nullptr;
        flatSettings.copies.clear();
        selection.clear();
        return;
    }
    if (virtualMode) {
        if (array)
            array->builder.ClearCopies();
        return;
    }
    // The copies leave the project before ClearCopies empties the list, as the loop needs the list
    // to find them.
    if (Project *project = CurrentProject())
        for (Shape *copy : flatSettings.copies)
            project->RemoveShape(copy, true);
    flatSettings.ClearCopies();
}

// Turns a typed total width or height into counts, both at once, using the measured source bounds.
void GridArrayDialog::FitCountsToTotals()
{
    const float rowShift = float(sbRowShift->value() / Scale());
    const float colShift = float(sbColShift->value() / Scale());
    // Shifted rows stick out sideways, so a positive row shift is taken off the width once, and a
    // column shift off the height. Width 100 with row shift 10 leaves 90; sources 10 wide with a
    // gap of 5 then give floor(95 / 15) = 6 columns.
    float W = float(sbTotalWidth->value() / Scale());
    if (rowShift > 0)
        W -= rowShift;
    float H = float(sbTotalHeight->value() / Scale());
    if (colShift > 0)
        H -= colShift;
    const int cols = GridCountForTotal(W, float(sbColSpacing->value() / Scale()), sourceBounds.width,
                                       rbColSpaceCenters->isChecked());
    const int rows = GridCountForTotal(H, float(sbRowSpacing->value() / Scale()), sourceBounds.height,
                                       rbRowSpaceCenters->isChecked());
    {
        // Blocked so that the first count does not start a preview while the second is still old,
        // and so that no preview overwrites the typed total.
        const QSignalBlocker bc(sbCols), br(sbRows);
        sbCols->setValue(cols);
        sbRows->setValue(rows);
    }
    // Whole copies seldom fill the total exactly. A typed 100 may yield a real size of 95; the box
    // keeps the 100 and the label shows the 95.
    writeTotals = false;
    UpdatePreview();
    writeTotals = true;
}

// Converts the spacing value when the way of measuring changes, so the copies stay where they are.
// For a source 20 wide, a gap of 5 between edges becomes 25 between centres, and 5 again on the
// way back.
void GridArrayDialog::SetColumnSpacingMode(bool byCentres)
{
    // Clicking the radio button that is already chosen emits clicked again; without this test each
    // such click would add or subtract the width once more.
    if (int(byCentres) == colsByCentres)
        return;
    colsByCentres = byCentres;
    // Keeps the changed box from starting its own preview, so the conversion ends in the single
    // one below.
    loading = true;
    const double width = sourceBounds.width * Scale();
    sbColSpacing->setValue(sbColSpacing->value() + (byCentres ? width : -width));
    loading = false;
    UpdatePreview();
}

// The same conversion for rows, using the height of the sources.
void GridArrayDialog::SetRowSpacingMode(bool byCentres)
{
    if (int(byCentres) == rowsByCentres)
        return;
    rowsByCentres = byCentres;
    loading = true;
    const double height = sourceBounds.height * Scale();
    sbRowSpacing->setValue(sbRowSpacing->value() + (byCentres ? height : -height));
    loading = false;
    UpdatePreview();
}

// The state is 0 when unticked, so the typed shift can be edited only while the half shift is off.
// Its value is kept and still written to the settings next to the flag.
void GridArrayDialog::on_cbColShiftHalf_stateChanged(int state)
{
    sbColShift->setEnabled(state == 0);
    UpdatePreview();
}

void GridArrayDialog::on_cbRowShiftHalf_stateChanged(int state)
{
    sbRowShift->setEnabled(state == 0);
    UpdatePreview();
}

// The seed can be edited only while random orientation is on. As this follows stateChanged, it
// also runs when LoadSettings sets the box.
void GridArrayDialog::on_cbRandomOrientation_stateChanged(int state)
{
    sbRandomSeed->setEnabled(state != 0);
    UpdatePreview();
}

void GridArrayDialog::on_cbIncVariableText_clicked(bool checked)
{
    sbVariableInc->setEnabled(checked);
    UpdatePreview();
}

// Grouping and selecting the results apply to real copies, so those options are enabled only in
// flat mode.
void GridArrayDialog::on_cbVirtualArray_clicked()
{
    const bool flat = !cbVirtualArray->isChecked();
    cbGroupResults->setEnabled(flat);
    cbSelectResults->setEnabled(flat);
    if (array) {
        // Reduces the array to a single cell, so that it shows no grid of its own once flat copies
        // take over. The form still holds the real counts, and UpdatePreview writes them back if
        // virtual mode is being entered.
        array->builder.columns = 1;
        array->builder.rows = 1;
        array->copiesDirty = true;
        array->Rebuild(true);
    }
    // The order matters: virtualMode still names the mode being left, so that mode's copies are
    // removed. LoadSettings then switches the mode, and UpdatePreview builds the new one.
    on_GridArrayDialog_cancelled();
    LoadSettings(false);
    UpdatePreview();
}

// Confirms a 1x1 virtual array, stores the form in the prefs and closes. Answering No returns
// before anything is stored and leaves the dialog open. Yes only lets it close; dropping the array
// is left to the caller.
void GridArrayDialog::accept()
{
    if (virtualMode && sbCols->value() == 1 && sbRows->value() == 1) {
        const QString text = editing
            ? QCoreApplication::translate("GridArrayDialog", "A virtual array cannot be of 1x1 size.\nIf you continue, the virtual array will be removed.\nAre you sure you want to continue?\nClick Yes to continue and remove.\nClick No to return and alter the size.")
            : QCoreApplication::translate("GridArrayDialog", "A virtual array cannot be of 1x1 size.\nIf you continue, no virtual array will be created.\nAre you sure you want to continue?\nClick Yes to cancel array creation.\nClick No to return and alter the size.");
        if (!AskYesNo(QCoreApplication::translate("GridArrayDialog", "Invalid virtual array size"), text, true, false))
            return;
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->GridArray_XSpace = float(sbColSpacing->value() / Scale());
        prefs->GridArray_YSpace = float(sbRowSpacing->value() / Scale());
        prefs->GridArray_XReverse = cbColReverse->isChecked();
        prefs->GridArray_YReverse = cbRowReverse->isChecked();
        prefs->GridArray_BetweenCentersX = rbColSpaceCenters->isChecked();
        prefs->GridArray_BetweenCentersY = rbRowSpaceCenters->isChecked();
        prefs->GridArray_CreateVirtual = cbVirtualArray->isChecked();
        prefs->GridArray_XShiftByHalf = cbColShiftHalf->isChecked();
        prefs->GridArray_YShiftByHalf = cbRowShiftHalf->isChecked();
        prefs->GridArray_RandomOrientation = cbRandomOrientation->isChecked();
        prefs->GridArray_RandomSeed = sbRandomSeed->value();
        // Both boxes are hidden while editing, so the remembered choices are changed only by a
        // dialog that showed them.
        if (!editing) {
            prefs->GridArray_SelectResults = cbSelectResults->isChecked();
            prefs->GridArray_GroupResults = cbGroupResults->isChecked();
        }
    }
    PostLaserEvent(LE_StoreLiveValues);
    // The base accept does not emit rejected, so the previewed shapes are still in place for the
    // caller to take over.
    QDialog::accept();
}

// Hands the array to the caller and forgets it, so the destructor will not delete it. A second
// call returns null. In virtual mode CurrentSources is empty from then on, which makes
// UpdatePreview stop before it writes through current.
ArrayShape *GridArrayDialog::ReleaseWorkingArray(bool removeFromProject)
{
    ArrayShape *taken = array;
    array = nullptr;
    if (taken && removeFromProject)
        if (Project *project = CurrentProject()) {
            taken->SetSelected(false);
            project->RemoveShape(taken, false);
        }
    return taken;
}

// Copies go first, while the array that holds them still exists. If the project is gone, the first
// call clears the array pointer and the second has nothing to do.
void GridArrayDialog::DiscardPreview()
{
    on_GridArrayDialog_cancelled();
    DiscardWorkingArray();
}

// Deletes only an array this dialog created: an edited one belongs to the project, a released one
// to the caller, and after the project is gone there is nothing left to free.
void GridArrayDialog::DiscardWorkingArray()
{
    if (editing || !array || ProjectGone())
        return;
    array->builder.ClearCopies();
    if (Project *project = CurrentProject())
        project->RemoveShape(array, false);
    // The sources are the user's own shapes and must outlive the array, so both lists are emptied
    // before the delete to leave it no reference to them.
    array->sources.clear();
    array->builder.sources.clear();
    delete array;
    array = nullptr;
}
