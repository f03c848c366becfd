#pragma once

#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class EditWindow;
class Protocol;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QNumEntry;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class Shape;

// The widgets of the layer dock and the palette tool bar that the panel drives, by their
// form object names. Any pointer may be null; the panel then leaves that part alone.
struct LayerPanelWidgets
{
    QTreeWidget *tvCutSettings = nullptr;
    QPushButton *pbDecPriority = nullptr;
    QPushButton *pbIncPriority = nullptr;
    QPushButton *pbDeleteLayer = nullptr;
    QPushButton *pbCopyCut = nullptr;
    QPushButton *pbPasteCut = nullptr;
    QStackedWidget *stackCutInfo = nullptr;
    QGroupBox *gbCutInfoBox = nullptr;
    QTabBar *tabCuts = nullptr;
    QRadioButton *rbLaser1 = nullptr;
    QRadioButton *rbLaser2 = nullptr;
    QCheckBox *cbLaserEnabled = nullptr;
    QLabel *lblCutColor = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QSpinBox *sbNumberOfPasses = nullptr;
    QDoubleSpinBox *sbMaxPower = nullptr;
    QLabel *lblMinPower = nullptr;
    QDoubleSpinBox *sbMinPower = nullptr;
    QLabel *lblInterval = nullptr;
    QNumEntry *sbInterval = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QDoubleSpinBox *sbMaterialHeight = nullptr;
    QLabel *lblQPulseWidth = nullptr;
    QDoubleSpinBox *sbQPulseWidth = nullptr;
    QLabel *lblFrequency = nullptr;
    QDoubleSpinBox *sbFrequency = nullptr;
    QLabel *lblSupportHeight = nullptr;
    QLabel *lblMaterialHeight = nullptr;
    QLabel *lblLinkPath = nullptr;
    QPushButton *pbUnlinkLayer = nullptr;
    QToolBar *tbCutPalette = nullptr;
    QAction *actionSelect_layer_vectors = nullptr;
    // Header context menu actions.
    QAction *actionEnable_all_cut_layers = nullptr;
    QAction *actionDisable_all_cut_layers = nullptr;
    QAction *actionInvert_enabled_cut_layers = nullptr;
    QAction *actionShow_all_cut_layers = nullptr;
    QAction *actionHide_all_cut_layers = nullptr;
    QAction *actionInvert_visible_cut_layers = nullptr;
    QAction *actionEnable_all_air = nullptr;
    QAction *actionDisable_all_air = nullptr;
    QAction *actionInvert_all_air = nullptr;
    QAction *actionSort_Cuts_Last = nullptr;
    EditWindow *ewEdit = nullptr;
};

// The layer list of the main window with its palette, quick fields and bulk actions. It
// reads the layer tables, the open project and the selection, and changes layers only
// through undo commands on the program's undo stack; the main window forwards its slots
// and the application events 1009, 1013, 1015, 1016 and 1017 here.
class LayerListPanel : public QObject
{
    Q_OBJECT
public:
    explicit LayerListPanel(const LayerPanelWidgets &widgets, QObject *parent = nullptr);
    ~LayerListPanel() override;

    // Connects the widgets' signals to the operations below (the palette actions, the list,
    // the buttons and the quick fields); the window calls it once instead of slots by name.
    void ConnectSignals();
    // The device in use (null without one): the Air column, the interval range and which
    // quick fields the device has (laser choice, galvo pulses, heights, minimum power).
    void SetDevice(Protocol *device);
    Protocol *Device() const { return device; }

