/*
 * Lays out the standard layer settings form: a speed and power grid, then a stack whose line and
 * fill pages carry common and advanced tabs and whose image page is one group over a dither
 * sample. BuildStandardBoxes registers layouts under box ids with AddBox and has BuildFields fill
 * them, which sets the widget pointers the class shares. Code that touches a field therefore
 * stands after the BuildFields call that makes it. RetranslateStandard supplies the tab titles,
 * the group title and the suffixes once the widgets exist.
 */
#include "ui/layers/CutSettingEditForm.h"

#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/EditorFormBuild_p.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace editorform;

namespace {

// A page holding a tab widget with a common and an advanced tab; returns the page's column.
QVBoxLayout *TabbedPage(QWidget *page, QTabWidget *&tabs, const char *name, QWidget *&common,
                        const char *commonName, QWidget *&advanced, const char *advancedName)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    tabs = new QTabWidget(page);
    tabs->setObjectName(QString::fromLatin1(name));
    common = Page(tabs, commonName);
    advanced = Page(tabs, advancedName);
    // Tabs are added untitled, common at index 0 and advanced at 1. RetranslateStandard sets the
    // titles by those indexes, so the order must not change.
    for (QWidget *tab : {common, advanced}) {
        tab->setAutoFillBackground(true);
        tabs->addTab(tab, QString());
    }
    v->addWidget(tabs);
    v->addStretch();
    return v;
}

} // namespace

void CutSettingEditFormCommon::BuildStandardBoxes(QDialog *d, QVBoxLayout *column)
{
    // The speed and power grid.
    {
        auto *g = new QGridLayout;
        g->setObjectName(QStringLiteral("gridLayout_5"));
        g->setColumnStretch(0, 3);
        AddBox(Std_Grid, g, d);
        // Puts a horizontal row inside one grid cell and registers it as a box, so several fields
        // can sit side by side there. Std_MaxRow, for example, covers columns 1 and 2 of row 3.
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
        // The page, not the dialog, is given as the parent of the box's fields, so they show and
        // hide with it when the stack changes page.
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
    // The pages made here are the parents of everything below, so this has to come before the
    // first TabbedPage call.
    BuildTypePane(d);

    // The line page: common and advanced tabs, the tabs group under the common fields.
    {
        QVBoxLayout *v = TabbedPage(pgCutSettings, twLine, "twLine", tab_LineCommon, "tab_LineCommon",
                                    tab_LineAdvanced, "tab_LineAdvanced");
        v->setSpacing(0);

        auto *g = new QGridLayout(tab_LineCommon);
        g->setColumnStretch(0, 4);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 2);
        AddBox(Std_Line, g, tab_LineCommon);
        BuildFields();
        lblKerfDir->setTextFormat(Qt::PlainText);
        // Row offset 0, with the same 4:1:2 column stretch as the tab's own grid, so both share
        // out spare width in the same proportions.
        BuildTabsGroup(tab_LineCommon, 0, 4, 1, 2);
        g->addWidget(grp_Tabs, 19, 0, 1, 3);

        auto *a = new QGridLayout(tab_LineAdvanced);
        a->setHorizontalSpacing(2);
        a->setVerticalSpacing(1);
        AddBox(Std_LineAdv, a, tab_LineAdvanced);
        BuildFields();
        // Both radio buttons must have been built by the call above. The group makes them
        // exclusive as a pair, whatever other radio buttons share the tab.
        btnGroupLeadIn = new QButtonGroup(tab_LineAdvanced);
        btnGroupLeadIn->setObjectName(QStringLiteral("btnGroupLeadIn"));
        btnGroupLeadIn->addButton(rbLeadLine);
        btnGroupLeadIn->addButton(rbLeadArc);
        a->setRowStretch(18, 1);
    }

    // The fill page.
    {
        TabbedPage(pgScanSettings, twFill, "twFill", tab_FillCommon, "tab_FillCommon", tab_FillAdvanced,
                   "tab_FillAdvanced");
        twFill->setMinimumHeight(200);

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
        // One pass fills both fill tabs, since both boxes are registered by now; sbOverscan and
        // its suffix label can be used from here on.
        BuildFields();
        sbOverscan->setEnabled(false);
        lblOverscanSuffix->setMinimumWidth(55);
    }

    // The image page: the settings group over the dither sample.
    {
        auto *v = new QVBoxLayout(pgScanImg);
        v->setContentsMargins(2, 2, 2, 2);
        groupBox_2 = new QGroupBox(pgScanImg);
        groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
        v->addWidget(groupBox_2);
        // The stretch goes in before the sample, so spare height falls between the group and the
        // sample, which stays at the bottom of the page.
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
        // Blank entries hold the ten places that RetranslateCommon names through setItemText,
        // which cannot add items. A different number here needs a matching change to its list.
        for (int i = 0; i < 10; ++i)
            cbImgMode->addItem(QString());
    }
    swPowerMode->setCurrentIndex(0);
    swTypePane->setCurrentIndex(0);
    twLine->setCurrentIndex(0);
    twFill->setCurrentIndex(0);
}

void CutSettingEditFormCommon::RetranslateStandard()
{
    for (QTabWidget *tw : {twLine, twFill}) {
        tw->setTabText(0, QCoreApplication::translate("CutSettingEdit", "Common"));
        tw->setTabText(1, QCoreApplication::translate("CutSettingEdit", "Advanced"));
    }
    sbDotSpacing->setSuffix(QString());
    for (QDoubleSpinBox *b : {sbOverscan, sbOverscan_Image})
        b->setSuffix(QCoreApplication::translate("CutSettingEdit", "%"));
    groupBox_2->setTitle(QCoreApplication::translate("CutSettingEdit", "Image Settings"));
}
