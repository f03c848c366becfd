/*
 * Lists the files stored on the controller in a tree and turns button clicks into calls on the
 * current protocol. The protocol is fetched from App() again at each use, because it may be null
 * or have been replaced. RefreshList fills the rows and keeps each raw file name with its row; the
 * commands later read name and position back from there. A protocol that addresses files by
 * position has the position checked against a new listing before a selected file is run, timed or
 * deleted. Upload, delete and time calculation end in RefreshList, so the tree shows the
 * controller's state again.
 */
#include "ui/machine/LaserFilesWidget.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "ui/machine/MachineLooks_p.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role, used on column 1, for the file name as raw bytes, kept apart from the text shown
// there.
const int kNameRole = Qt::UserRole + 1;

using machinelooks::ResourceIcon;

// The name matters beyond styling: connectSlotsByName pairs it with the slot on_<name>_clicked.
// The text stays empty until Retranslate fills it.
QPushButton *Button(QWidget *parent, const char *name, const char *icon)
{
    auto *b = new QPushButton(ResourceIcon(icon), QString(), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(36);
    return b;
}

// Deleting is asked with Cancel as the default answer.
bool ConfirmDelete(QWidget *parent, const QString &title, const QString &text)
{
    // The question goes into the informative text, so the main text is empty. Escape counts as
    // Cancel and so gives false.
    QMessageBox box(QMessageBox::NoIcon, title, QString(), QMessageBox::Yes | QMessageBox::Cancel,
                    parent);
    box.setInformativeText(text);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setStyleSheet(QStringLiteral("QLabel{min-width: 300px;}"));
    return box.exec() == QMessageBox::Yes;
}

// Asks the system for the keys held right now instead of relying on the last event received. Both
// delete commands skip their question while Shift is down.
bool ShiftHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

// Blocks the thread first and handles waiting events afterwards. Other slots can run inside
// processEvents, so a caller must not rely on tree items it fetched before the call.
void Pause(int ms)
{
    QThread::msleep(ms);
    QCoreApplication::processEvents();
}

} // namespace

LaserFilesWidget::LaserFilesWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("LaserFilesWidget"));
    resize(373, 347);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *outer = new QVBoxLayout(contents);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    container = new QWidget(contents);
    container->setObjectName(QStringLiteral("container"));
    outer->addWidget(container);
    auto *v = new QVBoxLayout(container);
    v->setSpacing(2);
    v->setContentsMargins(3, 2, 3, 2);
    twFiles = new QTreeWidget(container);
    twFiles->setObjectName(QStringLiteral("twFiles"));
    twFiles->setColumnCount(3);
    twFiles->setRootIsDecorated(false);
    twFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    twFiles->setColumnWidth(0, 50);
    twFiles->setColumnWidth(1, 100);
    twFiles->setColumnWidth(2, 100);
    v->addWidget(twFiles);
    auto *group = new QGroupBox(container);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(3, 2, 3, 2);
    pbRefresh = Button(group, "pbRefresh", ":/res/icons/refresh-256.png");
    pbRun = Button(group, "pbRun", ":/res/icons/play-128.png");
    pbUpload = Button(group, "pbUpload", ":/res/icons/arrow-up-6-128.svg");
    pbDelete = Button(group, "pbDelete", ":/res/icons/delete-128.png");
    pbCalcTime = Button(group, "pbCalcTime", ":/res/icons/time-8-128.png");
    pbDownload = Button(group, "pbDownload", ":/res/icons/arrow-down-6-128.svg");
    pbUpload->setIconSize(QSize(20, 20));
    pbDownload->setIconSize(QSize(20, 20));
    grid->addWidget(pbRefresh, 0, 0);
    grid->addWidget(pbRun, 0, 1);
    grid->addWidget(pbUpload, 0, 2);
    grid->addWidget(pbDelete, 1, 0);
    grid->addWidget(pbCalcTime, 1, 1);
    grid->addWidget(pbDownload, 1, 2);
    v->addWidget(group);
    auto *group2 = new QGroupBox(container);
    group2->setObjectName(QStringLiteral("groupBox_2"));
    auto *row = new QHBoxLayout(group2);
    row->setSpacing(2);
    row->setContentsMargins(2, 1, 2, 1);
    pbDeleteAll = Button(group2, "pbDeleteAll", ":/res/icons/delete-128.png");
    row->addStretch(2);
    row->addWidget(pbDeleteAll, 1);
    v->addWidget(group2);
    setWidget(contents);
    // These four act on a selected file and nothing is selected yet.
    for (QPushButton *b : {pbRun, pbDelete, pbCalcTime, pbDownload})
        b->setEnabled(false);
    pbDownload->hide();
    // Sets the texts of the buttons through their pointers, so it can run only after all of them
    // exist.
    Retranslate();
    // Searches the children by object name, so it has to come after every widget is created and
    // named; a widget added below this line would stay unconnected.
    QMetaObject::connectSlotsByName(this);
}

