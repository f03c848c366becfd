#pragma once

#include "core/platform/Profiles.h"

#include <QStringList>

namespace kxtest {

// Records the program starts that LaunchNewInstance asks for while the scope lives, instead
// of starting anything.
class LaunchRecorder
{
public:
    LaunchRecorder()
    {
        Arguments().clear();
        Count() = 0;
        SetLaunchHandler(&Record);
    }
    ~LaunchRecorder() { SetLaunchHandler(nullptr); }
    LaunchRecorder(const LaunchRecorder &) = delete;
    LaunchRecorder &operator=(const LaunchRecorder &) = delete;

    // The arguments of the last start, and how many there were.
    static QStringList &Arguments()
    {
        static QStringList arguments;
        return arguments;
    }
    static int &Count()
    {
        static int count = 0;
        return count;
    }

private:
    static bool Record(const QString &, const QStringList &arguments)
    {
        Arguments() = arguments;
        ++Count();
        return true;
    }
};

} // namespace kxtest
