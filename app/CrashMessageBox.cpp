#include "app/CrashMessageBox.h"

#include "core/platform/CrashMessage.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

void ShowCrashMessage(const char *title, const char *format, const char *argument)
{
    const QString text = CrashMessageText(format, argument);
    const QString caption = QString::fromLatin1(title ? title : "");
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}
