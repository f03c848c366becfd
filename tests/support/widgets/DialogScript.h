#pragma once

// Window tests in a fresh home that answer the modal dialogs as they come up.
#include "core/base/DisplayUnits.h"
#include "core/platform/Folders.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

#include <gtest/gtest.h>

namespace dialogscript {

// A settings folder of its own and no preferences: the window loads (and stores) its own.
struct FreshHome
{
    FreshHome() { SettingsFolderCache() = folder; }
    // The fresh preferences' display units are the program's until it loads others: later
    // tests of the process get the units they had.
    ~FreshHome()
    {
        SettingsFolderCache() = saved;
        SetDisplayUnits(savedUnits);
    }
    QString saved = SettingsFolderCache();
    int savedUnits = DisplayUnitIndex;
    QString folder = kxtest::MakeTempFolder("home");
    kxtest::ScopedPrefs noPrefs{nullptr};
};

// Answers the modal dialogs that come up, one step each, in order.
class DialogScript
{
public:
    using Step = std::function<bool(QWidget *)>; // false: not the dialog this step expects
    // A modal dialog still up while steps are left after the script's time is a failure: it
    // is closed so that the test ends instead of waiting on it for ever.
    explicit DialogScript(QVector<Step> steps, int limitMs = 90000) : steps(std::move(steps))
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this, limitMs] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && next < this->steps.size() && clock.elapsed() > limitMs) {
                ADD_FAILURE() << "dialog script: " << modal->metaObject()->className() << " '"
                              << modal->windowTitle().toStdString() << "' still open after step " << next;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
                return;
            }
            if (!modal || next >= this->steps.size() || modal == last)
                return;
            if (this->steps[next](modal)) {
                last = modal;
                ++next;
            }
        });
        timer.start(5);
    }
    bool Done() const { return next == steps.size(); }

private:
    QVector<Step> steps;
    int next = 0;
    // Guarded: a dialog made after the last one closed may take its address.
    QPointer<QWidget> last;
    QElapsedTimer clock;
    QTimer timer;
};

// A step for a dialog of type T: act runs on it once it shows.
template <typename T>
DialogScript::Step On(std::function<void(T *)> act)
{
    return [act](QWidget *w) {
        auto *d = qobject_cast<T *>(w);
        if (!d)
            return false;
        QTimer::singleShot(0, d, [d, act] { act(d); });
        return true;
    };
}

inline void Press(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

inline bool WaitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Answers the next file dialog with a path typed into its name field.
inline void AnswerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        if (!dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace dialogscript
