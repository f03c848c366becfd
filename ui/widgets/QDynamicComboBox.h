#pragma once

#include <QComboBox>

// A combo box that announces that its list is about to open, so that its owner can refill it.
class QDynamicComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QDynamicComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void popupShown();
};
