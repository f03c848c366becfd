#pragma once

#include <QDockWidget>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Variable Text" dock: the merge counter and range, the CSV data file, a preview of
// the expanded text while Test is held, and baking variable shapes into plain ones.
class VariableTextWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit VariableTextWidget(QWidget *parent = nullptr);
    // Sets the panel's texts again in the current language.
    void Retranslate();

    // The record into the controls (after a project load or a job).
    void UpdateControls();

    // The CSV file chooser (a file dialog unless a test sets it): the chosen path or empty.
    std::function<QString(const QString &folder)> chooseCsvFile;
    // Tells the user of a failed load; a message box unless a test sets it.
    std::function<void(const QString &title, const QString &text)> tell;

    QSpinBox *sbCurrent = nullptr, *sbStart = nullptr, *sbEnd = nullptr, *sbIncrement = nullptr;
    QPushButton *pbPrev = nullptr, *pbNext = nullptr, *pbTest = nullptr, *pbReset = nullptr,
                *pbBake = nullptr, *pbBrowse = nullptr, *pbClear = nullptr;
    QCheckBox *cbAutoAdvance = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *lblFilename = nullptr;

public slots:
    void on_sbCurrent_valueChanged(int value);
    void on_sbStart_valueChanged(int value);
    void on_sbEnd_valueChanged(int value);
    void on_sbIncrement_valueChanged(int value);
    void on_pbPrev_clicked();
    void on_pbNext_clicked();
    void on_pbReset_clicked();
    void on_pbClear_clicked();
    void on_pbBrowse_clicked();
    void on_pbTest_pressed();
    void on_pbTest_released();
    void on_cbAutoAdvance_stateChanged(int state);
    void on_pbBake_clicked();

private:
    void SetupForm();
    void ShowCurrent();
    void ShowFileName();
    void Say(const QString &title, const QString &text);
    // Whether a text or barcode of the project uses variable text; says so when none does.
    bool ProjectHasVariableTextOrSay();
    bool updating = true;
    bool testing = false;
};
