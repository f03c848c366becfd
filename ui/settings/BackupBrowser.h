#pragma once

#include <QDialog>
#include <QFileInfoList>

class BackupHandler;
class QDialogButtonBox;
class QListWidget;
class QMenu;
class QSplitter;
class QTextBrowser;
class QVBoxLayout;

class Ui_BackupBrowser
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QSplitter *splitter = nullptr;
    QListWidget *lstBackups = nullptr;
    QTextBrowser *txtBackupDetails = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// Lists the backups of one kind, newest last and current when shown, with the details of
// the current one; after an accepted run the caller reads SelectedPath. The handler is
// the caller's and must outlive the browser.
class BackupBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit BackupBrowser(BackupHandler *handler, QWidget *parent = nullptr);

    void ListBackups();
    // The absolute path of the current row's backup; empty until a row is current.
    QString SelectedPath() const { return selectedPath; }
    Ui_BackupBrowser &Form() { return ui; }
    QMenu *ContextMenu() const { return menu; }

public slots:
    void on_lstBackups_currentRowChanged(int row);
    void on_contextMenu(const QPoint &position);
    void on_CopyPath();
    void on_CopyContent();
    void showEvent(QShowEvent *event) override;

private:
    const QFileInfo *CurrentBackup() const;

    Ui_BackupBrowser ui;
    BackupHandler *handler;
    QFileInfoList backups;
    QMenu *menu = nullptr;
    QString selectedPath;
};
