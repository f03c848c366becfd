#include "ui/devices/InitialDeviceDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InitialDeviceDialog::InitialDeviceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InitialDeviceDialog"));
    resize(483, 205);
    setWindowTitle(tr("Device Setup Required"));
    auto *layout = new QVBoxLayout(this);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setText(tr("<html><head/><body><p><span style=\" font-size:14pt;\">%1 requires that you set up at "
                       "least one machine profile (what we call a 'device') in order to be able to store "
                       "settings and show you the right options in the program.</span></p></body></html>"));
    layout->addWidget(lblMsg);
    auto button = [this, layout](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        QFont font = b->font();
        font.setPointSize(12);
        b->setFont(font);
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    pbGoBack = button("pbGoBack", tr("Go back and create a device profile"));
    pbNoDevice = button("pbNoDevice", tr("I don't have a device yet\nCreate a dummy machine"));
    pbQuit = button("pbQuit", tr("Quit %1"));
    const QString product = QStringLiteral("KerfXpert");
    lblMsg->setText(lblMsg->text().replace(QLatin1String("%1"), product));
    pbQuit->setText(pbQuit->text().replace(QLatin1String("%1"), product));
    // The message wraps: the dialog is made tall enough to show all of it.
    resize(483, qMax(205, layout->heightForWidth(483)));
    QMetaObject::connectSlotsByName(this);
}
