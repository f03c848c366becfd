#pragma once

#include "core/shapes/ShapeCompare.h"

#include <QDockWidget>
#include <QVector>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class Shape;

// One shown property: its label and typed editor (spin box, double spin box or check box).
struct PropertyEditorRow
{
    qint32 kind = 0;
    qint32 index = 0;
    QLabel *label = nullptr;
    QWidget *editor = nullptr;
    bool changed = false; // an edit of this row has been applied
};

// "Shape Properties": the editable properties of the selected shapes, one row each, with
// "multi" where the shapes disagree; every edit is an undo step.
class ShapePropertiesWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit ShapePropertiesWidget(QWidget *parent);
    // Sets the dock title again in the current language.
    void Retranslate();

    // 1013 takes the selection again and rebuilds; 1014 refreshes the values.
    bool event(QEvent *event) override;
    void RebuildProperties();
    void RefreshValues();
    void ApplyProperty(int index, const PropertyValue &value);

    // The window's selection list, read on every selection change.
    std::function<QVector<Shape *>()> selectionSource;

    QVector<Shape *> shapes; // not owned
    std::vector<PropertyEditorRow> rows;
    bool multi = false;
    bool sameType = false;
    bool rebuilding = false;

    QWidget *dwContents = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;

public slots:
    void spinBox_valueChanged(int);
    void doubleSpinBox_valueChanged(double);
    void boolCheckbox_valueChanged(bool);

private:
    void SelectionChanged();
    void ClearRows();
    // The first shape's value of the row (a distance in display units).
    bool ReadValue(const PropertyEditorRow &row, int &i, float &f) const;
    // The row's value as the shapes hold it, to ask whether they share it.
    PropertyQuery Query(const PropertyEditorRow &row, int i, float f) const;
    void ShowMixed(PropertyEditorRow &row);
    // "multi" in the rows at the given positions whose query the shapes do not share.
    void ShowMixedWhereNotShared(const std::vector<size_t> &at,
                                 const std::vector<PropertyQuery> &queries);
    bool AnyShapeDiffers(int index, int value) const;
};
