#include "ui/devicesettings/CornerWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QMetaObject>
#include <QRadioButton>
#include <QVBoxLayout>

CornerWidget::CornerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CornerWidget"));
    setWindowTitle(tr("Form"));
    resize(56, 57);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    grpCorner = new QGroupBox(tr("Corner"), this);
    grpCorner->setObjectName(QStringLiteral("grpCorner"));
    gridLayout = new QGridLayout(grpCorner);
    gridLayout->setSpacing(3);
    gridLayout->setContentsMargins(4, 2, 2, 2);
    auto button = [this](const char *name, int row, int column, bool rightToLeft) {
        auto *b = new QRadioButton(grpCorner);
        b->setObjectName(QLatin1String(name));
        if (rightToLeft)
            b->setLayoutDirection(Qt::RightToLeft); // the indicator on the inner side
        gridLayout->addWidget(b, row, column);
        return b;
    };
    rb_UL = button("rb_UL", 0, 0, true);
    rb_UR = button("rb_UR", 0, 1, false);
    rb_BL = button("rb_BL", 1, 0, true);
    rb_BR = button("rb_BR", 1, 1, false);
    rb_BL->setChecked(true);
    verticalLayout->addWidget(grpCorner);
    QMetaObject::connectSlotsByName(this);
}

void CornerWidget::SetCorner(int horizontal, int vertical)
{
    horizontalSide = horizontal;
    verticalSide = vertical;
    const bool right = horizontal == 2, top = vertical == 0;
    (right ? (top ? rb_UR : rb_BR) : (top ? rb_UL : rb_BL))->setChecked(true);
}

void CornerWidget::GetCorner(int &horizontal, int &vertical) const
{
    horizontal = horizontalSide;
    vertical = verticalSide;
}

void CornerWidget::SetTitle(const QString &text) { grpCorner->setTitle(text); }

void CornerWidget::on_rb_UR_clicked()
{
    horizontalSide = 2;
    verticalSide = 0;
}

void CornerWidget::on_rb_UL_clicked()
{
    horizontalSide = 0;
    verticalSide = 0;
}

void CornerWidget::on_rb_BR_clicked()
{
    horizontalSide = 2;
    verticalSide = 2;
}

void CornerWidget::on_rb_BL_clicked()
{
    horizontalSide = 0;
    verticalSide = 2;
}
