/*
 * Shows three checkable picture buttons that act as one choice and leaves the result in the public
 * turn field. The constructor only builds the widgets; showEvent makes the pictures and check
 * marks from turn, mirrorX and mirrorY, so a caller sets these before the dialog is shown. A click
 * passes through Choose, which writes turn at once, before OK or Cancel is pressed. The dialog
 * result therefore tells whether the value in turn was confirmed.
 */
#include "ui/machine/PortraitToLandscapeChooser.h"
#include "ui/machine/MachineResources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTransform>

PortraitToLandscapeChooser::PortraitToLandscapeChooser(QWidget *parent) : QDialog(parent)
{
    InitMachineResources();
    setObjectName(QStringLiteral("PortraitToLandscapeChooser"));
    setWindowTitle(tr("Choose Orientation"));
    resize(541, 234);
    gridLayout = new QGridLayout(this);

    label_3 = new QLabel(tr("Choose the new orientation for your machine:"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 0, 0, 1, 4);
    label_spacer = new QLabel(this);
    label_spacer->setObjectName(QStringLiteral("label_spacer"));
    gridLayout->addWidget(label_spacer, 1, 0);

    pbOrig = new QPushButton(tr("Original"), this);
    pbOrig->setObjectName(QStringLiteral("pbOrig"));
    pbOrig->setCheckable(true);
    pbOrig->setMinimumSize(70, 130);
    gridLayout->addWidget(pbOrig, 1, 2, 3, 1);

    pbCCW = new QPushButton(tr("Counter-Clockwise 90"), this);
    pbCCW->setObjectName(QStringLiteral("pbCCW"));
    pbCCW->setCheckable(true);
    pbCCW->setMinimumSize(130, 70);
    gridLayout->addWidget(pbCCW, 2, 0);

    // The size limit together with scaled contents shrinks a large icon into a 50 by 50 square.
    auto picture = [this](const char *name, const QString &file) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(QPixmap(file));
        l->setMaximumSize(50, 50);
        l->setScaledContents(true);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    label = picture("label", QStringLiteral(":/res/icons/ccw-2-128.svg"));
    gridLayout->addWidget(label, 2, 1);
    label_2 = picture("label_2", QStringLiteral(":/res/icons/cw-2-128.png"));
    gridLayout->addWidget(label_2, 2, 3);

    pbCW = new QPushButton(tr("Clockwise 90"), this);
    pbCW->setObjectName(QStringLiteral("pbCW"));
    pbCW->setCheckable(true);
    pbCW->setMinimumSize(130, 70);
    gridLayout->addWidget(pbCW, 2, 4);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    gridLayout->addWidget(buttonBox, 4, 1, 1, 4);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(pbOrig, pbCCW);
    setTabOrder(pbCCW, pbCW);
    // Connects slots by their on_<object name>_<signal> names, so it has to run after the children
    // exist and have their object names.
    QMetaObject::connectSlotsByName(this);
}

QImage PortraitToLandscapeChooser::MirroredPicture() const
{
    return QImage(QStringLiteral(":/res/graphics/PortraitOrientation.png")).mirrored(mirrorX, mirrorY);
}

// The mirror flags are set after construction, so the pictures can't be made earlier. On a second
// show the button texts are already empty and the tooltips stay as they are.
void PortraitToLandscapeChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QImage picture = MirroredPicture();
    auto dress = [](QPushButton *button, const QImage &image) {
        // the text stays as the tooltip once a picture stands for it
        if (!button->text().isEmpty()) {
            button->setToolTip(button->text());
            button->setText(QString());
        }
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(image.size());
    };
    dress(pbOrig, picture);
    // The y axis of an image points down, so a positive angle turns clockwise. A quarter turn
    // swaps width and height, which is why dress takes the icon size from the image.
    dress(pbCW, picture.transformed(QTransform().rotate(90)));
    dress(pbCCW, picture.transformed(QTransform().rotate(-90)));
    pbCCW->setChecked(turn == -1);
    pbCW->setChecked(turn == 1);
    pbOrig->setChecked(turn != -1 && turn != 1);
}

void PortraitToLandscapeChooser::on_buttonBox_accepted() {}

// Qt toggles a checkable button before it emits clicked, so clicking the chosen button again
// arrives with checked false. With turn at 1, a second click on pbCW is checked again and turn
// stays 1, so one button stays selected.
void PortraitToLandscapeChooser::Choose(QPushButton *button, bool checked, int newTurn)
{
    if (!checked) {
        button->setChecked(true);
        return;
    }
    for (QPushButton *b : {pbOrig, pbCW, pbCCW})
        if (b != button)
            b->setChecked(false);
    turn = newTurn;
}

void PortraitToLandscapeChooser::on_pbOrig_clicked(bool checked)
{
    Choose(pbOrig, checked, 0);
}

void PortraitToLandscapeChooser::on_pbCW_clicked(bool checked)
{
    Choose(pbCW, checked, 1);
}

void PortraitToLandscapeChooser::on_pbCCW_clicked(bool checked)
{
    Choose(pbCCW, checked, -1);
}
