// Every slot named on_<object>_<signal> reaches a form object that has that signal, so
// that the form's connection by name never silently drops one.
#include "tests/ui/mainwindow/WindowRig.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

TEST(SlotDispatch, SlotsByNameMatchAFormObjectAndItsSignal)
{
    WindowRig rig;
    // Connected by hand, not by name (the origin pickers).
    const QStringList byHand{"on_EditOriginChanged", "on_JobOriginChanged"};
    const QMetaObject *meta = rig.window->metaObject();
    QStringList unmatched;
    int matched = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod slot = meta->method(i);
        const QString name = QString::fromLatin1(slot.name());
        if (slot.methodType() != QMetaMethod::Slot || !name.startsWith("on_") || byHand.contains(name))
            continue;
        const int split = name.lastIndexOf('_');
        const QString object = name.mid(3, split - 3);
        const QByteArray signal = name.mid(split + 1).toLatin1();
        QObject *target = rig.window->findChild<QObject *>(object);
        bool found = false;
        for (int s = 0; target && s < target->metaObject()->methodCount() && !found; ++s) {
            const QMetaMethod m = target->metaObject()->method(s);
            found = m.methodType() == QMetaMethod::Signal && m.name() == signal
                    && QMetaObject::checkConnectArgs(m, slot);
        }
        if (found)
            ++matched;
        else
            unmatched << QString::fromLatin1(slot.methodSignature());
    }
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(", ").toStdString();
    // Most slots live in the window's controllers, which connect them by hand; the few the
    // window keeps by name are still checked.
    EXPECT_GT(matched, 0);
}
