#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QMap>
#include <QSet>
#include <QString>

class ActionRegistry;
class QAction;
class QDialogButtonBox;
class QGridLayout;
class QKeySequenceEditCustom;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Ui_HotKeyEditor
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *leSearch = nullptr;
    QListWidget *lwCategories = nullptr;
    QTreeWidget *twCommands = nullptr;
    QLabel *lblStatus_2 = nullptr;
    QLabel *label = nullptr;
    QKeySequenceEditCustom *ksEditKey = nullptr;
    QPushButton *pbClear = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbExport = nullptr;
    QPushButton *pbImport = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *pbResetAll = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// The keyboard shortcut editor: browse the main window's actions by menu, tool bar or
// search and give them new keys. Changes reach the actions at once; OK keeps them in
// "hotkeys.json", Cancel puts back the keys the actions had when the editor opened.
// Shortcut files of the same form are exported and imported as "kxhk".
class HotKeyEditor : public QDialog
{
    Q_OBJECT

public:
    HotKeyEditor(ActionRegistry &registry, QWidget *parent = nullptr);
    Ui_HotKeyEditor &Form() { return ui; }
    QAction *CurrentAction() const { return current; }

private slots:
    void on_lwCategories_currentRowChanged(int row);
    void on_twCommands_itemSelectionChanged();
    void on_ksEditKey_editingFinished();
    void on_pbClear_clicked();
    void on_leSearch_textChanged(const QString &text);
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_pbResetAll_clicked();
    void on_HotKeyEditor_accepted();
    void on_HotKeyEditor_rejected();

private:
    void FillCategories();
    void ShowSearchResults();
    // Empties the command list; no command is current then.
    void ClearCommands();
    void AddCommandRow(QAction *action);
    void FitColumns();
    // The reason a typed sequence can't be a shortcut, empty when it can.
    QString Refusal(const QKeySequence &sequence) const;
    QString FileFilter() const;

    Ui_HotKeyEditor ui;
    ActionRegistry &registry;
    QSet<QString> allowedAlone;
    QString searchText;
    QString uncategorizedLabel;
    QAction *current = nullptr;
    QMap<QAction *, QKeySequence> opening; // every action's keys when the editor opened
};
