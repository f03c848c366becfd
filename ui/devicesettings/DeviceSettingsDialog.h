#pragma once

#include "core/device/DeviceProfile.h"
#include "core/platform/FileDialogRequest.h"
#include "jobs/MotionSimParams.h"
#include "ui/devicesettings/DeviceSettingsForm.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Protocol;
class ProtocolDescriptor;
class QTreeWidgetItem;

// Edits how the current G-code or DSP machine is set up. The form follows the protocol's
// answers; OK writes it into the profile, Cancel leaves the profile as it was.
class DeviceSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSettingsDialog(QWidget *parent = nullptr);
    ~DeviceSettingsDialog() override;

    // Set by the caller before the dialog runs; neither is owned.
    DeviceProfile *profile = nullptr;
    Protocol *protocol = nullptr;

    std::unique_ptr<Ui_DeviceSettingsDialog> form;
    // Working copy of the profile's scanning offsets.
    QVector<ReverseInterval> ScanOffsets;
    float UserOrigin[2] = {0.0f, 0.0f};
    QSet<QWidget *> HiddenPages;

    // Picks the file of an import (OpenFile) or export (SaveFile); empty when cancelled.
    // Tests set their own; by default the program's file dialog.
    std::function<QString(const QString &caption, FileDialogMode mode)> chooseFile;

    void FillScanOffsets();
    void AddScanOffset(const ReverseInterval &row);
    void HideTab(QWidget *page);
    void SwapXYFields();
    // Whether to go on with a row: asks when its line shift looks like millimetres entered
    // while inches are shown.
    static bool WarnLargeOffset(QWidget *parent, const ReverseInterval &row);
    // Cleared by "Don't show this again."; lives for the run of the program.
    static bool ShowLargeOffsetWarning;

    // The checklist text and the orientation memory that OK will write; the profile's own
    // values while nothing is pending.
    QString PendingChecklist() const;
    int PendingPortraitOrigin() const;
    // OK stored another serial port than the device had: the caller connects there.
    bool PortChanged() const { return portChanged; }

    void accept() override;

public slots:
    void on_twScanOffset_itemSelectionChanged();
    void on_pbAddOffset_clicked();
    void on_pbDeleteOffset_clicked();
    void on_DeviceSettingsDialog_accepted();
    void on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_cbAirAssistM7_clicked();
    void on_cbEnableProcessOffset_clicked(bool checked);
    void on_pbReadSimParams_clicked();
    void on_cbEnableLaser2Offset_toggled(bool checked);
    void on_cbEnableGCodeClustering_clicked(bool checked);
    void on_pbImportOffsets_clicked();
    void on_pbExportOffsets_clicked();
    void on_pbBridgeScan_clicked();
    void on_pbChecklist_clicked();
    void on_cbEnableLaserFire_stateChanged(int state);
    void on_cbSwapXYOutput_clicked(bool checked);
    void on_pbReadOffsets_clicked();
    void on_pbWriteOffsets_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();
    void FillController(const ProtocolDescriptor *type);
    void FillSimulation();
    void Store();
    void StoreController();
    bool IsGeneric() const;
    int LaserCount() const;
    QString ChooseOffsetsFile(const QString &caption, FileDialogMode mode);

    bool loaded = false;
    bool portChanged = false;
    // The estimate's values as first shown, and whether OK writes them even unchanged (the
    // device had its own, or they were read from the controller): defaults left as they
    // were stay unstored, so that a controller's own limits can still be taken.
    MotionSimParams simulationShown;
    bool simulationKept = false;
    bool checklistPending = false;
    QString checklistText;
    bool portraitOriginPending = false;
    int portraitOrigin = 0;
};
