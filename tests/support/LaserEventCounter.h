#pragma once

// A laser event target that records the codes it receives.
#include "core/base/LaserEvent.h"

#include <QList>
#include <QObject>

namespace kxtest {

class LaserEventCounter : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (LaserEvent::From(e)) {
            codes << int(e->type());
            return true;
        }
        return QObject::event(e);
    }
    QList<int> codes;
};

} // namespace kxtest
