#pragma once

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DeviceProfile;
class GalvoCorrectionFile;
class Protocol;
class QPushButton;
struct GalvoDeviceSettingsForm;

// The editor of a galvo device's settings keys: field, red dot, galvo axes and lens
// correction, jump and delay defaults, laser source, I/O ports with the board's live input
// levels, and the simulation timing. Fills its form from the device on its first show and
// writes the form back into the same profile on OK only; Cancel leaves the profile as it was.
// Stored values that are not numbers or lie outside a field's range are not used: the line
// above the buttons names them, and OK leaves them as stored unless their field was changed.
class DeviceSettingsDialog_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSettingsDialog_Galvo(QWidget *parent = nullptr);
    ~DeviceSettingsDialog_Galvo() override;

    // Both are set by the opener before the dialog is shown; neither is owned.
    DeviceProfile *device = nullptr;
    Protocol *protocol = nullptr;

    GalvoDeviceSettingsForm &Form() const { return *ui; }
    // The correction file to load; empty: the program's file dialog.
    std::function<QString(QWidget *parent)> chooseCorrectionFile;

    // The page the next dialog opens on, shared by all instances.
    static int lastPage;

    void ShowSignalLevel(QPushButton *button, bool high);
    void DrawInputLevels(quint16 word, bool force);
    void EnableFieldSize(bool enabled);
    void EnableCorrectionFactors(bool enabled);

    bool Loaded() const { return loaded; }
    bool TableInUse() const { return tableInUse; }
    bool ScaleOverride() const { return scaleOverride; }
    quint16 ShownInputWord() const { return inputWord; }
    const QPixmap &InputLevelPicture() const { return inputPicture; }
    bool InputTimerRunning() const { return inputTimer != 0; }
    // The names of the stored settings that were not used.
    QStringList RefusedSettings() const;

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    void showEvent(QShowEvent *event) override;
    void on_DeviceSettingsDialog_Galvo_accepted();
    void on_cbGalvo1IsX_stateChanged(int state);
    void on_cbGalvo2IsX_stateChanged(int state);
    void on_cbFiberType_currentIndexChanged(int index);
    void on_sbPageWidth_valueChanged(double value);
    void on_cbRedLightPort_currentIndexChanged(int index);
    void on_cbDoneMarkPort_currentIndexChanged(int index);
    void on_sbMinJumpDelay_editingFinished();
    void on_sbMaxJumpDelay_editingFinished();
    void on_sbMinFreq_editingFinished();
    void on_sbMaxFreq_editingFinished();
    void on_cbLaserType_currentIndexChanged(int index);
    void on_cbEnablePWM_stateChanged(int state);
    void on_pbLoadCorFile_clicked();
    void on_pbClearCorFile_clicked();
    void on_pbEditChecklist_clicked();
    void on_pbCalibrateG1_clicked();
    void on_pbCalibrateG2_clicked();
    void on_pbCalibrateField_clicked();

private:
    // Loading and storing, by group.
    void LoadForm();
    void StoreForm();
    void LoadWorkArea();
    void LoadBasicKeys();
    void StoreBasicKeys();
    void LoadSimulation();
    void StoreSimulation();
    void LoadAxes();        // frame speed, axis assignment, correction file, galvo 1 and 2
    void LoadGalvoAxis(int galvo);
    void StoreAxes();
    void LoadLaserSource();
    void StoreLaserSource();
    void LoadPorts();
    void StorePorts();
    bool WorkAreaEditable() const;

    // Reads a stored number into value when it is one and lies in [low, high] (stored
    // units; integer: truncated toward zero first). A missing key or one of another type
    // keeps value silently; a value outside or not finite keeps value and is refused under
    // name, with field the widget whose change releases it.
    bool ReadNumber(const char *key, const QString &name, double low, double high, bool integer,
                    double &value, QWidget *field);
    void Refuse(const QString &key, const QString &name, QWidget *field);
    void WatchRefusedFields();
    void ShowRefused();
    bool Refused(const char *key) const { return refused.contains(QLatin1String(key)); }
    // Setters that leave a refused key as it is stored.
    void PutFloat(const char *key, double value);
    void PutInt(const char *key, int value);
    void PutBool(const char *key, bool value);

    // The correction file's reasons not to be used; empty when it can be.
    QString CorrectionFileProblem(const QString &path, GalvoCorrectionFile &file);
    void CalibrateGalvo(int galvo);
    void ApplyLaserTypeRule(int type);
    void ApplyPwmRule(bool checked);
    void ApplyPortRules();

    std::unique_ptr<GalvoDeviceSettingsForm> ui;
    QIcon highIcon, lowIcon;
    int inputTimer = 0;
    quint16 inputWord = 0;
    QPixmap inputPicture;
    bool tableInUse = false;
    bool scaleOverride = false;
    bool loaded = false;
    QString checklistText; // the edited checklist text, stored on OK
    QHash<QString, QString> refused; // key -> the setting's name
    QHash<QString, QWidget *> refusedFields;
    QStringList refusedOrder;
    QString correctionNote; // why the device's correction file is not read
};
