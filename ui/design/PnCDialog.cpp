/*
 * Builds a three-page wizard and turns its buttons into calls through the function table given to
 * the constructor. The dialog keeps no progress of its own: after a target is set or the
 * registration is reset, UpdateStep reads the registration record again and picks the page from
 * its two valid flags. A callback that is not set is skipped. Choosing an alignment closes the
 * dialog, while jogging leaves the page as it is.
 */
#include "ui/design/PnCDialog.h"

#include "core/base/LaserEvent.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/design/DesignForms_p.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using designforms::Named;

namespace {

// The pixmap is stretched to fill the label, which is at most 60 by 60, so pictures of different
// sizes look alike in the grid.
QLabel *Picture(QWidget *parent, const char *path)
{
    auto *l = new QLabel(parent);
    l->setMaximumSize(60, 60);
    l->setScaledContents(true);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(QPixmap(QLatin1String(path)));
    return l;
}

QLabel *Caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

PnCDialog::PnCDialog(QWidget *parent, PnCOperations operations) : QDialog(parent), ops(std::move(operations))
{
    // Registers the compiled-in icons, which Qt requires by hand when resources sit in a static
    // library. It has to precede setupUi, which loads them.
    Q_INIT_RESOURCE(MainFormIcons);
    setupUi();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Opens at the step the record has already reached: with the first target set earlier, the
    // wizard starts on the second page.
    UpdateStep();
}

void PnCDialog::setupUi()
{
    setObjectName(QStringLiteral("PnCDialog"));
    setWindowTitle(tr("Print and Cut Wizard"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/print_and_cut.png")));
    resize(303, 265);
    auto *top = new QVBoxLayout(this);
    stackedWidget = Named<QStackedWidget>(this, "stackedWidget");
    // One column of a page. button is the address of a member pointer, so the loop below can fill
    // the dialog's fields from the table.
    struct Cell { const char *picture; QString caption; QPushButton **button; const char *name; QString text; };
    // The position in the outer list is the page index that UpdateStep selects, so the order of
    // the pages matters.
    const QVector<QVector<Cell>> pages = {
        {{":/res/icons/pnc-target-1.png", tr("Press to Set\nFirst Target Position"), &pbSetFirst, "pbSetFirst", tr("Set")}},
        {{":/res/icons/pnc-target-2.png", tr("Press to Set\nSecond Target Position"), &pbSetSecond, "pbSetSecond", tr("Set")},
         {":/res/icons/arrow-up-6-128.svg", tr("Jog To Selection"), &pbJogToSel, "pbJogToSel", tr("Jog")}},
        {{":/res/icons/print_and_cut.png", tr("Align Outputs\nScaled"), &pbAlignOutput, "pbAlignOutput", tr("Scaled")},
         {":/res/icons/center-both-icon-128.svg", tr("Align Outputs\nNo Scaling"), &pbAlignOutputNoSC, "pbAlignOutputNoSC", tr("No Scaling")}},
    };
    const char *pageNames[] = {"page", "page_2", "page_3"};
    for (int p = 0; p < pages.size(); ++p) {
        auto *page = Named<QWidget>(stackedWidget, pageNames[p]);
        auto *grid = new QGridLayout(page);
        for (int c = 0; c < pages[p].size(); ++c) {
            const Cell &cell = pages[p][c];
            grid->addWidget(Picture(page, cell.picture), 0, c, Qt::AlignCenter);
            grid->addWidget(Caption(page, cell.caption), 1, c);
            *cell.button = Named<QPushButton>(page, cell.name);
            (*cell.button)->setText(cell.text);
            grid->addWidget(*cell.button, 2, c);
        }
        stackedWidget->addWidget(page);
    }
    pbSetFirst->setIconSize(QSize(45, 45));
    pbSetFirst->setAutoDefault(true);
    stackedWidget->setCurrentIndex(0);
    top->addWidget(stackedWidget, 1);
    pbReset = Named<QPushButton>(this, "pbReset");
    pbReset->setText(tr("Reset Print and Cut"));
    pbReset->setMaximumHeight(35);
    top->addWidget(pbReset);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    // Close has the reject role, so it ends the dialog through reject; accept comes from the two
    // align buttons.
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);
    // Must follow the creation of the buttons, because the slots are matched to them by object
    // name.
    QMetaObject::connectSlotsByName(this);
}

void PnCDialog::UpdateStep()
{
    if (!ops.registration)
        return;
    const PrintCutRegistration &r = ops.registration();
    // Both targets lead to the alignment page, the first alone to the second target, none to the
    // start. With only the second valid no branch applies and the current page stays.
    if (r.firstValid && r.secondValid) {
        stackedWidget->setCurrentIndex(2);
    } else if (r.firstValid) {
        stackedWidget->setCurrentIndex(1);
        // Makes Enter press the button of the current step.
        pbSetSecond->setDefault(true);
    } else if (!r.secondValid) {
        stackedWidget->setCurrentIndex(0);
        pbSetFirst->setDefault(true);
    }
}

void PnCDialog::on_pbSetFirst_clicked()
{
    if (ops.setFirst)
        ops.setFirst();
    // The page moves on only if the call really marked the target valid in the record.
    UpdateStep();
}

void PnCDialog::on_pbSetSecond_clicked()
{
    if (ops.setSecond)
        ops.setSecond();
    UpdateStep();
}

void PnCDialog::on_pbJogToSel_clicked()
{
    Rect2 bounds;
    // selectionBounds stands last because it is called here, not just tested: it fills bounds, and
    // false means there is nothing to jog to.
    if (!ops.selectionBounds || !ops.registration || !ops.moveLaserTo || !ops.selectionBounds(bounds))
        return;
    const PrintCutRegistration &r = ops.registration();
    // Centre of the selection, shifted by how far the first target's actual position lies from its
    // place in the drawing. With x = 100, width = 20, firstActual.x = 35 and firstCenter.x = 30
    // the laser goes to 110 + 5 = 115. This is a pure shift without rotation or scale, since one
    // target cannot give those.
    Point2 target(bounds.x + bounds.width / 2 + (r.firstActual.x - r.firstCenter.x),
                  bounds.y + bounds.height / 2 + (r.firstActual.y - r.firstCenter.y));
    // moveLaserTo takes a non-const reference, hence the named variable.
    ops.moveLaserTo(target);
}

void PnCDialog::on_pbAlignOutput_clicked()
{
    if (ops.alignScaled)
        ops.alignScaled();
    // Closes the wizard even if no callback was set.
    accept();
}

void PnCDialog::on_pbAlignOutputNoSC_clicked()
{
    if (ops.alignUnscaled)
        ops.alignUnscaled();
    accept();
}

void PnCDialog::on_pbReset_clicked()
{
    if (ops.reset)
        ops.reset();
    SendLaserEvent(LE_Redraw);
    // Reads the record after the reset, so cleared flags bring the wizard back to the first page.
    UpdateStep();
}
