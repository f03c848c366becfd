#include "ui/layers/CutSettingEditForm.h"

#include "ui/layers/EditorFormBuild_p.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace editorform;

namespace {

QWidget *Page(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

void Ui_CutSettingEdit::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CutSettingEdit"));
    dialog->resize(580, 884);

    QVBoxLayout *outer = nullptr;
    QVBoxLayout *column = BuildFrame(dialog, outer);

    BuildHeader(dialog, column, true);
    BuildSharedGrid(dialog, column);

    BuildTypePane(dialog);
    BuildLinePage();
    BuildFillPage();
    BuildImagePage();
    column->addWidget(swTypePane);

    BuildButtonRow(dialog, outer);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    swPowerMode->setCurrentIndex(0);
    swTypePane->setCurrentIndex(0);
    twLine->setCurrentIndex(0);
    twFill->setCurrentIndex(0);
    cbImgMode->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_CutSettingEdit::BuildSharedGrid(QDialog *d, QVBoxLayout *column)
{
    auto *g = new QGridLayout;
    g->setObjectName(QStringLiteral("gridLayout_5"));
    g->setColumnStretch(0, 3);
    rbLaser1 = Check(d, "rbLaser1", true, false);
    rbLaser2 = Check(d, "rbLaser2", false, false);
    g->addWidget(rbLaser1, 1, 1);
    g->addWidget(rbLaser2, 1, 2);

    lblSpeed = FieldLabel(d, "lblSpeed");
    sbSpeed = DSpin(d, "sbSpeed", 0, 2000, 5, 1);
    cbDefaultSpeed = Check(d, "cbDefaultSpeed", true, false);
    g->addWidget(lblSpeed, 2, 0);
    g->addWidget(sbSpeed, 2, 1, 1, 2);
    g->addWidget(cbDefaultSpeed, 2, 3);

    lblMaxPower = FieldLabel(d, "lblMaxPower");
    sbMaxPower = DSpin(d, "sbMaxPower", 0, 100, 2.5);
    sbMaxPower_L2 = DSpin(d, "sbMaxPower_L2", 0, 100, 2.5);
    auto *maxRow = new QHBoxLayout;
    maxRow->addWidget(sbMaxPower);
    maxRow->addWidget(sbMaxPower_L2);
    cbAirAssist = Check(d, "cbAirAssist", true, false);
    cbAutoAirAssist = Check(d, "cbAutoAirAssist", false, false);
    auto *airRow = new QHBoxLayout;
    airRow->addWidget(cbAirAssist);
    airRow->addWidget(cbAutoAirAssist);
    g->addWidget(lblMaxPower, 3, 0);
    g->addLayout(maxRow, 3, 1, 1, 2);
    g->addLayout(airRow, 3, 3);

    lblMinPower = FieldLabel(d, "lblMinPower");
    sbMinPower = DSpin(d, "sbMinPower", 0, 100, 2.5);
    sbMinPower_L2 = DSpin(d, "sbMinPower_L2", 0, 100, 2.5);
    auto *minRow = new QHBoxLayout;
    minRow->addWidget(sbMinPower);
    minRow->addWidget(sbMinPower_L2);
    cbAirAssistPowerOverride = Check(d, "cbAirAssistPowerOverride", false, false);
    g->addWidget(lblMinPower, 4, 0);
    g->addLayout(minRow, 4, 1, 1, 2);
    g->addWidget(cbAirAssistPowerOverride, 4, 3);

    lblPulseFrequency = FieldLabel(d, "lblPulseFrequency");
    sbPulseFrequency = DSpin(d, "sbPulseFrequency", 0.1, 4000, 1, 2, 20);
    lblPulseFrequency_Unit = UnitLabel(d, "lblPulseFrequency_Unit");
    g->addWidget(lblPulseFrequency, 5, 0);
    g->addWidget(sbPulseFrequency, 5, 1, 1, 2);
    g->addWidget(lblPulseFrequency_Unit, 5, 3);

    lblQPulseWidth = FieldLabel(d, "lblQPulseWidth");
    sbQPulseWidth = DSpin(d, "sbQPulseWidth", 1, 10000, 1, 1, 200);
    lblQPulseUnit = UnitLabel(d, "lblQPulseUnit");
    g->addWidget(lblQPulseWidth, 6, 0);
    g->addWidget(sbQPulseWidth, 6, 1, 1, 2);
    g->addWidget(lblQPulseUnit, 6, 3);

    swPowerMode = new QStackedWidget(d);
    swPowerMode->setObjectName(QStringLiteral("swPowerMode"));
    swPowerMode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page = Page(swPowerMode, "page");
    auto *pl = new QHBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    cbConstantPower = Check(page, "cbConstantPower", false, false);
    pl->addWidget(cbConstantPower);
    page_2 = Page(swPowerMode, "page_2");
    auto *pl2 = new QHBoxLayout(page_2);
    pl2->setContentsMargins(0, 0, 0, 0);
    cbDefaultPower = Check(page_2, "cbDefaultPower", true, false);
    cbDefaultPower_L2 = Check(page_2, "cbDefaultPower_L2", true, false);
    pl2->addWidget(cbDefaultPower);
    pl2->addWidget(cbDefaultPower_L2);
    swPowerMode->addWidget(page);
    swPowerMode->addWidget(page_2);
    g->addWidget(swPowerMode, 7, 1, 1, 2);

    cbHighPower = Check(d, "cbHighPower", false, false);
    label_5 = FieldLabel(d, "label_5");
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(cbHighPower);
    modeRow->addWidget(label_5);
    cbCutMode = new QComboBox(d);
    cbCutMode->setObjectName(QStringLiteral("cbCutMode"));
    lblAirAssistPower = FieldLabel(d, "lblAirAssistPower");
    sbAirAssistPower = DSpin(d, "sbAirAssistPower", 0, 100, 1, 1, 100);
    auto *airPowerRow = new QHBoxLayout;
    airPowerRow->addWidget(lblAirAssistPower);
    airPowerRow->addWidget(sbAirAssistPower);
    g->addLayout(modeRow, 8, 0);
    g->addWidget(cbCutMode, 8, 1, 1, 2);
    g->addLayout(airPowerRow, 8, 3);
    column->addLayout(g);
}

void Ui_CutSettingEdit::BuildLinePage()
{
    auto *v = new QVBoxLayout(pgCutSettings);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    twLine = new QTabWidget(pgCutSettings);
    twLine->setObjectName(QStringLiteral("twLine"));
    tab_LineCommon = Page(twLine, "tab_LineCommon");
    tab_LineAdvanced = Page(twLine, "tab_LineAdvanced");
    tab_LineCommon->setAutoFillBackground(true);
    tab_LineAdvanced->setAutoFillBackground(true);
    twLine->addTab(tab_LineCommon, QString());
    twLine->addTab(tab_LineAdvanced, QString());
    v->addWidget(twLine);
    v->addStretch();

    QWidget *p = tab_LineCommon;
    auto *g = new QGridLayout(p);
    g->setColumnStretch(0, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    label_23 = FieldLabel(p, "label_23");
    sbNumPasses = Spin(p, "sbNumPasses", 1, 500);
    g->addWidget(label_23, 0, 0);
    g->addWidget(sbNumPasses, 0, 1);
    lblZOffset = FieldLabel(p, "lblZOffset");
    sbZOffset = DSpin(p, "sbZOffset", -100, 100, 1, 2);
    lblZOffsetDir = CentredLabel(p, "lblZOffsetDir");
    g->addWidget(lblZOffset, 4, 0);
    g->addWidget(sbZOffset, 4, 1);
    g->addWidget(lblZOffsetDir, 4, 2);
    lblZPassStep = FieldLabel(p, "lblZPassStep");
    sbZPassStep = DSpin(p, "sbZPassStep", -10, 10, 0.5);
    lblZStepDir = CentredLabel(p, "lblZStepDir");
    g->addWidget(lblZPassStep, 6, 0);
    g->addWidget(sbZPassStep, 6, 1);
    g->addWidget(lblZStepDir, 6, 2);
    lblKerf = FieldLabel(p, "lblKerf");
    sbKerf = DSpin(p, "sbKerf", -5, 5, 0.025, 3);
    lblKerfDir = CentredLabel(p, "lblKerfDir");
    lblKerfDir->setTextFormat(Qt::PlainText);
    g->addWidget(lblKerf, 7, 0);
    g->addWidget(sbKerf, 7, 1);
    g->addWidget(lblKerfDir, 7, 2);
    line_Perf = HLine(p, "line_Perf");
    g->addWidget(line_Perf, 8, 0, 1, 3);
    cbPerforationMode = Check(p, "cbPerforationMode", false, true, 20);
    sbPerfCut = DSpin(p, "sbPerfCut", 0.01, 1000, 0.1, 2, 1);
    lblPerfCut = UnitLabel(p, "lblPerfCut");
    sbPerfSkip = DSpin(p, "sbPerfSkip", 0.01, 1000, 0.1, 2, 1);
    lblPerfSkip = UnitLabel(p, "lblPerfSkip");
    g->addWidget(cbPerforationMode, 9, 0, 2, 1);
    g->addWidget(sbPerfCut, 9, 1);
    g->addWidget(lblPerfCut, 9, 2);
    g->addWidget(sbPerfSkip, 10, 1);
    g->addWidget(lblPerfSkip, 10, 2);
    BuildTabsGroup(p, 0, 4, 1, 2);
    g->addWidget(grp_Tabs, 19, 0, 1, 3);

    p = tab_LineAdvanced;
    auto *a = new QGridLayout(p);
    a->setHorizontalSpacing(2);
    a->setVerticalSpacing(1);
    label_startPause = FieldLabel(p, "label_startPause");
    sbStartPause = DSpin(p, "sbStartPause", 0, 10000, 50);
    cbCutThroughStart = Check(p, "cbCutThroughStart", false, false, 20);
    a->addWidget(label_startPause, 0, 0);
    a->addWidget(sbStartPause, 0, 1);
    a->addWidget(cbCutThroughStart, 0, 2);
    label_endPause = FieldLabel(p, "label_endPause");
    sbEndPause = DSpin(p, "sbEndPause", 0, 10000, 50);
    cbCutThroughEnd = Check(p, "cbCutThroughEnd", false, false, 20);
    a->addWidget(label_endPause, 1, 0);
    a->addWidget(sbEndPause, 1, 1);
    a->addWidget(cbCutThroughEnd, 1, 2);
    label_throughPower = FieldLabel(p, "label_throughPower");
    sbThroughPower = DSpin(p, "sbThroughPower", 0, 100, 2.5);
    a->addWidget(label_throughPower, 3, 0);
    a->addWidget(sbThroughPower, 3, 1);
    a->addWidget(HLine(p, "line_3"), 4, 0, 1, 3);
    lblOvercut = FieldLabel(p, "lblOvercut");
    sbOvercut = DSpin(p, "sbOvercut", 0, 50, 0.5);
    a->addWidget(lblOvercut, 5, 0);
    a->addWidget(sbOvercut, 5, 1);
    cbOverrideFrequency = Check(p, "cbOverrideFrequency");
    sbFrequency = DSpin(p, "sbFrequency", 0.1, 100, 1, 3, 20);
    lblFrequency = UnitLabel(p, "lblFrequency");
    a->addWidget(cbOverrideFrequency, 6, 0);
    a->addWidget(sbFrequency, 6, 1);
    a->addWidget(lblFrequency, 6, 2);
    cbEnablePPI = Check(p, "cbEnablePPI");
    sbPPI = Spin(p, "sbPPI", 0, 50000, 10, 200);
    lblPPI = UnitLabel(p, "lblPPI");
    a->addWidget(cbEnablePPI, 7, 0);
    a->addWidget(sbPPI, 7, 1);
    a->addWidget(lblPPI, 7, 2);
    a->addWidget(HLine(p, "line_4"), 10, 0, 1, 3);
    cbLeadIn = Check(p, "cbLeadIn", false, true, 20);
    sbLeadAngle = DSpin(p, "sbLeadAngle", -90, 90, 5, 2, 30);
    lblLeadAngle = UnitLabel(p, "lblLeadAngle");
    a->addWidget(cbLeadIn, 11, 0);
    a->addWidget(sbLeadAngle, 11, 1);
    a->addWidget(lblLeadAngle, 11, 2);
    cbLeadOut = Check(p, "cbLeadOut", false, true, 20);
    sbLeadLength = DSpin(p, "sbLeadLength", 0, 50, 0.5, 2, 7.5);
    lblLeadLength = UnitLabel(p, "lblLeadLength");
    a->addWidget(cbLeadOut, 12, 0);
    a->addWidget(sbLeadLength, 12, 1);
    a->addWidget(lblLeadLength, 12, 2);
    lblLeadStyle = FieldLabel(p, "lblLeadStyle");
    rbLeadLine = Radio(p, "rbLeadLine", false, false);
    rbLeadArc = Radio(p, "rbLeadArc", false, false);
    a->addWidget(lblLeadStyle, 13, 0);
    a->addWidget(rbLeadLine, 13, 1);
    a->addWidget(rbLeadArc, 13, 2);
    btnGroupLeadIn = new QButtonGroup(p);
    btnGroupLeadIn->setObjectName(QStringLiteral("btnGroupLeadIn"));
    btnGroupLeadIn->addButton(rbLeadLine);
    btnGroupLeadIn->addButton(rbLeadArc);
    a->addWidget(HLine(p, "line_5"), 14, 0, 1, 3);
    cbDotMode = Check(p, "cbDotMode");
    sbDotTime = DSpin(p, "sbDotTime", 1, 5000, 1, 1);
    lblDotTime = UnitLabel(p, "lblDotTime");
    sbDotSpacing = DSpin(p, "sbDotSpacing", 0.01, 1000, 0.05, 2, 0.1);
    lblDotSpacing = UnitLabel(p, "lblDotSpacing");
    a->addWidget(cbDotMode, 15, 0, 2, 1);
    a->addWidget(sbDotTime, 15, 1);
    a->addWidget(lblDotTime, 15, 2);
    a->addWidget(sbDotSpacing, 16, 1);
    a->addWidget(lblDotSpacing, 16, 2);
    lblUOffset = FieldLabel(p, "lblUOffset");
    sbUOffset = DSpin(p, "sbUOffset", -500, 500, 1, 2);
    a->addWidget(lblUOffset, 17, 0);
    a->addWidget(sbUOffset, 17, 1);
    a->setRowStretch(18, 1);
}

void Ui_CutSettingEdit::BuildFillPage()
{
    auto *v = new QVBoxLayout(pgScanSettings);
    v->setContentsMargins(2, 2, 2, 2);
    twFill = new QTabWidget(pgScanSettings);
    twFill->setObjectName(QStringLiteral("twFill"));
    twFill->setMinimumHeight(200);
    tab_FillCommon = Page(twFill, "tab_FillCommon");
    tab_FillAdvanced = Page(twFill, "tab_FillAdvanced");
    tab_FillCommon->setAutoFillBackground(true);
    tab_FillAdvanced->setAutoFillBackground(true);
    twFill->addTab(tab_FillCommon, QString());
    twFill->addTab(tab_FillAdvanced, QString());
    v->addWidget(twFill);
    v->addStretch();

    QWidget *p = tab_FillCommon;
    auto *g = new QGridLayout(p);
    for (int c : {0, 1, 3})
        g->setColumnStretch(c, 2);
    g->setColumnStretch(2, 1);
    lblScanVecPattern = CentredLabel(p, "lblScanVecPattern");
    g->addWidget(lblScanVecPattern, 0, 0, 8, 1);
    cbBiDirectional = Check(p, "cbBiDirectional", true, true, 24);
    cbCrossHatch = Check(p, "cbCrossHatch", false, true, 24);
    g->addWidget(cbBiDirectional, 0, 1, 1, 2);
    g->addWidget(cbCrossHatch, 0, 3);
    cbOverscan = Check(p, "cbOverscan");
    sbOverscan = DSpin(p, "sbOverscan", 0, 50, 0.5, 1, 2.5);
    sbOverscan->setEnabled(false);
    lblOverscanSuffix = UnitLabel(p, "lblOverscanSuffix");
    lblOverscanSuffix->setMinimumWidth(55);
    g->addWidget(cbOverscan, 1, 1);
    g->addWidget(sbOverscan, 1, 2);
    g->addWidget(lblOverscanSuffix, 1, 3);
    lblLineInterval = FieldLabel(p, "lblLineInterval");
    sbInterval = DSpin(p, "sbInterval", 0.01, 100, 0.01, 3, 0.1);
    g->addWidget(lblLineInterval, 2, 1);
    g->addWidget(sbInterval, 2, 2);
    label_9 = FieldLabel(p, "label_9");
    sbLinesPerInch = DSpin(p, "sbLinesPerInch", 1, 2540, 1, 2);
    g->addWidget(label_9, 3, 1);
    g->addWidget(sbLinesPerInch, 3, 2);
    lblScanAngle = FieldLabel(p, "lblScanAngle");
    sbAngle = Spin(p, "sbAngle", -180, 180, 5);
    g->addWidget(lblScanAngle, 4, 1);
    g->addWidget(sbAngle, 4, 2);
    label = FieldLabel(p, "label");
    sbNumPasses_Scan = Spin(p, "sbNumPasses_Scan", 1, 50);
    g->addWidget(label, 5, 1);
    g->addWidget(sbNumPasses_Scan, 5, 2);
    lblZOffset_Scan = FieldLabel(p, "lblZOffset_Scan");
    sbZOffset_Scan = DSpin(p, "sbZOffset_Scan", -100, 100);
    lblScanZOffsetDir = CentredLabel(p, "lblScanZOffsetDir");
    g->addWidget(lblZOffset_Scan, 6, 1);
    g->addWidget(sbZOffset_Scan, 6, 2);
    g->addWidget(lblScanZOffsetDir, 6, 3);
    lblZPassStep_Scan = FieldLabel(p, "lblZPassStep_Scan");
    sbZPassStep_Scan = DSpin(p, "sbZPassStep_Scan", -10, 10, 0.5);
    lblScanZStepDir = CentredLabel(p, "lblScanZStepDir");
    g->addWidget(lblZPassStep_Scan, 9, 1);
    g->addWidget(sbZPassStep_Scan, 9, 2);
    g->addWidget(lblScanZStepDir, 9, 3);
    line = HLine(p, "line");
    g->addWidget(line, 11, 0, 1, 4);
    rbMergeAll = Radio(p, "rbMergeAll", true, true, 20);
    rbMergeGroups = Radio(p, "rbMergeGroups", false, true, 20);
    rbIndependent = Radio(p, "rbIndependent", false, true, 20);
    g->addWidget(rbMergeAll, 14, 1, 1, 2);
    g->addWidget(rbMergeGroups, 15, 1, 1, 2);
    g->addWidget(rbIndependent, 16, 1, 1, 2);
    g->setRowStretch(17, 1);

    p = tab_FillAdvanced;
    auto *a = new QGridLayout(p);
    a->setColumnStretch(0, 4);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(2, 2);
    lblRampLength = FieldLabel(p, "lblRampLength");
    sbRampLength = DSpin(p, "sbRampLength", 0, 10, 0.25, 2);
    a->addWidget(lblRampLength, 2, 0);
    a->addWidget(sbRampLength, 2, 1);
    cbRampOuter = Check(p, "cbRampOuter", false, true, 24);
    a->addWidget(cbRampOuter, 3, 0, 1, 2);
    a->addWidget(HLine(p, "line_6"), 4, 0, 1, 3);
    cbEnablePPI_Scan = Check(p, "cbEnablePPI_Scan", false, true, 24);
    sbPPI_Scan = Spin(p, "sbPPI_Scan", 0, 50000, 10, 200);
    lblPPI_Scan = UnitLabel(p, "lblPPI_Scan");
    a->addWidget(cbEnablePPI_Scan, 5, 0);
    a->addWidget(sbPPI_Scan, 5, 1);
    a->addWidget(lblPPI_Scan, 5, 2);
    cbOverrideFrequency_Scan = Check(p, "cbOverrideFrequency_Scan");
    sbFrequency_Scan = DSpin(p, "sbFrequency_Scan", 0.1, 100, 1, 3, 20);
    lblFrequency_Scan = UnitLabel(p, "lblFrequency_Scan");
    a->addWidget(cbOverrideFrequency_Scan, 6, 0);
    a->addWidget(sbFrequency_Scan, 6, 1);
    a->addWidget(lblFrequency_Scan, 6, 2);
    lblUOffset_Scan = FieldLabel(p, "lblUOffset_Scan");
    sbUOffset_Scan = DSpin(p, "sbUOffset_Scan", -500, 500, 1, 2);
    a->addWidget(lblUOffset_Scan, 7, 0);
    a->addWidget(sbUOffset_Scan, 7, 1);
    cbFloodFill = Check(p, "cbFloodFill", false, true, 24);
    a->addWidget(cbFloodFill, 8, 0);
    a->setRowStretch(9, 1);
}

void Ui_CutSettingEdit::BuildImagePage()
{
    auto *v = new QVBoxLayout(pgScanImg);
    v->setContentsMargins(2, 2, 2, 2);
    groupBox_2 = new QGroupBox(pgScanImg);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    v->addWidget(groupBox_2);
    v->addStretch();
    label_2 = CentredLabel(pgScanImg, "label_2");
    lblDitherPreview = CentredLabel(pgScanImg, "lblDitherPreview");
    lblDitherPreview->setPixmap(QPixmap(QStringLiteral(":/res/icons/DitherPreview.png")));
    lblDitherDesc = CentredLabel(pgScanImg, "lblDitherDesc");
    v->addWidget(label_2);
    v->addWidget(lblDitherPreview);
    v->addWidget(lblDitherDesc);

    QWidget *p = groupBox_2;
    auto *g = new QGridLayout(p);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(1);
    lblScanImgPattern = CentredLabel(p, "lblScanImgPattern");
    g->addWidget(lblScanImgPattern, 0, 0, 6, 1);
    cbImgBiDir = Check(p, "cbImgBiDir", true, true, 24);
    cbNegative = Check(p, "cbNegative", false, true, 24);
    g->addWidget(cbImgBiDir, 0, 1, 1, 2);
    g->addWidget(cbNegative, 0, 3);
    cbOverscan_Image = Check(p, "cbOverscan_Image", false, true, 24);
    sbOverscan_Image = DSpin(p, "sbOverscan_Image", 0, 50, 0.5, 1, 2.5);
    sbOverscan_Image->setEnabled(false);
    lblOverscanSuffix_Image = UnitLabel(p, "lblOverscanSuffix_Image");
    lblOverscanSuffix_Image->setMinimumWidth(56);
    g->addWidget(cbOverscan_Image, 1, 1);
    g->addWidget(sbOverscan_Image, 1, 2);
    g->addWidget(lblOverscanSuffix_Image, 1, 3);
    lblImgInterval = FieldLabel(p, "lblImgInterval");
    sbImgInterval = DSpin(p, "sbImgInterval", 0.01, 10, 0.025, 3, 0.1);
    sbImgDPI = Spin(p, "sbImgDPI", 1, 2540, 25, 254);
    label_21 = UnitLabel(p, "label_21");
    auto *dpiRow = new QHBoxLayout;
    dpiRow->addWidget(sbImgDPI);
    dpiRow->addWidget(label_21);
    g->addWidget(lblImgInterval, 2, 1);
    g->addWidget(sbImgInterval, 2, 2);
    g->addLayout(dpiRow, 2, 3);
    lblScanAngle_Img = FieldLabel(p, "lblScanAngle_Img");
    sbImgAngle = Spin(p, "sbImgAngle", -180, 180, 5);
    g->addWidget(lblScanAngle_Img, 4, 1);
    g->addWidget(sbImgAngle, 4, 2);
    lblZOffset_Img = FieldLabel(p, "lblZOffset_Img");
    sbZOffset_Img = DSpin(p, "sbZOffset_Img", -100, 100);
    lblImgZOffsetDir = CentredLabel(p, "lblImgZOffsetDir");
    g->addWidget(lblZOffset_Img, 5, 1);
    g->addWidget(sbZOffset_Img, 5, 2);
    g->addWidget(lblImgZOffsetDir, 5, 3);
    cbDotSizeCorrection_Img = Check(p, "cbDotSizeCorrection_Img", false, true, 24);
    sbDotSize_Img = DSpin(p, "sbDotSize_Img", 0, 0.2, 0.01, 3);
    sbDotSize_Img->setEnabled(false);
    g->addWidget(cbDotSizeCorrection_Img, 6, 1);
    g->addWidget(sbDotSize_Img, 6, 2);
    cbOverrideFrequency_Img = Check(p, "cbOverrideFrequency_Img");
    sbFrequency_Img = DSpin(p, "sbFrequency_Img", 0.1, 100, 1, 3, 20);
    lblFrequency_Img = UnitLabel(p, "lblFrequency_Img");
    g->addWidget(cbOverrideFrequency_Img, 8, 1);
    g->addWidget(sbFrequency_Img, 8, 2);
    g->addWidget(lblFrequency_Img, 8, 3);
    lblUOffset_Img = FieldLabel(p, "lblUOffset_Img");
    sbUOffset_Img = DSpin(p, "sbUOffset_Img", -500, 500, 1, 2);
    auto *uRow = new QHBoxLayout;
    uRow->addWidget(lblUOffset_Img);
    uRow->addWidget(sbUOffset_Img);
    label_22 = FieldLabel(p, "label_22");
    cbImgMode = new QComboBox(p);
    cbImgMode->setObjectName(QStringLiteral("cbImgMode"));
    for (int i = 0; i < 10; ++i)
        cbImgMode->addItem(QString());
    cbPassThrough = Check(p, "cbPassThrough", false, true, 24);
    g->addLayout(uRow, 9, 0);
    g->addWidget(label_22, 9, 1);
    g->addWidget(cbImgMode, 9, 2);
    g->addWidget(cbPassThrough, 9, 3);
    lblHalftoneCells = FieldLabel(p, "lblHalftoneCells");
    sbHalftoneCells = DSpin(p, "sbHalftoneCells", 10, 200, 5, 1, 50);
    g->addWidget(lblHalftoneCells, 10, 1);
    g->addWidget(sbHalftoneCells, 10, 2);
    rbMergeAll_Image = Radio(p, "rbMergeAll_Image", true, true, 20);
    lblHalftoneAngle = FieldLabel(p, "lblHalftoneAngle");
    sbHalftoneAngle = DSpin(p, "sbHalftoneAngle", -90, 90, 5, 1, 0);
    g->addWidget(rbMergeAll_Image, 11, 0);
    g->addWidget(lblHalftoneAngle, 11, 1);
    g->addWidget(sbHalftoneAngle, 11, 2);
    rbMergeGroups_Image = Radio(p, "rbMergeGroups_Image", false, true, 20);
    label_8 = FieldLabel(p, "label_8");
    sbNumPasses_Image = Spin(p, "sbNumPasses_Image", 1, 50);
    g->addWidget(rbMergeGroups_Image, 12, 0);
    g->addWidget(label_8, 12, 1);
    g->addWidget(sbNumPasses_Image, 12, 2);
    rbIndependent_Image = Radio(p, "rbIndependent_Image", false, true, 20);
    lblRampLength_Image = FieldLabel(p, "lblRampLength_Image");
    sbRampLength_Image = DSpin(p, "sbRampLength_Image", 0, 10, 0.25, 2);
    g->addWidget(rbIndependent_Image, 13, 0);
    g->addWidget(lblRampLength_Image, 13, 1);
    g->addWidget(sbRampLength_Image, 13, 2);
    g->setRowStretch(14, 1);
}

void Ui_CutSettingEdit::retranslateUi(QDialog *dialog)
{
    const char *c = "CutSettingEdit";
    const auto T = [c](const char *text) { return QCoreApplication::translate(c, text); };
    dialog->setWindowTitle(T("Cut Settings Editor"));
    RetranslateCommon(c);
    lblSpeed->setText(T("Speed (mm/sec)"));
    lblMinPower->setText(T("Min Power (%)"));
    lblMaxPower->setText(T("Max Power (%)"));
    sbMaxPower_L2->setToolTip(sbMaxPower->toolTip());
    sbMinPower_L2->setToolTip(sbMinPower->toolTip());
    cbDefaultSpeed->setText(T("Default"));
    cbDefaultSpeed->setToolTip(T("Use the default speed, set on the control panel"));
    cbDefaultPower->setText(T("Default"));
    cbDefaultPower_L2->setText(T("Default"));
    cbDefaultPower->setToolTip(T("Use the default power, set on the control panel"));
    cbDefaultPower_L2->setToolTip(T("Use the default power, set on the control panel"));
    rbLaser1->setText(T("Laser 1"));
    rbLaser2->setText(T("Laser 2"));
    label_5->setText(T("Mode"));
    cbConstantPower->setText(T("Constant Power Mode"));
    cbConstantPower->setToolTip(T("Force the laser power to be constant regardless of current movement speed"));
    cbHighPower->setText(T("High Power Mode"));
    cbHighPower->setToolTip(T("Enabled = 40w output, disabled = 20w output"));
    cbAirAssist->setText(T("Air Assist"));
    cbAirAssist->setToolTip(T("Enable the air assist, if supported"));
    cbAutoAirAssist->setText(T("Auto"));
    cbAutoAirAssist->setToolTip(T("Enable the air assist only when cutting"));
    cbAirAssistPowerOverride->setText(T("Air Assist Speed"));
    cbAirAssistPowerOverride->setToolTip(T("Override the air assist speed setting for this layer"));
    lblAirAssistPower->setText(T("Speed %"));
    const QString airPower = T("Override the air assist power setting for this layer");
    lblAirAssistPower->setToolTip(airPower);
    sbAirAssistPower->setToolTip(airPower);
    lblPulseFrequency->setText(T("Pulse Frequency"));
    lblPulseFrequency_Unit->setText(T("kHz"));
    sbPulseFrequency->setToolTip(T("Pulse frequency of the laser source"));
    sbQPulseWidth->setToolTip(T("Length of time each pulse is on for"));

    twLine->setTabText(0, T("Common"));
    twLine->setTabText(1, T("Advanced"));
    twFill->setTabText(0, T("Common"));
    twFill->setTabText(1, T("Advanced"));
    label_23->setText(T("Number of Passes"));
    label_23->setToolTip(T("Number of times to repeat this cut"));
    label->setText(T("Number of Passes"));
    lblZOffset->setText(T("Z Offset (mm)"));
    lblZOffset->setToolTip(T("Amount to offset the Z into the material (or out of it) at the start of cutting - useful for deep cutting, or defocusing"));
    sbZOffset->setToolTip(T("Amount to offset the Z into the material (or out of it) at the start of cutting.\nUseful for deep cutting, or defocusing"));
    lblZOffset_Scan->setText(T("ZOffset (mm)"));
    lblZOffset_Img->setText(T("ZOffset (mm)"));
    lblZPassStep->setText(T("Z step per pass"));
    lblZPassStep_Scan->setText(T("Z-step per pass"));
    for (QLabel *l : {lblZOffsetDir, lblZStepDir, lblScanZOffsetDir, lblScanZStepDir, lblImgZOffsetDir})
        l->setText(T("(none)"));
    const QString uTip = T("Amount to offset the U axis for this layer");
    for (QLabel *l : {lblUOffset, lblUOffset_Scan, lblUOffset_Img}) {
        l->setText(T("U Offset"));
        l->setToolTip(uTip);
    }
    for (QDoubleSpinBox *b : {sbUOffset, sbUOffset_Scan, sbUOffset_Img})
        b->setToolTip(uTip);
    cbLeadIn->setText(T("Add Lead-In"));
    cbLeadIn->setToolTip(T("Enable an entry line / arc at the beginning of a cut"));
    cbLeadOut->setText(T("Add Lead-Out"));
    cbLeadOut->setToolTip(T("Enable an exit line / arc at the end of a cut"));
    lblLeadStyle->setText(T("Lead In/Out style"));
    rbLeadLine->setText(T("Line"));
    rbLeadLine->setToolTip(T("Create a simple line to use as the entry / exit line"));
    rbLeadArc->setText(T("Arc"));
    rbLeadArc->setToolTip(T("Use an arc as the entry / exit line, which produces a smoother path."));
    lblLeadLength->setText(T("Length"));
    lblLeadAngle->setText(T("Angle"));
    sbLeadLength->setToolTip(T("The length of the entry or exit lines."));
    sbLeadAngle->setToolTip(T("The angle for the entry / exit line, or arc, relative to the cut.\nPositive numbers are outside the shape, negative numbers are inside."));
    label_startPause->setText(T("Start pause time (ms)"));
    label_endPause->setText(T("End pause time (ms)"));
    label_startPause->setToolTip(T("Dwell time at the start of a cut"));
    sbStartPause->setToolTip(T("Dwell time at the start of a cut"));
    label_endPause->setToolTip(T("Dwell time at the end of a cut"));
    sbEndPause->setToolTip(T("Dwell time at the end of a cut"));
    cbCutThroughStart->setText(T("Cut Through"));
    cbCutThroughEnd->setText(T("Cut Through"));
    cbCutThroughStart->setToolTip(T("Enable 'Cut Through' mode for start pause - pause at a set power when starting/ending a cut to help cut thicker materials"));
    cbCutThroughEnd->setToolTip(T("Enable 'Cut Through' mode for end pause - pause at a set power when starting/ending a cut to help cut thicker materials"));
    label_throughPower->setText(T("Power (%)"));
    sbThroughPower->setToolTip(T("Power to apply for dwell times in Cut Through mode"));
    lblOvercut->setText(T("Overcut (mm)"));
    const QString overcut = T("When cutting closed shapes, continue cutting past the end by this amount on the final pass");
    lblOvercut->setToolTip(overcut);
    sbOvercut->setToolTip(overcut);
    cbDotMode->setText(T("Dot Mode"));
    lblDotTime->setText(T("Time (ms)"));
    lblDotSpacing->setText(T("Spacing"));
    sbDotSpacing->setSuffix(QString());
    for (QCheckBox *b : {cbOverrideFrequency, cbOverrideFrequency_Scan, cbOverrideFrequency_Img})
        b->setText(T("Override PWM Frequency"));
    for (QLabel *l : {lblFrequency, lblFrequency_Scan, lblFrequency_Img})
        l->setText(T("kHz"));
    cbEnablePPI->setText(T("Enable PPI"));
    cbEnablePPI_Scan->setText(T("Enable PPI"));
    lblPPI->setText(T("PPI"));
    lblPPI_Scan->setText(T("PPI"));
    const QString overscanTip = T("Inserts extra moves past the end of scanned vectors to prevent edge burning on GCode based motion controllers");
    const QString overscanPctTip = T("Distance to overscan, as a percentage of speed");
    for (QCheckBox *b : {cbOverscan, cbOverscan_Image}) {
        b->setText(T("Overscanning"));
        b->setToolTip(overscanTip);
    }
    for (QDoubleSpinBox *b : {sbOverscan, sbOverscan_Image}) {
        b->setSuffix(T("%"));
        b->setToolTip(overscanPctTip);
    }
    groupBox_2->setTitle(T("Image Settings"));
    cbDotSizeCorrection_Img->setText(T("Dot width correction"));
    cbDotSizeCorrection_Img->setToolTip(T("Enable dot size adjustment when scanning images"));
    sbDotSize_Img->setToolTip(T("Estimated size of your laser spot (do not go larger than your interval value)"));
}
