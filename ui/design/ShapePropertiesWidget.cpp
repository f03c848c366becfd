/*
 * Builds one editor row per editable property of the selected shapes and turns edits into undo
 * commands. A selection event replaces the shape list and rebuilds the rows; a property event only
 * refreshes the existing editors. When an editor changes, its slot scans the rows of that kind,
 * compares them with the shapes and passes real differences to ApplyProperty. The rebuilding flag
 * keeps values written by the code from being taken for edits. Lengths are shown in display units
 * but compared for sharing and applied in millimetres.
 */
#include "ui/design/ShapePropertiesWidget.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/design/DesignForms_p.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Doubles as a marker: the spin box slots compare an editor's text with it to skip rows that have
// no common value.
const char kMulti[] = "multi";

// Gives floats a fixed number of decimals so that they can be compared as text, the way an editor
// shows them.
QString Fixed(float v, int decimals)
{
    return QString::number(double(v), 'f', decimals);
}

bool IsFloatKind(int kind)
{
    return kind == ShapePropertyInfo::Float || kind == ShapePropertyInfo::Length;
}

} // namespace

ShapePropertiesWidget::ShapePropertiesWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ShapePropertiesWidget"));
    resize(337, 172);
    setWindowTitle(tr("Shape Properties"));
    dwContents = designforms::Named<QWidget>(this, "dwContents");
    dwContents->setMinimumSize(0, 150);
    verticalLayout = new QVBoxLayout(dwContents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(2, 2, 10, 2);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setColumnStretch(0, 2);
    verticalLayout->addLayout(gridLayout);
    // The trailing stretch takes the spare height and keeps the rows together at the top.
    verticalLayout->addStretch(1);
    setWidget(dwContents);
    QMetaObject::connectSlotsByName(this);
}

bool ShapePropertiesWidget::event(QEvent *event)
{
    if (LaserEvent *laser = LaserEvent::From(event)) {
        if (laser->Code() == LE_SelectionChanged)
            SelectionChanged();
        else if (laser->Code() == LE_ShapePropertiesChanged)
            RefreshValues();
    }
    // The base class still gets the event, so normal dock handling goes on after the refresh.
    return QDockWidget::event(event);
}

// Decides between single and multiple editing. An empty list ends with multi false, and
// RebuildProperties then leaves the panel blank.
void ShapePropertiesWidget::SelectionChanged()
{
    shapes = selectionSource ? selectionSource() : QVector<Shape *>();
    if (shapes.size() == 1) {
        multi = false;
        if (shapes.first()->IsGroup()) {
            // A lone group is edited like a mixed selection, because a change applies to the
            // shapes inside it and those may differ in type and value.
            multi = true;
            sameType = false;
        }
    } else {
        sameType = true;
        multi = shapes.size() > 1;
        const int type = multi ? shapes.first()->Type() : 0;
        for (Shape *s : shapes) {
            if (s->Type() != type) {
                sameType = false;
                break;
            }
        }
    }
    RebuildProperties();
}

// Removes rows from the back. The reference into the vector is valid only until pop_back, so the
// widgets are deleted first. The editor pointers are dead after this call.
void ShapePropertiesWidget::ClearRows()
{
    while (!rows.empty()) {
        PropertyEditorRow &row = rows.back();
        gridLayout->removeWidget(row.label);
        gridLayout->removeWidget(row.editor);
        delete row.label;
        delete row.editor;
        rows.pop_back();
    }
}

// Both outputs are zeroed first, so callers that ignore the result still get a defined value. A
// length is multiplied by the display scale: at a scale of 0.5, 10 mm reads as 5.
bool ShapePropertiesWidget::ReadValue(const PropertyEditorRow &row, int &i, float &f) const
{
    i = 0;
    f = 0.0f;
    if (shapes.isEmpty())
        return false;
    if (!IsFloatKind(row.kind))
        return shapes.first()->GetIntProperty(row.index, i);
    const bool ok = shapes.first()->GetFloatProperty(row.index, f);
    if (row.kind == ShapePropertyInfo::Length)
        f *= DistanceUnitScale;
    return ok;
}

