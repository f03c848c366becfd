#pragma once

// The tool bars' buttons and the variable text's advance (ServicesController).
class WindowServices
{
public:
    // The tool bars' buttons follow the tool mode.
    virtual void UpdateToolButtons() = 0;

    // The next variable-text record when the project uses variable text and auto advance is
    // on (the dock follows); whether the project uses variable text.
    virtual bool AutoAdvanceVariableText() = 0;

protected:
    ~WindowServices() = default;
};
