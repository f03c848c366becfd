/*
 * Builds a working layer panel without the main window. The constructor creates the widgets, fills
 * LayerPanelWidgets with them, hands that to the panel and installs the rig's tables, core,
 * question handler and event target as the current ones for the process. Application events then
 * reach PanelEventTarget, which passes them to the core and the panel, so the list follows undo
 * and selection as it would in the program. The destructor takes these globals down again in a
 * fixed order, so two rigs must not be alive at once.
 */
#pragma once

// The layer dock's widgets, the palette bar and the panel on test preferences, a project,
// the selection and fresh layer tables; a device that answers every capability.

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/widgets/QNumEntry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

// Answers every capability question; a galvo when asked to be one.
class CapableProtocol : public Protocol_Dummy
{
public:
    explicit CapableProtocol(bool galvo = false) : galvo(galvo) {}
    bool IsGalvo() override { return galvo; }
    bool SupportsFrequency() override { return true; }
    bool SupportsPulseWidth() override { return true; }
    bool SupportsPPI() override { return true; }
    bool SupportsAirAssistPower() override { return true; }
    bool SupportsAutoAirAssist() override { return true; }
    bool SupportsDefaultSpeed() override { return true; }
    bool SupportsDefaultPower() override { return true; }
    bool SupportsDotMode() override { return true; }
    bool SupportsCutThrough() override { return true; }
    bool SupportsStartEndPause() override { return true; }
    bool SupportsOverscan() override { return true; }
    bool SupportsZAxis() override { return true; }
    bool SupportsUAxis() override { return true; }
    bool SupportsConstantPower() override { return true; }
    bool UsesMinPower() override { return true; }
    int GetLaserCount() override { return 2; }
    // Binary 11, one bit for each of the two lasers counted above.
    int GetLaserMask() override { return 3; }
    bool galvo;
};

// The answers AskYesNo gives while a rig lives, and the questions it was asked.
inline QStringList &AskedQuestions()
{
    // A static in an inline function is one object for all sources that include this header. It
    // outlives a rig, so the rig's constructor empties it.
    static QStringList asked;
    return asked;
}
inline bool &NextAnswer()
{
    static bool yes = true;
    return yes;
}
// A real question gets the scripted answer. A plain message, with question false, gets its
// default, so NextAnswer has no effect on it.
inline bool RecordQuestion(const QString &title, const QString &, bool question, bool defaultYes)
{
    AskedQuestions() << title;
    return question ? NextAnswer() : defaultYes;
}

// Passes the application events to the selection record and the panel, as the window does.
class PanelEventTarget : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // From gives null for events that are not the application's own, and those go on to
        // QObject.
        LaserEvent *le = LaserEvent::From(e);
        if (!le)
            return QObject::event(e);
        // The core comes first so that its selection record is up to date when the panel handles
        // the same event.
        if (core)
            core->Handle(*le);
        // Events that carry no argument reach the panel with a null one.
        void *arg = nullptr;
        if (auto *a = dynamic_cast<LaserEvent_Arg *>(le))
            arg = a->Arg();
        if (panel)
            panel->HandleEvent(le->Code(), arg);
        return true;
    }
    MainWindowCore *core = nullptr;
    LayerListPanel *panel = nullptr;
};

struct LayerPanelRig
{
    LayerPanelRig()
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
        MainWindowCore::SetCurrent(&core);
        core.project = project.get();
        core.undoStack = &ProgramUndoStack();
        // Both values are left over from the previous rig in the process, so they are reset before
        // the handler is installed.
        AskedQuestions().clear();
        NextAnswer() = true;
        SetAskYesNoHandler(RecordQuestion);
        device.SetDeviceProfile(&profile);

