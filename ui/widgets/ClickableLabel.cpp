#include "ui/widgets/ClickableLabel.h"

#include <QMouseEvent>

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // The press is not passed on.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
