// The update check, support data viewer, help and notes dialogs on real widgets.
#include "core/base/LaserEvent.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Profiles.h"
#include "core/platform/UpdateCheck.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/SupportData.h"
#include "tests/support/LocalHttpsServer.h"
#include "tests/support/LaserEventCounter.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/UrlRecorder.h"
#include "ui/dialogs/CheckForUpdatesDialog.h"
#include "ui/dialogs/HelpData.h"
#include "ui/dialogs/HelpDialog.h"
#include "ui/dialogs/NotesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

QStringList gNotices;
QStringList gLaunched;
bool RecordLaunch(const QString &, const QStringList &arguments)
{
    gLaunched = arguments;
    return true;
}

bool Record(const QString &title, const QString &text, bool, bool defaultYes)
{
    gNotices << title + QStringLiteral(": ") + text;
    return defaultYes;
}

struct UpdateDialogRig : ::testing::Test
{
    void SetUp() override
    {
        if (!server.Ready())
            GTEST_SKIP() << "openssl could not make a test certificate";
        UpdateCheck::SetTrustedCertificates({server.Certificate()});
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
        QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
        gNotices.clear();
        SetAskYesNoHandler(Record);
    }
    void TearDown() override
    {
        UpdateCheck::SetTrustedCertificates({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        SetAskYesNoHandler(nullptr);
    }
    // Waits until the dialog's request has ended.
    static void Settle(CheckForUpdatesDialog &d)
    {
        for (int i = 0; i < 400 && d.Request()->Running(); ++i)
            QTest::qWait(25);
        QTest::qWait(10);
    }
    static QDialogButtonBox::StandardButtons Buttons(CheckForUpdatesDialog &d)
    {
        return d.Form().buttonBox->standardButtons();
    }

    kxtest::LocalHttpsServer server{kxtest::MakeTempFolder(QStringLiteral("https"))};
    kxtest::UrlRecorder urls;
    const QString path = QString::fromLatin1(UpdateCheck::DescriptionPath);
};

TEST_F(UpdateDialogRig, OffersTheNewerVersionAndOpensItsDownload)
{
    server.Serve(path, "{\"win64\":{\"ver\":\"1.10.0\",\"file\":\"https://127.0.0.1/KerfXpert-1.10.0.exe\"}}");
    CheckForUpdatesDialog d(nullptr, server.Origin());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Check for Updates"));
    EXPECT_EQ(d.Form().lblStatus->text(), QStringLiteral("Checking for updates..."));
    EXPECT_EQ(Buttons(d), QDialogButtonBox::Cancel);
    Settle(d);
    EXPECT_EQ(d.Form().lblStatus->text(),
              QStringLiteral("A newer version (1.10.0) is available - would you like to download it?"));
    EXPECT_EQ(Buttons(d), QDialogButtonBox::Yes | QDialogButtonBox::No);
    d.Form().buttonBox->button(QDialogButtonBox::Yes)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0].toString(), QStringLiteral("https://127.0.0.1/KerfXpert-1.10.0.exe"));
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Check version: The download will be handled by your browser. Please quit KerfXpert")));
}

