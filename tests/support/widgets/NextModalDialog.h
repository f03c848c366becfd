#pragma once

#include <QApplication>
#include <QTimer>

namespace kxtest {

// Runs act on the next modal dialog of type T as soon as it shows (polled every 5 ms).
template <typename T, typename F>
void OnNextModalDialog(F act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace kxtest
