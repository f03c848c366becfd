#pragma once

#include <QColor>
#include <QString>

// The inline formatting codes of DXF text ("\fArial|b1;", "\c255;", "\H2.5;", "\P", ...).

// Interprets and removes the font codes of a text or of one brace group; the name, bold and
// italic come from the first font code only.
void DxfParseFontCodes(QString &text, QString &fontName, bool &bold, bool &italic);
// Brace groups: each is handed to DxfParseFontCodes and replaced by what it leaves (the
// first group gives the outputs); a text without a complete group is parsed whole.
void DxfProcessBraceGroups(QString &text, QString &fontName, bool &bold, bool &italic);
// The first colour code sets the colour (red in the low byte).
void DxfApplyColorCode(const QString &text, QColor &colour);
// The first height code with a number sets the height.
void DxfApplyHeightCode(const QString &text, float &height);
// Removes every occurrence of one code: backslash, letter and everything up to and including
// the next ";" (to the end without one). Each removal searches the text again.
void DxfStripCode(QChar letter, QString &text);
// The same removal for each letter in turn, each as one streaming pass over the text.
void DxfStripCodes(const QString &letters, QString &text);
// 0 left, 1 centred, 2 right, -1 unknown, from the paragraph codes of an MTEXT.
int DxfMTextJustification(const QString &text);
// The codes left after the removed ones, read left to right: "\\", "\{" and "\}" give the
// character, "\~" a blank, "\N" a line break, "\S" a stacked fraction in one line and
// "\U+XXXX" its character; every other code is removed and its text kept. Unescaped
// braces are dropped ("{ }" whole).
void DxfResolveEscapes(QString &text);
// The MTEXT clean-up: line breaks, the removed codes, escaped characters, empty groups.
QString DxfCleanMText(const QString &text, bool streaming = true);
// The special character codes of TEXT and MTEXT: %%c diameter, %%d degree, %%p plus-minus,
// %%% a percent sign and %%nnn the character of that number; the underline, overline and
// strike-through switches (%%u, %%o, %%k) are dropped. Any other %% stays as written.
void DxfReplaceSpecialCodes(QString &text);
