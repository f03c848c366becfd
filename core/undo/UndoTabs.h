#pragma once

#include "core/geometry/Point2.h"
#include "core/undo/UndoNode.h"

#include <QVector>

#include <map>
#include <memory>
#include <vector>

class Shape;
class UndoReplaceCutSetting;

// Edits one shape's tabs and, where the edit needs it, its layer's manual-tabs and
// tabs-enabled settings; undo restores the shape's tab list and manual flag and the layer.
class UndoChangeTabs : public UndoNode
{
public:
    enum Kind {
        AddTab = 0,
        RemoveTab = 1,
        RemoveAll = 2,
        SetAutomatic = 3,
        SetManual = 4,
        Backup = 5,
        Generated = 6,
    };

    UndoChangeTabs(Shape *shape, qint32 kind, const Point2 &position, bool updateLayer);
    ~UndoChangeTabs() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    Shape *shape;
    QVector<Point2> savedTabs;
    QVector<Point2> generatedTabs;
    bool wasManual;
    Point2 position;
    qint32 kind;
    bool updateLayer;
    std::vector<std::unique_ptr<UndoReplaceCutSetting>> layerChanges;

private:
    void SetLayerManual(bool on);
    void SetLayerTabsEnabled(bool on);
};

// Switches shapes between automatic and manual tabs.
class UndoChangeTabType : public UndoNode
{
public:
    UndoChangeTabType(const QVector<Shape *> &shapes, bool automatic);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> shapes;
    bool newAutomatic;
    bool oldAutomatic = true;
    std::map<Shape *, QVector<Point2>> savedTabLists;
};
