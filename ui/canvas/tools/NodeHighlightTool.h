#pragma once

#include "ui/canvas/tools/BasicTools.h"

// Mode 12: shows the nodes and curve handles of the outline of every selected shape,
// whatever its kind, and edits nothing. It takes every key, so nothing nudges the
// selection while it is current.
class NodeHighlightTool : public InertTool
{
public:
    using InertTool::InertTool;
    bool KeyPress(QKeyEvent *) override { return true; }
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "NodeHighlight"; }
};
