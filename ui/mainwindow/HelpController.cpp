// Help, about and notes, the Help menu's links, context help and the update check.
#include "ui/mainwindow/HelpController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/DesktopServices.h"
#include "core/state/AppState.h"

#include <QShortcut>

#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/platform/UpdateCheck.h"
#include "core/platform/WebLinks.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/CheckForUpdatesDialog.h"
#include "ui/dialogs/HelpDialog.h"
#include "ui/dialogs/NotesDialog.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDockWidget>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// The page of each canvas tool mode with one.
const struct { int mode; const char *page; } kToolPages[] = {
    {2, "/CreationTools.html#draw-lines-tool"}, {3, "/CreationTools.html#rectangle-tool"},
    {4, "/CreationTools.html#ellipse-tool"},    {5, "/CreationTools.html#polygon-tool"},
    {6, "/FontsAndText.html"},                  {7, "/CreationTools.html#click-to-move-tool"},
    {11, "/EditNodes.html"}};

// Tool bar buttons, docks and tool bars in the order they are tried. A candidate names a
// tool bar and an action (its button), a tool bar alone, or a dock by object or class name.
struct HelpCandidate
{
    // When set, the row is looked up as a tool bar and its dock field is not read.
    const char *toolBar;
    // A pointer to a form member, so the table can be constant and exist before any form does;
    // ShowContextHelp applies it to the real form.
    QAction *Ui_MainWindow::*action;
    const char *dock;
    const char *page;
};

// The first row under the pointer wins, so a bar's single buttons must stand before the row for
// the whole bar. Over Group in tbArrangement the group page opens; over a button of that bar
// without a row of its own, the search runs on to the bare tbArrangement row near the end. With
// that row first, the button rows would not be reached.
const HelpCandidate kCandidates[] = {
    {"tbTools", &Ui_MainWindow::actionSelect, nullptr, "/CreationTools.html#selection-tool"},
    {"tbTools", &Ui_MainWindow::actionDraw_Lines, nullptr, "/CreationTools.html#draw-lines-tool"},
    {"tbTools", &Ui_MainWindow::actionRectangle, nullptr, "/CreationTools.html#rectangle-tool"},
    {"tbTools", &Ui_MainWindow::actionEllipse, nullptr, "/CreationTools.html#ellipse-tool"},
    {"tbTools", &Ui_MainWindow::actionPolygon, nullptr, "/CreationTools.html#polygon-tool"},
    {"tbTools", &Ui_MainWindow::actionEditNodes, nullptr, "/EditNodes.html"},
    {"tbTools", &Ui_MainWindow::actionEditText, nullptr, "/FontsAndText.html"},
    {"tbTools", &Ui_MainWindow::actionMeasure, nullptr, "/MeasureTool.html"},
    {"tbBoolTools", &Ui_MainWindow::actionOffset, nullptr, "/ModifierTools.html#offset"},
    {"tbBoolTools", &Ui_MainWindow::actionWeld_Shapes, nullptr, "/ModifierTools.html#weld"},
    {"tbBoolTools", &Ui_MainWindow::actionBoolean_Tools, nullptr, "/ModifierTools.html#boolean-union"},
    {"tbBoolTools", &Ui_MainWindow::actionUnion, nullptr, "/ModifierTools.html#boolean-union"},
    {"tbBoolTools", &Ui_MainWindow::actionSubtract, nullptr, "/ModifierTools.html#boolean-subtract"},
    {"tbBoolTools", &Ui_MainWindow::actionIntersection, nullptr, "/ModifierTools.html#boolean-intersection"},
    {"tbBoolTools", &Ui_MainWindow::actionGrid_Array, nullptr, "/ModifierTools.html#grid-array"},
    {"tbBoolTools", &Ui_MainWindow::actionCircularArray, nullptr, "/ModifierTools.html#radial-array-circular-array"},
    {"tbBoolTools", &Ui_MainWindow::actionStart_Points, nullptr, "/ModifierTools.html#start-point-editor"},
    {"tbBoolTools", &Ui_MainWindow::actionRound_Corners, nullptr, "/ModifierTools.html#radiused-corners"},
    {nullptr, nullptr, "dwCuts", "/CutsAndLayers.html"},
    {nullptr, nullptr, "dwLaser", "/LaserWindow.html"},
    {nullptr, nullptr, "MoveLaserWidget", "/MoveWindow.html"},
    {nullptr, nullptr, "ConsoleWidget", "/ConsoleWindow.html"},
    {nullptr, nullptr, "ShapePropertiesWidget", "/ShapeProperties.html"},
    {nullptr, nullptr, "CutLibraryWidget", "/MaterialENG.Library.html"},
    {nullptr, nullptr, "CameraControlWidget", "/UsingACamera.html"},
    {nullptr, nullptr, "LaserFilesWidget", "/FileListWindow.html"},
    {nullptr, nullptr, "VariableTextWidget", "/VariableText.html"},
    {"tbCutPalette", nullptr, nullptr, "/BeginnerWalkthrough.html#color-palette"},
    {"tbArrangement", &Ui_MainWindow::actionGroup, nullptr, "/ArrangementToolbar.html#group-and-ungroup"},
    {"tbArrangeLong", &Ui_MainWindow::actionGroup, nullptr, "/ArrangementToolbar.html#group-and-ungroup"},
    {"tbArrangement", &Ui_MainWindow::actionUngroup, nullptr, "/ArrangementToolbar.html#group-and-ungroup"},
    {"tbArrangeLong", &Ui_MainWindow::actionUngroup, nullptr, "/ArrangementToolbar.html#group-and-ungroup"},
    {"tbNumericEdits", nullptr, nullptr, "/NumericEdits.html"},
    {"tbText", nullptr, nullptr, "/FontsAndText.html"},
    {"tbMain", &Ui_MainWindow::actionPreview, nullptr, "/Preview.html"},
    {"tbMain", &Ui_MainWindow::actionDevice_Settings, nullptr, "/DeviceSettings.html"},
    {"tbArrangeLong", nullptr, nullptr, "/ArrangementToolbar.html"},
    {"tbArrangement", nullptr, nullptr, "/ArrangementToolbar.html"},
};

