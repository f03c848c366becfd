#pragma once

// The real main window on test preferences, with every question answered by the test.
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/Point2.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <QFile>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace {

const char kSquareSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L60 10 L60 60 L10 60 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>";

QStringList gNotices;
bool RecordNotice(const QString &title, const QString &text, bool, bool defaultYes)
{
    gNotices << title + QStringLiteral(": ") + text;
    return defaultYes;
}

// The project's top-level shapes, in drawing order.
inline QVector<Shape *> TopLevelShapes()
{
    QVector<Shape *> out;
    for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
        out << static_cast<Shape *>(n);
    return out;
}

struct WindowRig
{
    WindowRig()
    {
        gNotices.clear();
        window = std::make_unique<MainWindow>();
        SetAskYesNoHandler(RecordNotice);
        window->Host().FileChoice().askSave = [this](const QString &, const QString &, const QString &) {
            ++saveQuestions;
            return answer;
        };
        window->Host().FileChoice().chooseFile = [this](const QString &, const QStringList &, int &, const QString &,
                                    const QString &, bool) { return chosen; };
        window->resize(1000, 700);
        window->show();
        // QTest's release of a modifier still carries it, so after an earlier test's Shift+Tab
        // the application would think Shift held (an import would keep its file's coordinates).
        QTest::keyRelease(window.get(), Qt::Key_Shift);
    }
    ~WindowRig()
    {
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        window.reset();
    }

    int Shapes() const { return CurrentProject() ? CurrentProject()->ShapeCount() : -1; }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    // The window's tests leave the library as they found it.
    kxtest::KeepCutLibrary keepLibrary;
    QString folder = kxtest::MakeTempFolder("mainwindow");
    std::unique_ptr<MainWindow> window;
    WindowFileChoice::SaveAnswer answer = WindowFileChoice::AnswerCancel;
    int saveQuestions = 0;
    QString chosen;
};

} // namespace
