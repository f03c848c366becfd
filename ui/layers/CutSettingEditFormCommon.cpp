/*
 * Builds the parts that both layer settings forms share and drives the whole construction. setupUi
 * makes the frame and header, hands the main column to the builder of the chosen form, then adds
 * the type pane and the button row, sets the texts and connects signals last. The form value picks
 * the branch both there and in retranslateUi. The methods pass results on through the public
 * widget pointers, which start null, so a builder has to run before anything that uses its
 * widgets. Qt parents own the widgets; the class only points at them.
 */
#include "ui/layers/CutSettingEditFormCommon.h"

#include "ui/layers/EditorFormBuild_p.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace editorform;

namespace {

QToolButton *ToolButton(QWidget *parent, const char *name, const char *icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(ResourceIcon(QString::fromLatin1(icon)));
    return b;
}

// Click focus keeps these buttons out of the Tab key chain, so keyboard movement through the
// fields does not stop on them.
QPushButton *ClickFocusButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

} // namespace

void CutSettingEditFormCommon::setupUi(QDialog *dialog)
{
    const bool standard = form == EditorForm::Standard;
    // A name the caller has already given the dialog is kept; the default one is set only when
    // there is none.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(standard ? QStringLiteral("CutSettingEdit") : QStringLiteral("CutSettingEditGalvo"));
    dialog->resize(standard ? QSize(580, 884) : QSize(572, 715));
    QVBoxLayout *outer = nullptr;
    // BuildFrame hands back two layouts: the returned column takes the header, boxes and type
    // pane, while outer is kept for the button row.
    QVBoxLayout *column = BuildFrame(dialog, outer);
    BuildHeader(dialog, column, standard);
    if (standard)
        BuildStandardBoxes(dialog, column);
    else
        BuildGalvoBoxes(dialog, column);
    // The pane joins the column only now, which puts it below whatever the form's builder added.
    // That builder must have created swTypePane, as BuildStandardBoxes does through BuildTypePane.
    column->addWidget(swTypePane);
    BuildButtonRow(dialog, outer);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The first mode is selected before the by-name connections exist, so this change of index
    // cannot reach a slot that connectSlotsByName hooks up.
    cbImgMode->setCurrentIndex(0);
    // Matches slots named on_object_signal against the object names of the dialog's children. It
    // has to follow all the building, because a widget created or named later would not be
    // connected. Renaming an object breaks its slot without a compile error.
    QMetaObject::connectSlotsByName(dialog);
}

// Needs a finished form, because the widget pointers are used without null checks. It sets texts
// on existing widgets and adds none, so it can be run again after a change of language.
void CutSettingEditFormCommon::retranslateUi(QDialog *dialog)
{
    RetranslateCommon(dialog);
    if (form == EditorForm::Standard)
        RetranslateStandard();
    else
        RetranslateGalvo();
}

// The outer layout stacks a row over whatever is added later. The row holds the fixed-width layer
// list and, with stretch 1, the main column, which therefore takes all the extra width when the
// dialog grows.
QVBoxLayout *CutSettingEditFormCommon::BuildFrame(QDialog *dialog, QVBoxLayout *&outer)
{
    outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    lwPalette = new QListWidget(dialog);
    lwPalette->setObjectName(QStringLiteral("lwPalette"));
    lwPalette->setFixedWidth(60);
    lwPalette->setIconSize(QSize(32, 24));
    lwPalette->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lwPalette->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(lwPalette);
    auto *column = new QVBoxLayout;
    // A margin of -1 leaves that side to Qt's default, so only the left and right margins are
    // fixed here.
    column->setContentsMargins(3, -1, 3, -1);
    row->addLayout(column, 1);
    outer->addLayout(row);
    return column;
}

void CutSettingEditFormCommon::BuildTypePane(QDialog *dialog)
{
    swTypePane = new QStackedWidget(dialog);
    swTypePane->setObjectName(QStringLiteral("swTypePane"));
    // Each page is appended to the stack, so the order of the three calls below fixes the indexes:
    // 0 for line, 1 for fill, 2 for image. Code that selects a page by number depends on it; a new
    // page belongs after these.
    const auto page = [this](const char *name) {
        auto *w = new QWidget(swTypePane);
        w->setObjectName(QString::fromLatin1(name));
        swTypePane->addWidget(w);
        return w;
    };
    pgCutSettings = page("pgCutSettings");
    pgScanSettings = page("pgScanSettings");
    pgScanImg = page("pgScanImg");
}