// The parts are joined without a separator, so each page in the tables has to begin with a slash.
QString DocPage(const char *page)
{
    return QLatin1String(WebLinks::DocumentationSite) + QLatin1String(page);
}

} // namespace

HelpController::HelpController(WindowFrame &frame, WindowTools &tools)
    : WindowController(frame), toolCtx(tools)
{
    // The actions are read from the form right here, so the form must be set up before this
    // controller is constructed.
    Ui_MainWindow &f = ctx.Form();
    // A new menu entry needs only a row here, as long as its handler takes no arguments and
    // returns nothing; the checked flag of triggered is dropped.
    const std::pair<QAction *, void (HelpController::*)()> actions[] = {
        {f.action_ShowNotes, &HelpController::on_action_ShowNotes_triggered},
        {f.actionHelp_and_Notes, &HelpController::on_actionHelp_and_Notes_triggered},
        {f.actionAbout_KerfXpert, &HelpController::on_actionAbout_KerfXpert_triggered},
        {f.actionCheck_for_Updates, &HelpController::on_actionCheck_for_Updates_triggered},
        {f.actionOnline_Documentation, &HelpController::on_actionOnline_Documentation_triggered},
        {f.actionPDF_Documentation_Link, &HelpController::on_actionPDF_Documentation_Link_triggered},
        {f.actionOnline_Video_Tutorials, &HelpController::on_actionOnline_Video_Tutorials_triggered},
        {f.actionSupport_Forum, &HelpController::on_actionSupport_Forum_triggered},
        {f.actionCorelDraw_macro_setup_help, &HelpController::on_actionCorelDraw_macro_setup_help_triggered},
        {f.actionVisit_the_Fenwold_Labs_Community, &HelpController::on_actionVisit_the_Fenwold_Labs_Community_triggered},
        {f.actionFenwoldCommunity, &HelpController::on_actionFenwoldCommunity_triggered},
        {f.actionVisit_the_Fenwold_Labs_Help_Center, &HelpController::on_actionVisit_the_Fenwold_Labs_Help_Center_triggered},
        {f.actionFenwold_Labs_Help_Center, &HelpController::on_actionFenwold_Labs_Help_Center_triggered},
        {f.actionIVorta_Help_Center, &HelpController::on_actionIVorta_Help_Center_triggered},
        {f.actionContact_HulmLaser_Support, &HelpController::on_actionContact_HulmLaser_Support_triggered},
        {f.actionContact_QuarnelLaser_Support, &HelpController::on_actionContact_QuarnelLaser_Support_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
}

// --- dialogs ---

void HelpController::RunHelpDialog(int tab)
{
    HelpDialog dialog(Parent());
    // Any number other than 1 or 2 leaves the dialog on the tab it opens with.
    if (tab == 1)
        dialog.ShowSecondTab();
    else if (tab == 2)
        dialog.ShowAboutTab();
    dialog.exec();
}

void HelpController::on_actionHelp_and_Notes_triggered()
{
    RunHelpDialog(1);
}

void HelpController::on_actionAbout_KerfXpert_triggered()
{
    RunHelpDialog(2);
}

void HelpController::on_action_ShowNotes_triggered()
{
    NotesDialog dialog(Parent());
    dialog.exec();
}

void HelpController::ShowProjectNotes()
{
    // A callback set from outside takes the place of the built-in notes dialog; while it is empty,
    // the menu's own handler does the work.
    if (ShowNotesDialog)
        ShowNotesDialog();
    else
        on_action_ShowNotes_triggered();
}

// --- links ---

void HelpController::OpenWebPage(const QString &address)
{
    // When the desktop cannot open the address, the message shows it, so the user can still type
    // it into a browser.
    if (!OpenOnDesktop(QUrl(address)))
        AskYesNo(tr("Could not open the page"),
                 tr("No program on this computer opened %1").arg(address), false, true);
}

void HelpController::on_actionOnline_Documentation_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::DocumentationSite) + QStringLiteral("/"));
}

