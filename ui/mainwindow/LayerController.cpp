// The layer list, the palette and the quick layer fields of the "Cuts / Layers" dock.
#include "ui/mainwindow/LayerController.h"

#include "core/base/LaserEvent.h"
#include "core/state/AppState.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDragTreeWidget.h"

// Gathers the dock's widgets from the main form into one LayerListPanel, then forwards device
// changes, laser events and palette refreshes to it. The panel is null until SetupLayerPanel has
// run, and the forwarding methods do nothing before then. A device change can arrive in two ways:
// as LE_DeviceOrUnitsChanged through HandleLayerEvent, which reads App().CurrentProtocol, or as a
// LayerPanelFollowsDevice call that brings the protocol along. The panel's notices leave through
// the status context taken here.
LayerController::LayerController(WindowFrame &frame, WindowStatus &status)
    : WindowController(frame), statusCtx(status)
{
    // The panel is looked up at each call, not captured, because it does not exist yet at this
    // point.
    selectedCutSetting = [this] { return layerPanel ? layerPanel->SelectedCutSetting() : nullptr; };
}

// Defined here, where LayerListPanel is a complete type: the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
LayerController::~LayerController() = default;

LayerListPanel *LayerController::SetupLayerPanel()
{
    Ui_MainWindow &f = ctx.Form();
    LayerPanelWidgets w;
    w.tvCutSettings = f.tvCutSettings;
    w.pbDecPriority = f.pbDecPriority;
    w.pbIncPriority = f.pbIncPriority;
    w.pbDeleteLayer = f.pbDeleteLayer;
    w.pbCopyCut = f.pbCopyCut;
    w.pbPasteCut = f.pbPasteCut;
    w.stackCutInfo = f.stackCutInfo;
    w.gbCutInfoBox = f.gbCutInfoBox;
    w.tabCuts = f.tabCuts;
    w.rbLaser1 = f.rbLaser1;
    w.rbLaser2 = f.rbLaser2;
    w.cbLaserEnabled = f.cbLaserEnabled;
    w.lblCutColor = f.lblCutColor;
    w.sbSpeed = f.sbSpeed;
    w.sbNumberOfPasses = f.sbNumberOfPasses;
    w.sbMaxPower = f.sbMaxPower;
    w.lblMinPower = f.lblMinPower;
    w.sbMinPower = f.sbMinPower;
    w.lblInterval = f.lblInterval;
    w.sbInterval = f.sbInterval;
    w.sbSupportHeight = f.sbSupportHeight;
    w.sbMaterialHeight = f.sbMaterialHeight;
    w.lblQPulseWidth = f.lblQPulseWidth;
    w.sbQPulseWidth = f.sbQPulseWidth;
    w.lblFrequency = f.lblFrequency;
    w.sbFrequency = f.sbFrequency;
    w.lblSupportHeight = f.lblSupportHeight;
    w.lblMaterialHeight = f.lblMaterialHeight;
    w.lblLinkPath = f.lblLinkPath;
    w.pbUnlinkLayer = f.pbUnlinkLayer;
    w.tbCutPalette = f.tbCutPalette;
    w.actionSelect_layer_vectors = f.actionSelect_layer_vectors;
    w.actionEnable_all_cut_layers = f.actionEnable_all_cut_layers;
    w.actionDisable_all_cut_layers = f.actionDisable_all_cut_layers;
    w.actionInvert_enabled_cut_layers = f.actionInvert_enabled_cut_layers;
    w.actionShow_all_cut_layers = f.actionShow_all_cut_layers;
    w.actionHide_all_cut_layers = f.actionHide_all_cut_layers;
    w.actionInvert_visible_cut_layers = f.actionInvert_visible_cut_layers;
    w.actionEnable_all_air = f.actionEnable_all_air;
    w.actionDisable_all_air = f.actionDisable_all_air;
    w.actionInvert_all_air = f.actionInvert_all_air;
    w.actionSort_Cuts_Last = f.actionSort_Cuts_Last;
    w.ewEdit = f.ewEdit;
    // A second call would destroy the earlier panel, leaving pointers from the first call
    // dangling.
    layerPanel = std::make_unique<LayerListPanel>(w);
    // Capturing this is sound because the controller owns the panel and so outlives the callback.
    layerPanel->notice = [this](const QString &text) { statusCtx.SetStatusText(text, true); };
    layerPanel->SetupCutList();
    layerPanel->ConnectSignals();
    layerPanel->SetDevice(App().CurrentProtocol);
    layerPanel->SetCurrentPaletteIndex(0);
    // No project yet: counts left by an earlier window's project go.
    layerPanel->RefreshCutList();
    return layerPanel.get();
}

void LayerController::HandleLayerEvent(const LaserEvent &event)
{
    if (!layerPanel)
        return;
    const int code = event.Code();
    // The new protocol is set before the rebuild, so the list is never rebuilt against the old
    // device. The event ends here and does not reach HandleEvent.
    if (code == LE_DeviceOrUnitsChanged) {
        layerPanel->SetDevice(App().CurrentProtocol);
        layerPanel->RebuildCutList();
        return;
    }
    // Only a LaserEvent_Arg carries an argument; for other events the cast gives null and the
    // panel receives the code with a null arg.
    void *arg = nullptr;
    if (auto *withArg = dynamic_cast<const LaserEvent_Arg *>(&event))
        arg = withArg->Arg();
    layerPanel->HandleEvent(code, arg);
}

bool LayerController::LayerRowChosen() const
{
    // Asks the form's tree directly, so the answer does not depend on the panel; a missing tree
    // counts as no selection.
    const Ui_MainWindow &form = ctx.Form();
    return form.tvCutSettings && !form.tvCutSettings->selectedItems().isEmpty();
}

void LayerController::LayerPanelFollowsDevice(Protocol *protocol, bool rebuild)
{
    if (!layerPanel)
        return;
    layerPanel->SetDevice(protocol);
    if (rebuild)
        layerPanel->RebuildCutList();
}

void LayerController::UpdatePaletteIcons()
{
    if (layerPanel)
        layerPanel->UpdatePaletteIcons();
}
