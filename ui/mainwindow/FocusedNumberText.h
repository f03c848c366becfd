#pragma once

class QLineEdit;

// The text of the numeric field that has the keyboard focus, else null.
QLineEdit *FocusedNumberText();