void LaserFilesWidget::Retranslate()
{
    setWindowTitle(tr("File List"));
    twFiles->setHeaderLabels({tr(" # "), tr("Name", "name of file on laser"),
                              tr("Info", "info about file on laser")});
    pbRefresh->setText(tr("Refresh"));
    pbUpload->setText(tr("Upload"));
    pbDelete->setText(tr("Delete"));
    pbCalcTime->setText(tr("Calc Time"));
    pbDownload->setText(tr("Download"));
    pbDeleteAll->setText(tr("Delete All Files"));
    // The Run text depends on the protocol as well as on the language, so it has its own method.
    UpdateRunButton();
}

void LaserFilesWidget::RefreshList()
{
    Protocol *p = App().CurrentProtocol;
    if (!p)
        return;
    ControllerFileList files;
    // A failed listing returns before the tree is cleared, so the rows of the last good listing
    // stay.
    if (!p->ListFiles(files, 1))
        return;
    twFiles->clear();
    for (int i = 0; i < files.size(); ++i) {
        auto *item = new QTreeWidgetItem(twFiles);
        // The shown number counts from 1, while positions sent to the controller count from 0: the
        // row shown as 1 is index 0.
        item->setText(0, QString::asprintf("%d", i + 1));
        item->setText(1, QString::fromLatin1(files[i].name));
        item->setText(2, QString::fromLatin1(files[i].info));
        // The controller's own bytes, so a command names exactly what was listed.
        item->setData(1, kNameRole, files[i].name);
    }
    for (int c = 0; c < 3; ++c)
        twFiles->resizeColumnToContents(c);
}

// Zero-based row, which equals the position in the last listing because the rows are added in that
// order. Gives -1 without a selection; with several rows selected it takes the first one Qt
// returns.
int LaserFilesWidget::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = twFiles->selectedItems();
    return selected.isEmpty() ? -1 : twFiles->indexOfTopLevelItem(selected.first());
}

// Returns the stored bytes and not the displayed text, so StillListed can compare them directly
// with a new listing. Empty means that nothing is selected.
QByteArray LaserFilesWidget::SelectedName() const
{
    const QList<QTreeWidgetItem *> selected = twFiles->selectedItems();
    return selected.isEmpty() ? QByteArray() : selected.first()->data(1, kNameRole).toByteArray();
}

// Only the label differs between models; the click runs the same code. The label does not follow a
// change of protocol by itself, so this must be called again after one.
void LaserFilesWidget::UpdateRunButton()
{
    Protocol *p = App().CurrentProtocol;
    if (p && p->GetName() == QLatin1String("Vantorex 3"))
        pbRun->setText(tr("Queue", "Queue selected file for execution"));
    else
        pbRun->setText(tr("Start", "Start running selected file"));
}

void LaserFilesWidget::SetFileListEnabled(bool enabled)
{
    container->setEnabled(enabled);
    for (QPushButton *b : {pbRun, pbUpload}) {
        b->setVisible(true);
        b->setEnabled(true);
    }
}

// Lists the files again and compares one entry. If "b" was listed at index 1 and the file at index
// 0 has since gone, "b" now sits at index 0, the comparison at index 1 fails and the command is
// dropped. A listing that fails is treated like a changed one.
bool LaserFilesWidget::StillListed(int index, const QByteArray &name)
{
    // A controller addressed by position: the position must still hold the file the user
    // saw, or the command would act on another one.
    Protocol *p = App().CurrentProtocol;
    ControllerFileList files;
    // The order counts: ListFiles must fill files before its size is tested, and the range test
    // must precede the access.
    if (p && p->ListFiles(files, 0) && index >= 0 && index < files.size()
        && files[index].name == name)
        return true;
    AskYesNo(tr("File list changed"),
             tr("The files on the controller have changed since they were listed. Check the list and try again."),
             false, true);
    return false;
}

void LaserFilesWidget::on_pbRefresh_clicked() { RefreshList(); }

void LaserFilesWidget::on_pbUpload_clicked()
{
    // The handler is optional; the list is read again with or without it.
    if (upload)
        upload();
    RefreshList();
}

