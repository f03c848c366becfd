#pragma once

#include "core/platform/AskYesNo.h"

class QWidget;

// The program's message box over parent. A question has Yes and No, the default one
// focused, Escape answering No, no icon, or as the options say (their parent is not used
// here); a notice has OK and answers true.
bool YesNoBox(QWidget *parent, const QString &title, const QString &text, bool question,
              bool defaultYes, const AskYesNoOptions &options = {});
// The AskYesNo options handler: YesNoBox over the options' parent, else the active window.
bool AskYesNoWithBox(const QString &title, const QString &text, bool defaultYes,
                     const AskYesNoOptions &options);
