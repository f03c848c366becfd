/*
 * Connects a test window to an emulated GRBL controller and captures the job options that a test
 * wants to find unchanged. The rig opens a project, sets up a device profile on the emulator's
 * port, makes both current through App() and waits for the start-up exchange, so that later lines
 * can be told from it. The option helpers share the preferences singleton, the current project and
 * the window's form: set the values, read a snapshot, run the job, read again and compare.
 */
#pragma once

// The window on the user's own project with a GRBL device on the controller emulator, and
// the job options the alignment pattern forces, as the user had them.
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>

#include <functional>

// Unnamed like the window rig it builds on: each test file has its own.
namespace {

struct ScopedWorkArea
{
    // The old sizes are saved in the initializer list, before the body overwrites them.
    ScopedWorkArea(float w, float h) : sizeA(ProgramWorkArea().SizeA()), sizeB(ProgramWorkArea().SizeB())
    {
        ProgramWorkArea().SetSizeA(Point2(w, h));
        ProgramWorkArea().SetSizeB(Point2(w, h));
    }
    ~ScopedWorkArea()
    {
        ProgramWorkArea().SetSizeB(sizeB);
        ProgramWorkArea().SetSizeA(sizeA);
    }
    Point2 sizeA, sizeB;
};

// The window on the user's own project, with a GRBL device on the emulator's port.
struct PatternJobRig : WindowRig
{
    // The size serves both the program's work area and the profile's bed, so the two agree unless
    // prepare changes the profile.
    explicit PatternJobRig(const QStringList &extra = {}, float w = 600, float h = 400,
                           const std::function<void(DeviceProfile &)> &prepare = {})
        : area(w, h), emu(QStringLiteral("grbl"), extra)
    {
        const QString svg = Write(QStringLiteral("square.svg"), kSquareSvg);
        window->Host().Files().OpenProject(svg, false, false);
        answer = WindowFileChoice::AnswerDiscard;
        device = new DeviceProfile;
        device->Name = QStringLiteral("GRBL");
        device->DisplayName = QStringLiteral("Emulated GRBL");
        device->ConnectionType = ConnKind_Serial;
        device->HomeOnStartup = false;
        device->Width = w;
        device->Height = h;
        device->Settings[QStringLiteral("EnableDTR")] = true;
        // Runs after the defaults, so it can override them, and before the link is made from the
        // profile. Calling an empty std::function would throw, hence the test.
        if (prepare)
            prepare(*device);
        prefs.DeviceList.append(device);
        SetUpDevice(link, *device, emu.port(), &window->Host().Status(), true);
        // App() gets plain pointers only; the link keeps the protocol, so the destructor has to
        // clear them before it resets the link.
        App().CurrentProtocol = link.protocol.get();
        App().CurrentDeviceProfile = device;
        WaitFor([this] { return link.protocol && link.protocol->IsReady(); }, 5000);
        WaitFor([this] {
            for (const QString &l : window->Host().Status().ConsoleLines())
                if (l.startsWith(QLatin1String("Target buffer size found")))
                    return true;
            return false;
        }, 5000);
        // With 6 lines executed by now, JobLines() begins at index 6, the seventh.
        startupLines = Executed().size();
    }
    ~PatternJobRig()
    {
        // Cleared first, so that nothing reaches a dead protocol through App(). The link is reset
        // while the emulator is still there.
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        link.Reset();
    }
    QStringList Executed() const
    {
        // An entry "L G0 X10 | ok" yields "G0 X10"; one without the separator is kept whole after
        // its tag.
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out << l.mid(2).section(QLatin1String(" | "), 0, 0);
        return out;
    }
    QStringList JobLines() const { return Executed().mid(startupLines); }

    // Declared before the emulator and the link, so it is destroyed after them and the old work
    // area returns once the connection is gone.
    ScopedWorkArea area;
    DeviceProfile *device = nullptr;
    kxtest::GcodeEmulatorProcess emu;
    DeviceLink link;
    int startupLines = 0;
};

// Every option the pattern's Start forces, as the user had them.
struct UserJobOptions
{
    // Read() fills these by position. Keep the order the same in both places: two swapped bools
    // would still compile.
    bool optimizeCuts, cutPriority, showLaserPosition, simpleMode;
    OptimizationSettings optimization;
    float materialHeight;
    int startFrom;
    double supportHeight, materialField;
    bool cutSelected, optimize;

    static UserJobOptions Read(MainWindow &w)
    {
        Ui_MainWindow &f = w.Form();
        const Prefs &p = *Prefs::Singleton();
        // The material height is taken twice, from the project and from the form's field, so a
        // change to just one of them shows.
        return {p.Optimize_OptimizeCuts, p.Optimize_CutPriority, p.ShowLaserPosition, p.SimpleMode,
                CurrentProject()->optimization, CurrentProject()->materialHeight,
                w.Host().Job().CurrentStartFromMode(), f.sbSupportHeight->value(), f.sbMaterialHeight->value(),
                f.cbCutSelected->isChecked(), f.cbOptimize->isChecked()};
    }
    void ExpectEqual(const UserJobOptions &o) const
    {
        EXPECT_EQ(optimizeCuts, o.optimizeCuts);
        EXPECT_EQ(cutPriority, o.cutPriority);
        EXPECT_EQ(showLaserPosition, o.showLaserPosition);
        EXPECT_EQ(simpleMode, o.simpleMode);
        EXPECT_TRUE(optimization == o.optimization);
        // The check above reports only true or false; these two also print their values when they
        // differ.
        EXPECT_EQ(optimization.byLayer, o.optimization.byLayer);
        EXPECT_EQ(optimization.optimalEntryPoint, o.optimization.optimalEntryPoint);
        EXPECT_FLOAT_EQ(materialHeight, o.materialHeight);
        EXPECT_EQ(startFrom, o.startFrom);
        EXPECT_DOUBLE_EQ(supportHeight, o.supportHeight);
        EXPECT_DOUBLE_EQ(materialField, o.materialField);
        EXPECT_EQ(cutSelected, o.cutSelected);
        EXPECT_EQ(optimize, o.optimize);
    }
};

// The user's own choices, all different from what the pattern forces.
inline void SetUserJobOptions(MainWindow &w)
{
    // The simple mode and the start-from mode are in the snapshot too but are not set here.
    Prefs &p = *Prefs::Singleton();
    p.Optimize_OptimizeCuts = false;
    p.Optimize_CutPriority = true;
    p.ShowLaserPosition = true;
    OptimizationSettings &o = CurrentProject()->optimization;
    o.innerToOuter = false;
    o.reduceTravel = false;
    o.reduceDirChanges = true;
    o.optimalEntryPoint = false;
    o.allowReverse = false;
    o.byLayer = 1;
    o.byGroup = 1;
    o.byPriority = 1;
    CurrentProject()->materialHeight = 4.5f;
    Ui_MainWindow &f = w.Form();
    f.sbSupportHeight->setValue(7);
    f.sbMaterialHeight->setValue(4.5);
    f.cbCutSelected->setChecked(true);
    f.cbOptimize->setChecked(false);
}

} // namespace
