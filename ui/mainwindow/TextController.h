#pragma once

#include "core/fonts/KXFont.h"
#include "ui/mainwindow/WindowController.h"

#include <QPointer>

class EditTextDialog;
class QDialog;
class QTimer;

// The text edit dialog and the recent-font list.
class TextController : public WindowController
{
public:
    explicit TextController(WindowContext &context) : WindowController(context) {}
    ~TextController() override;

    // Connects the form's text actions.
    void Connect();

    void on_actionEdit_Text_triggered();
    // Opens the dialog without blocking for the first selected shape when it is a text whose
    // font is installed; says in the status bar why not otherwise.
    void ShowEditTextDialog();
    // OK (result 1) records the edit as one undo step; anything else puts the shape back.
    void Edit_Text_closed_callback(int result);
    EditTextDialog *TextEditDialog() const;

    // A font chosen for a text becomes recent once it has stood for 3 s.
    void SetupRecentFontTimer();
    void SetRecentFontCandidate(const KXFont &font);
    QTimer *RecentFontTimer() const { return recentFontTimer; }
    void recent_font_timer();

private:
    QPointer<QDialog> editTextDialog;
    QTimer *recentFontTimer = nullptr;
    KXFont recentFontCandidate;
    bool hasRecentFontCandidate = false;
};
