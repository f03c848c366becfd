/*
 * Emits popupShown before opening, so a directly connected slot can refill the list in time.
 */
#include "ui/widgets/QDynamicComboBox.h"

QDynamicComboBox::QDynamicComboBox(QWidget *parent) : QComboBox(parent) {}

void QDynamicComboBox::showPopup()
{
    emit popupShown();
    QComboBox::showPopup();
}
