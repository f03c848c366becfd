#pragma once

class QWidget;

// The width a window needs for the window manager to show its whole title: the title with
// the application's display name that Qt appends, and room for the title-bar buttons.
int WindowTitleWidth(const QWidget &window);
// Makes the window at least that wide when it first shows.
void WidenToShowTitle(QWidget &window);