// Undoes the scaling of ReadValue, so the query carries the first shape's own value and can be
// compared with the other shapes.
PropertyQuery ShapePropertiesWidget::Query(const PropertyEditorRow &row, int i, float f) const
{
    if (!IsFloatKind(row.kind))
        return {row.index, PropertyValue::Int(row.kind, i)};
    // The shapes hold millimetres.
    if (row.kind == ShapePropertyInfo::Length)
        f /= DistanceUnitScale;
    return {row.index, PropertyValue::Float(row.kind, f)};
}

// The two lists run in parallel: entry k of the queries belongs to the row at position at[k]. The
// row positions may have gaps, so k itself must not be used to index rows.
void ShapePropertiesWidget::ShowMixedWhereNotShared(const std::vector<size_t> &at,
                                                    const std::vector<PropertyQuery> &queries)
{
    const std::vector<bool> shared = ShapesShareProperties(queries, shapes);
    for (size_t k = 0; k < at.size(); ++k)
        if (!shared[k])
            ShowMixed(rows[at[k]]);
}

void ShapePropertiesWidget::ShowMixed(PropertyEditorRow &row)
{
    // Qt shows the special text only while the box stands at its minimum. The very low number is
    // clamped to that minimum, so a box from 0 to 100 goes to 0 and reads "multi".
    if (auto *box = qobject_cast<QSpinBox *>(row.editor)) {
        box->setSpecialValueText(QLatin1String(kMulti));
        box->setValue(-2000000001);
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(row.editor)) {
        box->setSpecialValueText(QLatin1String(kMulti));
        box->setValue(-1.0);
        // Ends at the minimum, where the special text appears whatever the range is.
        box->setValue(box->minimum());
    } else if (auto *check = qobject_cast<QCheckBox *>(row.editor)) {
        // Only a tristate box can take part in the partial state, which the check box slot reads
        // as "no common value".
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    }
}

void ShapePropertiesWidget::RebuildProperties()
{
    ClearRows();
    if (shapes.isEmpty())
        return;
    rebuilding = true;
    // The rows' shared values are asked of the shapes together, in one walk.
    std::vector<size_t> asked;
    std::vector<PropertyQuery> queries;
    Shape *first = shapes.first();
    // Shapes of different types, or a group, offer only property indexes 0 to 2 of the first
    // shape. With one shared type, the first shape's full list stands for all.
    const int count = multi && !sameType ? 3 : first->PropertyCount();
    for (int i = 0; i < count; ++i) {
        ShapePropertyInfo info;
        if (!first->PropertyInfo(i, info))
            continue;
        // Relies on the order of the enum: the editable kinds must lie between Bool and Length.
        // Other kinds get no row, so a position in rows can differ from the property index.
        if (info.kind < ShapePropertyInfo::Bool || info.kind > ShapePropertyInfo::Length)
            continue;
        PropertyEditorRow row;
        row.kind = info.kind;
        row.index = i;
        row.label = new QLabel(info.name, dwContents);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        int iv = 0;
        float fv = 0.0f;
        ReadValue(row, iv, fv);
        if (info.kind == ShapePropertyInfo::Bool) {
            auto *check = new QCheckBox(dwContents);
            check->setChecked(iv != 0);
            // clicked is emitted for user clicks and not for setChecked, so later refreshes do not
            // pass for edits.
            connect(check, &QCheckBox::clicked, this, &ShapePropertiesWidget::boolCheckbox_valueChanged);
            row.editor = check;
        } else if (info.kind == ShapePropertyInfo::Int) {
            auto *box = new QSpinBox(dwContents);
            // Without keyboard tracking, typing 125 reports one change when the entry is finished,
            // not one per digit, which would push several undo steps.
            box->setKeyboardTracking(false);
            // The range comes before the value, since the default range of 0 to 99 would clip it.
            // The signal is connected last, so the initial value is not reported.
            box->setRange(info.minInt, info.maxInt);
            box->setSingleStep(info.stepInt);
            box->setValue(iv);
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    &ShapePropertiesWidget::spinBox_valueChanged);
            row.editor = box;
        } else {
            auto *box = new QDoubleSpinBox(dwContents);
            box->setKeyboardTracking(false);
            // Narrow ranges get finer display: 0 to 5 uses four decimals, 0 to 100 uses three.
            // This must precede setRange and setValue, which round to the current decimals.
            box->setDecimals(std::fabs(info.maxFloat - info.minFloat) <= 10.0f ? 4 : 3);
            box->setRange(info.minFloat, info.maxFloat);
            box->setSingleStep(info.stepFloat);
            box->setValue(fv);
            connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &ShapePropertiesWidget::doubleSpinBox_valueChanged);
            row.editor = box;
        }
        row.editor->setMinimumWidth(50);
        if (!info.description.isEmpty()) {
            row.label->setToolTip(info.description);
            row.editor->setToolTip(info.description);
        }
        if (multi) {
            // The row is appended further down, so the present size is the position it will have.
            asked.push_back(rows.size());
            queries.push_back(Query(row, iv, fv));
        }
        gridLayout->addWidget(row.label, i, 0);
        gridLayout->addWidget(row.editor, i, 1);
        rows.push_back(row);
    }
    // Runs after the loop, when the positions collected in asked exist in rows, and while
    // rebuilding is still set, because showing "multi" changes editor values.
    if (!asked.empty())
        ShowMixedWhereNotShared(asked, queries);
    gridLayout->setColumnStretch(0, 3);
    gridLayout->setColumnStretch(1, 1);
    rebuilding = false;
}

