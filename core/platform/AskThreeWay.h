#pragma once

#include <QString>

// A modal question with three answers whose button texts the caller gives; returns the
// index of the chosen button (0, 1 or 2). defaultIndex picks the default button (0 to 2;
// any other value: none); Escape and closing the box answer 1. The main window installs
// the handler that shows the box; without one the text goes to the log and the answer is
// the default button, or 1 when there is none.
using AskThreeWayHandler = int (*)(const QString &title, const QString &text, const QString &first,
                                   const QString &second, const QString &third, int defaultIndex);
void SetAskThreeWayHandler(AskThreeWayHandler handler);
int AskThreeWay(const QString &title, const QString &text, const QString &first, const QString &second,
                const QString &third, int defaultIndex);
