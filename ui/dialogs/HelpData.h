#pragma once

#include <QDialog>
#include <QJsonDocument>
#include <QStringList>

#include <memory>

class QGroupBox;
class QHBoxLayout;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

class Ui_HelpData
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QGroupBox *gbVertical = nullptr;
    QPlainTextEdit *textInput = nullptr;
    QGroupBox *horizontalGroupBox = nullptr;
    QPushButton *pbLoad = nullptr;
    QTreeView *treeView = nullptr;
    QPushButton *pbLaunchWithPrefs = nullptr;
    QPushButton *pbExportJson = nullptr;
};

// A key/value tree of the decoded report (columns "key" and "value"); empty when the text
// is not support data ("Unable to load Support Data JSON!" is logged).
QStandardItemModel *LoadSupportDataModel(const QString &text);

// The support data viewer: decodes support data text into a tree, copies parts of it, and
// starts a second copy of the program on the report's preferences.
class HelpData : public QDialog
{
    Q_OBJECT

public:
    explicit HelpData(QWidget *parent = nullptr);
    ~HelpData() override;

    Ui_HelpData &Form() { return ui; }
    QJsonDocument DecodedDocument() const;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pbLoad_clicked();
    void on_pbExportJson_clicked();
    void on_pbLaunchWithPrefs_clicked();
    void onCopy();
    void on_treeView_doubleClicked(const QModelIndex &index);
    void ApplyFromClipboard();

private:
    Ui_HelpData ui;
    std::unique_ptr<QStandardItemModel> model;
    bool firstShow = true;
};
