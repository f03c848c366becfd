#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace kxtest {

// As soon as the next popup menu shows (polled every 5 ms): its entries go to *texts
// ("-" for a separator), then the entry whose text is choose is clicked, or the menu is
// closed when choose is empty or missing.
inline void OnNextPopupMenu(QStringList *texts, const QString &choose)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, texts, choose] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            if (texts)
                *texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!choose.isEmpty() && a->text() == choose)
                chosen = a;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    timer->start();
}

} // namespace kxtest
