#include "ui/devices/VantorexPages.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace VantorexPages {

QLabel *AddPicture(QWizardPage *page, QVBoxLayout *layout, const QString &resource)
{
    auto *label = new QLabel(page);
    label->setObjectName(QStringLiteral("lblPicture"));
    const QPixmap pixmap(resource);
    label->setPixmap(pixmap);
    label->setScaledContents(true);
    label->setMaximumSize(pixmap.isNull() ? QSize(0, 0) : pixmap.size());
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return label;
}

QLabel *AddText(QWizardPage *page, QVBoxLayout *layout, const QString &text, Qt::Alignment align)
{
    auto *label = new QLabel(text, page);
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    return label;
}

} // namespace VantorexPages