void LaserFilesWidget::on_twFiles_itemSelectionChanged()
{
    // Delete works on many rows, while Run and Calc Time need exactly one, since ActOnSelected
    // uses just the first selected file.
    const int n = twFiles->selectedItems().size();
    Protocol *p = App().CurrentProtocol;
    pbDelete->setEnabled(n >= 1);
    pbRun->setEnabled(n == 1);
    pbCalcTime->setEnabled(n == 1 && p && p->SupportsFileTimeCalc());
    pbDownload->setEnabled(n == 1 && p && p->SupportsFileDownload());
}

// Picks the way of addressing that the protocol supports, so callers pass both variants and
// exactly one at most is called.
bool LaserFilesWidget::ActOnSelected(const std::function<bool(Protocol *, int)> &byIndex,
                                     const std::function<bool(Protocol *, const QString &)> &byName)
{
    Protocol *p = App().CurrentProtocol;
    const QByteArray name = SelectedName();
    if (!p || name.isEmpty())
        return false;
    // A name identifies the file by itself, so this path needs no new listing. Latin-1 maps each
    // byte to one character, so no byte of the name is lost.
    if (!p->FilesByIndex())
        return byName(p, QString::fromLatin1(name));
    const int index = SelectedIndex();
    // The position is used only if the check passes; otherwise the user has already been told and
    // the result is false.
    return StillListed(index, name) && byIndex(p, index);
}

void LaserFilesWidget::on_pbRun_clicked()
{
    ActOnSelected([](Protocol *p, int i) { return p->RunFileByIndex(i); },
                  [](Protocol *p, const QString &n) { return p->RunFileByName(n); });
}

void LaserFilesWidget::on_pbDelete_clicked()
{
    Protocol *p = App().CurrentProtocol;
    QList<QTreeWidgetItem *> selected = twFiles->selectedItems();
    if (!p || selected.isEmpty())
        return;
    if (!ShiftHeld()) {
        const QString text = selected.size() == 1
            ? tr("Are you sure you want to delete '%1'?").arg(selected.first()->text(1))
            : tr("Are you sure you want to delete the selected files?");
        if (!ConfirmDelete(window(), tr("Delete file(s)?"), text))
            return;
    }
    // Highest position first, so the positions of the rest stay as listed.
    QVector<QPair<int, QByteArray>> rows;
    // Positions and names are copied out before the first deletion, because Pause handles events
    // and the tree may be refilled meanwhile.
    for (QTreeWidgetItem *item : selected)
        rows.append({twFiles->indexOfTopLevelItem(item), item->data(1, kNameRole).toByteArray()});
    // Rows 1, 3 and 4 are deleted as 4, 3, 1. Starting with 1 would move the file at 3 to 2, and
    // StillListed would then refuse the next step.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QPair<int, QByteArray> &a, const QPair<int, QByteArray> &b) {
                         return a.first > b.first;
                     });
    for (const auto &row : rows) {
        bool deleted;
        // By position, the controller is listed again for every single file, directly before its
        // deletion.
        if (p->FilesByIndex())
            deleted = StillListed(row.first, row.second) && p->DeleteFileByIndex(row.first);
        else
            deleted = p->DeleteFileByName(QString::fromLatin1(row.second));
        Pause(100);
        // The first failure ends the loop, so the remaining files are kept. The refresh below then
        // shows which ones are left.
        if (!deleted)
            break;
    }
    RefreshList();
}

void LaserFilesWidget::on_pbDeleteAll_clicked()
{
    Protocol *p = App().CurrentProtocol;
    if (!p)
        return;
    // Shift is tested first, so the question is not even built when it is held. The selection
    // plays no part here.
    if (!ShiftHeld()
        && !ConfirmDelete(this, tr("Delete all files?", "delete all the files hosted on your laser?"),
                          tr("Are you sure you want to delete all hosted files?")))
        return;
    p->DeleteAllFiles();
    RefreshList();
}

void LaserFilesWidget::on_pbCalcTime_clicked()
{
    // ActOnSelected makes the same test, but without this one the pause and the refresh would run
    // even with nothing selected.
    if (!App().CurrentProtocol || SelectedName().isEmpty())
        return;
    ActOnSelected([](Protocol *p, int i) { return p->CalcFileTimeByIndex(i); },
                  [](Protocol *p, const QString &n) { return p->CalcFileTimeByName(n); });
    // A calculated time can reach the Info column only through a new listing, so the list is read
    // again after a short wait.
    Pause(200);
    RefreshList();
}
