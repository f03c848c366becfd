// The recent-font list: a font chosen for a text becomes recent once it has stood for 3 s, so
// browsing through fonts adds only the last one.
#include "ui/mainwindow/MainWindow.h"

#include "core/prefs/Prefs.h"
#include "core/undo/UndoText.h"

#include <QTimer>

namespace {

void NoteRecentFont(const KXFont &font)
{
    if (MainWindow *window = MainWindow::Instance())
        window->SetRecentFontCandidate(font);
}

} // namespace

void MainWindow::SetupRecentFontTimer()
{
    recentFontTimer = new QTimer(this);
    recentFontTimer->setSingleShot(true);
    recentFontTimer->setInterval(3000);
    connect(recentFontTimer, &QTimer::timeout, this, &MainWindow::recent_font_timer);
    SetRecentFontNote(&NoteRecentFont);
}

void MainWindow::SetRecentFontCandidate(const KXFont &font)
{
    recentFontCandidate = font;
    hasRecentFontCandidate = true;
    if (recentFontTimer)
        recentFontTimer->start(); // a running timer starts over
}

void MainWindow::recent_font_timer()
{
    if (recentFontTimer)
        recentFontTimer->stop();
    if (!hasRecentFontCandidate)
        return;
    hasRecentFontCandidate = false;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->AddRecentFont(recentFontCandidate);
}
