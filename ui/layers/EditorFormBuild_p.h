#pragma once

// Internal: small builders for the layer editor forms.

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace editorform {

// The icon of a resource path; none when the resource is not built in (no warning either).
inline QIcon ResourceIcon(const QString &path)
{
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// A label left of a field: right-aligned and vertically centred.
inline QLabel *FieldLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A unit label right of a field: left-aligned.
inline QLabel *UnitLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

inline QLabel *CentredLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

inline QDoubleSpinBox *DSpin(QWidget *parent, const char *name, double min, double max,
                             double step = 1.0, int decimals = 2, double value = 0.0)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDecimals(decimals);
    b->setRange(min, max);
    b->setSingleStep(step);
    b->setValue(value);
    return b;
}

inline QSpinBox *Spin(QWidget *parent, const char *name, int min, int max, int step = 1,
                      int value = 0)
{
    auto *b = new QSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(min, max);
    b->setSingleStep(step);
    b->setValue(value);
    return b;
}

inline QCheckBox *Check(QWidget *parent, const char *name, bool checked = false,
                        bool rightToLeft = true, int minHeight = 0)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    if (rightToLeft)
        c->setLayoutDirection(Qt::RightToLeft);
    if (minHeight > 0)
        c->setMinimumHeight(minHeight);
    return c;
}

inline QRadioButton *Radio(QWidget *parent, const char *name, bool checked = false,
                           bool rightToLeft = true, int minHeight = 0)
{
    auto *r = new QRadioButton(parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setChecked(checked);
    if (rightToLeft)
        r->setLayoutDirection(Qt::RightToLeft);
    if (minHeight > 0)
        r->setMinimumHeight(minHeight);
    return r;
}

// An empty page widget.
inline QWidget *Page(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QFrame *HLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace editorform
