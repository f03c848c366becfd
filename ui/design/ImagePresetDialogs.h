#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Save Image Preset": the name of a new preset and the fields it takes.
class SaveImagePresetDialog : public QDialog
{
    Q_OBJECT

public:
    // The fields of an image preset; the key names are the file's member names.
    enum ImagePresetField {
        ImgMode,
        Negative,
        HalftoneCells,
        HalftoneAngle,
        ImgInterval,
        Contrast,
        EnhanceRadius,
        Brightness,
        EnhanceAmount,
        Gamma
    };
    Q_ENUM(ImagePresetField)

    explicit SaveImagePresetDialog(QWidget *parent = nullptr);

    void SetUp(const QString &proposedName, const QList<int> &fields, const QStringList &builtInNames,
               const QStringList &userNames);
    static QList<int> AllFields();
    // The member name of a field, empty outside the ten; and the field of a name, -1 if none.
    static QString FieldKey(int field);
    static int FieldOfKey(const QString &key);

    QString presetName;
    QList<int> selectedFields;
    QMap<int, QCheckBox *> checks;
    QLineEdit *txtName = nullptr;
    QLabel *txtWarning = nullptr;
    QPushButton *pbAll = nullptr, *pbNone = nullptr, *pbInvert = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Every field box runs it (connected directly, not by name).
    void on_checkbox_toggled(bool);

public slots:
    void on_txtName_textChanged(const QString &);
    void on_pbAll_clicked();
    void on_pbNone_clicked();
    void on_pbInvert_clicked();
    void on_SaveImagePresetDialog_accepted();

private:
    void Reset();
    void Validate();

    QStringList builtInNames, userNames;
    bool loading = false;
};
