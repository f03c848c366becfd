#pragma once

class QWidget;

// Widgets built in code keep their untranslated texts, so that a language change can set
// them again: KeepText tags a label, button, check box, group box or dock with its source
// text and tool tip in a translation context; RetranslateKept sets every tagged widget
// under root (root included) from the current translators.
void KeepText(QWidget *widget, const char *context, const char *text, const char *tip = nullptr);
void RetranslateKept(QWidget *root);
