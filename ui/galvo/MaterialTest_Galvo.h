#pragma once

#include "core/geometry/Rect2.h"
#include "core/prefs/JsonFile.h"
#include "ui/machine/MachineTestJob.h"

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

class CutSetting;
class GroupShape;
class LayerTables;
class Protocol;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// One parameter a material test can vary: field limits, defaults and unit.
struct MaterialTestParam
{
    float min, max, step;
    int decimals;
    float defaultMin, defaultMax;
    int unitKind; // 0 speed, 1 distance, 2 kHz, 3 %, 4 ns, 5 none
    QString name;
};

// Generates a grid of squares whose cut settings vary two parameters, one across the
// columns and one down the rows, labelled, captioned and bordered, and frames, previews,
// marks or saves it as one job. Keeps named presets of its values in a "kxmt" file.
class MaterialTest_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit MaterialTest_Galvo(QWidget *parent = nullptr);
    ~MaterialTest_Galvo() override;

    void SetProtocol(Protocol *p) { protocol = p; }
    TestJobHost host;
    // The window's start-from mode (2: absolute coordinates).
    std::function<int()> startFromMode;

    // The three settings shared by every opening (material, text, border): made from layers
    // 0, 1 and 2 of the table when missing; their library links are cleared.
    static void PrepareSharedSettings(const LayerTables &tables);
    static void DropSharedSettings();
    static CutSetting *MaterialSetting();
    static CutSetting *TextSetting();
    static CutSetting *BorderSetting();

    static const QVector<MaterialTestParam> &GalvoTable();
    static const QVector<MaterialTestParam> &OtherTable();
    // Writes value (display units) into the primary sub-layer for parameter index.
    static void SetCellParameter(CutSetting *setting, int index, double value);

    void BuildTestShapes();
    void ClearTestShapes();
    void ApplyParameterRange(const MaterialTestParam &p, QDoubleSpinBox *minBox, QDoubleSpinBox *maxBox);
    void EditCutSetting(CutSetting *setting, bool hideOutputControls);
    bool BuildJob(const Rect2 &bounds, int mode);
    bool RunTest(int mode);
    // False with a message when the generated test leaves the device's field.
    bool FitsField();

    GroupShape *TestGroup() const { return testGroup; }
    const QVector<CutSetting *> &GeneratedSettings() const { return generated; }
    bool IsGalvoDevice() const { return isGalvo; }

    // presets
    bool LoadPresets();
    void RefreshPresetList();
    void SavePresets();
    QString CurrentPresetName() const;
    QVariantMap CurrentValuesAsPreset() const;
    const QVariantMap &PresetMap() const { return presetMap; }
    static QString PresetsFilePath();

    QSpinBox *sbXCount = nullptr, *sbYCount = nullptr;
    QComboBox *cbXParam = nullptr, *cbYParam = nullptr;
    QDoubleSpinBox *sbXMin = nullptr, *sbXMax = nullptr, *sbXSize = nullptr, *sbXCenter = nullptr;
    QDoubleSpinBox *sbYMin = nullptr, *sbYMax = nullptr, *sbYSize = nullptr, *sbYCenter = nullptr;
    QLabel *lblXCenter = nullptr, *lblYCenter = nullptr;
    QLineEdit *leTitle = nullptr;
    QLabel *lblSupportHeight = nullptr, *lblMaterialHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr, *sbMaterialHeight = nullptr;
    QCheckBox *cbEnableText = nullptr, *cbEnableBorder = nullptr;
    QComboBox *cmbPreset = nullptr;
    QToolButton *pbSavePreset = nullptr, *pbDeletePreset = nullptr, *pbExport = nullptr, *pbImport = nullptr;
    QPushButton *pbPreview = nullptr, *pbFrame = nullptr, *pbStart = nullptr, *pbPause = nullptr,
                *pbStop = nullptr, *pbSave = nullptr;
    QPushButton *pbEditMat = nullptr, *pbEditTextMat = nullptr, *pbEditBorderMat = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_cbYParam_currentIndexChanged(int index);
    void on_cbXParam_currentIndexChanged(int index);
    void on_sbSupportHeight_valueChanged(double value);
    void on_sbMaterialHeight_valueChanged(double value);
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbEditMat_clicked();
    void on_pbEditTextMat_clicked();
    void on_pbEditBorderMat_clicked();
    void on_cbEnableText_stateChanged(int state);
    void on_cbEnableBorder_stateChanged(int state);
    void on_cmbPreset_activated(int index);
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_pbExport_clicked();
    void on_pbImport_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    void ParameterChosen(QComboBox *own, QComboBox *other, QDoubleSpinBox *minBox,
                         QDoubleSpinBox *maxBox, int index);
    const QVector<MaterialTestParam> &FieldTable() const;
    QString ExportFolder() const;

    Protocol *protocol = nullptr;
    bool isGalvo = true;
    bool firstShow = true;
    bool updating = false;
    QStringList unitSuffixes;
    GroupShape *testGroup = nullptr;
    QVector<CutSetting *> generated;
    QMap<int, QPair<QWidget *, QWidget *>> widgetPairs;
    JsonFile presets{QVariantMap()};
    QVariantMap presetMap;
};
