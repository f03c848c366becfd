#pragma once

#include <QVector>
#include <Qt>

#include <functional>
#include <vector>

class Shape;

// The selection a click or a drag of the fillet and start-point tools asks for, from the
// shapes hit and the modifier keys: Ctrl toggles the hits, Ctrl with Shift removes them,
// Shift adds them, no modifier replaces the selection with them. Shapes that keep fails
// for are dropped. False when the selection would not change or would be empty; otherwise
// the new selection is in out.
bool CombineToolSelection(const QVector<Shape *> &current, const std::vector<Shape *> &hits,
                          Qt::KeyboardModifiers modifiers, const std::function<bool(Shape *)> &keep,
                          QVector<Shape *> &out);

// CombineToolSelection on the main window's selection, set through an undo command.
bool ApplyToolSelection(const std::vector<Shape *> &hits, Qt::KeyboardModifiers modifiers,
                        const std::function<bool(Shape *)> &keep);