        // The widgets are children of dock, directly or through a page, and Qt deletes them with
        // it; the pointers in w own nothing.
        auto *layout = new QVBoxLayout(&dock);
        w.tvCutSettings = new QTreeWidget(&dock);
        layout->addWidget(w.tvCutSettings);
        // The buttons are in no layout. QTest sends a click to the widget itself, so their
        // position does not matter.
        w.pbDecPriority = new QPushButton(&dock);
        w.pbIncPriority = new QPushButton(&dock);
        w.pbDeleteLayer = new QPushButton(&dock);
        w.pbCopyCut = new QPushButton(&dock);
        w.pbPasteCut = new QPushButton(&dock);
        w.stackCutInfo = new QStackedWidget(&dock);
        layout->addWidget(w.stackCutInfo);
        w.gbCutInfoBox = new QGroupBox(w.stackCutInfo);
        auto *page1 = new QWidget(w.stackCutInfo);
        // The order of these two calls fixes the page numbers: the settings are page 0 and the
        // link page is page 1.
        w.stackCutInfo->addWidget(w.gbCutInfoBox);
        w.stackCutInfo->addWidget(page1);
        QWidget *g = w.gbCutInfoBox;
        auto *gl = new QVBoxLayout(g);
        w.tabCuts = new QTabBar(g);
        w.rbLaser1 = new QRadioButton(g);
        w.rbLaser2 = new QRadioButton(g);
        w.rbLaser1->setChecked(true);
        w.cbLaserEnabled = new QCheckBox(g);
        w.lblCutColor = new QLabel(g);
        w.sbSpeed = new QDoubleSpinBox(g);
        // Qt's default range ends at 99.99 and would clamp faster speeds such as 250. The power
        // fields keep that default, which holds the values the tests enter.
        w.sbSpeed->setRange(0.02, 15000);
        w.sbSpeed->setDecimals(1);
        w.sbNumberOfPasses = new QSpinBox(g);
        w.sbNumberOfPasses->setRange(1, 1000);
        w.sbMaxPower = new QDoubleSpinBox(g);
        w.sbMinPower = new QDoubleSpinBox(g);
        w.lblMinPower = new QLabel(g);
        w.lblInterval = new QLabel(g);
        w.sbInterval = new QNumEntry(g);
        w.sbSupportHeight = new QDoubleSpinBox(g);
        w.sbMaterialHeight = new QDoubleSpinBox(g);
        w.sbMaterialHeight->setRange(0, 300);
        w.sbQPulseWidth = new QDoubleSpinBox(g);
        w.sbFrequency = new QDoubleSpinBox(g);
        for (QWidget *x : std::initializer_list<QWidget *>{w.tabCuts, w.rbLaser1, w.rbLaser2, w.cbLaserEnabled,
                                                           w.sbSpeed, w.sbNumberOfPasses, w.sbMaxPower,
                                                           w.sbMinPower, w.sbInterval, w.sbMaterialHeight})
            gl->addWidget(x);
        w.lblLinkPath = new QLabel(page1);
        w.pbUnlinkLayer = new QPushButton(page1);
        w.tbCutPalette = new QToolBar(&dock);
        for (int i = 0; i < 32; ++i) {
            // Labels run from C00 to C29, then T1 for i = 30 and T2 for i = 31. The separator is
            // an action of the tool bar as well, so the bar has 33 actions for 32 slots.
            if (i == 30)
                w.tbCutPalette->addSeparator();
            QAction *a = w.tbCutPalette->addAction(i < 30 ? QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))
                                                          : QStringLiteral("T%1").arg(i - 29));
            a->setCheckable(true);
        }
        layout->addWidget(w.tbCutPalette);
        // Addresses of the members of w, so that the loop can store a new action in each. They
        // must exist before ConnectSignals.
        QAction **bulk[] = {&w.actionEnable_all_cut_layers, &w.actionDisable_all_cut_layers,
                            &w.actionInvert_enabled_cut_layers, &w.actionShow_all_cut_layers,
                            &w.actionHide_all_cut_layers, &w.actionInvert_visible_cut_layers,
                            &w.actionEnable_all_air, &w.actionDisable_all_air,
                            &w.actionInvert_all_air, &w.actionSort_Cuts_Last};
        for (QAction **a : bulk)
            *a = new QAction(&dock);

        // w must be complete by now. The list is set up before the signals are connected, and the
        // device comes last.
        panel = std::make_unique<LayerListPanel>(w);
        panel->SetupCutList();
        panel->ConnectSignals();
        panel->SetDevice(&device);
        target.core = &core;
        target.panel = panel.get();
        SetLaserEventTarget(&target);
        dock.resize(500, 600);
        dock.show();
    }
    ~LayerPanelRig()
    {
        // Events are cut off first, so that nothing done during the teardown reaches the panel.
        SetLaserEventTarget(nullptr);
        SetAskYesNoHandler(nullptr);
        // The selection and the undo steps can refer to shapes and layers, so both are emptied
        // while the project and the tables still exist.
        core.SetSelection({});
        ProgramUndoStack().Clear();
        panel.reset();
        project.reset();
        MainWindowCore::SetCurrent(nullptr);
        LayerTables::SetCurrent(nullptr);
    }

    // The image layers have a table of their own, so slot 6 there and slot 6 here are different
    // settings. The slot is not range checked.
    CutSetting *Layer(int slot, bool image = false) { return tables.Table(image)[size_t(slot)]; }

    // A 10 mm square on a layer, counted in its use count.
    PathShape *Square(int slot, float x = 0, float y = 0, bool image = false)
    {
        auto *p = new PathShape;
        const Point2 pts[] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
        // The remainder closes the outline: for i = 3 the line runs from point 3 back to point 0.
        for (int i = 0; i < 4; ++i)
            p->AddLine(pts[i], pts[(i + 1) % 4]);
        // Set before the shape is added, so that the use is counted on the right layer.
        p->cutSetting = Layer(slot, image);
        project->AddShape(p, true);
        return p;
    }

    QTreeWidgetItem *Row(int i) const { return w.tvCutSettings->topLevelItem(i); }
    int Rows() const { return w.tvCutSettings->topLevelItemCount(); }
    // Walks the list from its head. A group counts as one step, however many commands it holds.
    static int UndoCount()
    {
        int n = 0;
        for (MinNode *m = ProgramUndoStack().undoList.head; m; m = m->next)
            ++n;
        return n;
    }
    // The head of the list is the latest step; on an empty stack this is null, so check UndoCount
    // first.
    static UndoNode *Newest() { return static_cast<UndoNode *>(ProgramUndoStack().undoList.head); }
    static QStringList GroupNames(UndoNode *node)
    {
        QStringList names;
        if (auto *g = dynamic_cast<UndoGroup *>(node))
            for (MinNode *m = g->commands.head; m; m = m->next)
                names.prepend(static_cast<UndoNode *>(m)->Name());
        return names;
    }
    // Clears first, so that just this row is selected. The row must exist.
    void Select(int row)
    {
        w.tvCutSettings->clearSelection();
        Row(row)->setSelected(true);
    }

    // The order of the members matters: each scope takes the address of the object declared before
    // it and ends before that object is destroyed. In the same way dock outlives the panel that
    // uses its widgets.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<Project> project = std::make_unique<Project>();
    kxtest::ScopedProject projectScope{project.get()};
    LayerTables tables;
    MainWindowCore core;
    DeviceProfile profile;
    CapableProtocol device;
    QWidget dock;
    LayerPanelWidgets w;
    std::unique_ptr<LayerListPanel> panel;
    PanelEventTarget target;
};
