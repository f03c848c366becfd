#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <memory>

class BlockEdit;
class DeviceProfile;
class GCodeTemplateEngine;
class Protocol_GCode_Generic;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
struct TemplateVarSet;

// The settings page of a template-driven G-code device: its flavour, options, comment
// characters and the text of every G-code block.
class GenericGCodeConfig : public QWidget
{
    Q_OBJECT
public:
    explicit GenericGCodeConfig(QWidget *parent = nullptr);
    ~GenericGCodeConfig() override;

    // Set by the host before LoadSettings; neither is owned.
    DeviceProfile *device = nullptr;
    Protocol_GCode_Generic *protocol = nullptr;

    void LoadSettings();
    void SaveSettings();
    // Empty when the page may be stored; otherwise the reason it may not, which the host
    // shows while keeping its dialog open.
    QString StoreRefusal() const;

private slots:
    void onGenericCheckTimer();
    void onGenericBlockChanged();
    void on_cmbFlavor_currentIndexChanged(int index);
    void on_txtCommentChars_textEdited(const QString &text);
    void on_cbSuppressComments_clicked();

private:
    void SetupUi();
    void ApplyCommentSettings();
    void RebuildBlocks();
    void ClearBlocks();
    void AddBlockEditor(const QString &name, const QString &text, const QString &defaultText,
                        const QString &label, const QString &description);
    void CheckBlock(BlockEdit *editor);
    void FitHeight(BlockEdit *editor);
    // The text of every editor that holds one (a block changed from its default).
    QMap<QString, QString> EditedBlocks() const;
    // Whether the blocks as the editors hold them drive the laser with M106 on fan 0.
    bool FanDrivesLaser() const;

    // The form.
    QLabel *lblGenericIntro = nullptr;
    QScrollArea *scrollGeneric = nullptr;
    QWidget *scrollGenericBase = nullptr;
    QVBoxLayout *genericBlockLayout = nullptr;
    QComboBox *cmbFlavor = nullptr;
    QComboBox *cmbDwellUnits = nullptr;
    QLineEdit *txtCommentChars = nullptr;
    QCheckBox *cbSuppressComments = nullptr;
    QCheckBox *cbToolStateAuto = nullptr;
    QCheckBox *cbVarLaserPower = nullptr;
    QCheckBox *cbEnableQPulse = nullptr;

    // Per-block widgets, by block name.
    QStringList blockOrder;
    QMap<QString, BlockEdit *> editors;
    QMap<BlockEdit *, QString> editorNames;
    QMap<QString, QLabel *> exampleLabels;
    QMap<QString, QLabel *> errorLabels;
    QMap<QString, QString> blockLabels;
    QVector<QLabel *> titles;
    QVector<QFrame *> separators;
    QSpacerItem *blockSpacer = nullptr;

    std::unique_ptr<GCodeTemplateEngine> engine;
    std::unique_ptr<TemplateVarSet> samples;
    BlockEdit *pending = nullptr;
    int currentFlavor = 0;
    QMap<QString, QString> heldBlocks;
    bool loaded = false;
    QTimer checkTimer;
};