// Adds four rows to the main column from top to bottom: link path, colour and layer name,
// sub-layer tabs with their buttons, and sub-layer name. Texts are left to RetranslateCommon, so
// the widgets are blank until it runs.
void CutSettingEditFormCommon::BuildHeader(QDialog *dialog, QVBoxLayout *mainColumn,
                                           bool indentSubName)
{
    auto *linkRow = new QHBoxLayout;
    linkRow->setObjectName(QStringLiteral("layoutLinkPath"));
    lblLinkPath = new QLabel(dialog);
    lblLinkPath->setObjectName(QStringLiteral("lblLinkPath"));
    // Horizontal stretch 1 lets the path label take the spare width, which keeps the unlink button
    // at the right edge.
    QSizePolicy grow(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grow.setHorizontalStretch(1);
    lblLinkPath->setSizePolicy(grow);
    pbUnlink = new QPushButton(dialog);
    pbUnlink->setObjectName(QStringLiteral("pbUnlink"));
    pbUnlink->setIcon(ResourceIcon(QStringLiteral(":/res/icons/ban-128.svg")));
    linkRow->addWidget(lblLinkPath);
    linkRow->addWidget(pbUnlink);
    mainColumn->addLayout(linkRow);

    auto *gridHeader = new QGridLayout;
    gridHeader->setObjectName(QStringLiteral("gridHeader"));
    frColor = new QFrame(dialog);
    frColor->setObjectName(QStringLiteral("frColor"));
    frColor->setFrameShape(QFrame::StyledPanel);
    frColor->setFrameShadow(QFrame::Raised);
    frColor->setLineWidth(1);
    frColor->setMinimumHeight(16);
    // Without this the frame would not paint its own background, and a colour set in its palette
    // would not show as a fill.
    frColor->setAutoFillBackground(true);
    auto *frLayout = new QHBoxLayout(frColor);
    lblColorName = new QLabel(frColor);
    lblColorName->setObjectName(QStringLiteral("lblColorName"));
    frLayout->addWidget(lblColorName);
    leLayerName = new QLineEdit(dialog);
    leLayerName->setObjectName(QStringLiteral("leLayerName"));
    cbOutput = Check(dialog, "cbOutput", true, false);
    gridHeader->addWidget(frColor, 0, 0);
    gridHeader->addWidget(leLayerName, 0, 1);
    gridHeader->addWidget(cbOutput, 0, 2);
    // Stretch on column 0 alone sends spare width to the colour frame rather than to the name box
    // or the check box.
    gridHeader->setColumnStretch(0, 1);
    mainColumn->addLayout(gridHeader);

    auto *tabsRow = new QHBoxLayout;
    tabsRow->setObjectName(QStringLiteral("layoutTabs"));
    tabCuts = new QTabBar(dialog);
    tabCuts->setObjectName(QStringLiteral("tabCuts"));
    btnAddSubLayer = ToolButton(dialog, "btnAddSubLayer", ":/res/icons/plus-5-128.png");
    btnCloneSubLayer = ToolButton(dialog, "btnCloneSubLayer", ":/res/icons/copy-128.svg");
    btnRemoveSubLayer = ToolButton(dialog, "btnRemoveSubLayer", ":/res/icons/minus-5-128.png");
    tabsRow->addWidget(tabCuts, 1);
    tabsRow->addWidget(btnAddSubLayer);
    tabsRow->addWidget(btnCloneSubLayer);
    tabsRow->addWidget(btnRemoveSubLayer);
    mainColumn->addLayout(tabsRow);

    auto *subRow = new QHBoxLayout;
    subRow->setObjectName(QStringLiteral("layoutSubName"));
    lblSubLayerName = new QLabel(dialog);
    lblSubLayerName->setObjectName(QStringLiteral("lblSubLayerName"));
    if (indentSubName)
        lblSubLayerName->setIndent(5);
    txtSubLayerName = new QLineEdit(dialog);
    txtSubLayerName->setObjectName(QStringLiteral("txtSubLayerName"));
    // The line edit cuts off anything beyond 16 characters, whether it is typed or set from code.
    txtSubLayerName->setMaxLength(16);
    cbSubOutput = Check(dialog, "cbSubOutput", true, false);
    subRow->addWidget(lblSubLayerName);
    subRow->addWidget(txtSubLayerName);
    subRow->addStretch();
    subRow->addWidget(cbSubOutput);
    mainColumn->addLayout(subRow);
}

// The parameter r is added to every row number and s0 to s2 are the column stretches. With r = 0
// the rows run from 0 (the warning) to 7 (the clear button); with r = 1 they run from 1 to 8 and
// row 0 stays free for the caller. The caller also places grp_Tabs in a layout, since nothing here
// does.
void CutSettingEditFormCommon::BuildTabsGroup(QWidget *parent, int r, int s0, int s1, int s2)
{
    grp_Tabs = new QGroupBox(parent);
    grp_Tabs->setObjectName(QStringLiteral("grp_Tabs"));
    // In a checkable group box the title's check box enables the contents, so everything inside
    // starts disabled until the group is checked.
    grp_Tabs->setCheckable(true);
    grp_Tabs->setChecked(false);
    grp_Tabs->setMinimumHeight(100);
    gridTabs = new QGridLayout(grp_Tabs);
    gridTabs->setHorizontalSpacing(4);
    gridTabs->setVerticalSpacing(2);
    gridTabs->setContentsMargins(0, 0, 0, 0);
    gridTabs->setColumnStretch(0, s0);
    gridTabs->setColumnStretch(1, s1);
    gridTabs->setColumnStretch(2, s2);
    QWidget *g = grp_Tabs;

    lblTabWarning = CentredLabel(g, "lblTabWarning");
    // The font is copied, changed and set back, because font() gives read-only access. The family
    // stays the label's own.
    QFont bold = lblTabWarning->font();
    bold.setBold(true);
    bold.setPointSize(10);
    lblTabWarning->setFont(bold);
    gridTabs->addWidget(lblTabWarning, r + 0, 0, 1, 3);
    lblTabGen = FieldLabel(g, "lblTabGen");
    rbTabsAuto = Radio(g, "rbTabsAuto", false, false);
    rbTabsManual = Radio(g, "rbTabsManual", false, false);
    gridTabs->addWidget(lblTabGen, r + 1, 0);
    gridTabs->addWidget(rbTabsAuto, r + 1, 1);
    gridTabs->addWidget(rbTabsManual, r + 1, 2);
    lblTabSize = FieldLabel(g, "lblTabSize");
    sbTabSize = DSpin(g, "sbTabSize", 0.1, 100, 0.1, 2, 0.2);
    gridTabs->addWidget(lblTabSize, r + 2, 0);
    gridTabs->addWidget(sbTabSize, r + 2, 1);
    rbTabUseSpacing = Radio(g, "rbTabUseSpacing");
    sbTabSpacing = DSpin(g, "sbTabSpacing", 0.1, 10000, 1, 2, 100);
    lblTabSpacing = UnitLabel(g, "lblTabSpacing");
    gridTabs->addWidget(rbTabUseSpacing, r + 3, 0);
    gridTabs->addWidget(sbTabSpacing, r + 3, 1);
    gridTabs->addWidget(lblTabSpacing, r + 3, 2);
    rbTabUseCount = Radio(g, "rbTabUseCount", true);
    sbTabCount = Spin(g, "sbTabCount", 1, 50000);
    lblMinTabs = UnitLabel(g, "lblMinTabs");
    gridTabs->addWidget(rbTabUseCount, r + 4, 0);
    gridTabs->addWidget(sbTabCount, r + 4, 1);
    gridTabs->addWidget(lblMinTabs, r + 4, 2);
    auto *limitRow = new QHBoxLayout;
    // The stretch pushes the check box to the right of its cell, next to the spin box it belongs
    // with in column 1. The clear button below is placed the same way.
    limitRow->addStretch();
    cbTabsLimitMax = Check(g, "cbTabsLimitMax", false, false);
    limitRow->addWidget(cbTabsLimitMax);
    sbTabCountMax = Spin(g, "sbTabCountMax", 1, 50000);
    lblMaxTabs = UnitLabel(g, "lblMaxTabs");
    gridTabs->addLayout(limitRow, r + 5, 0);
    gridTabs->addWidget(sbTabCountMax, r + 5, 1);
    gridTabs->addWidget(lblMaxTabs, r + 5, 2);
    lblTabCutPower = FieldLabel(g, "lblTabCutPower");
    sbTabCutPower = Spin(g, "sbTabCutPower", 0, 90);
    lblTabCutPowerDesc = UnitLabel(g, "lblTabCutPowerDesc");
    gridTabs->addWidget(lblTabCutPower, r + 6, 0);
    gridTabs->addWidget(sbTabCutPower, r + 6, 1);
    gridTabs->addWidget(lblTabCutPowerDesc, r + 6, 2);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    pbClearAllTabs = ClickFocusButton(g, "pbClearAllTabs");
    clearRow->addWidget(pbClearAllTabs);
    cbSkipInner = Check(g, "cbSkipInner", false, false);
    gridTabs->addLayout(clearRow, r + 7, 0);
    gridTabs->addWidget(cbSkipInner, r + 7, 1, 1, 2);

    // All four radio buttons have grp_Tabs as parent, and Qt would by default treat siblings as
    // one exclusive set. The two groups split them into independent pairs: manual or automatic,
    // and count or spacing. Choosing manual therefore leaves the choice between count and spacing
    // as it was. The groups are children of grp_Tabs and go away with it.
    btnGroupTabGen = new QButtonGroup(grp_Tabs);
    btnGroupTabGen->setObjectName(QStringLiteral("btnGroupTabGen"));
    btnGroupTabGen->addButton(rbTabsManual);
    btnGroupTabGen->addButton(rbTabsAuto);
    btnGroupAutoTabType = new QButtonGroup(grp_Tabs);
    btnGroupAutoTabType->setObjectName(QStringLiteral("btnGroupAutoTabType"));
    btnGroupAutoTabType->addButton(rbTabUseCount);
    btnGroupAutoTabType->addButton(rbTabUseSpacing);
}

// Appends three centred labels to the end of the given column, so their place on the page depends
// on what the caller has added before. The picture comes from the program's resources and needs no
// file on disk.
void CutSettingEditFormCommon::BuildDitherSample(QWidget *page, QVBoxLayout *column)
{
    label_2 = CentredLabel(page, "label_2");
    lblDitherPreview = CentredLabel(page, "lblDitherPreview");
    lblDitherPreview->setPixmap(QPixmap(QStringLiteral(":/res/icons/DitherPreview.png")));
    lblDitherDesc = CentredLabel(page, "lblDitherDesc");
    column->addWidget(label_2);
    column->addWidget(lblDitherPreview);
    column->addWidget(lblDitherDesc);
}

// The row goes into the outer layout, not the main column, so it runs under the layer list as
// well. Spare width is split 1 to 3 between the reset button and the button box; the two buttons
// between them have no stretch.
void CutSettingEditFormCommon::BuildButtonRow(QDialog *dialog, QVBoxLayout *outer)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(-1, -1, -1, 0);
    pbResetToDefault = ClickFocusButton(dialog, "pbResetToDefault");
    pbMakeDefault = ClickFocusButton(dialog, "pbMakeDefault");
    pbMakeDefaultForAll = ClickFocusButton(dialog, "pbMakeDefaultForAll");
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // Qt supplies the labels of the standard buttons and orders them to suit the platform, so
    // RetranslateCommon sets no text for them. setupUi ties them to accept and reject.
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(pbResetToDefault, 1);
    row->addWidget(pbMakeDefault);
    row->addWidget(pbMakeDefaultForAll);
    row->addWidget(buttonBox, 3);
    outer->addLayout(row);
}

