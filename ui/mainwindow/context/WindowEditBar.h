#pragma once

#include <QList>

class OriginWidget;
class QPushButton;
class QTextOptions;
class QWidget;

// The numeric edit bar and the text options bar (SelectionFieldsController).
class WindowEditBar
{
public:
    // The text options bar, null before it is built.
    virtual QTextOptions *TextOptions() const = 0;

    // The numeric edit bar's fields, enabled as the edit actions are.
    virtual QList<QWidget *> SelectionEditWidgets() const = 0;

    // The numeric edit bar's units button, null before it is built.
    virtual QPushButton *DisplayUnitsButton() const = 0;

    // The numeric edit bar's origin picker.
    virtual OriginWidget *EditOriginWidget() const = 0;

    // The tool allows selection edits (the edit actions' states follow it).
    virtual bool SelectionEditAllowed() const = 0;

    // The fields show the selection, enabled when the tool allows editing it.
    virtual void UpdateSelectionInfo() = 0;

protected:
    ~WindowEditBar() = default;
};
