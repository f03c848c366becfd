#pragma once

#include "core/fonts/KXFont.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTexts.h"

#include <QCoreApplication>
#include <QPointer>

class EditTextDialog;
class QDialog;
class QTimer;

// The text edit dialog and the recent-font list.
class TextController : public WindowController, public WindowTexts
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowStatus &statusCtx;
    WindowDialogs &dialogCtx;
    WindowEditBar &editBarCtx;

public:
    TextController(WindowFrame &frame, WindowDocument &document, WindowStatus &status,
                   WindowDialogs &dialogs, WindowEditBar &editBar)
        : WindowController(frame), docCtx(document), statusCtx(status), dialogCtx(dialogs),
          editBarCtx(editBar)
    {
    }
    ~TextController() override;

    // Connects the form's text actions.
    void Connect();

    void on_actionEdit_Text_triggered();
    // Opens the dialog without blocking for the first selected shape when it is a text whose
    // font is installed; says in the status bar why not otherwise.
    void ShowEditTextDialog() override;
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