void HelpController::on_actionPDF_Documentation_Link_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::ShortLinks) + QStringLiteral("/offlinedocs"));
}

void HelpController::on_actionOnline_Video_Tutorials_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::MakerSite) + QStringLiteral("/pages/tutorials"));
}

void HelpController::on_actionSupport_Forum_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::Forum) + QStringLiteral("/"));
}

void HelpController::on_actionCorelDraw_macro_setup_help_triggered()
{
    const QString file = ApplicationFolder()
                         + QStringLiteral("/Installing the %1 macro for CorelDraw.pdf").arg(QStringLiteral("KerfXpert"));
    // fromLocalFile is needed for a path: parsed as a plain address, a Windows drive letter would
    // be taken for the scheme. This does not go through OpenWebPage, so no message follows when
    // nothing opens the file.
    OpenOnDesktop(QUrl::fromLocalFile(file));
}

void HelpController::on_actionVisit_the_Fenwold_Labs_Community_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::FenwoldSite) + QStringLiteral("/community"));
}

void HelpController::on_actionFenwoldCommunity_triggered()
{
    // Two menu entries lead to the same page; forwarding keeps its address in one place.
    on_actionVisit_the_Fenwold_Labs_Community_triggered();
}

void HelpController::on_actionVisit_the_Fenwold_Labs_Help_Center_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::FenwoldSite) + QStringLiteral("/help"));
}

void HelpController::on_actionFenwold_Labs_Help_Center_triggered()
{
    on_actionVisit_the_Fenwold_Labs_Help_Center_triggered();
}

void HelpController::on_actionIVorta_Help_Center_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::IVortaSite) + QStringLiteral("/"));
}

void HelpController::on_actionContact_HulmLaser_Support_triggered()
{
    ContactVendor(WebLinks::Hulm);
}

void HelpController::on_actionContact_QuarnelLaser_Support_triggered()
{
    ContactSecondOemSupport();
}

void HelpController::ContactSecondOemSupport()
{
    ContactVendor(WebLinks::Quarnel);
}

// The online probe runs on the event loop: the window stays live while it waits (at most
// 10 s), then opens the vendor's page or shows the contact details.
void HelpController::ContactVendor(const WebLinks::Vendor &vendor)
{
    // Made on first use and then shared by later requests. As a child of the controller it is
    // deleted with it.
    if (!onlineManager)
        onlineManager = new QNetworkAccessManager(this);
    // A non-empty onlineProbe replaces the built-in address.
    const QString probe = onlineProbe.isEmpty() ? QLatin1String(WebLinks::OnlineProbe) : onlineProbe;
    QNetworkRequest request{QUrl(probe)};
    // On a timeout Qt aborts the request, and an aborted reply still emits finished, with an
    // error. A dead connection therefore ends at the contact details and not in silence.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = onlineManager->get(request);
    // The texts are built now and captured by value, so the handler does not depend on vendor
    // still existing when the reply arrives.
    const QString page = QLatin1String(vendor.site) + QLatin1String(vendor.contactPath);
    const QString title = tr("Contact %1 Support").arg(QLatin1String(vendor.name));
    // The two-argument form of arg fills both places in one pass, so a percent sign in the phone
    // text cannot be mistaken for a place marker.
    const QString details = QStringLiteral("%1\n%2").arg(QLatin1String(vendor.phone), QLatin1String(vendor.email));
    // Naming this as the context drops the handler if the controller is destroyed before the reply
    // comes.
    connect(reply, &QNetworkReply::finished, this, [reply, page, title, details] {
        // A reply must not be deleted directly inside its own signal. deleteLater waits for the
        // event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        // An answer without content counts as offline: no error but 0 bytes still leads to the
        // contact details. So does a working connection when the desktop fails to open the page.
        const bool online = reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0;
        if (online && OpenOnDesktop(QUrl(page)))
            return;
        AskYesNo(title, details, false, true);
    });
}

