#pragma once

#include <QString>

#include <vector>

class Shape;

// A question the job build puts to the user, answered through PreflightUi.
struct PreflightQuestion
{
    enum Role { AcceptRole, RejectRole, ActionRole, YesRole, NoRole };
    struct Button
    {
        QString text;
        Role role;
    };

    QString title;
    QString text;
    std::vector<Button> buttons;
    int defaultButton = 0;     // index into buttons
    int minimumWidth = 0;      // pixels; 0 for the box's own
};

// What the pre-flight checks need of the user interface; the engine runs without one.
class PreflightUi
{
public:
    virtual ~PreflightUi() = default;
    // The index of the button chosen.
    virtual int Ask(const PreflightQuestion &question) = 0;
    // Shows the shapes behind a problem as one undoable step named undoText: the ungroup
    // list leaves its groups first, then the selection becomes exactly select.
    virtual void SelectProblemShapes(const QString &undoText, const std::vector<Shape *> &ungroup,
                                     const std::vector<Shape *> &select) = 0;
    // The build's progress dialog is closed while a question is shown and, when the build
    // goes on, opened again with the value it had.
    virtual void SuspendProgress() {}
    virtual void ResumeProgress() {}
};
