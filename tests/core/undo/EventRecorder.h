#pragma once

#include "core/base/LaserEvent.h"

#include <QObject>

#include <vector>

// Records the codes of the application events sent to it.
class EventRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (LaserEvent *le = LaserEvent::From(e)) {
            codes.push_back(le->Code());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<int> codes;
};
