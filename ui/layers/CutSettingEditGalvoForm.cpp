/*
 * Builds the widget tree of the galvo layer form and sets the texts that only this form has. Each
 * block follows the same pattern: layouts are registered with AddBox under a box id, then
 * BuildFields creates the fields for them, and only after that can the block adjust individual
 * widgets. The order in which pages are added matters, because the editor selects them by number.
 * RetranslateGalvo relies on the combo box entries created here.
 */
#include "ui/layers/CutSettingEditGalvoForm.h"

#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/EditorFormBuild_p.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace editorform;

void CutSettingEditFormCommon::BuildGalvoBoxes(QDialog *d, QVBoxLayout *column)
{
    // The speed and power block: two grids side by side, then a rule.
    {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(-1, 6, -1, -1);
        auto *left = new QGridLayout;
        left->setObjectName(QStringLiteral("gridGlobalControls"));
        left->setColumnStretch(0, 2);
        AddBox(Gal_Left, left, d);
        auto *right = new QGridLayout;
        right->setObjectName(QStringLiteral("gridLayout_1"));
        right->setContentsMargins(-1, -1, 4, -1);
        right->setColumnStretch(0, 2);
        right->setColumnStretch(1, 2);
        AddBox(Gal_Right, right, d);
        BuildFields();
        row->addLayout(left, 55);
        row->addLayout(right, 45);
        column->addLayout(row);
    }
    line_2 = HLine(d, "line_2");
    column->addWidget(line_2);
    BuildTypePane(d);
    // Added after the pages that BuildTypePane creates, which gives it index 3, the number the
    // editor uses to show it. A page inserted before it would shift that number.
    pgTiming = Page(swTypePane, "pgTiming");
    swTypePane->addWidget(pgTiming);

    // The line page.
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
        AddBox(Gal_Line, g, p);
        BuildFields();
        // The label exists only once BuildFields has run. Plain text keeps its content from being
        // interpreted as markup.
        lblKerfDir->setTextFormat(Qt::PlainText);
        BuildTabsGroup(p, 1, 2, 0, 1);
        // The tabs group spans all three columns below the fields, and the stretch on the empty
        // row 12 takes up spare height, so the rows stay together at the top.
        g->addWidget(grp_Tabs, 11, 0, 1, 3);
        g->setRowStretch(12, 1);
    }

    // The fill page.
    {
        auto *v = new QVBoxLayout(pgScanSettings);
        v->setContentsMargins(2, 2, 2, 2);
        auto *g = new QGridLayout;
        g->setObjectName(QStringLiteral("gridLayout_7"));
        g->setColumnStretch(0, 1);
        v->addLayout(g);
        v->addStretch();
        AddBox(Gal_Fill, g, pgScanSettings);
        BuildFields();
    }

    // The image page, with the halftone and dot mode values on a stack.
    {
        auto *v = new QVBoxLayout(pgScanImg);
        v->setContentsMargins(2, 2, 2, 2);
        QWidget *p = pgScanImg;
        auto *g = new QGridLayout;
        g->setObjectName(QStringLiteral("scanImgLayout"));
        g->setColumnStretch(0, 2);
        v->addLayout(g);
        v->addStretch();
        BuildDitherSample(p, v);
        AddBox(Gal_Image, g, p);
        auto *dpiRow = new QHBoxLayout;
        // The DPI controls share one cell of the grid through a row layout of their own, so they
        // do not add columns to the other rows.
        g->addLayout(dpiRow, 1, 3);
        AddBox(Gal_DpiRow, dpiRow, p);

        swHalftoneOrDot = new QStackedWidget(p);
        swHalftoneOrDot->setObjectName(QStringLiteral("swHalftoneOrDot"));
        // Makes one page of the stack and registers its grid. The grid is returned so that a
        // caller can adjust it, as the dot mode page does with its second column.
        const auto stackPage = [this](const char *name, int box) {
            QWidget *w = Page(swHalftoneOrDot, name);
            auto *grid = new QGridLayout(w);
            grid->setColumnStretch(0, 15);
            swHalftoneOrDot->addWidget(w);
            AddBox(box, grid, w);
            return grid;
        };
        // Halftone has to be added first: the editor's UpdateDitherPreview shows page 0 for
        // halftone and page 1 for dot mode.
        stackPage("pg1Halftone", Gal_Halftone);
        stackPage("pg2DotMode", Gal_DotMode)->setColumnStretch(1, 14);
        pg1Halftone = swHalftoneOrDot->widget(0);
        pg2DotMode = swHalftoneOrDot->widget(1);
        g->addWidget(swHalftoneOrDot, 7, 1, 2, 2);
        BuildFields();
        label_21->setMargin(4);
        // Creates twelve blank entries so that texts can be set by index later; setItemText does
        // not add entries.
        for (int i = 0; i < 12; ++i)
            cbImgMode->addItem(QString());
    }

    // The timing page.
    {
        QWidget *p = pgTiming;
        auto *v = new QVBoxLayout(p);
        v->setContentsMargins(2, 2, 2, 2);
        auto *top = new QHBoxLayout;
        top->addStretch();
        AddBox(Gal_TimingTop, top, p);
        v->addLayout(top);
        auto *grids = new QHBoxLayout;
        auto *adv = new QGridLayout;
        adv->setObjectName(QStringLiteral("gridAdvancedDelays"));
        adv->setColumnStretch(0, 2);
        adv->setRowStretch(4, 1);
        AddBox(Gal_TimingAdv, adv, p);
        auto *basic = new QGridLayout;
        basic->setObjectName(QStringLiteral("gridBasicDelays"));
        basic->setColumnStretch(0, 2);
        basic->setVerticalSpacing(1);
        basic->setContentsMargins(-1, -1, 4, -1);
        basic->setRowStretch(4, 1);
        AddBox(Gal_TimingBasic, basic, p);
        grids->addLayout(adv, 55);
        grids->addLayout(basic, 45);
        v->addLayout(grids);
        v->addStretch();
        BuildFields();
        // The first stretch was added before the fields and this one after BuildFields has placed
        // them, which centres the row. Moved above that call, both stretches would end up on the
        // same side.
        top->addStretch();
    }
    swTypePane->setCurrentIndex(2);
    swHalftoneOrDot->setCurrentIndex(0);
}

void CutSettingEditFormCommon::RetranslateGalvo()
{
    sbMinDotDelay->setSuffix(QCoreApplication::translate("CutSettingEditGalvo", "ms"));
    sbMaxDotDelay->setSuffix(QCoreApplication::translate("CutSettingEditGalvo", "ms"));
    cbImgMode->setItemText(10, QCoreApplication::translate("CutSettingEditGalvo", "3D Sliced"));
    // The entry exists during setup, but the galvo editor then removes it and leaves a count of
    // 11, so a later change of language skips this line.
    if (cbImgMode->count() > 11)
        cbImgMode->setItemText(11, QCoreApplication::translate("CutSettingEditGalvo", "Dot Mode"));
}
