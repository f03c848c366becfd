// The profile chooser of the start-up, in this process with the real dialog.
#include "app/ProfileChooser.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/state/AppState.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/TestSupport.h"
#include "ui/settings/ProfileManager.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QStringList &gLaunched = kxtest::LaunchRecorder::Arguments();
int &gLaunches = kxtest::LaunchRecorder::Count();

// Presses the named profile button of the next chooser; counts the choosers shown.
int gChoosersShown = 0;
// Polls every 10 ms from within the chooser's event loop, so start it before the call that may
// show the dialog. The timer disposes of itself after it finds a chooser; if none appears it keeps
// running, and the caller has to delete it.
QTimer *PressWhenShown(const QString &name)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto *d = qobject_cast<ProfileManager *>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before the click, so that events handled during the click can't make it fire
        // again.
        timer->stop();
        timer->deleteLater();
        ++gChoosersShown;
        for (QToolButton *b : d->ProfileButtons())
            if (b->text() == name)
                b->click();
    });
    timer->start();
    return timer;
}

struct Case
{
    const char *json;
    bool onDefaultFolder;
    const char *press; // the button pressed when the chooser shows
    bool chooserShown;
    bool startedAnother;
};

TEST(ProfileChooser, ShowsOnlyOnTheDefaultFolderWhenAskedAndEndsThisCopyWhenAnotherStarts)
{
    const char *const listed = "{\"**ShowAtStart**\": true, \"shop0001\": {\"name\": \"Shop\", \"icon\": \"profile_1\"}}";
    // Only the first case starts another copy. Picking "Default" while on the default folder
    // changes nothing, so this copy goes on. The others show no chooser: the flag is absent, the
    // copy already runs on a profile's folder, or the file is not valid JSON.
    const Case cases[] = {
        {listed, true, "Shop", true, true},
        {listed, true, "Default", true, false},
        {"{\"shop0001\": {\"name\": \"Shop\", \"icon\": \"profile_1\"}}", true, "Shop", false, false},
        {listed, false, "Shop", false, false},
        {"[broken", true, "Shop", false, false},
    };
    const QString saved = App().SettingsFolderCache;
    kxtest::LaunchRecorder launches;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.json << (c.onDefaultFolder ? " default" : " profile") << " " << c.press);
        kxtest::WriteFileBytes(ProfilesFile(), c.json);
        // The cached folder is what makes this process look started on the default folder or on
        // the profile.
        App().SettingsFolderCache =
            QDir::cleanPath(ProfilesFolder(c.onDefaultFolder ? QString() : QStringLiteral("shop0001")));
        gChoosersShown = 0;
        gLaunches = 0;
        // QPointer turns null once the timer has deleted itself, which makes the delete at the end
        // of the loop harmless in the cases where a button was pressed.
        QPointer<QTimer> presser = PressWhenShown(QString::fromLatin1(c.press));
        EXPECT_EQ(ChooserStartedAnotherCopy(), c.startedAnother);
        EXPECT_EQ(gChoosersShown, c.chooserShown ? 1 : 0);
        EXPECT_EQ(gLaunches, c.startedAnother ? 1 : 0);
        if (c.startedAnother) {
            // Compares the last three arguments, so anything the launch puts before them doesn't
            // matter.
            EXPECT_EQ(gLaunched.mid(gLaunched.size() - 3),
                      (QStringList{"--forcenew", "--prefsdir", ProfilesFolder(QStringLiteral("shop0001"))}));
        }
        delete presser.data(); // one that found no chooser must not press the next case's
    }
    // The folder cache and the profiles file outlast this test, so both are put back for the tests
    // that follow in this process.
    App().SettingsFolderCache = saved;
    QFile::remove(ProfilesFile());
}

} // namespace
