#include "ui/layers/CutSettingEditForm.h"

#include "ui/layers/CutSettingEditFields_p.h"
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
    AddBox(Std_Grid, g, d);
    const auto row = [&](int box, int r, int c, int colSpan) {
        auto *h = new QHBoxLayout;
        g->addLayout(h, r, c, 1, colSpan);
        AddBox(box, h, d);
    };
    row(Std_MaxRow, 3, 1, 2);
    row(Std_AirRow, 3, 3, 1);
    row(Std_MinRow, 4, 1, 2);
    row(Std_ModeRow, 8, 0, 1);
    row(Std_AirPowerRow, 8, 3, 1);

    swPowerMode = new QStackedWidget(d);
    swPowerMode->setObjectName(QStringLiteral("swPowerMode"));
    swPowerMode->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto powerPage = [this](const char *name, int box) {
        QWidget *w = Page(swPowerMode, name);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        swPowerMode->addWidget(w);
        AddBox(box, h, w);
        return w;
    };
    page = powerPage("page", Std_PowerPage);
    page_2 = powerPage("page_2", Std_PowerPage2);
    g->addWidget(swPowerMode, 7, 1, 1, 2);
    BuildFields();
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

    auto *g = new QGridLayout(tab_LineCommon);
    g->setColumnStretch(0, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 2);
    AddBox(Std_Line, g, tab_LineCommon);
    BuildFields();
    lblKerfDir->setTextFormat(Qt::PlainText);
    BuildTabsGroup(tab_LineCommon, 0, 4, 1, 2);
    g->addWidget(grp_Tabs, 19, 0, 1, 3);

    auto *a = new QGridLayout(tab_LineAdvanced);
    a->setHorizontalSpacing(2);
    a->setVerticalSpacing(1);
    AddBox(Std_LineAdv, a, tab_LineAdvanced);
    BuildFields();
    btnGroupLeadIn = new QButtonGroup(tab_LineAdvanced);
    btnGroupLeadIn->setObjectName(QStringLiteral("btnGroupLeadIn"));
    btnGroupLeadIn->addButton(rbLeadLine);
    btnGroupLeadIn->addButton(rbLeadArc);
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

    auto *g = new QGridLayout(tab_FillCommon);
    for (int c : {0, 1, 3})
        g->setColumnStretch(c, 2);
    g->setColumnStretch(2, 1);
    g->setRowStretch(17, 1);
    AddBox(Std_Fill, g, tab_FillCommon);
    auto *a = new QGridLayout(tab_FillAdvanced);
    a->setColumnStretch(0, 4);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(2, 2);
    a->setRowStretch(9, 1);
    AddBox(Std_FillAdv, a, tab_FillAdvanced);
    BuildFields();
    sbOverscan->setEnabled(false);
    lblOverscanSuffix->setMinimumWidth(55);
}

void Ui_CutSettingEdit::BuildImagePage()
{
    auto *v = new QVBoxLayout(pgScanImg);
    v->setContentsMargins(2, 2, 2, 2);
    groupBox_2 = new QGroupBox(pgScanImg);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    v->addWidget(groupBox_2);
    v->addStretch();
    BuildDitherSample(pgScanImg, v);

    auto *g = new QGridLayout(groupBox_2);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(1);
    g->setRowStretch(14, 1);
    AddBox(Std_Image, g, groupBox_2);
    auto *dpiRow = new QHBoxLayout;
    g->addLayout(dpiRow, 2, 3);
    AddBox(Std_DpiRow, dpiRow, groupBox_2);
    auto *uRow = new QHBoxLayout;
    g->addLayout(uRow, 9, 0);
    AddBox(Std_URow, uRow, groupBox_2);
    BuildFields();
    sbOverscan_Image->setEnabled(false);
    lblOverscanSuffix_Image->setMinimumWidth(56);
    sbDotSize_Img->setEnabled(false);
    for (int i = 0; i < 10; ++i)
        cbImgMode->addItem(QString());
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