// Both forms must have built the header, the tabs group, the dither labels, cbImgMode and the
// button row before this runs, since each is used without a null check. A form that leaves one of
// them out would crash here.
void CutSettingEditFormCommon::RetranslateCommon(QDialog *dialog)
{
    // The texts both forms share are translated once, in the standard form's context.
    dialog->setWindowTitle(QCoreApplication::translate("CutSettingEdit", "Cut Settings Editor"));
    lblLinkPath->setText(QCoreApplication::translate("CutSettingEdit", "Library Link Path"));
    pbUnlink->setText(QCoreApplication::translate("CutSettingEdit", "Unlink"));
    lblColorName->setText(QCoreApplication::translate("CutSettingEdit", "Name"));
    cbOutput->setText(QCoreApplication::translate("CutSettingEdit", "Output"));
    cbOutput->setToolTip(QCoreApplication::translate("CutSettingEdit", "<html><head/><body><p>Un-check this to disable cutting anything on this layer</p></body></html>"));
    for (QToolButton *b : {btnAddSubLayer, btnCloneSubLayer, btnRemoveSubLayer})
        b->setText(QCoreApplication::translate("CutSettingEdit", "..."));
    btnAddSubLayer->setToolTip(QCoreApplication::translate("CutSettingEdit", "Add new sub-layer"));
    btnCloneSubLayer->setToolTip(QCoreApplication::translate("CutSettingEdit", "Clone current sub-layer"));
    btnRemoveSubLayer->setToolTip(QCoreApplication::translate("CutSettingEdit", "Remove current sub-layer"));
    lblSubLayerName->setText(QCoreApplication::translate("CutSettingEdit", "Sub-Layer Name"));
    cbSubOutput->setText(QCoreApplication::translate("CutSettingEdit", "Output Sub-Layer"));
    cbSubOutput->setToolTip(QCoreApplication::translate("CutSettingEdit", "Enable or disable this sublayer"));
    RetranslateFields();

    grp_Tabs->setTitle(QCoreApplication::translate("CutSettingEdit", "Tabs / Bridges"));
    lblTabGen->setText(QCoreApplication::translate("CutSettingEdit", "Tab Generation"));
    rbTabsAuto->setText(QCoreApplication::translate("CutSettingEdit", "Automatic"));
    rbTabsManual->setText(QCoreApplication::translate("CutSettingEdit", "Manual"));
    rbTabUseCount->setText(QCoreApplication::translate("CutSettingEdit", "Tabs Per Shape"));
    rbTabUseSpacing->setText(QCoreApplication::translate("CutSettingEdit", "Even Spacing"));
    lblTabSpacing->setText(QCoreApplication::translate("CutSettingEdit", "Spacing"));
    lblMinTabs->setText(QCoreApplication::translate("CutSettingEdit", "Min Tabs"));
    lblMaxTabs->setText(QCoreApplication::translate("CutSettingEdit", "Max Tabs"));
    cbTabsLimitMax->setText(QCoreApplication::translate("CutSettingEdit", "Limit Max Tabs"));
    cbTabsLimitMax->setToolTip(QCoreApplication::translate("CutSettingEdit", "Do no exceed given number of tabs per shape when using the Even Spacing option"));
    lblTabSize->setText(QCoreApplication::translate("CutSettingEdit", "Tab Size"));
    lblTabCutPower->setText(QCoreApplication::translate("CutSettingEdit", "Tab Cut Power"));
    lblTabCutPowerDesc->setText(QCoreApplication::translate("CutSettingEdit", "% of max power"));
    sbTabCutPower->setToolTip(QCoreApplication::translate("CutSettingEdit", "This will approximate a lower cut power on tabs by pulsing over the length of the tab instead of just skipping it."));
    cbSkipInner->setText(QCoreApplication::translate("CutSettingEdit", "Skip Inner Shapes"));
    cbSkipInner->setToolTip(QCoreApplication::translate("CutSettingEdit", "Do not generate automatic tabs for inner shapes"));
    pbClearAllTabs->setText(QCoreApplication::translate("CutSettingEdit", "Clear Tabs"));
    pbClearAllTabs->setToolTip(QCoreApplication::translate("CutSettingEdit", "Clear all tabs in the current layer"));
    lblTabWarning->setText(QCoreApplication::translate("CutSettingEdit", "Note: Parameters below are shared with all Cut Sub-Layers."));

    label_2->setText(QCoreApplication::translate("CutSettingEdit", "Dither Sample"));
    // The list order is the order of the combo box entries, so position and name must stay in step
    // with code that reads the mode by index. The loop also stops at the box's own count: with
    // three entries, only Threshold, Ordered and Atkinson would be set. Renaming entries in place
    // keeps the current selection.
    static const char *const modes[] = {"Threshold", "Ordered", "Atkinson", "Dither", "Stucki",
                                        "Jarvis", "Newsprint", "Halftone", "Sketch", "Grayscale"};
    for (int i = 0; i < 10 && i < cbImgMode->count(); ++i)
        cbImgMode->setItemText(i, QCoreApplication::translate("CutSettingEdit", modes[i]));

    pbResetToDefault->setText(QCoreApplication::translate("CutSettingEdit", "Reset to Default"));
    pbMakeDefault->setText(QCoreApplication::translate("CutSettingEdit", "Make Default"));
    pbMakeDefault->setToolTip(QCoreApplication::translate("CutSettingEdit", "Make the current settings the default for this layer color on the current device. (Image and Non-Image settings have independent defaults.)"));
    pbMakeDefaultForAll->setText(QCoreApplication::translate("CutSettingEdit", "Make Default for All"));
    pbMakeDefaultForAll->setToolTip(QCoreApplication::translate("CutSettingEdit", "Make the current settings the default for ALL layers on the current device. (Image and Non-Image settings have independent defaults.)"));
}
