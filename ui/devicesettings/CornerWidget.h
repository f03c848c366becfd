#pragma once

#include <QWidget>

class QGridLayout;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;

// The origin corner of a machine as four radio buttons. Sides: horizontal 0 left, 2 right;
// vertical 0 top, 2 bottom.
class CornerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CornerWidget(QWidget *parent = nullptr);

    void SetCorner(int horizontal, int vertical);
    void GetCorner(int &horizontal, int &vertical) const;
    void SetTitle(const QString &text);

    QVBoxLayout *verticalLayout = nullptr;
    QGroupBox *grpCorner = nullptr;
    QGridLayout *gridLayout = nullptr;
    QRadioButton *rb_UL = nullptr;
    QRadioButton *rb_UR = nullptr;
    QRadioButton *rb_BL = nullptr;
    QRadioButton *rb_BR = nullptr;

public slots:
    void on_rb_UR_clicked();
    void on_rb_UL_clicked();
    void on_rb_BR_clicked();
    void on_rb_BL_clicked();

private:
    int horizontalSide = 0;
    int verticalSide = 2;
};
