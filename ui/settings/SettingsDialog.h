#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Ui_SettingsDialog;

// What the preferences dialog asks of the main window while it is open. Unset members do
// nothing (tests, or no window).
struct SettingsDialogHost
{
    std::function<void(int)> setToolbarIconSize;
    std::function<void(int)> applyFontScale;
    std::function<void()> reloadShxFonts;
    // The SHX folder chooser: start folder in, chosen folders out (empty when cancelled).
    std::function<QStringList(QWidget *parent, const QString &title, const QString &start)> chooseFolder;
};

// The application preferences. Fills every control from Prefs and writes them back on OK
// only: Cancel leaves Prefs, the SHX folder, the display units and the main window's
// previews as they were. Stored values that no control can show are listed in the dialog.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The host the dialogs made from now on use.
    static SettingsDialogHost &Host();

    Ui_SettingsDialog &Form() { return *ui; }
    // Stored values the controls could not show, one line each.
    QStringList RangeNotices() const { return notices; }
    // The SHX folder OK will store.
    QString PendingShxPath() const { return shxPath; }

public slots:
    void UpdateUnits(int unitIndex);
    void reject() override;

private slots:
    void on_hsCurveQuality_valueChanged(int value);
    void on_buttonBox_accepted();
    void on_rbMmMin_clicked();
    void on_rbMmSec_clicked();
    void on_rbInSec_clicked();
    void on_rbInMin_clicked();
    void on_hsIconSize_valueChanged(int value);
    void on_hsFontSize_valueChanged(int value);
    void on_hsFontSize_sliderReleased();
    void on_tbDisplay_clicked(bool pressed);
    void on_tbImport_clicked(bool pressed);
    void on_pbSetSHXPath_clicked();
    void on_pbClearSHXFonts_clicked();

private:
    void Fill();
    void ShowShxPath();
    // Sets a spin box, noting a stored value outside its range.
    void FillNumber(class QDoubleSpinBox *box, double shown, const QString &what);
    void Notice(const QString &what, const QString &stored, const QString &shown);
    void RestorePreviews();

    std::unique_ptr<Ui_SettingsDialog> ui;
    class QLabel *rangeNotice = nullptr;
    QStringList notices;
    QString shxPath;
    QString storedFontName;
    bool fontPicked = false;
    bool fontScalePreviewed = false;
};
