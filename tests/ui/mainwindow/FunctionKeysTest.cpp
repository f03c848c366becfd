#include "tests/ui/mainwindow/WindowRig.h"

#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

// The window binds F1 to F4 itself; F1 reaches the context help without a galvo device.
TEST(FunctionKeys, TheWindowBindsF1ToF4)
{
    WindowRig rig;
    QStringList keys;
    for (QShortcut *s : rig.window->findChildren<QShortcut *>())
        keys << s->key().toString();
    for (const char *k : {"F1", "F2", "F3", "F4"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(k))) << k;
}
