#pragma once

#include "core/platform/UpdateCheck.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

class Ui_CheckForUpdatesDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// The Help menu's update check: shows the progress and the result, and on Yes opens the
// offered https download in the browser.
class CheckForUpdatesDialog : public QDialog
{
    Q_OBJECT

public:
    // server: "https://host[:port]"; the preference "UpdateServer" when empty.
    explicit CheckForUpdatesDialog(QWidget *parent = nullptr, const QString &server = QString());
    ~CheckForUpdatesDialog() override;

    Ui_CheckForUpdatesDialog &Form() { return ui; }
    QString DownloadAddress() const { return download; }
    UpdateRequest *Request() const { return request; }
    // Starts a request for the address (the description's address when empty).
    bool StartRequest(const QUrl &address = QUrl());

private slots:
    void downloadFinished(bool ok, const QByteArray &body, const QString &error);
    void on_CheckForUpdatesDialog_accepted();
    void on_CheckForUpdatesDialog_rejected();

private:
    Ui_CheckForUpdatesDialog ui;
    UpdateRequest *request = nullptr;
    QString download;
};
