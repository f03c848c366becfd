#pragma once

// Internal to the design dialogs: the small builders their forms share.
#include <QFrame>
#include <QLatin1String>
#include <QWidget>

namespace designforms {

template <typename T>
T *Named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A right-aligned spin box.
template <typename Box>
Box *SpinBox(QWidget *parent, const char *name)
{
    auto *box = Named<Box>(parent, name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

inline QFrame *Line(QWidget *parent, const char *name = "line")
{
    auto *line = Named<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace designforms
