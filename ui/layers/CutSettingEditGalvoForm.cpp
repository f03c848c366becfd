#include "ui/layers/CutSettingEditGalvoForm.h"

#include "ui/layers/EditorFormBuild_p.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace editorform;

namespace {

QWidget *Page(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The smallest interval the galvo forms take: a zero interval has no lines per inch.
constexpr double kMinInterval = 0.001;

} // namespace

void Ui_CutSettingEditGalvo::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CutSettingEditGalvo"));
    dialog->resize(572, 715);

    QVBoxLayout *outer = nullptr;
    QVBoxLayout *column = BuildFrame(dialog, outer);

    BuildHeader(dialog, column, false);
    BuildGlobalRow(dialog, column);
    line_2 = HLine(dialog, "line_2");
    column->addWidget(line_2);

    BuildTypePane(dialog);
    pgTiming = new QWidget(swTypePane);
    pgTiming->setObjectName(QStringLiteral("pgTiming"));
    swTypePane->addWidget(pgTiming);
    BuildLinePage();
    BuildFillPage();
    BuildImagePage();
    BuildTimingPage();
    column->addWidget(swTypePane);

    BuildButtonRow(dialog, outer);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    swTypePane->setCurrentIndex(2);
    cbImgMode->setCurrentIndex(0);
    swHalftoneOrDot->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_CutSettingEditGalvo::BuildGlobalRow(QDialog *d, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(-1, 6, -1, -1);
    auto *left = new QGridLayout;
    left->setObjectName(QStringLiteral("gridGlobalControls"));
    left->setColumnStretch(0, 2);
    lblSpeed = FieldLabel(d, "lblSpeed");
    sbSpeed = DSpin(d, "sbSpeed", 0, 2000, 5, 1);
    lblSpeed_Unit = UnitLabel(d, "lblSpeed_Unit");
    left->addWidget(lblSpeed, 0, 0);
    left->addWidget(sbSpeed, 0, 1);
    left->addWidget(lblSpeed_Unit, 0, 2);
    lblMaxPower = FieldLabel(d, "lblMaxPower");
    sbMaxPower = DSpin(d, "sbMaxPower", 0, 100, 2.5);
    lblMaxPower_Unit = UnitLabel(d, "lblMaxPower_Unit");
    left->addWidget(lblMaxPower, 1, 0);
    left->addWidget(sbMaxPower, 1, 1);
    left->addWidget(lblMaxPower_Unit, 1, 2);
    lblMinPower = FieldLabel(d, "lblMinPower");
    sbMinPower = DSpin(d, "sbMinPower", 0, 100, 2.5);
    lblMinPower_Unit = UnitLabel(d, "lblMinPower_Unit");
    left->addWidget(lblMinPower, 2, 0);
    left->addWidget(sbMinPower, 2, 1);
    left->addWidget(lblMinPower_Unit, 2, 2);
    lblCutMode = FieldLabel(d, "lblCutMode");
    cbCutMode = new QComboBox(d);
    cbCutMode->setObjectName(QStringLiteral("cbCutMode"));
    left->addWidget(lblCutMode, 5, 0);
    left->addWidget(cbCutMode, 5, 1);

    auto *right = new QGridLayout;
    right->setObjectName(QStringLiteral("gridLayout_1"));
    right->setContentsMargins(-1, -1, 4, -1);
    right->setColumnStretch(0, 2);
    right->setColumnStretch(1, 2);
    lblFrequency = FieldLabel(d, "lblFrequency");
    sbFrequency = DSpin(d, "sbFrequency", 0.1, 60, 1, 2, 20);
    lblFrequency_Unit = UnitLabel(d, "lblFrequency_Unit");
    right->addWidget(lblFrequency, 0, 0);
    right->addWidget(sbFrequency, 0, 1);
    right->addWidget(lblFrequency_Unit, 0, 2);
    lblQPulseWidth = FieldLabel(d, "lblQPulseWidth");
    sbQPulseWidth = DSpin(d, "sbQPulseWidth", 1, 10000, 1, 1, 200);
    lblQPulseUnit = UnitLabel(d, "lblQPulseUnit");
    right->addWidget(lblQPulseWidth, 1, 0);
    right->addWidget(sbQPulseWidth, 1, 1);
    right->addWidget(lblQPulseUnit, 1, 2);
    lblNumPasses_global = FieldLabel(d, "lblNumPasses_global");
    sbNumPasses_global = Spin(d, "sbNumPasses_global", 1, 5000);
    right->addWidget(lblNumPasses_global, 2, 0);
    right->addWidget(sbNumPasses_global, 2, 1);
    pbEditTiming = new QPushButton(d);
    pbEditTiming->setObjectName(QStringLiteral("pbEditTiming"));
    right->addWidget(pbEditTiming, 3, 1, 1, 2);

    row->addLayout(left, 55);
    row->addLayout(right, 45);
    column->addLayout(row);
}

void Ui_CutSettingEditGalvo::BuildLinePage()
{
    QWidget *p = pgCutSettings;
    auto *g = new QGridLayout(p);
    g->setObjectName(QStringLiteral("cutSettingsGrid"));
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(1);
    g->setContentsMargins(0, 0, 0, 0);
    lblNumPasses = FieldLabel(p, "lblNumPasses");
    sbNumPasses = Spin(p, "sbNumPasses", 1, 5000);
    g->addWidget(lblNumPasses, 3, 0);
    g->addWidget(sbNumPasses, 3, 1);
    cbPerforationMode = Check(p, "cbPerforationMode", false, true, 20);
    sbPerfCut = DSpin(p, "sbPerfCut", 0.01, 1000, 0.1, 2, 1);
    lblPerfCut = UnitLabel(p, "lblPerfCut");
    sbPerfSkip = DSpin(p, "sbPerfSkip", 0.01, 1000, 0.1, 2, 1);
    lblPerfSkip = UnitLabel(p, "lblPerfSkip");
    g->addWidget(cbPerforationMode, 5, 0, 2, 1);
    g->addWidget(sbPerfCut, 5, 1);
    g->addWidget(lblPerfCut, 5, 2);
    g->addWidget(sbPerfSkip, 6, 1);
    g->addWidget(lblPerfSkip, 6, 2);
    cbWobble = Check(p, "cbWobble", false, true, 20);
    sbWobbleStep = DSpin(p, "sbWobbleStep", 0.002, 10, 0.001, 4, 0.05);
    lblWobbleStep = UnitLabel(p, "lblWobbleStep");
    sbWobbleSize = DSpin(p, "sbWobbleSize", 0.01, 10, 0.01, 4, 0.1);
    lblWobbleSize = UnitLabel(p, "lblWobbleSize");
    g->addWidget(cbWobble, 8, 0, 2, 1);
    g->addWidget(sbWobbleStep, 8, 1);
    g->addWidget(lblWobbleStep, 8, 2);
    g->addWidget(sbWobbleSize, 9, 1);
    g->addWidget(lblWobbleSize, 9, 2);
    lblKerf = FieldLabel(p, "lblKerf");
    sbKerf = DSpin(p, "sbKerf", -5, 5, 0.025, 3);
    lblKerfDir = UnitLabel(p, "lblKerfDir");
    lblKerfDir->setTextFormat(Qt::PlainText);
    g->addWidget(lblKerf, 10, 0);
    g->addWidget(sbKerf, 10, 1);
    g->addWidget(lblKerfDir, 10, 2);
    BuildTabsGroup(p, 1, 2, 0, 1);
    g->addWidget(grp_Tabs, 11, 0, 1, 3);
    g->setRowStretch(12, 1);
}

void Ui_CutSettingEditGalvo::BuildFillPage()
{
    auto *v = new QVBoxLayout(pgScanSettings);
    v->setContentsMargins(2, 2, 2, 2);
    QWidget *p = pgScanSettings;
    auto *g = new QGridLayout;
    g->setObjectName(QStringLiteral("gridLayout_7"));
    g->setColumnStretch(0, 1);
    v->addLayout(g);
    v->addStretch();
    lblScanVecPattern = CentredLabel(p, "lblScanVecPattern");
    g->addWidget(lblScanVecPattern, 0, 0, 8, 3);
    cbBiDirectional = Check(p, "cbBiDirectional", true, true, 24);
    cbCrossHatch = Check(p, "cbCrossHatch", false, true, 24);
    g->addWidget(cbBiDirectional, 0, 3, 1, 2);
    g->addWidget(cbCrossHatch, 0, 5);
    lblLineInterval = FieldLabel(p, "lblLineInterval");
    sbInterval = DSpin(p, "sbInterval", kMinInterval, 100, 0.01, 4, 0.1);
    g->addWidget(lblLineInterval, 1, 3);
    g->addWidget(sbInterval, 1, 4);
    label_9 = FieldLabel(p, "label_9");
    sbLinesPerInch = DSpin(p, "sbLinesPerInch", 1, 2540, 1, 3);
    g->addWidget(label_9, 2, 3);
    g->addWidget(sbLinesPerInch, 2, 4);
    lblScanAngle = FieldLabel(p, "lblScanAngle");
    sbAngle = Spin(p, "sbAngle", -180, 180, 5);
    g->addWidget(lblScanAngle, 3, 3);
    g->addWidget(sbAngle, 3, 4);
    lblNumPasses_Scan = FieldLabel(p, "lblNumPasses_Scan");
    sbNumPasses_Scan = Spin(p, "sbNumPasses_Scan", 1, 5000);
    g->addWidget(lblNumPasses_Scan, 4, 3);
    g->addWidget(sbNumPasses_Scan, 4, 4);
    lblAnglePerPass = FieldLabel(p, "lblAnglePerPass");
    sbAnglePerPass = DSpin(p, "sbAnglePerPass", -180, 180, 5, 1);
    g->addWidget(lblAnglePerPass, 5, 3);
    g->addWidget(sbAnglePerPass, 5, 4);
    line = HLine(p, "line");
    g->addWidget(line, 9, 0, 1, 6);
    cbAutoRotate = Check(p, "cbAutoRotate", false, true, 24);
    cbFloodFill = Check(p, "cbFloodFill", false, true, 24);
    g->addWidget(cbAutoRotate, 12, 0, 1, 3);
    g->addWidget(cbFloodFill, 12, 3, 1, 2);
    label_3 = new QLabel(p);
    label_3->setObjectName(QStringLiteral("label_3"));
    cbWobble_Scan = Check(p, "cbWobble_Scan", false, true, 24);
    rbMergeAll = Radio(p, "rbMergeAll", true, true, 20);
    g->addWidget(label_3, 13, 0);
    g->addWidget(cbWobble_Scan, 13, 1);
    g->addWidget(rbMergeAll, 13, 3, 1, 2);
    sbWobbleStep_Scan = DSpin(p, "sbWobbleStep_Scan", 0.002, 10, 0.001, 4, 0.05);
    lblWobbleStep_Scan = UnitLabel(p, "lblWobbleStep_Scan");
    rbMergeGroups = Radio(p, "rbMergeGroups", false, true, 20);
    g->addWidget(sbWobbleStep_Scan, 14, 1);
    g->addWidget(lblWobbleStep_Scan, 14, 2);
    g->addWidget(rbMergeGroups, 14, 3, 1, 2);
    sbWobbleSize_Scan = DSpin(p, "sbWobbleSize_Scan", 0, 100, 0.01, 4, 0.1);
    lblWobbleSize_Scan = UnitLabel(p, "lblWobbleSize_Scan");
    rbIndependent = Radio(p, "rbIndependent", false, true, 20);
    g->addWidget(sbWobbleSize_Scan, 15, 1);
    g->addWidget(lblWobbleSize_Scan, 15, 2);
    g->addWidget(rbIndependent, 15, 3, 1, 2);
    lineRamp = HLine(p, "lineRamp");
    g->addWidget(lineRamp, 16, 0, 1, 6);
    cbEnableDotWidthAdjust_Scan = Check(p, "cbEnableDotWidthAdjust_Scan", false, true, 24);
    lblRampLength = FieldLabel(p, "lblRampLength");
    sbRampLength = DSpin(p, "sbRampLength", 0, 10, 0.25, 2);
    g->addWidget(cbEnableDotWidthAdjust_Scan, 17, 0, 1, 2);
    g->addWidget(lblRampLength, 17, 3);
    g->addWidget(sbRampLength, 17, 4);
    lblDotWidth_Scan = FieldLabel(p, "lblDotWidth_Scan");
    sbDotWidth_Scan = DSpin(p, "sbDotWidth_Scan", 0, 1, 0.0015, 3, 0.05);
    cbRampOuter = Check(p, "cbRampOuter", false, true, 24);
    g->addWidget(lblDotWidth_Scan, 18, 0);
    g->addWidget(sbDotWidth_Scan, 18, 1);
    g->addWidget(cbRampOuter, 18, 3, 1, 2);
    lineCutAfter = HLine(p, "lineCutAfter");
    g->addWidget(lineCutAfter, 19, 0, 1, 6);
}

void Ui_CutSettingEditGalvo::BuildImagePage()
{
    auto *v = new QVBoxLayout(pgScanImg);
    v->setContentsMargins(2, 2, 2, 2);
    QWidget *p = pgScanImg;
    auto *g = new QGridLayout;
    g->setObjectName(QStringLiteral("scanImgLayout"));
    g->setColumnStretch(0, 2);
    v->addLayout(g);
    v->addStretch();
    label_2 = CentredLabel(p, "label_2");
    lblDitherPreview = CentredLabel(p, "lblDitherPreview");
    lblDitherPreview->setPixmap(QPixmap(QStringLiteral(":/res/icons/DitherPreview.png")));
    lblDitherDesc = CentredLabel(p, "lblDitherDesc");
    v->addWidget(label_2);
    v->addWidget(lblDitherPreview);
    v->addWidget(lblDitherDesc);

    lblScanImgPattern = CentredLabel(p, "lblScanImgPattern");
    g->addWidget(lblScanImgPattern, 0, 0, 8, 1);
    cbImgBiDir = Check(p, "cbImgBiDir", true, true, 24);
    cbNegative = Check(p, "cbNegative", false, true, 24);
    g->addWidget(cbImgBiDir, 0, 1, 1, 2);
    g->addWidget(cbNegative, 0, 3);
    lblImgInterval = FieldLabel(p, "lblImgInterval");
    sbImgInterval = DSpin(p, "sbImgInterval", kMinInterval, 10, 0.01, 3, 0.1);
    sbImgDPI = Spin(p, "sbImgDPI", 1, 254000, 25, 254);
    label_21 = UnitLabel(p, "label_21");
    label_21->setMargin(4);
    auto *dpiRow = new QHBoxLayout;
    dpiRow->addWidget(sbImgDPI);
    dpiRow->addWidget(label_21);
    g->addWidget(lblImgInterval, 1, 1);
    g->addWidget(sbImgInterval, 1, 2);
    g->addLayout(dpiRow, 1, 3);
    lblScanAngle_Img = FieldLabel(p, "lblScanAngle_Img");
    sbImgAngle = Spin(p, "sbImgAngle", -180, 180, 5);
    g->addWidget(lblScanAngle_Img, 3, 1);
    g->addWidget(sbImgAngle, 3, 2);
    label_22 = FieldLabel(p, "label_22");
    cbImgMode = new QComboBox(p);
    cbImgMode->setObjectName(QStringLiteral("cbImgMode"));
    for (int i = 0; i < 12; ++i)
        cbImgMode->addItem(QString());
    cbPassThrough = Check(p, "cbPassThrough", false, true, 24);
    g->addWidget(label_22, 5, 1);
    g->addWidget(cbImgMode, 5, 2);
    g->addWidget(cbPassThrough, 5, 3);
    cbEnableCleanUpPass = Check(p, "cbEnableCleanUpPass", false, true, 24);
    g->addWidget(cbEnableCleanUpPass, 6, 1, 1, 2);

    swHalftoneOrDot = new QStackedWidget(p);
    swHalftoneOrDot->setObjectName(QStringLiteral("swHalftoneOrDot"));
    pg1Halftone = Page(swHalftoneOrDot, "pg1Halftone");
    auto *h = new QGridLayout(pg1Halftone);
    h->setColumnStretch(0, 15);
    lblHalftoneCells = FieldLabel(pg1Halftone, "lblHalftoneCells");
    sbHalftoneCells = DSpin(pg1Halftone, "sbHalftoneCells", 10, 500, 5, 1, 50);
    lblHalftoneAngle = FieldLabel(pg1Halftone, "lblHalftoneAngle");
    sbHalftoneAngle = DSpin(pg1Halftone, "sbHalftoneAngle", -90, 90, 5, 1, 0);
    h->addWidget(lblHalftoneCells, 0, 0);
    h->addWidget(sbHalftoneCells, 0, 1);
    h->addWidget(lblHalftoneAngle, 1, 0);
    h->addWidget(sbHalftoneAngle, 1, 1);
    pg2DotMode = Page(swHalftoneOrDot, "pg2DotMode");
    auto *dm = new QGridLayout(pg2DotMode);
    dm->setColumnStretch(0, 15);
    dm->setColumnStretch(1, 14);
    lblMinDotDelay = FieldLabel(pg2DotMode, "lblMinDotDelay");
    sbMinDotDelay = DSpin(pg2DotMode, "sbMinDotDelay", 0, 200, 0.5, 1);
    lblMaxDotDelay = FieldLabel(pg2DotMode, "lblMaxDotDelay");
    sbMaxDotDelay = DSpin(pg2DotMode, "sbMaxDotDelay", 0, 200, 0.5, 1);
    dm->addWidget(lblMinDotDelay, 0, 0);
    dm->addWidget(sbMinDotDelay, 0, 1);
    dm->addWidget(lblMaxDotDelay, 1, 0);
    dm->addWidget(sbMaxDotDelay, 1, 1);
    swHalftoneOrDot->addWidget(pg1Halftone);
    swHalftoneOrDot->addWidget(pg2DotMode);
    g->addWidget(swHalftoneOrDot, 7, 1, 2, 2);

    rbMergeAll_Image = Radio(p, "rbMergeAll_Image", true, true, 20);
    g->addWidget(rbMergeAll_Image, 8, 0);
    rbMergeGroups_Image = Radio(p, "rbMergeGroups_Image", false, true, 20);
    label_8 = FieldLabel(p, "label_8");
    sbNumPasses_Image = Spin(p, "sbNumPasses_Image", 1, 5000);
    g->addWidget(rbMergeGroups_Image, 9, 0);
    g->addWidget(label_8, 9, 1);
    g->addWidget(sbNumPasses_Image, 9, 2);
    rbIndependent_Image = Radio(p, "rbIndependent_Image", false, true, 20);
    lblRampLength_Image = FieldLabel(p, "lblRampLength_Image");
    sbRampLength_Image = DSpin(p, "sbRampLength_Image", 0, 10, 0.25, 2);
    g->addWidget(rbIndependent_Image, 10, 0);
    g->addWidget(lblRampLength_Image, 10, 1);
    g->addWidget(sbRampLength_Image, 10, 2);
    cbEnableDotWidthAdjust_Image = Check(p, "cbEnableDotWidthAdjust_Image", false, true, 24);
    lblDotWidth_Image = FieldLabel(p, "lblDotWidth_Image");
    sbDotWidth_Image = DSpin(p, "sbDotWidth_Image", 0, 1, 0.005, 3, 0.05);
    g->addWidget(cbEnableDotWidthAdjust_Image, 11, 0);
    g->addWidget(lblDotWidth_Image, 11, 1);
    g->addWidget(sbDotWidth_Image, 11, 2);
}

void Ui_CutSettingEditGalvo::BuildTimingPage()
{
    QWidget *p = pgTiming;
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    top->addStretch();
    cbOverrideTiming = Check(p, "cbOverrideTiming");
    top->addWidget(cbOverrideTiming);
    top->addStretch();
    v->addLayout(top);
    auto *grids = new QHBoxLayout;
    auto *adv = new QGridLayout;
    adv->setObjectName(QStringLiteral("gridAdvancedDelays"));
    adv->setColumnStretch(0, 2);
    auto *basic = new QGridLayout;
    basic->setObjectName(QStringLiteral("gridBasicDelays"));
    basic->setColumnStretch(0, 2);
    basic->setVerticalSpacing(1);
    basic->setContentsMargins(-1, -1, 4, -1);
    grids->addLayout(adv, 55);
    grids->addLayout(basic, 45);
    v->addLayout(grids);
    v->addStretch();

    const auto addRow = [p](QGridLayout *g, int r, QLabel *&l, const char *ln, QWidget *field,
                            QLabel *&u, const char *un) {
        l = FieldLabel(p, ln);
        u = UnitLabel(p, un);
        g->addWidget(l, r, 0);
        g->addWidget(field, r, 1);
        g->addWidget(u, r, 2);
    };
    sbJumpSpeed = Spin(p, "sbJumpSpeed", 10, 20000, 100);
    addRow(adv, 0, lblJumpSpeed, "lblJumpSpeed", sbJumpSpeed, lblJumpSpeed_Unit, "lblJumpSpeed_Unit");
    sbMinJumpDelay = Spin(p, "sbMinJumpDelay", 0, 10000, 10);
    addRow(adv, 1, lblMinJumpDelay, "lblMinJumpDelay", sbMinJumpDelay, lblMinJumpDelay_Unit,
           "lblMinJumpDelay_Unit");
    sbMaxJumpDelay = Spin(p, "sbMaxJumpDelay", 0, 200000, 10);
    addRow(adv, 2, lblMaxJumpDelay, "lblMaxJumpDelay", sbMaxJumpDelay, lblMaxJumpDelay_Unit,
           "lblMaxJumpDelay_Unit");
    sbJumpDistLimit = DSpin(p, "sbJumpDistLimit", 0, 1000, 5, 2, 200);
    addRow(adv, 3, lblJumpDistLimit, "lblJumpDistLimit", sbJumpDistLimit, lblJumpDistLimit_Unit,
           "lblJumpDistLimit_Unit");
    adv->setRowStretch(4, 1);
    sbLaserOnTC = Spin(p, "sbLaserOnTC", -20000, 20000);
    addRow(basic, 0, lblLaserOnTC, "lblLaserOnTC", sbLaserOnTC, lblLaserOnTC_Unit, "lblLaserOnTC_Unit");
    sbLaserOffTC = Spin(p, "sbLaserOffTC", 0, 30000);
    addRow(basic, 1, lblLaserOffTC, "lblLaserOffTC", sbLaserOffTC, lblLaserOffTC_Unit,
           "lblLaserOffTC_Unit");
    sbEndTC = Spin(p, "sbEndTC", 0, 30000);
    addRow(basic, 2, lblEndTC, "lblEndTC", sbEndTC, lblEndTC_Unit, "lblEndTC_Unit");
    sbPolyTC = Spin(p, "sbPolyTC", 0, 30000);
    addRow(basic, 3, lblPolyTC, "lblPolyTC", sbPolyTC, lblPolyTC_Unit, "lblPolyTC_Unit");
    basic->setRowStretch(4, 1);
}

void Ui_CutSettingEditGalvo::retranslateUi(QDialog *dialog)
{
    const char *c = "CutSettingEditGalvo";
    const auto T = [c](const char *text) { return QCoreApplication::translate(c, text); };
    dialog->setWindowTitle(T("Cut Settings Editor"));
    RetranslateCommon(c);
    lblSpeed->setText(T("Speed"));
    lblSpeed_Unit->setText(T("mm/s"));
    lblMinPower->setText(T("Min Power"));
    lblMaxPower->setText(T("Max Power"));
    lblMinPower_Unit->setText(T("%"));
    lblMaxPower_Unit->setText(T("%"));
    lblCutMode->setText(T("Mode"));
    lblFrequency->setText(T("Frequency"));
    lblFrequency_Unit->setText(T("kHz"));
    sbFrequency->setToolTip(T("Pulse frequency of the laser source"));
    sbQPulseWidth->setToolTip(T("Length of time each pulse is on for"));
    pbEditTiming->setText(T("Show Timings"));
    pbEditTiming->setToolTip(T("Show/Hide the galvonometer timing values"));
    lblNumPasses_global->setText(T("Global Passes"));
    const QString global = T("Number of times to run all sub-layers, in order\n(requires 'Order by Layer' to be set in optimization settings)");
    lblNumPasses_global->setToolTip(global);
    sbNumPasses_global->setToolTip(global);
    lblNumPasses->setText(T("Number of Passes"));
    lblNumPasses->setToolTip(T("Number of times to repeat this cut"));
    lblNumPasses_Scan->setText(T("Number of Passes"));
    cbWobble->setText(T("Wobble"));
    cbWobble_Scan->setText(T("Wobble"));
    cbWobble->setToolTip(T("Enable wobble for this cut"));
    lblWobbleStep->setText(T("Step"));
    lblWobbleStep_Scan->setText(T("Step"));
    lblWobbleSize->setText(T("Size"));
    lblWobbleSize_Scan->setText(T("Size"));
    lblAnglePerPass->setText(T("<html><head/><body><p>Angle Increment</p></body></html>"));
    const QString anglePass = T("Amount to change the scan angle with each pass");
    lblAnglePerPass->setToolTip(anglePass);
    sbAnglePerPass->setToolTip(anglePass);
    cbAutoRotate->setText(T("Auto-Rotate"));
    cbAutoRotate->setToolTip(T("Apply the 'Angle Increment' value to the cut setting, so additional runs will be offset.\nUseful when doing continuous runs for deep engraving."));
    const QString dotAdjust = T("Enable this, and enter an amount to reduce the emitted width of lasered dots, to compensate for beam size.\nUse a value lower than the interval.");
    const QString dotWidth = T("How much to reduce the length of emitted dots.\nUse a value lower than the interval.");
    cbEnableDotWidthAdjust_Scan->setText(T("Enable dot-width adjust"));
    cbEnableDotWidthAdjust_Image->setText(T("Enable dot-width adjust"));
    cbEnableDotWidthAdjust_Scan->setToolTip(dotAdjust);
    cbEnableDotWidthAdjust_Image->setToolTip(dotAdjust);
    lblDotWidth_Scan->setText(T("Dot Width:"));
    lblDotWidth_Image->setText(T("Dot Width"));
    for (QWidget *w : {static_cast<QWidget *>(lblDotWidth_Scan), static_cast<QWidget *>(sbDotWidth_Scan),
                       static_cast<QWidget *>(lblDotWidth_Image), static_cast<QWidget *>(sbDotWidth_Image)})
        w->setToolTip(dotWidth);
    lblMinDotDelay->setText(T("Min Delay"));
    lblMaxDotDelay->setText(T("Max Delay"));
    sbMinDotDelay->setSuffix(T("ms"));
    sbMaxDotDelay->setSuffix(T("ms"));
    cbEnableCleanUpPass->setText(T("Enable cleanup pass"));
    cbImgMode->setItemText(10, T("3D Sliced"));
    if (cbImgMode->count() > 11)
        cbImgMode->setItemText(11, T("Dot Mode"));
    cbOverrideTiming->setText(T("Override Default Timings"));
    cbOverrideTiming->setToolTip(T("If unchecked the timing values in Device Settings will be used."));
    lblLaserOnTC->setText(T("Laser On TC"));
    lblLaserOffTC->setText(T("Laser Off TC"));
    lblEndTC->setText(T("End TC"));
    lblPolyTC->setText(T("Polygon TC"));
    lblJumpSpeed->setText(T("Jump Speed"));
    lblMinJumpDelay->setText(T("Min Jump Delay"));
    lblMaxJumpDelay->setText(T("Max Jump Delay"));
    lblJumpDistLimit->setText(T("Jump Distance Limit"));
    for (QLabel *l : {lblLaserOnTC_Unit, lblLaserOffTC_Unit, lblEndTC_Unit, lblPolyTC_Unit,
                      lblMinJumpDelay_Unit, lblMaxJumpDelay_Unit})
        l->setText(T("us"));
    lblJumpSpeed_Unit->setText(T("mm/s"));
    lblJumpDistLimit_Unit->setText(T("mm"));
    sbLaserOnTC->setToolTip(T("Delay before turing on the laser once a mark move has started. Value can also be negative."));
    sbLaserOffTC->setToolTip(T("Delay before turning off the laser after a mark move. Cannot be negative."));
    sbEndTC->setToolTip(T("Delay at the end of a series of marking moves"));
    sbPolyTC->setToolTip(T("Delay between each line marking move "));
    sbJumpSpeed->setToolTip(T("Travel speed when jumping between marking points"));
    sbMinJumpDelay->setToolTip(T("Minimum time to let the mirror settle before marking"));
    sbMaxJumpDelay->setToolTip(T("Maximum time to let the mirror settle before marking"));
    sbJumpDistLimit->setToolTip(T("For jumps longer than this limit, always use the max jump delay"));
}