// --- context help ---

bool HelpController::HelpForWidget(QWidget *widget, const char *page)
{
    // Null is an ordinary input here, since a candidate's bar, button or dock may not exist in
    // this window; the search then moves on.
    if (!widget || !widget->isVisible())
        return false;
    // Built in screen coordinates because QCursor::pos reports those. A button at (100, 50) that
    // is 80 by 20 contains (179, 69) but not (180, 69).
    const QRect frame(widget->mapToGlobal(QPoint(0, 0)), widget->frameGeometry().size());
    if (!frame.contains(QCursor::pos()))
        return false;
    OpenWebPage(DocPage(page));
    // True means that the pointer was over the widget, even if the page failed to open; the search
    // ends in either case.
    return true;
}

// Tries the canvas first, then the candidate table, and falls back to the help dialog, so a
// request for help always shows something.
void HelpController::ShowContextHelp()
{
    Ui_MainWindow &f = ctx.Form();
    if (f.ewEdit && f.ewEdit->underMouse())
        for (const auto &t : kToolPages)
            if (t.mode == toolCtx.ToolMode()) {
                OpenWebPage(DocPage(t.page));
                return;
            }
    for (const HelpCandidate &c : kCandidates) {
        QWidget *candidate = nullptr;
        if (c.toolBar) {
            auto *bar = ctx.Window().findChild<QToolBar *>(QLatin1String(c.toolBar));
            // widgetForAction gives null when the action is not on this bar, which is why Group
            // and Ungroup have a row for each arrangement bar. A missing bar also leaves the
            // candidate null.
            if (bar && c.action)
                candidate = (f.*(c.action)) ? bar->widgetForAction(f.*(c.action)) : nullptr;
            else
                candidate = bar;
        } else if (c.dock) {
            candidate = ctx.Window().findChild<QDockWidget *>(QLatin1String(c.dock));
            // With no dock of that object name, the first widget of any kind whose class has
            // exactly this name is taken. This is how names such as ConsoleWidget can match
            // without being a dock's object name.
            if (!candidate)
                for (QWidget *w : ctx.Window().findChildren<QWidget *>())
                    if (QLatin1String(w->metaObject()->className()) == QLatin1String(c.dock)) {
                        candidate = w;
                        break;
                    }
        }
        if (HelpForWidget(candidate, c.page))
            return;
    }
    RunHelpDialog(1);
}

// --- update check ---

void HelpController::on_actionCheck_for_Updates_triggered()
{
    CheckForUpdatesDialog dialog(Parent());
    dialog.exec();
}

void HelpController::CFU_StartCheckForUpdates()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // One checker serves the whole life of the controller; it gets the server and the version as
    // they stand at the first call.
    if (!autoUpdate)
        autoUpdate = new AutomaticUpdateCheck(prefs->UpdateServer, QCoreApplication::applicationVersion(), this);
    autoUpdate->Start();
}

void HelpController::MaybeStartAutomaticUpdateCheck(bool helpDue)
{
    Prefs *prefs = Prefs::Singleton();
    // Read once, so the test and the stored day agree even if midnight passes between them.
    const QDate today = QDate::currentDate();
    // The order matters: prefs is tested for null before its fields are read for the due check.
    if (!prefs || !automaticUpdateCheck
        || !UpdateCheck::AutomaticCheckDue(prefs->AutoCheckForUpdates, helpDue, prefs->DeviceList.size(),
                                           prefs->LastUpdateCheck, today))
        return;
    // Noted before the check starts, so the day counts even when the check fails or the program
    // closes during the delay.
    prefs->LastUpdateCheck = UpdateCheck::CheckDay(today);
    // Returns at once and starts the check two seconds later from the event loop; the timer does
    // nothing if the controller is gone by then.
    QTimer::singleShot(2000, this, [this] { CFU_StartCheckForUpdates(); });
}
