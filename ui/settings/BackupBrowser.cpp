/*
 * Shows a folder's backup files in a list beside a details pane and remembers the path of the one
 * last made current. ListBackups fills backups and the visible rows together, so a row number
 * indexes both. A row change, connected by object name in setupUi, has the handler describe the
 * file and stores its path. showEvent makes the last row current, so accepting at once yields that
 * backup.
 */
#include "ui/settings/BackupBrowser.h"

#include "core/prefs/BackupHandler.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString Notice(const QString &text)
{
    return QStringLiteral("<br/><br/><br/><center><b>%1</b></center>").arg(text);
}

} // namespace

void Ui_BackupBrowser::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("BackupBrowser"));
    dialog->resize(753, 700);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    splitter = new QSplitter(Qt::Horizontal, dialog);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    lstBackups = new QListWidget(splitter);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lstBackups->setMinimumWidth(300);
    splitter->addWidget(lstBackups);
    txtBackupDetails = new QTextBrowser(splitter);
    txtBackupDetails->setObjectName(QStringLiteral("txtBackupDetails"));
    txtBackupDetails->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    txtBackupDetails->setMinimumWidth(300);
    splitter->addWidget(txtBackupDetails);
    verticalLayout->addWidget(splitter);
    buttonBox = new QDialogButtonBox(Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Connects on_lstBackups_currentRowChanged to the list, so it must run after the widgets exist
    // and have their object names.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_BackupBrowser::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("BackupBrowser", "Load Preferences Backup"));
}

BackupBrowser::BackupBrowser(BackupHandler *h, QWidget *parent) : QDialog(parent), handler(h)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui.setupUi(this);
    ui.buttonBox->addButton(QCoreApplication::translate("BackupBrowser", "Load"), QDialogButtonBox::AcceptRole);
    ui.buttonBox->addButton(QDialogButtonBox::Cancel);
    setWindowTitle(handler->LoadTitle());
    // Must come before the details text, which depends on whether backups is empty.
    ListBackups();
    ui.txtBackupDetails->setHtml(backups.isEmpty() ? Notice(QCoreApplication::translate("BackupBrowser", "No valid backups found."))
                                                   : Notice(QCoreApplication::translate("BackupBrowser", "Select any item to the left to view details.")));
    ui.lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.lstBackups->setContextMenuPolicy(Qt::CustomContextMenu);
    // The slot's name holds no child widget and signal, so connectSlotsByName can't connect it.
    connect(ui.lstBackups, &QWidget::customContextMenuRequested, this, &BackupBrowser::on_contextMenu);
    menu = new QMenu(this);
    connect(menu->addAction(QCoreApplication::translate("BackupBrowser", "Copy Backup Path")), &QAction::triggered, this, &BackupBrowser::on_CopyPath);
    connect(menu->addAction(QCoreApplication::translate("BackupBrowser", "Copy Backup Content")), &QAction::triggered, this, &BackupBrowser::on_CopyContent);
}

void BackupBrowser::ListBackups()
{
    QDir dir = handler->folder;
    dir.setFilter(QDir::Files);
    // showEvent takes the last row, so this order decides which backup is preselected.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    backups.clear();
    QStringList rows;
    const QLocale locale;
    for (const QFileInfo &file : dir.entryInfoList()) {
        // A file without a timestamp name is left out of backups and rows alike, which keeps their
        // indexes equal.
        const QString when = BackupTimestampName(file);
        if (when.isEmpty())
            continue;
        backups << file;
        // In an English locale 1536 bytes show as "1.50 KiB".
        rows << QStringLiteral("%1 (%2)").arg(when, locale.formattedDataSize(file.size(), 2, QLocale::DataSizeIecFormat));
    }
    // Holds back currentRowChanged while the rows are replaced, so the refill itself doesn't touch
    // the details or selectedPath.
    const QSignalBlocker quiet(ui.lstBackups);
    ui.lstBackups->clear();
    ui.lstBackups->addItems(rows);
}

// The pointer leads into backups and holds until ListBackups refills it. With no current row,
// currentRow() is -1 and the result is null.
const QFileInfo *BackupBrowser::CurrentBackup() const
{
    const int row = ui.lstBackups->currentRow();
    return row >= 0 && row < backups.size() ? &backups.at(row) : nullptr;
}

void BackupBrowser::on_lstBackups_currentRowChanged(int row)
{
    if (row < 0 || row >= backups.size())
        return;
    ui.txtBackupDetails->setHtml(handler->Describe(backups.at(row)));
    // Set by selection alone, so it is filled after Cancel too; the caller must look at the
    // dialog's result first.
    selectedPath = backups.at(row).absoluteFilePath();
}

void BackupBrowser::on_contextMenu(const QPoint &position)
{
    // popup() returns at once; the copy slots read the current row when an entry is chosen.
    menu->popup(ui.lstBackups->mapToGlobal(position));
}

void BackupBrowser::on_CopyPath()
{
    if (const QFileInfo *file = CurrentBackup())
        QApplication::clipboard()->setText(file->absoluteFilePath());
}

void BackupBrowser::on_CopyContent()
{
    const QFileInfo *file = CurrentBackup();
    if (!file)
        return;
    QFile in(file->absoluteFilePath());
    // The whole file is read as UTF-8. One that can't be opened puts an empty text on the
    // clipboard.
    QApplication::clipboard()->setText(in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString());
}

void BackupBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (backups.isEmpty())
        return;
    // The row change this causes replaces the notice with the details and sets selectedPath.
    ui.lstBackups->setCurrentRow(backups.size() - 1);
    ui.lstBackups->scrollToBottom();
}
