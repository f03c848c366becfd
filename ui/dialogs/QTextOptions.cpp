/*
 * Edits the options of text shapes, such as font, height, spacing and alignment. The panel keeps
 * its own copy of each option: TakeFrom fills it from a shape, UpdateControls shows it, and the
 * control slots write user changes back to it. With texts loaded, a change goes on through Change,
 * as an undo command or directly into the shapes; with none loaded, most changes go to the
 * settings for new text instead. The updating flag is raised while code fills the controls, so
 * that their signals are not taken for user input.
 */
#include "ui/dialogs/QTextOptions.h"
#include "ui/widgets/KeptTexts.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoText.h"
#include "ui/canvas/tools/TextTool.h"
#include "ui/widgets/QKXFontComboBox.h"
#include "ui/widgets/QNumEntry.h"
#include "core/base/GlobalFlags.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The switch look of the panel's check boxes.
const char kSwitchStyle[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:hover { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked:hover { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

// Compares flags and name only. Details of the inner Font, such as the kerning this panel switches
// on, do not make two fonts different.
bool SameFont(const KXFont &a, const KXFont &b)
{
    return a.Flags == b.Flags && a.Name == b.Name;
}

// UpdateControls uses this to switch line spacing off for such a text.
bool OnPath(const TextShape *t)
{
    return t->editFlags & Shape::Edit_HasLinked;
}

QLabel *RightLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QNumEntry *NumberField(const char *name, QWidget *parent)
{
    auto *box = new QNumEntry(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The form comes first because the later steps write to its controls. UpdateUnits ends in
// UpdateControls, so the values BuildForm put in the fields are replaced by the panel's own. The
// font signal is connected last, once the starting font is in place.
QTextOptions::QTextOptions(QWidget *parent, bool newText) : QFrame(parent), servesNewText(newText)
{
    setObjectName(QStringLiteral("QTextOptions"));
    BuildForm();
    const Prefs *prefs = Prefs::Singleton();
    SetCurrentFontName(prefs ? prefs->DefaultFontName : QStringLiteral("Arial"));
    height = prefs ? prefs->DefaultFontHeight : 25.0f;
    UpdateUnits();
    StoreNewTextSettings();
    connect(fcFont, &QKXFontComboBox::currentKXFontChanged, this, &QTextOptions::onCurrentFontChanged);
    qCDebug(lcKerfXpert) << "connected";
}

namespace {

// Registers the label's text under the QTextOptions context and hands the label back, so that it
// can be wrapped straight into an addWidget call.
QLabel *Kept(QLabel *label, const char *text)
{
    KeepText(label, "QTextOptions", text);
    return label;
}

} // namespace

// The combo box entries are not among the kept texts, so they need their own pass.
void QTextOptions::Retranslate()
{
    RetranslateKept(this);
    RetranslateItems();
}

// Renames entries in place rather than refilling the boxes, which keeps the current choice. The
// order of these tables is data: the slots store an entry's index directly as alignH, alignV or
// variableKind, so moving an entry would change what it means.
void QTextOptions::RetranslateItems()
{
    const char *const h[] = {QT_TR_NOOP("Left"), QT_TR_NOOP("Middle"), QT_TR_NOOP("Right")};
    const char *const v[] = {QT_TR_NOOP("Top"), QT_TR_NOOP("Middle"), QT_TR_NOOP("Bottom")};
    const char *const e[] = {QT_TR_NOOP("Normal"), QT_TR_NOOP("Date/Time"), QT_TR_NOOP("Merge/CSV"),
                             QT_TR_NOOP("Serial Number"), QT_TR_NOOP("Cut Setting")};
    for (int i = 0; i < 3 && i < cbHAlign->count(); ++i)
        cbHAlign->setItemText(i, tr(h[i]));
    for (int i = 0; i < 3 && i < cbVAlign->count(); ++i)
        cbVAlign->setItemText(i, tr(v[i]));
    for (int i = 0; i < 5 && i < cbEvalType->count(); ++i)
        cbEvalType->setItemText(i, tr(e[i]));
}

void QTextOptions::BuildForm()
{
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QGridLayout;
    left->setObjectName(QStringLiteral("gridLayout_2"));
    left->setContentsMargins(-1, -1, 0, -1);
    auto *right = new QGridLayout;
    right->setObjectName(QStringLiteral("gridLayout"));
    right->setContentsMargins(10, -1, -1, -1);
    row->addLayout(left);
    row->addLayout(right);

    fcFont = new QKXFontComboBox(this);
    fcFont->setObjectName(QStringLiteral("fcFont"));
    fcFont->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fcFont->setMinimumWidth(110);
    fcFont->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    sbHeight = NumberField("sbHeight", this);
    // The height field has one range per unit: two decimals for unit 0, millimetres, and four for
    // unit 1, inches. HeightFromField depends on the number of decimals.
    sbHeight->SetRange(0.01f, 2000.0f, 2.5f, 2, 0);
    sbHeight->SetRange(0.001f, 75.0f, 0.0625f, 4, 1);
    left->addWidget(Kept(RightLabel("label_2", this), "Font"), 0, 0);
    left->addWidget(fcFont, 0, 1);
    left->addWidget(Kept(RightLabel("label", this), "Height"), 0, 2);
    left->addWidget(sbHeight, 0, 3);
    auto *switches = new QGridLayout;
    switches->setObjectName(QStringLiteral("gridLayout_3"));
    switches->setVerticalSpacing(2);
    switches->setContentsMargins(3, -1, 3, -1);
    left->addLayout(switches, 1, 1, 1, 3);
    auto box = [this](const char *name, const char *text, const char *tip) {
        auto *b = new QCheckBox(this);
        b->setObjectName(QLatin1String(name));
        b->setStyleSheet(QLatin1String(kSwitchStyle));
        KeepText(b, "QTextOptions", text, tip);
        return b;
    };
    cbBold = box("cbBold", "Bold", nullptr);
    cbForceUpperCase = box("cbForceUpperCase", "Upper Case", "Force text to be upper case");
    cbWeld = box("cbWeld", "Welded", "Automatically weld resulting text if the shapes overlap");
    cbItalic = box("cbItalic", "Italic", nullptr);
    cbDistort = box("cbDistort", "Distort", "Enable this to distort the letters slightly when bending text");
    cbRTL = box("cbRTL", "Right-to-Left", "Render text Right-to-Left, such as for Hebrew or Arabic");
    switches->addWidget(cbBold, 0, 0);
    switches->addWidget(cbForceUpperCase, 0, 2);
    switches->addWidget(cbWeld, 0, 3);
    switches->addWidget(cbItalic, 1, 0);
    switches->addWidget(cbDistort, 1, 2);
    switches->addWidget(cbRTL, 1, 3);

    sbLetterSpacing = NumberField("sbLetterSpacing", this);
    KeepText(sbLetterSpacing, "QTextOptions", nullptr, "Space to add or remove between characters");
    SetSpinBoxUnits(sbLetterSpacing, 2);
    sbLetterSpacing->SetRange(-50.0f, 150.0f, 1.0f, 2, 2);
    sbLetterSpacing->SetValue(0.0f);
    sbLineSpacing = NumberField("sbLineSpacing", this);
    KeepText(sbLineSpacing, "QTextOptions", nullptr, "Space to add or remove between lines");
    SetSpinBoxUnits(sbLineSpacing, 2);
    sbLineSpacing->SetRange(-100.0f, 300.0f, 2.5f, 2, 2);
    sbLineSpacing->SetValue(0.0f);
    cbHAlign = new QComboBox(this);
    cbHAlign->setObjectName(QStringLiteral("cbHAlign"));
    // Adds three empty entries as placeholders, since RetranslateItems can only name entries that
    // exist. The index is set before the signals are connected, so no slot runs for it.
    cbHAlign->addItems(QVector<QString>(3).toList());
    cbHAlign->setCurrentIndex(1);
    cbVAlign = new QComboBox(this);
    cbVAlign->setObjectName(QStringLiteral("cbVAlign"));
    cbVAlign->addItems(QVector<QString>(3).toList());
    cbVAlign->setCurrentIndex(1);
    cbEvalType = new QComboBox(this);
    cbEvalType->setObjectName(QStringLiteral("cbEvalType"));
    cbEvalType->addItems(QVector<QString>(5).toList());
    RetranslateItems();
    KeepText(cbEvalType, "QTextOptions", nullptr, "Text type for variable text serial numbers, dates, or CSV merge feature");
    sbVariableOffset = new QSpinBox(this);
    sbVariableOffset->setObjectName(QStringLiteral("sbVariableOffset"));
    sbVariableOffset->setMaximum(200000000);
    KeepText(sbVariableOffset, "QTextOptions", nullptr,
             "Variable text offset used to increase the serial number for this entry, \n"
             " or in CSV/Merge to look up text from a different row of the file");
    lblVariableOffset = new QLabel(this);
    lblVariableOffset->setObjectName(QStringLiteral("lblVariableOffset"));
    right->addWidget(Kept(RightLabel("lblHSpacing", this), "HSpace"), 0, 0);
    right->addWidget(sbLetterSpacing, 0, 1);
    right->addWidget(Kept(RightLabel("label_3", this), "Align X"), 0, 2);
    right->addWidget(cbHAlign, 0, 3);
    right->addWidget(cbEvalType, 0, 4, 1, 2);
    right->addWidget(Kept(RightLabel("VSpace", this), "VSpace"), 1, 0);
    right->addWidget(sbLineSpacing, 1, 1);
    right->addWidget(Kept(RightLabel("label_4", this), "Align Y"), 1, 2);
    right->addWidget(cbVAlign, 1, 3);
    right->addWidget(Kept(lblVariableOffset, "Offset"), 1, 4);
    right->addWidget(sbVariableOffset, 1, 5);
    setTabOrder(fcFont, sbHeight);
    setTabOrder(sbHeight, cbBold);
    setTabOrder(cbBold, sbLetterSpacing);
    setTabOrder(sbLetterSpacing, sbLineSpacing);
    setTabOrder(sbLineSpacing, cbHAlign);
    setTabOrder(cbHAlign, cbVAlign);
    cbWeld->setChecked(true);

    connect(sbHeight, &QNumEntry::editingFinished, this, &QTextOptions::on_sbHeight_editingFinished);
    connect(sbLetterSpacing, &QNumEntry::editingFinished, this, &QTextOptions::on_sbLetterSpacing_editingFinished);
    connect(sbLineSpacing, &QNumEntry::editingFinished, this, &QTextOptions::on_sbLineSpacing_editingFinished);
    connect(cbHAlign, qOverload<int>(&QComboBox::currentIndexChanged), this, &QTextOptions::on_cbHAlign_currentIndexChanged);
    connect(cbVAlign, qOverload<int>(&QComboBox::currentIndexChanged), this, &QTextOptions::on_cbVAlign_currentIndexChanged);
    connect(cbEvalType, qOverload<int>(&QComboBox::currentIndexChanged), this, &QTextOptions::on_cbEvalType_currentIndexChanged);
    connect(sbVariableOffset, qOverload<int>(&QSpinBox::valueChanged), this, &QTextOptions::on_sbVariableOffset_valueChanged);
    connect(fcFont, &QComboBox::textHighlighted, this, &QTextOptions::on_fcFont_highlighted);
    connect(fcFont, &QKXFontComboBox::popupStateChanged, this, &QTextOptions::on_fcFont_popupStateChanged);
    // Ties each check box to the member it edits and to the kind that names the same option in the
    // undo command and in BoolField. All three must agree in a row, or a click would change one
    // option in the panel and another in the shapes.
    const struct
    {
        QCheckBox *box;
        bool QTextOptions::*field;
        int kind;
    } switchesTable[] = {
        {cbBold, &QTextOptions::bold, UndoChangeTextProperty::Bold},
        {cbItalic, &QTextOptions::italic, UndoChangeTextProperty::Italic},
        {cbWeld, &QTextOptions::weld, UndoChangeTextProperty::Weld},
        {cbDistort, &QTextOptions::distort, UndoChangeTextProperty::BendDistort},
        {cbForceUpperCase, &QTextOptions::upperCase, UndoChangeTextProperty::ForceCase},
        {cbRTL, &QTextOptions::rightToLeft, UndoChangeTextProperty::RightToLeft},
    };
    for (const auto &s : switchesTable) {
        const auto field = s.field;
        const int kind = s.kind;
        // The clicked signal comes from the user and not from setChecked, so filling the form does
        // not reach ChangeBool. The member pointer and kind are captured by value because the
        // table is gone when the click arrives.
        connect(s.box, &QCheckBox::clicked, this, [this, field, kind](bool on) { ChangeBool(this->*field, on, kind); });
    }
}

// Reads the font back from the box instead of building it from the name, so the panel holds what
// the box actually settled on. This alone does not store the font for new text; the constructor
// does that afterwards.
void QTextOptions::SetCurrentFontName(const QString &family)
{
    updating = true;
    fcFont->setCurrentFont(family);
    updating = false;
    font = fcFont->CurrentFont();
    font.Font.setKerning(true);
}

// Changes the panel's copy, and the new-text settings when no text is loaded. Loaded shapes are
// not touched, and the field shows the new height only after the next UpdateControls.
void QTextOptions::SetHeight(float millimetres)
{
    height = millimetres;
    if (loaded.isEmpty())
        StoreNewTextSettings();
}

// The flag is not counted: UpdateControls raises and clears it again itself, so it must not be
// relied on after that call. The height stays in millimetres in the panel; only its display
// changes unit.
void QTextOptions::UpdateUnits()
{
    updating = true;
    SetSpinBoxUnits(sbHeight, DisplayUnitsMetricDistance() ? 0 : 1);
    updating = false;
    UpdateControls();
}

void QTextOptions::TakeFrom(const TextShape &t)
{
    font = t.font;
    font.Font.setKerning(true);
    height = t.height;
    letterSpacing = t.letterSpacing;
    lineSpacing = t.lineSpacing;
    alignH = t.alignH;
    alignV = t.alignV;
    evalType = t.variableKind;
    bold = t.bold;
    italic = t.italic;
    distort = t.bendDistort;
    weld = t.weld;
    rightToLeft = t.rightToLeft;
    upperCase = t.forceCase;
    variableOffset = t.variableOffset;
}

// Takes a single text. Null, another kind of shape or a text whose font is missing leaves nothing
// loaded and disables the panel, while the option values stay as they were. withUndo decides
// whether later edits become commands or are written straight into the shape.
void QTextOptions::LoadFromShape(::Shape *shape, bool withUndo)
{
    auto *text = shape && shape->Type() == ::Shape::Type_Text ? static_cast<TextShape *>(shape) : nullptr;
    if (text && text->fontMissing)
        text = nullptr;
    loaded.clear();
    useUndo = withUndo;
    std::fill(std::begin(differs), std::end(differs), false);
    if (!text) {
        setEnabled(false);
        return;
    }
    loaded << text;
    setEnabled(true);
    TakeFrom(*text);
    UpdateControls();
}

void QTextOptions::SetFromSelection(const QVector<::Shape *> &selection)
{
    QVector<TextShape *> texts;
    for (::Shape *s : selection)
        if (s && s->Type() == ::Shape::Type_Text)
            texts << static_cast<TextShape *>(s);
    // None or one text has nothing to compare, so the single-shape path handles both; a null shape
    // there disables the panel.
    if (texts.size() < 2) {
        LoadFromShape(texts.isEmpty() ? nullptr : texts.first(), true);
        return;
    }
    loaded = texts;
    useUndo = true;
    setEnabled(true);
    const TextShape &first = *texts.first();
    TakeFrom(first);
    std::fill(std::begin(differs), std::end(differs), false);
    // Every text is compared with the first one, and a mark once set stays set. For heights 10, 10
    // and 12 the second text leaves the mark off, the third sets it, and the field shows 10.
    for (int i = 1; i < texts.size(); ++i) {
        const TextShape &t = *texts[i];
        differs[OptFont] |= !SameFont(t.font, first.font);
        differs[OptHeight] |= t.height != first.height;
        differs[OptLetterSpacing] |= t.letterSpacing != first.letterSpacing;
        differs[OptLineSpacing] |= t.lineSpacing != first.lineSpacing;
        differs[OptAlignH] |= t.alignH != first.alignH;
        differs[OptAlignV] |= t.alignV != first.alignV;
        differs[OptEval] |= t.variableKind != first.variableKind;
        differs[OptBold] |= t.bold != first.bold;
        differs[OptItalic] |= t.italic != first.italic;
        differs[OptWeld] |= t.weld != first.weld;
        differs[OptDistort] |= t.bendDistort != first.bendDistort;
        differs[OptUpperCase] |= t.forceCase != first.forceCase;
        differs[OptVariableOffset] |= t.variableOffset != first.variableOffset;
    }
    UpdateControls();
}

// Copies the panel's values into the controls, then works out marks and enabled states. It must
// run after any change to the loaded texts or the font, since both decide what is enabled.
void QTextOptions::UpdateControls()
{
    bool locked = false, lockedOrOnPath = false;
    for (const TextShape *t : loaded) {
        locked = locked || t->IsLocked();
        lockedOrOnPath = lockedOrOnPath || t->IsLocked() || OnPath(t);
    }
    updating = true;
    fcFont->setCurrentFont(font);
    sbHeight->SetValueInUnits(double(height), 0);
    sbLetterSpacing->SetValue(letterSpacing);
    sbLineSpacing->SetValue(lineSpacing);
    cbHAlign->setCurrentIndex(alignH);
    cbVAlign->setCurrentIndex(alignV);
    cbEvalType->setCurrentIndex(evalType);
    cbBold->setChecked(bold);
    cbItalic->setChecked(italic);
    cbWeld->setChecked(weld);
    cbDistort->setChecked(distort);
    cbForceUpperCase->setChecked(upperCase);
    cbRTL->setChecked(rightToLeft);
    sbVariableOffset->setValue(variableOffset);
    // An option the selected texts disagree on is marked; the first one's value is shown.
    const struct
    {
        QWidget *w;
        Option o;
    } marks[] = {{fcFont, OptFont}, {sbHeight, OptHeight}, {sbLetterSpacing, OptLetterSpacing},
                 {sbLineSpacing, OptLineSpacing}, {cbHAlign, OptAlignH}, {cbVAlign, OptAlignV},
                 {cbEvalType, OptEval}, {cbBold, OptBold}, {cbItalic, OptItalic}, {cbWeld, OptWeld},
                 {cbDistort, OptDistort}, {cbForceUpperCase, OptUpperCase},
                 {sbVariableOffset, OptVariableOffset}};
    for (const auto &m : marks) {
        m.w->setProperty("differs", differs[m.o]);
        m.w->setStyleSheet(differs[m.o] ? QStringLiteral("background-color: #fff2b3;") : QString());
    }
    // The general rule goes first and the narrower ones after it, because this loop would switch
    // their controls on again. One locked text among several is enough to disable all the
    // controls; with nothing loaded, none is disabled by this loop.
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(!locked);
    if (lockedOrOnPath)
        sbLineSpacing->setEnabled(false);
    // An SHX font turns the bold switch off without changing the stored bold value, so the value
    // is still there when another font is picked.
    if (font.IsShx())
        cbBold->setEnabled(false);
    const Prefs *prefs = Prefs::Singleton();
    cbRTL->setVisible(prefs && prefs->EnableRTL);
    updating = false;
}

// Returns a new shape that the caller must own. When right-to-left text is enabled in the
// preferences, the direction follows the current input language rather than the panel's switch;
// otherwise the panel's value is used. The variable kind is 0 whatever the panel shows.
TextShape *QTextOptions::CreateTextShape() const
{
    auto *t = new TextShape;
    bool rtl = rightToLeft;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->EnableRTL)
        rtl = QGuiApplication::inputMethod()->locale().textDirection() == Qt::RightToLeft;
    t->font = font;
    t->height = height;
    t->letterSpacing = letterSpacing;
    t->lineSpacing = lineSpacing;
    t->alignH = alignH;
    t->alignV = alignV;
    t->bold = bold;
    t->italic = italic;
    t->weld = weld;
    t->bendDistort = distort;
    t->rightToLeft = rtl;
    t->forceCase = upperCase;
    t->variableOffset = variableOffset;
    t->variableKind = 0;
    return t;
}

// Does nothing in a panel that does not serve new text. The values pass through a temporary shape
// from CreateTextShape, so the direction rule there applies here too; the shape is freed on
// return. An option added to the panel has to be added in both methods.
void QTextOptions::StoreNewTextSettings() const
{
    if (!servesNewText)
        return;
    std::unique_ptr<TextShape> made(CreateTextShape());
    TextShape &settings = TextTool::NewTextSettings();
    settings.font = made->font;
    settings.height = made->height;
    settings.letterSpacing = made->letterSpacing;
    settings.lineSpacing = made->lineSpacing;
    settings.alignH = made->alignH;
    settings.alignV = made->alignV;
    settings.bold = made->bold;
    settings.italic = made->italic;
    settings.weld = made->weld;
    settings.bendDistort = made->bendDistort;
    settings.rightToLeft = made->rightToLeft;
    settings.forceCase = made->forceCase;
    settings.variableOffset = made->variableOffset;
}

// The one place that decides how an edit reaches the shapes. With undo, make builds a command and
// the shapes are not written here; without it, make is never called and set runs on each loaded
// text, followed by a refresh. Both callables run before the return, so callers may capture locals
// by reference.
template <class Make, class Set>
void QTextOptions::Change(Make make, Set set)
{
    if (useUndo) {
        ProgramUndoStack().Push(make());
        return;
    }
    for (TextShape *t : loaded)
        set(*t);
    RefreshShapes();
}

// All shapes are marked out of date before the first event goes out, so a handler does not meet
// some that are still marked current.
void QTextOptions::RefreshShapes()
{
    for (TextShape *t : loaded) {
        t->InvalidateAll();
        t->MarkOutlineDirty();
    }
    SendLaserEvent(LE_Redraw);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

namespace {

// Any kind other than Height and LetterSpacing gives the line spacing, so a new number option
// needs its own branch here.
float &FloatField(TextShape &t, int kind)
{
    return kind == UndoChangeTextProperty::Height          ? t.height
           : kind == UndoChangeTextProperty::LetterSpacing ? t.letterSpacing
                                                           : t.lineSpacing;
}

// As with the number fields, an unlisted kind falls through to a real option, here the direction.
bool &BoolField(TextShape &t, int kind)
{
    switch (kind) {
    case UndoChangeTextProperty::Bold: return t.bold;
    case UndoChangeTextProperty::Italic: return t.italic;
    case UndoChangeTextProperty::Weld: return t.weld;
    case UndoChangeTextProperty::BendDistort: return t.bendDistort;
    case UndoChangeTextProperty::ForceCase: return t.forceCase;
    default: return t.rightToLeft;
    }
}

} // namespace

// The panel's copy is updated even if no shape needs it. The exact comparison keeps an unchanged
// entry out of the undo stack: with texts at 10 and 10, entering 10 does nothing, while with 10
// and 12 it makes one command for both.
void QTextOptions::ChangeFloat(float &field, float value, int kind)
{
    field = value;
    if (loaded.isEmpty()) {
        StoreNewTextSettings();
        return;
    }
    bool anyDifferent = false;
    for (TextShape *t : loaded)
        anyDifferent = anyDifferent || FloatField(*t, kind) != value;
    if (anyDifferent)
        Change([&] { return new UndoChangeTextProperty(loaded, value, qint32(kind)); },
               [&](TextShape &t) { FloatField(t, kind) = value; });
}

void QTextOptions::ChangeBool(bool &field, bool value, int kind)
{
    if (updating)
        return;
    field = value;
    if (loaded.isEmpty())
        StoreNewTextSettings();
    else
        Change([&] { return new UndoChangeTextProperty(loaded, value, qint32(kind)); },
               [&](TextShape &t) { BoolField(t, kind) = value; });
}

bool QTextOptions::HeightInInches() const
{
    return sbHeight->Units() == 1;
}

// Returns millimetres whatever unit is shown. The comparison is made in the shown unit, within
// half of the last decimal.
float QTextOptions::HeightFromField()
{
    const float entered = sbHeight->ValueInUnits(0, true);
    // The field rounds to its decimals: an entry that reads as the shown height stands for
    // the stored one (25 mm shows as 0.9843 in, which is not 25 mm again).
    const double shown = HeightInInches() ? double(entered) / 25.4 : double(entered);
    const double stored = HeightInInches() ? double(height) / 25.4 : double(height);
    // For a stored 25 mm shown as 0.9843 in, the stored value is 0.984252 in; the gap of 0.000048
    // is within 0.00005, so exactly 25 is returned and ChangeFloat sees no change. Typing 0.9850
    // leaves a gap of about 0.00075 and gives 25.019 mm.
    if (std::fabs(shown - stored) <= 0.5 * std::pow(10.0, -sbHeight->decimals()))
        return height;
    return entered;
}

void QTextOptions::on_sbHeight_editingFinished()
{
    if (!updating)
        ChangeFloat(height, HeightFromField(), UndoChangeTextProperty::Height);
}

void QTextOptions::on_sbLetterSpacing_editingFinished()
{
    if (!updating)
        ChangeFloat(letterSpacing, sbLetterSpacing->Value(true), UndoChangeTextProperty::LetterSpacing);
}

void QTextOptions::on_sbLineSpacing_editingFinished()
{
    if (!updating)
        ChangeFloat(lineSpacing, sbLineSpacing->Value(true), UndoChangeTextProperty::LineSpacing);
}

void QTextOptions::on_cbHAlign_currentIndexChanged(int index)
{
    // A combo box reports index -1 when it has no current entry, which is not a valid alignment.
    if (updating || index < 0)
        return;
    alignH = index;
    if (loaded.isEmpty())
        StoreNewTextSettings();
    else
        Change([&] { return new UndoChangeTextProperty(loaded, qint32(index)); },
               [&](TextShape &t) { t.alignH = index; });
}

void QTextOptions::on_cbVAlign_currentIndexChanged(int index)
{
    if (updating || index < 0)
        return;
    alignV = index;
    if (loaded.isEmpty())
        StoreNewTextSettings();
    else
        Change([&] { return UndoChangeTextProperty::AlignVertical(loaded, qint32(index)); },
               [&](TextShape &t) { t.alignV = index; });
}

// With nothing loaded only the panel remembers the choice, as new texts are created with kind 0.
void QTextOptions::on_cbEvalType_currentIndexChanged(int index)
{
    if (updating || index < 0)
        return;
    evalType = index;
    if (!loaded.isEmpty())
        Change([&] { return new UndoChangeTextProperty(loaded, qint32(index), qint32(UndoChangeTextProperty::Eval)); },
               [&](TextShape &t) { t.variableKind = index; });
}

// Reacts to each change of the value, not to the end of the edit as the spacing and height fields
// do, so several steps with undo on make several commands.
void QTextOptions::on_sbVariableOffset_valueChanged(int value)
{
    if (updating)
        return;
    variableOffset = value;
    if (loaded.isEmpty())
        StoreNewTextSettings();
    else
        Change([&] { return new UndoChangeTextProperty(loaded, qint32(value), qint32(UndoChangeTextProperty::VariableOffset)); },
               [&](TextShape &t) { t.variableOffset = value; });
}

void QTextOptions::onCurrentFontChanged(const KXFont &chosen)
{
    if (updating || chosen.Name.isEmpty())
        return;
    // The argument serves only for the empty-name test; the font itself is read from the box.
    // Texts that already have it are left out of the command, and if all have it no command is
    // made.
    const KXFont picked = fcFont->CurrentFont();
    QVector<TextShape *> different;
    for (TextShape *t : loaded)
        if (!SameFont(t->font, picked))
            different << t;
    font = picked;
    font.Font.setKerning(true);
    if (loaded.isEmpty())
        StoreNewTextSettings();
    else if (!different.isEmpty())
        Change([&] { return new UndoChangeTextProperty(different, font); },
               [&](TextShape &t) { t.font = font; });
    // The font decides whether bold can be used, so the controls are worked out again.
    UpdateControls();
}

// Runs as the user moves through the fonts. If no loaded text would change, and so also when none
// is loaded, it returns before touching the panel's font.
void QTextOptions::on_fcFont_highlighted(const QString &text)
{
    if (updating || text.isEmpty())
        return;
    const KXFont lit = fcFont->HighlightedFont();
    if (lit.Name.isEmpty())
        return;
    QVector<TextShape *> different;
    for (TextShape *t : loaded)
        if (!SameFont(t->font, lit))
            different << t;
    if (different.isEmpty())
        return;
    font = lit;
    font.Font.setKerning(true);
    // Keys on the closed box choose; the open list only previews, without a command.
    if (useUndo && !listOpen) {
        ProgramUndoStack().Push(new UndoChangeTextProperty(different, font));
        return;
    }
    // Writes the font into the shapes directly. While the list is open this is temporary: the
    // fonts saved at opening are put back when it closes.
    for (TextShape *t : loaded)
        t->font = font;
    RefreshShapes();
}

// Acts only when the state really changes; a repeated open must not save previewed fonts over the
// real ones.
void QTextOptions::on_fcFont_popupStateChanged(bool shown)
{
    if (!listOpen && shown) {
        FastTextPreview = true; // previews are laid out without welding
        savedFonts.clear();
        for (const TextShape *t : loaded)
            savedFonts << t->font;
    } else if (listOpen && !shown) {
        // Cleared before RefreshShapes so that the restored texts are not laid out again in the
        // preview manner.
        FastTextPreview = false;
        // Fonts are matched to texts by position, so the loaded list has to stay the same while
        // the font list is open. Restoring also matters for the choice itself:
        // onCurrentFontChanged compares with the shapes' fonts, and a preview left in place would
        // look like a font already applied and produce no command.
        for (int i = 0; i < loaded.size() && i < savedFonts.size(); ++i)
            loaded[i]->font = savedFonts[i];
        // With nothing loaded nothing was previewed: the font new text takes stays.
        if (!savedFonts.isEmpty())
            font = savedFonts.first();
        RefreshShapes();
        SendLaserEvent(LE_FontPopupClosed);
    }
    // Set last, because both branches above compare the old state with the new one.
    listOpen = shown;
}
