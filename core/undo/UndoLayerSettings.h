#pragma once

#include "core/undo/UndoLayerPriorities_p.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <unordered_set>
#include <vector>

class CutSetting;
class Shape;

// Replaces all of a layer's settings; with valuesOnly the target keeps its name, layer
// record and priority. Undo and Redo swap the kept settings with the target's.
class UndoReplaceCutSetting : public UndoNode
{
public:
    UndoReplaceCutSetting(CutSetting *target, const CutSetting &newSettings, bool valuesOnly);
    ~UndoReplaceCutSetting() override;

    QString Name() const override;
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

    CutSetting *target;
    std::unique_ptr<CutSetting> stored;
    bool valuesOnly;

private:
    void Swap();
};

// Changes one field of a layer setting, named by its field id; sub-layer fields act on the
// sub-layer at subIndex. A sub-layer index that does not exist makes the command inert.
class UndoChangeCutSetting : public UndoNode
{
public:
    enum ValueType { None, Int, Float, Bool, Text };

    UndoChangeCutSetting(CutSetting *setting, int fieldId, const QString &value, int subIndex);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, qint32 value, int subIndex);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, float value, int subIndex);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, bool value, int subIndex);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    // The value type of a field id; None for ids no single field carries.
    static ValueType TypeOf(int fieldId);
    static bool IsLayerField(int fieldId);

    CutSetting *setting;
    int fieldId;
    QVariant oldValue;
    QVariant newValue;
    int subIndex;
    bool valid = false; // the id matches the value's type and the sub-layer exists

private:
    void Init(ValueType given, const QVariant &value);
    void Apply(const QVariant &value);
};

// Moves one layer to a new place in the cut order; the layers between close up. Undo puts
// back every layer's priority as it was, whatever gaps or repeats the order had.
class UndoChangeCutPriority : public UndoNode
{
public:
    UndoChangeCutPriority(CutSetting *setting, qint32 newPriority);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    CutSetting *setting;
    qint32 oldPriority;
    qint32 newPriority;

private:
    undo_p::LayerPriorities before;
};

// Gives several layers new priorities at once ("Sort Layer Order").
class UndoChangeCutPriority_Bulk : public UndoNode
{
public:
    UndoChangeCutPriority_Bulk(const std::vector<CutSetting *> &settings,
                               const std::vector<qint32> &newPriorities);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    std::vector<CutSetting *> settings;
    std::vector<qint32> oldPriorities;
    std::vector<qint32> newPriorities;

private:
    void Set(const std::vector<qint32> &values);
};

// Sets the project's material height (millimetres).
class UndoEditMaterialHeight : public UndoNode
{
public:
    UndoEditMaterialHeight(float newHeight, float oldHeight);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    float oldHeight;
    float newHeight;
};

// Puts shapes on another layer; group members are moved, the group itself is not. Locked
// and array shapes are passed over, and a shape met twice (listed and inside a listed
// group) is handled once; with keepBitmaps, bitmaps stay where they are. Undo also gives
// back the priorities of the layers the shapes left.
class UndoChangeCutIndex : public UndoNode
{
public:
    UndoChangeCutIndex(qint32 oldIndex, qint32 newIndex, const QVector<Shape *> &shapes,
                       bool keepBitmaps);

    QString Name() const override;
    void Undo() override { Apply(false); }
    void Redo() override { Apply(true); }

    qint32 oldIndex;
    qint32 newIndex;
    bool toolChange = false;
    bool keepBitmaps;
    QVector<Shape *> shapes;
    std::vector<qint32> previousIndices;

private:
    void Apply(bool forward);
    void Handle(Shape *s, bool forward, size_t &counter);

    std::unordered_set<const Shape *> handled; // during one application
    undo_p::LayerPriorities before;
};
