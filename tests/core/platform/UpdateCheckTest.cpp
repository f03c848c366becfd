// The update check's rules, and real requests against an HTTPS server on 127.0.0.1.
#include "core/platform/UpdateCheck.h"
#include "tests/support/LocalHttpsServer.h"
#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using UpdateCheck::Decision;

// Passed to Decide as the installed version. Its leading zero has no weight: 1.6.03 equals 1.6.3.
const QString kVersion = QStringLiteral("1.6.03");

// Builds the JSON text of an update description. A negative date leaves the member out, while 0 is
// written. The strings go in without escaping, so they must not hold quotes or backslashes. With
// "1.7.0", an address and 5, the text ends in ,"date":5}}.
QByteArray Description(const char *ver, const char *file, qint64 date = -1)
{
    QByteArray d = QByteArray("{\"win64\":{\"ver\":\"") + ver + "\",\"file\":\"" + file + "\"";
    if (date >= 0)
        d += ",\"date\":" + QByteArray::number(date);
    return d + "}}";
}

TEST(UpdateCheck, VersionsCompareNumerically)
{
    // Parts compare as numbers, so 1.10.0 is above 1.6.03 because 10 > 6. A missing part counts as
    // 0, which makes 1.6 equal to 1.6.0, and a letter at the end puts a version after the one
    // without it.
    const struct { const char *a, *b; int order; } cases[] = {
        {"1.10.0", "1.6.03", 1}, {"1.6.03", "1.6.3", 0}, {"1.6.04", "1.6.03", 1},
        {"1.6", "1.6.0", 0},     {"2.0", "1.99.99", 1},  {"1.6.03", "1.6.03a", -1},
        {"0.9", "1.0", -1},      {"1.6.03b", "1.6.03a", 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(UpdateCheck::CompareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.order) << c.a << " " << c.b;
        // The swapped pair has to give the opposite sign.
        EXPECT_EQ(UpdateCheck::CompareVersions(QLatin1String(c.b), QLatin1String(c.a)), -c.order) << c.b << " " << c.a;
    }
}

TEST(UpdateCheck, DecidesOffersFromTheDescription)
{
    const quint32 t = UpdateCheck::BuildTime;
    // With equal versions the date decides, and it must be later than the build time: t + 1 is a
    // critical patch, while t itself or no date is up to date. An older version is not offered
    // however late its date. A missing file member, a version that is not a string, or a win64
    // member that is missing or no object gives Nothing.
    const struct { QByteArray body; Decision::Kind kind; } cases[] = {
        {Description("1.6.04", "https://dl.example/setup.exe"), Decision::NewerVersion},
        {Description("1.10.0", "https://dl.example/setup.exe"), Decision::NewerVersion},
        {Description("1.6.03", "https://dl.example/p.exe", t + 1), Decision::CriticalPatch},
        {Description("1.6.03", "https://dl.example/p.exe", t), Decision::UpToDate},
        {Description("1.6.03", "https://dl.example/p.exe"), Decision::UpToDate},
        {Description("1.5.99", "https://dl.example/old.exe", t + 100000), Decision::UpToDate},
        {"{\"win64\":{\"ver\":\"9.0\"}}", Decision::Nothing},
        {"{\"win64\":{\"ver\":9,\"file\":\"\"}}", Decision::Nothing},
        {"{\"win64\":[1]}", Decision::Nothing},
        {"{\"mac\":{\"ver\":\"9.0\",\"file\":\"\"}}", Decision::Nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateCheck::Decide(c.body, kVersion).kind, c.kind) << c.body.constData();

    // Text that is not JSON also gives Nothing, but parseError tells why.
    const Decision broken = UpdateCheck::Decide("<html>nope", kVersion);
    EXPECT_EQ(broken.kind, Decision::Nothing);
    EXPECT_FALSE(broken.parseError.isEmpty());

    const Decision offer = UpdateCheck::Decide(Description("1.7.0", "https://dl.example/s.exe", 5), kVersion);
    EXPECT_EQ(offer.file, QStringLiteral("https://dl.example/s.exe"));
    EXPECT_EQ(offer.date, 5u);
    EXPECT_EQ(UpdateCheck::OfferText(offer, false),
              QStringLiteral("A newer version (1.7.0) is available - would you like to download it?"));
}

TEST(UpdateCheck, OnlyHttpsDownloadsAreKept)
{
    // Anything but an https address is dropped, including a bare file name. The newer version is
    // still reported, with an empty file and unsafeFile set, so a caller cannot tell from kind
    // alone that there is something to download.
    for (const char *file : {"http://dl.example/setup.exe", "file:///bin/sh", "javascript:alert(1)",
                             "ftp://dl.example/x", "setup.exe"}) {
        const Decision d = UpdateCheck::Decide(Description("2.0", file), kVersion);
        EXPECT_EQ(d.kind, Decision::NewerVersion) << file;
        EXPECT_TRUE(d.file.isEmpty()) << file;
        EXPECT_TRUE(d.unsafeFile) << file;
    }
    // An empty address is merely absent and does not count as unsafe.
    EXPECT_FALSE(UpdateCheck::Decide(Description("2.0", ""), kVersion).unsafeFile);
}

TEST(UpdateCheck, RedirectPagesAndAddresses)
{
    // Only the capital form <A HREF="..."> is taken as a redirect. The small-letter form, an empty
    // address and a JSON body all give an empty result.
    EXPECT_EQ(UpdateCheck::FindRedirectAddress("<html><A HREF=\"https://h/x.json\">here</A>"),
              QStringLiteral("https://h/x.json"));
    EXPECT_TRUE(UpdateCheck::FindRedirectAddress("<a href=\"https://h/x.json\">").isEmpty());
    EXPECT_TRUE(UpdateCheck::FindRedirectAddress("<A HREF=\"\">").isEmpty());
    EXPECT_TRUE(UpdateCheck::FindRedirectAddress("{\"win64\":{}}").isEmpty());

    // An address belongs to the server when scheme, host and port agree. Capital letters in the
    // host make no difference, and a written :443 equals the https default. User information in
    // the address leads to refusal even on the right host.
    const QUrl server(QStringLiteral("https://update.example.com"));
    EXPECT_TRUE(UpdateCheck::IsServerAddress(QUrl(QStringLiteral("https://update.example.com/a.json")), server));
    EXPECT_TRUE(UpdateCheck::IsServerAddress(QUrl(QStringLiteral("https://UPDATE.example.com:443/a")), server));
    for (const char *bad : {"http://update.example.com/a.json", "https://evil.example/a.json",
                            "https://update.example.com:8443/a", "https://u:p@update.example.com/a",
                            "file:///etc/passwd"})
        EXPECT_FALSE(UpdateCheck::IsServerAddress(QUrl(QLatin1String(bad)), server)) << bad;
    // Plain http is refused even when the server itself is given with http.
    EXPECT_FALSE(UpdateCheck::IsServerAddress(QUrl(QStringLiteral("http://h/a")), QUrl(QStringLiteral("http://h"))));
    EXPECT_EQ(UpdateCheck::DescriptionAddress(QStringLiteral("https://u.example:8443")).toString(),
              QStringLiteral("https://u.example:8443/KerfXpertSoftware/deployment/master/currentversion.json"));
}

TEST(UpdateCheck, StoredDayKeepsTheYear)
{
    EXPECT_NE(UpdateCheck::CheckDay(QDate(2025, 3, 1)), UpdateCheck::CheckDay(QDate(2026, 3, 1)));
    // 2024 is a leap year, so its last day is number 366 and that of 2025 is 365.
    EXPECT_NE(UpdateCheck::CheckDay(QDate(2024, 12, 31)), UpdateCheck::CheckDay(QDate(2025, 12, 31)));
    // The year stands in front and the day fills the last three digits: 2026 * 1000 + 2 = 2026002.
    EXPECT_EQ(UpdateCheck::CheckDay(QDate(2026, 1, 2)), 2026002);
}

// done stays false when a request was refused at the start or ran into the time limit. That
// differs from a request that finished with ok false.
struct Result
{
    bool done = false, ok = false;
    QByteArray body;
    QString error;
};

// Runs one request to its end (or a 20 s safety limit).
Result RunRequest(UpdateRequest &request, const QUrl &address = QUrl())
{
    Result r;
    QEventLoop loop;
    // The loop is the context object, so the connection ends when the loop is destroyed. This
    // matters because one request is run several times in a test, and the lambda refers to locals
    // of this call.
    QObject::connect(&request, &UpdateRequest::finished, &loop,
                     [&](bool ok, const QByteArray &body, const QString &error) {
                         r = {true, ok, body, error};
                         loop.quit();
                     });
    // Without an address the request starts at the server's own description.
    const bool started = address.isEmpty() ? request.Start() : request.Start(address);
    if (!started)
        return r;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return r;
}

// Runs an HTTPS server with a certificate of its own for each test. The server is a member and so
// is made before SetUp, where a skip also keeps the test body from running.
struct HttpsRig : ::testing::Test
{
    void SetUp() override
    {
        if (!server.Ready())
            GTEST_SKIP() << "openssl could not make a test certificate";
    }
    kxtest::LocalHttpsServer server{kxtest::MakeTempFolder(QStringLiteral("https"))};
    const QString path = QString::fromLatin1(UpdateCheck::DescriptionPath);
};

TEST_F(HttpsRig, FetchesTheDescriptionAndOffersTheNewerVersion)
{
    server.Serve(path, Description("1.10.0", "https://127.0.0.1/setup.exe"));
    UpdateRequest request(server.Origin(), QStringLiteral("CFU: "));
    // The certificate is known only through this configuration; a request without it fails, as a
    // test further down shows.
    request.SetSslConfiguration(server.CaConfiguration());
    const Result r = RunRequest(request);
    ASSERT_TRUE(r.done);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const Decision d = UpdateCheck::Decide(r.body, kVersion);
    EXPECT_EQ(d.kind, Decision::NewerVersion);
    EXPECT_EQ(d.file, QStringLiteral("https://127.0.0.1/setup.exe"));
    EXPECT_FALSE(request.Running());
}

TEST_F(HttpsRig, FollowsRedirectPagesOnItsOwnServerOnly)
{
    // The chain uses both kinds of link: the first page gives a full address on this server, the
    // second only a path. The last step serves the installed version with a date one past the
    // build time, which makes it a critical patch.
    const QString second = QStringLiteral("/second.html");
    server.Serve(path, "<HTML><A HREF=\"" + server.Origin().toLatin1() + second.toLatin1() + "\">moved</A>");
    server.Serve(second, "<A HREF=\"/final.json\">again</A>");
    server.Serve(QStringLiteral("/final.json"), Description("1.6.03", "http://127.0.0.1/setup.exe", UpdateCheck::BuildTime + 1));
    UpdateRequest request(server.Origin(), QString());
    request.SetSslConfiguration(server.CaConfiguration());
    const Result r = RunRequest(request);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.Requests(), (QList<QString>{path, second, QStringLiteral("/final.json")}));
    const Decision d = UpdateCheck::Decide(r.body, kVersion);
    EXPECT_EQ(d.kind, Decision::CriticalPatch);
    EXPECT_TRUE(d.unsafeFile) << "the http link was kept";

    // The same path now answers with a link to another host. The request must end with an error
    // that names this host.
    server.Serve(path, "<A HREF=\"https://elsewhere.example/x.json\">x</A>");
    const Result away = RunRequest(request);
    ASSERT_TRUE(away.done);
    EXPECT_FALSE(away.ok);
    EXPECT_TRUE(away.error.contains(QStringLiteral("elsewhere.example")));

    // The page links to itself. done has to be true, so the request gives up by itself and is not
    // merely cut off by the 20 s limit.
    server.Serve(path, "<A HREF=\"" + path.toLatin1() + "\">loop</A>");
    const Result loop = RunRequest(request);
    ASSERT_TRUE(loop.done);
    EXPECT_FALSE(loop.ok);
}

TEST_F(HttpsRig, RefusesUntrustedCertificatesAndPlainHttp)
{
    server.Serve(path, Description("9.0", "https://127.0.0.1/setup.exe"));
    // No SSL configuration is set, so the server's certificate is unknown to this request. It has
    // to finish with a failure and hand over no body.
    UpdateRequest untrusted(server.Origin(), QString());
    const Result r = RunRequest(untrusted);
    ASSERT_TRUE(r.done);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());

    // Start() itself returns false for a plain http server, so there is no finished signal to wait
    // for.
    UpdateRequest plain(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), QString());
    EXPECT_FALSE(plain.Start());
    UpdateRequest https(server.Origin(), QString());
    // The address handed to Start is checked too, even though the request's own server uses https.
    EXPECT_FALSE(https.Start(QUrl(QStringLiteral("http://127.0.0.1/a.json"))));
}

TEST_F(HttpsRig, ASecondStartWhileRunningIsRefused)
{
    server.Serve(path, Description("1.0", ""));
    UpdateRequest request(server.Origin(), QStringLiteral("CFU: "));
    request.SetSslConfiguration(server.CaConfiguration());
    ASSERT_TRUE(request.Start());
    EXPECT_TRUE(request.Running());
    // The refused second call must not disturb the first request, which still runs to its end
    // below.
    EXPECT_FALSE(request.Start());
    QEventLoop loop;
    // Connecting after Start() is early enough, as the answer from the network is handled only
    // once the event loop runs.
    QObject::connect(&request, &UpdateRequest::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(request.Running());
}

} // namespace
