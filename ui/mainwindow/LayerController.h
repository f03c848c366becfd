#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowLayerPanel.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowPaletteIcons.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

class CutSetting;
class LaserEvent;
class LayerListPanel;

// The layer list, the palette and the quick layer fields of the "Cuts / Layers" dock.
class LayerController : public WindowController, public WindowLayerPanel, public WindowLayers,
                        public WindowPaletteIcons
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;

public:
    LayerController(WindowFrame &frame, WindowStatus &status);
    ~LayerController() override;

    // Builds the panel on the dock's widgets (the window keeps a pointer to it).
    LayerListPanel *SetupLayerPanel();
    // The laser events the panel follows.
    void HandleLayerEvent(const LaserEvent &event);
    LayerListPanel *Panel() const { return layerPanel.get(); }
    // Nothing until the panel is built.
    void LayerPanelFollowsDevice(Protocol *protocol, bool rebuild) override;
    // A layer row is selected in the cut list.
    bool LayerRowChosen() const override;
    // The layer list's chosen row, null until the list is built (replaceable for tests).
    std::function<CutSetting *()> selectedCutSetting;
    CutSetting *SelectedCutSetting() const override { return selectedCutSetting ? selectedCutSetting() : nullptr; }
    // The palette's icons again (none before the panel is made).
    void UpdatePaletteIcons() override;

private:
    std::unique_ptr<LayerListPanel> layerPanel;
};
