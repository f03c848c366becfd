#pragma once

#include <QByteArray>
#include <QDockWidget>

#include <functional>

class Protocol;
class QPushButton;
class QTreeWidget;

// The "File List" dock for controllers that keep job files: list, upload, start (or
// queue), delete and run-time of the stored files, all through the current protocol.
class LaserFilesWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit LaserFilesWidget(QWidget *parent = nullptr);

    void RefreshList();
    int SelectedIndex() const;
    QByteArray SelectedName() const;
    void UpdateRunButton();
    // The list and its buttons follow enabled; Run and Upload stay shown and usable.
    void SetFileListEnabled(bool enabled);
    void Retranslate();
    // The main window's upload of a job file to the controller.
    void SetUploadHandler(std::function<void()> handler) { upload = std::move(handler); }

    QWidget *container;
    QTreeWidget *twFiles;
    QPushButton *pbRefresh, *pbRun, *pbUpload, *pbDelete, *pbCalcTime, *pbDownload, *pbDeleteAll;

private slots:
    void on_pbRefresh_clicked();
    void on_pbUpload_clicked();
    void on_twFiles_itemSelectionChanged();
    void on_pbDelete_clicked();
    void on_pbRun_clicked();
    void on_pbDeleteAll_clicked();
    void on_pbCalcTime_clicked();

private:
    bool StillListed(int index, const QByteArray &name);
    // The selected file by its listed position or by its listed name; false when nothing
    // was asked of the controller or it refused.
    bool ActOnSelected(const std::function<bool(Protocol *, int)> &byIndex,
                       const std::function<bool(Protocol *, const QString &)> &byName);

    std::function<void()> upload;
};
