#pragma once

class VariableTextWidget;

// The variable text dock (DesignToolsController).
class WindowVariableText
{
public:
    // The variable text dock, null before it is made.
    virtual VariableTextWidget *VariableTextPanel() const = 0;

protected:
    ~WindowVariableText() = default;
};