TEST_F(UpdateDialogRig, RefusesAnHttpDownloadLink)
{
    server.Serve(path, "{\"win64\":{\"ver\":\"2.0.0\",\"file\":\"http://127.0.0.1/KerfXpert-2.0.0.exe\"}}");
    CheckForUpdatesDialog d(nullptr, server.Origin());
    Settle(d);
    EXPECT_EQ(Buttons(d), QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_TRUE(d.DownloadAddress().isEmpty());
    d.Form().buttonBox->button(QDialogButtonBox::Yes)->click();
    EXPECT_TRUE(urls.urls.isEmpty()) << urls.urls.value(0).toString().toStdString();
    EXPECT_TRUE(gNotices.isEmpty());
}

TEST_F(UpdateDialogRig, UpToDateAndErrors)
{
    server.Serve(path, "{\"win64\":{\"ver\":\"1.6.3\",\"file\":\"https://127.0.0.1/x.exe\",\"date\":1714458912}}");
    {
        CheckForUpdatesDialog d(nullptr, server.Origin());
        Settle(d);
        EXPECT_EQ(d.Form().lblStatus->text(), QStringLiteral("Your version is up to date. (1.6.03)"));
        EXPECT_EQ(Buttons(d), QDialogButtonBox::Ok);
    }
    UpdateCheck::SetTrustedCertificates({});
    {
        CheckForUpdatesDialog d(nullptr, server.Origin());
        Settle(d);
        EXPECT_TRUE(d.Form().lblStatus->text().startsWith(QStringLiteral("A network error occurred: ")));
        EXPECT_EQ(Buttons(d), QDialogButtonBox::Ok);
    }
    CheckForUpdatesDialog plain(nullptr, QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    EXPECT_TRUE(plain.Form().lblStatus->text().startsWith(QStringLiteral("A network error occurred: ")));
    EXPECT_TRUE(server.Requests().size() <= 2) << "a plain http server was asked";
}

TEST(AutomaticUpdateCheck, DueOncePerDayOfEachYear)
{
    const QDate today(2026, 12, 27);
    EXPECT_TRUE(UpdateCheck::AutomaticCheckDue(true, false, 1, UpdateCheck::CheckDay(QDate(2025, 12, 27)), today));
    EXPECT_FALSE(UpdateCheck::AutomaticCheckDue(true, false, 1, UpdateCheck::CheckDay(today), today));
    EXPECT_FALSE(UpdateCheck::AutomaticCheckDue(false, false, 1, 0, today));
    EXPECT_FALSE(UpdateCheck::AutomaticCheckDue(true, true, 1, 0, today));
    EXPECT_FALSE(UpdateCheck::AutomaticCheckDue(true, false, 0, 0, today));
}

TEST(HelpDataViewer, ShowsTheClipboardsReportAndCopiesRows)
{
    Prefs prefs;
    prefs.Language = QStringLiteral("fr");
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    QApplication::clipboard()->setText(QStringLiteral("  ") + BuildSupportData(QStringLiteral("1.6.03"), prefs) + QStringLiteral("\n"));
    HelpData d;
    gLaunched.clear();
    SetLaunchHandler(RecordLaunch);
    d.show();
    QTest::qWait(10);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Support Data Viewer"));
    auto *model = qobject_cast<QStandardItemModel *>(d.Form().treeView->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("key"));
    EXPECT_EQ(model->item(1)->text(), QStringLiteral("prefs"));

    // Select the "Language" row under "prefs" and press Ctrl+C.
    const QModelIndex prefsRow = model->index(1, 0);
    QModelIndex language;
    for (int r = 0; r < model->rowCount(prefsRow); ++r)
        if (model->index(r, 0, prefsRow).data().toString() == QLatin1String("Language"))
            language = model->index(r, 0, prefsRow);
    ASSERT_TRUE(language.isValid());
    d.Form().treeView->selectionModel()->select(language, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(d.Form().treeView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Language: fr"));

    d.Form().pbLaunchWithPrefs->click();
    SetLaunchHandler(nullptr);
    const QStringList launched = gLaunched;
    ASSERT_EQ(launched.size(), 3);
    EXPECT_EQ(launched[0], QStringLiteral("--forcenew"));
    EXPECT_EQ(launched[1], QStringLiteral("--prefsdir"));
    const QByteArray written = kxtest::ReadFileBytes(launched[2] + QStringLiteral("/prefs.ini"));
    EXPECT_TRUE(written.contains("\"Language\": \"fr\"")) << written.left(200).constData();
    QDir(launched[2]).removeRecursively();

    d.Form().pbExportJson->click();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\"version\": \"1.6.03\"")));
}

TEST(HelpDataViewer, TextThatIsNotSupportDataShowsNothingAndLaunchesNothing)
{
    QApplication::clipboard()->setText(QStringLiteral("hello"));
    HelpData d;
    gLaunched.clear();
    SetLaunchHandler(RecordLaunch);
    d.show();
    QTest::qWait(10);
    ASSERT_NE(d.Form().treeView->model(), nullptr);
    EXPECT_EQ(d.Form().treeView->model()->rowCount(), 0);
    d.Form().pbLaunchWithPrefs->click();
    SetLaunchHandler(nullptr);
    EXPECT_TRUE(gLaunched.isEmpty());
    d.Form().pbExportJson->click();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST(HelpDialogs, HelpTabsAndAboutText)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    HelpDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Help and Notes"));
    QTabWidget *tabs = d.Form().tabWidget;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Hotkeys"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Usage"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("About"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    d.ShowSecondTab();
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tb_Notes"));
    d.ShowAboutTab();
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tb_About"));
    const QString about = d.Form().textBrowser_3->toPlainText();
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("1\\.6\\.03,\\s+built [A-Z][a-z]{2} \\d{4}-\\d{2}-\\d{2} @ \\d{2}:\\d{2}"))))
        << about.toStdString();
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST(HelpDialogs, NotesAreStoredOnOkOnly)
{
    kxtest::LaserEventCounter events;
    SetLaserEventTarget(&events);
    Project project;
    project.notes = QStringLiteral("Use 3 mm birch");
    project.showNotesOnLoad = 1;
    {
        NotesDialog d(nullptr, &project);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Project Notes"));
        EXPECT_TRUE(d.Form().cbShowOnLoad->isChecked());
        EXPECT_EQ(d.Form().textEdit->toPlainText(), project.notes);
        d.Form().textEdit->setPlainText(QStringLiteral("edited"));
        d.Form().cbShowOnLoad->click();
        d.Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(project.notes, QStringLiteral("Use 3 mm birch"));
    EXPECT_EQ(project.showNotesOnLoad, 1);
    EXPECT_TRUE(events.codes.isEmpty());
    {
        NotesDialog d(nullptr, &project);
        d.Form().textEdit->setPlainText(QStringLiteral("Use 6 mm birch"));
        d.Form().cbShowOnLoad->click();
        d.Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(project.notes, QStringLiteral("Use 6 mm birch"));
    EXPECT_EQ(project.showNotesOnLoad, 0);
    EXPECT_EQ(events.codes, QList<int>{LE_ShapesChanged});
    SetLaserEventTarget(nullptr);
}

} // namespace

