/*
 * Fetches a small JSON description from the program's update server and decides whether it offers
 * a newer version or a patch. UpdateRequest builds the address, collects the reply into a buffer,
 * follows redirects named inside the page, and reports through its finished signal.
 * AutomaticUpdateCheck passes the body to Decide, then logs the outcome or asks the user and opens
 * the browser. A non-null reply marks a request in progress, so it must be released before the
 * next Start, including the one made for a redirect.
 */
#include "core/platform/DesktopServices.h"
#include "core/platform/UpdateCheck.h"

#include "core/base/GlobalFlags.h"

#include "core/platform/AskYesNo.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

namespace UpdateCheck {

const char *const DescriptionPath = "/KerfXpertSoftware/deployment/master/currentversion.json";

namespace {

struct VersionPart
{
    qulonglong number = 0;
    QString rest;
};

// Splits one dotted part into its leading ASCII digits and the remaining text: "03" gives 3 and
// "", "6b2" gives 6 and "b2", "beta" gives 0 and "beta".
VersionPart SplitPart(const QString &part)
{
    VersionPart p;
    int i = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the limit of 128.
    while (i < part.size() && part.at(i).isDigit() && part.at(i).unicode() < 128) {
        // Absurdly long digit runs saturate instead of wrapping.
        const qulonglong digit = qulonglong(part.at(i).unicode() - '0');
        // The test divides instead of multiplying so that it cannot overflow itself. Once
        // saturated, the number stays at the maximum for all further digits.
        p.number = p.number > (~0ull - digit) / 10 ? ~0ull : p.number * 10 + digit;
        ++i;
    }
    p.rest = part.mid(i);
    return p;
}

} // namespace

// The first differing part decides. "1.10.0" against "1.6.03" compares 1 with 1, then 10 with 6,
// and returns 1 without reading the third part.
int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const int n = qMax(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        // A default VersionPart stands in for a missing part, so "1.2" equals "1.2.0" but is older
        // than "1.2.0b", whose text sorts after the empty one.
        const VersionPart x = i < pa.size() ? SplitPart(pa.at(i)) : VersionPart();
        const VersionPart y = i < pb.size() ? SplitPart(pb.at(i)) : VersionPart();
        if (x.number != y.number)
            return x.number < y.number ? -1 : 1;
        const int c = x.rest.compare(y.rest);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

QString FindRedirectAddress(const QByteArray &page)
{
    static const QByteArray anchor("<A HREF=\"");
    const int at = page.indexOf(anchor);
    if (at < 0)
        return QString();
    const int start = at + anchor.size();
    const int end = page.indexOf('"', start);
    // Covers both a missing closing quote (end is -1) and an empty address (end equals start).
    if (end <= start)
        return QString();
    return QString::fromUtf8(page.mid(start, end - start));
}

QUrl DescriptionAddress(const QString &server)
{
    QUrl url(server.trimmed());
    url.setPath(QString::fromLatin1(DescriptionPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Checked in UpdateRequest::Start for every address, and in downloadFinished for redirects so that
// they get their own error text. An address carrying a user name or password is refused.
bool IsServerAddress(const QUrl &url, const QUrl &server)
{
    return url.isValid() && server.isValid()
           && url.scheme() == QLatin1String("https") && server.scheme() == QLatin1String("https")
           && !url.host().isEmpty()
           && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
           && url.port(443) == server.port(443) && url.userInfo().isEmpty();
}

// Unlike IsServerAddress this accepts any host, since the installer may be stored elsewhere.
// Strict parsing rejects malformed addresses instead of repairing them.
bool IsSafeDownloadAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

namespace {
QList<QSslCertificate> &TrustedCertificates()
{
    // A function-local static is built on first use, so it does not depend on the order of static
    // initialisation.
    static QList<QSslCertificate> list;
    return list;
}
} // namespace

// Replaces the whole list. UpdateRequest::Start reads it each time, so a change affects requests
// started afterwards and not one already running.
void SetTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    TrustedCertificates() = certificates;
}

bool AutomaticCheckDue(bool autoCheck, bool helpDue, int deviceCount, int lastCheckDay, const QDate &today)
{
    // Compares for inequality, not order, so a clock set back to an earlier day also makes the
    // check due.
    return autoCheck && !helpDue && deviceCount > 0 && lastCheckDay != CheckDay(today);
}

int CheckDay(const QDate &date)
{
    // The factor 1000 leaves room for day numbers up to 366: day 34 of 2025 gives 2025034.
    return date.year() * 1000 + date.dayOfYear();
}

// Leaves kind at Nothing when the JSON does not parse or lacks the expected members; only a parse
// failure also sets parseError.
Decision Decide(const QByteArray &description, const QString &currentVersion, quint32 buildTime)
{
    Decision d;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(description, &error);
    if (error.error != QJsonParseError::NoError) {
        d.parseError = error.errorString();
        return d;
    }
    // object() is empty when the document is an array, so that case also ends at the isObject
    // test.
    const QJsonValue platform = doc.object().value(QLatin1String("win64"));
    if (!platform.isObject())
        return d;
    const QJsonObject o = platform.toObject();
    const QJsonValue ver = o.value(QLatin1String("ver"));
    const QJsonValue file = o.value(QLatin1String("file"));
    if (!ver.isString() || !file.isString())
        return d;
    d.version = ver.toString();
    d.file = file.toString();
    const QJsonValue date = o.value(QLatin1String("date"));
    if (date.isDouble()) {
        const double t = date.toDouble();
        // Converting a double outside the range of quint32 is undefined, so such values become 0.
        // A missing date stays 0 too, and with equal versions 0 never exceeds buildTime, which
        // means no patch is offered.
        d.date = t >= 0 && t < 4294967296.0 ? quint32(t) : 0;
    }
    // An empty address is allowed and does not set unsafeFile. A refused one is cleared, but the
    // version is still judged, so callers must check file before offering a download.
    if (!d.file.isEmpty() && !IsSafeDownloadAddress(d.file)) {
        d.file.clear();
        d.unsafeFile = true;
    }
    const int c = CompareVersions(d.version, currentVersion);
    // With equal versions the date decides: a release dated 2000 against a build time of 1000 is a
    // CriticalPatch, while one dated 1000 is UpToDate.
    if (c < 0 || (c == 0 && d.date <= buildTime))
        d.kind = Decision::UpToDate;
    else
        d.kind = c > 0 ? Decision::NewerVersion : Decision::CriticalPatch;
    return d;
}

// Each text lives in the context of the window that shows it: the main window's automatic
// check or the Check for Updates dialog.
QString OfferText(const Decision &d, bool dialog)
{
    if (d.kind == Decision::NewerVersion)
        return (dialog ? QCoreApplication::translate("CheckForUpdatesDialog", "A newer version (%1) is available - would you like to download it?")
                       : QCoreApplication::translate("MainWindow", "A newer version (%1) is available - would you like to download it?"))
            .arg(d.version);
    return (dialog ? QCoreApplication::translate("CheckForUpdatesDialog", "A critical patch update for your version (%1) is available\nWould you like to download it?")
                   : QCoreApplication::translate("MainWindow", "A critical patch update for your version (%1) is available\nWould you like to download it?"))
        .arg(d.version);
}

QString UpToDateText(const QString &currentVersion, bool dialog)
{
    return (dialog ? QCoreApplication::translate("CheckForUpdatesDialog", "Your version is up to date.")
                   : QCoreApplication::translate("MainWindow", "Your version is up to date."))
           + QStringLiteral(" (%1)").arg(currentVersion);
}

QString BrowserNoteText(bool dialog)
{
    return (dialog ? QCoreApplication::translate("CheckForUpdatesDialog", "The download will be handled by your browser. Please quit %1 and run the installer when the download completes.")
                   : QCoreApplication::translate("MainWindow", "The download will be handled by your browser. Please quit %1 and run the installer when the download completes."))
        .arg(QStringLiteral("KerfXpert"));
}

} // namespace UpdateCheck

// The request is a child of this object and is deleted with it.
AutomaticUpdateCheck::AutomaticUpdateCheck(const QString &server, const QString &currentVersion, QObject *parent)
    : QObject(parent), request(new UpdateRequest(server, QStringLiteral("CFU: "), this)), version(currentVersion)
{
    connect(request, &UpdateRequest::finished, this, &AutomaticUpdateCheck::Finished);
}

bool AutomaticUpdateCheck::Start()
{
    return request->Start();
}

// Emits done on every path, after any questions have been answered. A failed request reports a
// default Decision, whose kind is Nothing.
void AutomaticUpdateCheck::Finished(bool ok, const QByteArray &body, const QString &error)
{
    using UpdateCheck::Decision;
    Decision d;
    if (!ok) {
        emit done(d);
        return;
    }
    d = UpdateCheck::Decide(body, version);
    if (!d.parseError.isEmpty()) {
        qWarning().noquote() << QStringLiteral("CFU failed due to error:") << d.parseError
                             << QString::fromUtf8(body.left(2000));
    } else if (d.kind == Decision::UpToDate) {
        qInfo().noquote() << UpdateCheck::UpToDateText(version, false);
    } else if (d.kind != Decision::Nothing) {
        if (d.unsafeFile)
            qWarning().noquote() << QStringLiteral("CFU: refused a download address that is not https");
        const QString title = QCoreApplication::translate("MainWindow", "Check version");
        // Without an address nothing is asked, so an offer whose file was refused or empty reaches
        // listeners only through done.
        if (!d.file.isEmpty() && AskYesNo(title, UpdateCheck::OfferText(d, false), true, true)) {
            OpenOnDesktop(QUrl(d.file));
            AskYesNo(title, UpdateCheck::BrowserNoteText(false), false, true);
        }
    }
    emit done(d);
}

UpdateRequest::UpdateRequest(const QString &serverAddress, const QString &prefix, QObject *parent)
    : QObject(parent), server(serverAddress.trimmed()), logPrefix(prefix)
{
}

UpdateRequest::~UpdateRequest() = default; // the manager and its reply are children

// Used for the first address and again for each redirect. That is why the reset below leaves
// redirects alone: clearing it here would keep the limit from ever being reached.
bool UpdateRequest::Start(const QUrl &address)
{
    if (reply) {
        qInfo().noquote() << logPrefix + QStringLiteral("CFU already active");
        return false;
    }
    if (!UpdateCheck::IsServerAddress(address, server)) {
        qWarning().noquote() << logPrefix + QStringLiteral("refused update address")
                             << address.toString();
        return false;
    }
    buffer.clear();
    failure.clear();
    tooLarge = false;
    manager = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Stops Qt from following HTTP redirects itself, so that each further address goes through
    // downloadFinished and IsServerAddress.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A configuration set on this request wins over the shared certificates; with neither, Qt's
    // default applies.
    if (sslSet) {
        request.setSslConfiguration(ssl);
    } else if (!UpdateCheck::TrustedCertificates().isEmpty()) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(UpdateCheck::TrustedCertificates());
        request.setSslConfiguration(config);
    }
    reply = manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateRequest::downloadProgress);
    connect(reply, &QIODevice::readyRead, this, &UpdateRequest::downloadHttpReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateRequest::downloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &UpdateRequest::downloadError);
    connect(reply, &QNetworkReply::sslErrors, this, &UpdateRequest::downloadSSLError);
    return true;
}

void UpdateRequest::downloadProgress(qint64 received, qint64 total)
{
    qCDebug(lcKerfXpert).noquote() << logPrefix + QStringLiteral("downloaded") << received << "of" << total;
}

void UpdateRequest::downloadHttpReadyRead()
{
    if (!reply)
        return;
    buffer += reply->readAll();
    // Exactly 1048576 bytes are still accepted. tooLarge keeps later data from aborting a second
    // time.
    if (buffer.size() > UpdateCheck::MaxReplyBytes && !tooLarge) {
        tooLarge = true;
        // Must be set before abort, which makes the reply report a cancellation: downloadError
        // then finds failure filled and keeps this message. abort may also run downloadFinished
        // before it returns, so reply must not be used afterwards.
        failure = tr("The update server sent too much data.");
        reply->abort();
    }
}

void UpdateRequest::downloadError()
{
    // The first reason recorded wins; later errors of the same request are dropped.
    if (!reply || !failure.isEmpty())
        return;
    failure = reply->errorString();
    const QByteArray name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    qWarning().noquote() << logPrefix + QStringLiteral("A network error occurred: ")
                         << QString::fromLatin1(name) << "(" + failure + ")";
}

void UpdateRequest::downloadSSLError()
{
    // Certificate errors are never ignored: the request ends as a network error.
    if (reply)
        reply->abort();
}

// Uses deleteLater because it runs inside a slot called by the reply, which must outlive its own
// signal. Clearing the pointers at once makes Running false, lets Start accept a new request and
// turns late slot calls into no-ops.
void UpdateRequest::Release()
{
    if (reply)
        reply->deleteLater();
    if (manager)
        manager->deleteLater();
    reply = nullptr;
    manager = nullptr;
}

void UpdateRequest::Fail(const QString &error)
{
    buffer.clear();
    emit finished(false, QByteArray(), error);
}

void UpdateRequest::downloadFinished()
{
    if (!reply)
        return;
    // Makes sure a failed reply has a reason even when no earlier slot recorded one.
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        downloadError();
    // Read before Release clears reply; relative redirect addresses are resolved against it.
    const QUrl base = reply->url();
    Release();
    if (!failure.isEmpty()) {
        Fail(failure);
        return;
    }
    const QString redirect = UpdateCheck::FindRedirectAddress(buffer);
    if (!redirect.isEmpty()) {
        const QUrl next = base.resolved(QUrl(redirect));
        // The count is raised before the test, so with a limit of 5 the sixth redirect fails.
        if (++redirects > UpdateCheck::MaxRedirects) {
            Fail(tr("Too many redirects from the update server."));
            return;
        }
        if (!UpdateCheck::IsServerAddress(next, server)) {
            Fail(tr("The update server redirected to an address that is not its own: %1").arg(redirect));
            return;
        }
        buffer.clear();
        Start(next);
        return;
    }
    // Copied, and the state reset, before the signal, since a listener may start the next request
    // from its slot and so reuse buffer.
    const QByteArray body = buffer;
    buffer.clear();
    redirects = 0;
    emit finished(true, body, QString());
}
