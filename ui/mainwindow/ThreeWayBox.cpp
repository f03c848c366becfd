/*
 * Builds and runs a message box with three answers and reports the chosen one as 0, 1 or 2. Each
 * button carries its index as a dynamic property when the box is made, and the run step reads it
 * back from the clicked button. Making and running are separate, so a caller can work on the box
 * in between; the all-in-one call does both and frees the box.
 */
#include "ui/mainwindow/ThreeWayBox.h"

#include "ui/mainwindow/MainWindow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include <memory>

namespace {

const char kIndexProperty[] = "threeWayIndex";

// Qt makes the first accept button the default when the box shows without one; a box
// asked for no default keeps none.
class ThreeWayMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool withoutDefault = false;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class picks its default button here, so the flags can only be cleared
        // afterwards.
        QMessageBox::showEvent(event);
        if (!withoutDefault)
            return;
        for (QAbstractButton *b : buttons())
            if (auto *push = qobject_cast<QPushButton *>(b))
                push->setDefault(false);
    }
};

} // namespace

QMessageBox *MakeThreeWayBox(QWidget *parent, const QString &title, const QString &text,
                             const QString &first, const QString &second, const QString &third,
                             int defaultIndex)
{
    auto *box = new ThreeWayMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QPushButton *buttons[3] = {box->addButton(first, QMessageBox::AcceptRole),
                               box->addButton(second, QMessageBox::RejectRole),
                               box->addButton(third, QMessageBox::ActionRole)};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setProperty(kIndexProperty, i);
    if (defaultIndex >= 0 && defaultIndex <= 2)
        box->setDefaultButton(buttons[defaultIndex]);
    else {
        // Both steps are needed: the flag undoes the default set on showing, and without
        // autoDefault a button does not become the default by taking focus.
        box->withoutDefault = true;
        for (QPushButton *b : buttons)
            b->setAutoDefault(false);
    }
    box->setEscapeButton(buttons[1]);
    box->setMinimumWidth(500);
    return box;
}

int RunThreeWayBox(QMessageBox &box)
{
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    // No clicked button, or one without the property, gives an invalid variant and so the answer
    // 1.
    const QVariant index = clicked ? clicked->property(kIndexProperty) : QVariant();
    return index.isValid() ? index.toInt() : 1;
}

int ShowThreeWayBox(const QString &title, const QString &text, const QString &first,
                    const QString &second, const QString &third, int defaultIndex)
{
    // The box has the main window as parent, which would keep it until that window closes; the
    // unique_ptr deletes it on return.
    std::unique_ptr<QMessageBox> box(
        MakeThreeWayBox(MainWindow::Instance(), title, text, first, second, third, defaultIndex));
    return RunThreeWayBox(*box);
}
