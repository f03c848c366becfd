#pragma once

#include "core/platform/BuildInfo.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The update check: the description file on the program's own update server, the rules
// that decide whether it offers something, and the request that fetches it.
namespace UpdateCheck {

constexpr quint32 BuildTime = BuildInfo::BuildTime;
// Path of the description on the update server.
extern const char *const DescriptionPath;
// Most bytes a description (or a redirect page) may have.
constexpr int MaxReplyBytes = 1 << 20;
// Most redirect pages followed for one check.
constexpr int MaxRedirects = 5;

// Numeric comparison of dotted versions: each part is compared as a number ("1.10.0" is
// newer than "1.6.03"), a missing part counts as 0, and text behind a part's digits is
// compared as text when the numbers are equal. Negative, zero or positive.
int CompareVersions(const QString &a, const QString &b);

// The address that a redirect page names: the text in double quotes after the first
// upper-case `<A HREF=`; empty when there is none.
QString FindRedirectAddress(const QByteArray &page);

// The description's address on a server ("https://host[:port]").
QUrl DescriptionAddress(const QString &server);
// Only https addresses on the server's own host and port are fetched.
bool IsServerAddress(const QUrl &url, const QUrl &server);
// Only https download addresses are handed to the browser.
bool IsSafeDownloadAddress(const QString &address);

// The stored day of a check: year x 1000 + day of the year, so that the same day of a
// later year counts as a new day.
int CheckDay(const QDate &date);

// Whether the automatic check runs at this start: switched on, the help dialog not due,
// a device configured, and not yet run today.
bool AutomaticCheckDue(bool autoCheck, bool helpDue, int deviceCount, int lastCheckDay, const QDate &today);

// Certificates every request trusts in place of the system's when not empty (a private
// update server, and tests).
void SetTrustedCertificates(const QList<QSslCertificate> &certificates);

struct Decision
{
    enum Kind { Nothing, UpToDate, NewerVersion, CriticalPatch };
    Kind kind = Nothing;
    QString version;      // the server's version
    QString file;         // the installer's address (may be empty)
    quint32 date = 0;     // the release's time
    QString parseError;   // set when the description is no JSON
    bool unsafeFile = false; // "file" named another scheme than https and was dropped
};

// Reads a description and decides against the running version and build time.
Decision Decide(const QByteArray &description, const QString &currentVersion,
                quint32 buildTime = BuildTime);

// Offer texts, as the Check for Updates dialog (dialog) or the main window's check shows them.
QString OfferText(const Decision &d, bool dialog);
QString UpToDateText(const QString &currentVersion, bool dialog);
QString BrowserNoteText(bool dialog);

} // namespace UpdateCheck

// One update check: fetches the description (following redirect pages on the same
// server), then reports once through finished. Runs on the event loop, never blocks.
class UpdateRequest;

// The automatic check of the main window: silent unless it has something to offer, then
// asks with AskYesNo and opens the https download in the browser.
class AutomaticUpdateCheck : public QObject
{
    Q_OBJECT

public:
    AutomaticUpdateCheck(const QString &server, const QString &currentVersion, QObject *parent = nullptr);
    // False when a check runs already (logs "CFU already active") or the server is refused.
    bool Start();
    UpdateRequest *Request() const { return request; }

signals:
    void done(const UpdateCheck::Decision &decision);

private:
    void Finished(bool ok, const QByteArray &body, const QString &error);

    UpdateRequest *request;
    QString version;
};

class UpdateRequest : public QObject
{
    Q_OBJECT

public:
    // logPrefix starts every log line ("CFU: " for the automatic check).
    UpdateRequest(const QString &server, const QString &logPrefix, QObject *parent = nullptr);
    ~UpdateRequest() override;

    // Certificates to trust in place of the system's (tests); empty keeps the default.
    void SetSslConfiguration(const QSslConfiguration &config) { ssl = config; sslSet = true; }
    // False when a request runs already or the address is refused.
    bool Start(const QUrl &address);
    bool Start() { return Start(UpdateCheck::DescriptionAddress(server.toString())); }
    bool Running() const { return reply != nullptr; }

signals:
    // ok: the description arrived (body holds it); otherwise error says why.
    void finished(bool ok, const QByteArray &body, const QString &error);

private slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadHttpReadyRead();
    void downloadFinished();
    void downloadError();
    void downloadSSLError();

private:
    void Release();
    void Fail(const QString &error);

    QUrl server;
    QString logPrefix;
    QSslConfiguration ssl;
    bool sslSet = false;
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QByteArray buffer;
    QString failure;
    int redirects = 0;
    bool tooLarge = false;
};
