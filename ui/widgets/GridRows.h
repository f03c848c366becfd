#pragma once

#include <QGridLayout>
#include <QWidget>

#include <initializer_list>

// The widgets of one grid row, a column each from the first.
inline void PlaceRow(QGridLayout *grid, int row, std::initializer_list<QWidget *> widgets)
{
    int column = 0;
    for (QWidget *w : widgets)
        grid->addWidget(w, row, column++);
}