    // --- the list ---
    void SetupCutList();
    static QStringList CutListHeaderLabels();
    // verifyCounts: the layers' use counts are checked against the shapes first (a debug
    // log line for each that differs).
    void RebuildCutList(bool verifyCounts = true);
    void UpdateCutListItem(CutSetting *setting);
    CutSetting *SelectedCutSetting() const;
    void SelectFirstCutListItem();
    void SelectionCutSetting();
    void RefreshCutList();
    void RecountLayerUsage();
    void VerifyLayerUsage();
    void UpdateCutListColumns();
    void DecLayerPriority();
    void IncLayerPriority();
    // Both click slots act 10 ms later, as the buttons do.
    void on_pbDecPriority_clicked();
    void on_pbIncPriority_clicked();
    void on_tvCutSettings_itemMoved(int from, int to);
    void on_tvCutSettings_itemSelectionChanged();
    void on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column);
    void on_tvCutSettings_customContextMenuRequested(const QPoint &pos);
    void cutSettingsHeader_customContextMenuRequested(const QPoint &pos);
    // Speed and power text of a non-tool row.
    QString SpeedPowerText(const CutSetting &s) const;
    // Acts on an application event the window handled; false for codes it leaves alone.
    bool HandleEvent(int code, void *argument);

    // --- palette ---
    void BuildPaletteActions();
    void UpdatePaletteIcons();
    void UpdatePaletteActions();
    void UpdatePaletteActionTooltip(int slot);
    void SetCurrentPaletteIndex(int slot);
    void AssignSelectionToLayer(int slot);
    QList<QAction *> PaletteActions() const { return paletteActions; }

    // --- quick fields ---
    void RedrawQuickCutSettings();
    void ReloadQuickCutTabs(CutSetting *layer);
    int CurrentSubLayer() const { return currentSubLayer; }
    void on_tabCuts_currentChanged(int index);
    void on_quickCutTabMoved(int from, int to);
    void on_rbLaser1_clicked(bool checked);
    void on_rbLaser2_clicked(bool checked);
    void on_cbLaserEnabled_stateChanged(int state);
    void on_sbSpeed_valueChanged(double value);
    void on_sbSpeed_editingFinished();
    void on_sbMinPower_valueChanged(double value);
    void on_sbMinPower_editingFinished();
    void on_sbMaxPower_valueChanged(double value);
    void on_sbMaxPower_editingFinished();
    void on_sbNumberOfPasses_valueChanged(int value);
    void on_sbInterval_editingFinished();
    void on_sbFrequency_valueChanged(double value);
    void on_sbQPulseWidth_valueChanged(double value);
    void on_sbMaterialHeight_valueChanged(double value);
    void on_sbSupportHeight_valueChanged(double value);
    void on_pbCopyCut_clicked();
    void on_pbPasteCut_clicked();
    void on_pbUnlinkLayer_clicked();
    // Where the panel says what Copy did or why a palette button did nothing (the window's
    // status line); unset: a message box.
    std::function<void(const QString &)> notice;
    CutSetting &VectorCache() { return vectorCache; }
    CutSetting &ImageCache() { return imageCache; }

    // --- editing from the list ---
    void on_tvCutSettings_doubleClicked(QTreeWidgetItem *item);
    // Turns the editor's copies into undo steps (one group "Change cut settings").
    static void ApplyEditedCopies(const std::vector<CutSetting *> &layers,
                                  const std::vector<CutSetting> &copies);
    // Opens the editor modally: given layers, the current one and the device; returns the
    // copies when accepted. Tests replace it to drive the real dialog.
    std::function<bool(const std::vector<CutSetting *> &, int, Protocol *, std::vector<CutSetting> &)>
        runEditor;

    // --- bulk actions ---
    void on_actionEnable_all_cut_layers_triggered();
    void on_actionDisable_all_cut_layers_triggered();
    void on_actionInvert_enabled_cut_layers_triggered();
    void on_actionShow_all_cut_layers_triggered();
    void on_actionHide_all_cut_layers_triggered();
    void on_actionInvert_visible_cut_layers_triggered();
    void on_actionEnable_all_air_triggered();
    void on_actionDisable_all_air_triggered();
    void on_actionInvert_all_air_triggered();
    void on_actionSort_Cuts_Last_triggered() { SortCutsLast(); }
    void SortCutsLast();
    void on_pbDeleteLayer_clicked();

    // The window update guard of the main window: while set, quick edits make no steps.
    bool windowUpdateGuard = false;
    bool airColumnShown = true;

signals:
    // Event 1018: the selected layer changed or the list was rebuilt.
    void cutListChanged();

private slots:
    void ItemMovedSlot(int from, int to);

private:
    enum class Switch { Output, Hide, Air };
    enum class Mode { On, Off, Invert };
    void SwitchAll(Switch what, Mode mode, const QString &groupText);
    void FillRow(QTreeWidgetItem *item, CutSetting *s, bool highLowAir);
    // What FillRow puts into a row for s, as text: equal keys give equal rows.
    QString RowKey(CutSetting *s, bool highLowAir) const;
    // The rows show the settings as their keys say and as they were built (no switch or
    // kind turned since without its setting following).
    bool RowsShow(const std::vector<CutSetting *> &used, const QStringList &keys) const;
    void SetSwitchCell(QTreeWidgetItem *item, int column, bool on, const QString &tip,
                       const QString &text = QString());
    QString SlotLabel(const CutSetting &s) const;
    void SendCutListChanged();
    void PushLayerValue(int fieldId, const QVariant &value);
    void ApplyPowerLimit(bool minimum);
    // Shows the power pair and switch of one laser, without an undo step.
    void ShowLaserValues(bool second);
    bool IsImageLayer(const CutSetting &s) const { return s.IsImage(); }

    LayerPanelWidgets w;
    QPointer<Protocol> device; // the device may go at any time
    QList<QAction *> paletteActions;
    bool rebuilding = false;
    QStringList builtRows; // the RowKey of each row at the last build
    bool quickRefresh = false;
    bool tabMovePending = false;
    bool tabChange = false;
    bool paletteReset = false;
    int currentSubLayer = 0;
    CutSetting vectorCache;
    CutSetting imageCache;
};