// Updates the editors in place, so the widgets survive. Values are written only when they differ
// from what is shown.
void ShapePropertiesWidget::RefreshValues()
{
    rebuilding = true;
    std::vector<size_t> asked;
    std::vector<PropertyQuery> queries;
    for (size_t k = 0; k < rows.size(); ++k) {
        PropertyEditorRow &row = rows[k];
        int iv = 0;
        float fv = 0.0f;
        ReadValue(row, iv, fv);
        // In a multiple selection, a row not edited yet is only tested for agreement. An edited
        // row goes on to show the first shape's value.
        if (multi && !row.changed) {
            asked.push_back(k);
            queries.push_back(Query(row, iv, fv));
            continue;
        }
        if (auto *box = qobject_cast<QSpinBox *>(row.editor)) {
            if (box->value() != iv)
                box->setValue(iv);
        } else if (auto *box = qobject_cast<QDoubleSpinBox *>(row.editor)) {
            // Compared at two decimals: 12.341 and 12.344 both read 12.34, so the box is left
            // alone.
            if (Fixed(float(box->value()), 2) != Fixed(fv, 2))
                box->setValue(fv);
        } else if (auto *check = qobject_cast<QCheckBox *>(row.editor)) {
            const Qt::CheckState state = iv ? Qt::Checked : Qt::Unchecked;
            if (check->checkState() != state)
                check->setCheckState(state);
        }
    }
    if (!asked.empty())
        ShowMixedWhereNotShared(asked, queries);
    rebuilding = false;
}

// Reports whether at least one shape holds another value, so an edit that changes nothing pushes
// no undo step. An empty list gives false.
bool ShapePropertiesWidget::AnyShapeDiffers(int index, int value) const
{
    for (Shape *s : shapes) {
        int current = 0;
        s->GetIntProperty(index, current);
        if (current != value)
            return true;
    }
    return false;
}

