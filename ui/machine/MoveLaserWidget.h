#pragma once

#include <QColor>
#include <QDockWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The "Move" dock: jog buttons, distance and speeds, continuous jog, the Move to Position
// target, saved positions, origin and finish buttons, focus, test fire, and the live speed
// and power override page. Motion itself goes through Core_MachineControl, which reads the
// values through the accessors below (millimetres, mm/s, percent).
class MoveLaserWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit MoveLaserWidget(QWidget *parent = nullptr);

    void GetJogParams(float &distance, float &speed, float &power, bool &absolute, bool z);
    float JogSpeed() const;
    void GetGoToTarget(float &x, float &y) const;
    bool IsJogContinuous() const;
    bool IsFireOn() const;
    bool IsFiring() const;
    float FirePower() const;
    // Sets the button's state and colour; sends nothing.
    void SetFireOn(bool on);
    void ShowPosition(float x, float y, float z, float u, bool copy);
    void ShowPositionXY(float x, float y, bool copy);

    // Shows and enables the controls the current device has, loads its fire power and the
    // continuous-jog switch; a galvo device disables the panel. Called on a device change.
    void ConfigureForDevice();
    void UpdateUnits();
    void UpdateJogControls(bool continuous);
    void RefreshSavedPositions();
    void InitOverrides();
    void ShowMovePage();
    void Retranslate();
    // The jog and home buttons take the icon size and a fixed size 8 wider and 6 taller.
    void SetJogButtonIconSize(const QSize &size);
    // The jog speeds, distance and go-to target from the preferences, in display units;
    // the fields' own handlers store nothing meanwhile.
    void LoadJogSettings();

    int SpeedOverride() const { return speedOverride; }
    int PowerOverride() const { return powerOverride; }

    // The form's controls, by object name.
    QStackedWidget *swPanes;
    QWidget *pg_Move, *pg_Adjust;
    QFrame *gbGoToPosition;
    QPushButton *pbQueryPos, *pbGoToPos, *pbManagePositions;
    QLabel *lblXPos, *lblYPos, *lblZPos, *lblUPos, *lblMoveToPos, *lblX, *lblY, *lblMoveToPos_2;
    QDoubleSpinBox *sbXCoord, *sbYCoord;
    QComboBox *cbSavedPositions;
    QPushButton *pbJogANeg, *pbJogYPos, *pbJogAPos, *pbJogXNeg, *pbHomeXY, *pbJogXPos,
        *pbJogZNeg, *pbJogYNeg, *pbJogZPos;
    QCheckBox *cbJogContinuous, *cbJogFromAbsoluteZero;
    QLabel *lblDist, *lbDistUnit, *lblSpeed, *lbSpeedUnit, *label_2, *lbZSpeedUnit, *lblPower;
    QDoubleSpinBox *sbJogDistance, *sbJogSpeed, *sbJogZSpeed, *sbFirePower;
    QPushButton *pbSetOrigin, *pbClearOrigin, *pbSetFinishPos, *pbFocusZ, *pbFire;
    QLabel *lblSpeedPercent, *lblPowerPercent;
    QPushButton *pbSpeedAdd10, *pbSpeedAdd1, *pbSpeedReset, *pbSpeedSub1, *pbSpeedSub10,
        *pbPowerAdd10, *pbPowerAdd1, *pbPowerReset, *pbPowerSub1, *pbPowerSub10;

private slots:
    void on_pbQueryPos_customContextMenuRequested(const QPoint &pos);
    void on_cbJogContinuous_clicked();
    void on_pbFire_clicked(bool checked);
    void on_sbFirePower_editingFinished();
    void on_sbFirePower_valueChanged(double value);
    void on_cbSavedPositions_activated(int index);
    void on_pbManagePositions_clicked();
    void on_pbSpeedAdd10_clicked();
    void on_pbSpeedAdd1_clicked();
    void on_pbSpeedReset_clicked();
    void on_pbSpeedSub1_clicked();
    void on_pbSpeedSub10_clicked();
    void on_pbPowerAdd10_clicked();
    void on_pbPowerAdd1_clicked();
    void on_pbPowerReset_clicked();
    void on_pbPowerSub1_clicked();
    void on_pbPowerSub10_clicked();
    void on_sbJogDistance_valueChanged(double value);
    void on_sbJogSpeed_valueChanged(double value);
    void on_sbJogZSpeed_valueChanged(double value);
    void on_sbXCoord_valueChanged(double value);
    void on_sbYCoord_valueChanged(double value);

private:
    void BuildForm();
    int Decimals() const;
    void ShowFireColour(bool on);
    void StoreFirePower();
    void AdjustSpeed(int step, int target);
    void AdjustPower(int step, int target);
    void ShowOverrides();

    bool overridesShown = false;
    bool updating = false;
    int speedOverride = 100;
    int powerOverride = 100;
    QColor fireColour;
};
