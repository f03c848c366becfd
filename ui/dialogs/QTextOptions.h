#pragma once

#include "core/fonts/KXFont.h"

#include <QFrame>
#include <QVector>

class QCheckBox;
class QComboBox;
class QKXFontComboBox;
class QLabel;
class QNumEntry;
class QSpinBox;
class Shape;
class TextShape;
class UndoNode;

// The text settings bar: font, height, spacing, alignment, style switches and variable
// text. It edits the loaded text shapes (through the undo stack when asked, directly when
// not) and, with none loaded, holds the settings new text takes. While the font list is
// open the highlighted font is shown on the loaded texts and taken back when it closes.
class QTextOptions : public QFrame
{
    Q_OBJECT

public:
    // The options a multiple selection can disagree on.
    enum Option {
        OptFont, OptHeight, OptLetterSpacing, OptLineSpacing, OptAlignH, OptAlignV, OptEval,
        OptBold, OptItalic, OptWeld, OptDistort, OptUpperCase, OptVariableOffset, OptCount
    };

    // servesNewText: the bar keeps the settings new text takes (the window's bar does, the
    // one of the text edit dialog does not).
    explicit QTextOptions(QWidget *parent = nullptr, bool servesNewText = true);
    // Sets the bar's texts again in the current language.
    void Retranslate();

    // Loads one text shape (anything else, or a text whose font is missing, counts as none:
    // the bar is disabled). Without undo every change goes straight to the shape.
    void LoadFromShape(::Shape *shape, bool useUndo);
    // Loads the text shapes of the selection, the first one's values shown; each option in
    // which a later one differs is marked.
    void SetFromSelection(const QVector<::Shape *> &selection);
    void UpdateControls();
    // sbHeight in inches on an inch display, else millimetres.
    void UpdateUnits();
    // A new text shape (not in a project) with the bar's settings.
    TextShape *CreateTextShape() const;
    void SetCurrentFontName(const QString &family);
    // The height (mm) new text takes while no shape is loaded.
    void SetHeight(float millimetres);
    // Lays the loaded texts out again and has the canvas redrawn.
    void RefreshShapes();

    bool Differs(Option option) const { return differs[option]; }
    const QVector<TextShape *> &LoadedShapes() const { return loaded; }
    const KXFont &CurrentFont() const { return font; }
    float Height() const { return height; }
    bool HeightInInches() const;
    bool FontListOpen() const { return listOpen; }

    QKXFontComboBox *fcFont = nullptr;
    // The height follows the display units; the spacings are unit-less.
    QNumEntry *sbHeight = nullptr;
    QNumEntry *sbLetterSpacing = nullptr;
    QNumEntry *sbLineSpacing = nullptr;
    QComboBox *cbHAlign = nullptr;
    QComboBox *cbVAlign = nullptr;
    QComboBox *cbEvalType = nullptr;
    QCheckBox *cbBold = nullptr;
    QCheckBox *cbItalic = nullptr;
    QCheckBox *cbWeld = nullptr;
    QCheckBox *cbDistort = nullptr;
    QCheckBox *cbForceUpperCase = nullptr;
    QCheckBox *cbRTL = nullptr;
    QSpinBox *sbVariableOffset = nullptr;
    QLabel *lblVariableOffset = nullptr;

private slots:
    void on_sbHeight_editingFinished();
    void on_sbLetterSpacing_editingFinished();
    void on_sbLineSpacing_editingFinished();
    void on_cbHAlign_currentIndexChanged(int index);
    void on_cbVAlign_currentIndexChanged(int index);
    void on_cbEvalType_currentIndexChanged(int index);
    void on_sbVariableOffset_valueChanged(int value);
    void on_fcFont_highlighted(const QString &text);
    void on_fcFont_popupStateChanged(bool shown);
    void onCurrentFontChanged(const KXFont &chosen);

private:
    void BuildForm();
    void RetranslateItems();
    void TakeFrom(const TextShape &text);
    // With undo the command made by make() is pushed; without, set runs on every loaded
    // shape and the shapes are laid out again.
    template <class Make, class Set>
    void Change(Make make, Set set);
    void ChangeFloat(float &field, float value, int kind);
    void ChangeBool(bool &field, bool value, int kind);
    // The entered height in millimetres: the stored height while the field shows it unchanged.
    float HeightFromField();
    // The settings new text takes, kept in step while no shape is loaded.
    void StoreNewTextSettings() const;

    bool servesNewText = true;
    bool updating = false;
    bool useUndo = true;
    QVector<TextShape *> loaded;
    KXFont font;
    float height = 25.0f;
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    int alignH = 1;
    int alignV = 1;
    int evalType = 0;
    bool bold = false, italic = false, weld = true, distort = false, rightToLeft = false,
         upperCase = false;
    int variableOffset = 0;
    bool listOpen = false;
    QVector<KXFont> savedFonts;
    bool differs[OptCount] = {};
};