void ShapePropertiesWidget::spinBox_valueChanged(int)
{
    if (rebuilding)
        return;
    // The slot does not ask which box sent the signal. It checks every integer row against the
    // shapes, and only rows that differ are applied.
    for (PropertyEditorRow &row : rows) {
        auto *box = qobject_cast<QSpinBox *>(row.editor);
        if (row.kind != ShapePropertyInfo::Int || !box || box->text() == QLatin1String(kMulti))
            continue;
        const int value = box->value();
        if (AnyShapeDiffers(row.index, value)) {
            // Set before applying, so that a refresh caused by the command already finds the row
            // marked as edited.
            row.changed = true;
            ApplyProperty(row.index, PropertyValue::Int(ShapePropertyInfo::Int, value));
        }
    }
}

void ShapePropertiesWidget::doubleSpinBox_valueChanged(double)
{
    if (rebuilding)
        return;
    for (PropertyEditorRow &row : rows) {
        auto *box = qobject_cast<QDoubleSpinBox *>(row.editor);
        if (!IsFloatKind(row.kind) || !box || box->text() == QLatin1String(kMulti))
            continue;
        const float scale = row.kind == ShapePropertyInfo::Length ? DistanceUnitScale : 1.0f;
        // Back to the unit the shapes use, which is why the value can be sent as a plain Float
        // even for a Length row.
        const float value = float(box->value()) / scale;
        // Compared as the box shows them: a row only rounded for display is not an edit.
        const int decimals = std::min(box->decimals(), 4);
        const QString text = Fixed(float(box->value()), decimals);
        for (Shape *s : shapes) {
            float current = 0.0f;
            s->GetFloatProperty(row.index, current);
            // A stored 1.23456 shows as 1.235 at three decimals; both sides give the same text, so
            // the row is not applied and the shape keeps its full precision.
            if (Fixed(current * scale, decimals) != text) {
                row.changed = true;
                ApplyProperty(row.index, PropertyValue::Float(ShapePropertyInfo::Float, value));
                // One difference is enough, since ApplyProperty already covers the whole
                // selection.
                break;
            }
        }
    }
}

void ShapePropertiesWidget::boolCheckbox_valueChanged(bool)
{
    if (rebuilding)
        return;
    for (PropertyEditorRow &row : rows) {
        auto *check = qobject_cast<QCheckBox *>(row.editor);
        if (row.kind != ShapePropertyInfo::Bool || !check || check->checkState() == Qt::PartiallyChecked)
            continue;
        const int value = check->isChecked() ? 1 : 0;
        if (AnyShapeDiffers(row.index, value)) {
            // A click on a partly checked box makes it checked. Dropping the third state then lets
            // later clicks switch only between on and off.
            check->setTristate(false);
            row.changed = true;
            ApplyProperty(row.index, PropertyValue::Int(ShapePropertyInfo::Bool, value));
        }
    }
}

// Pushes one command for a single shape, or one undo group for several. With two shapes A and B
// the group holds events, A, B, events, and undo runs it as events, B, A, events. The single path
// needs a non-empty list, as it takes the first shape.
void ShapePropertiesWidget::ApplyProperty(int index, const PropertyValue &value)
{
    const TaggedValue tagged = value.kind == ShapePropertyInfo::Bool ? TaggedValue::Int(value.intValue, 0)
                               : value.kind == ShapePropertyInfo::Int ? TaggedValue::Int(value.intValue, 1)
                                                                      : TaggedValue::Float(value.floatValue);
    UndoStack &stack = ProgramUndoStack();
    if (!multi) {
        stack.Push(new UndoChangeShapeProperties(shapes.first(), index, tagged, true));
        return;
    }
    UndoGroupScope group(stack, tr("Edit Shape Properties"));
    // A group undoes its newest step first: the events at the start are the ones an undo
    // sends after the values are back.
    stack.Push(new UndoShapeLEEvents);
    // The command also covers the shapes inside a group, nested groups included.
    for (Shape *s : shapes)
        stack.Push(new UndoChangeShapeProperties(s, index, tagged, false));
    stack.Push(new UndoShapeLEEvents);
}

// Row labels are not touched here; their text comes from the shapes at each rebuild.
void ShapePropertiesWidget::Retranslate()
{
    setWindowTitle(tr("Shape Properties"));
}
