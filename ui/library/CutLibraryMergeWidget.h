#pragma once

#include "core/document/CutLibraryMerge.h"
#include "ui/library/CutLibraryWidget.h"

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

// Shows the merge of a second library file with yours, by the chosen conflict rule, and
// saves the result where the user says.
class CutLibraryMergeWidget : public QDialog
{
    Q_OBJECT

public:
    explicit CutLibraryMergeWidget(QWidget *parent = nullptr);

    bool Open(const QString &yourFile, const QString &newFile) { return merge.Open(yourFile, newFile); }
    void SetOutputPath(const QString &path) { outputPath = path; }
    const QString &OutputPath() const { return outputPath; }
    int Rule() const { return rule; }
    const CutLibraryMerge &State() const { return merge; }

    CutLibraryWidget::FileChooser chooseFile; // unset: the program's file dialog

    QLabel *label = nullptr;
    QTreeWidget *twLibrary = nullptr;
    QGroupBox *groupBox = nullptr;
    QRadioButton *rbKeepNew = nullptr;
    QRadioButton *rbKeepOriginal = nullptr;
    QRadioButton *rbRenameNew = nullptr;
    QRadioButton *rbRenameOriginal = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void DoMerge();
    void on_rbKeepNew_clicked();
    void on_rbRenameNew_clicked();
    void on_rbKeepOriginal_clicked();
    void on_rbRenameOriginal_clicked();
    void on_buttonBox_accepted();

private:
    void UpdateRule();

    CutLibraryMerge merge;
    QString outputPath;
    int rule = 0;
};
