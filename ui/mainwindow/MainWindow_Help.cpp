// Help, about and notes, the Help menu's links, context help and the update check.
#include "ui/mainwindow/MainWindow.h"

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

#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDockWidget>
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
    // Together with action this picks the tool bar to search. When it is set, dock is never looked
    // at.
    const char *toolBar;
    // A pointer to member, so the constant table can name a button before any form exists. It is
    // resolved against the window's form each time help is asked for.
    QAction *Ui_MainWindow::*action;
    // Tried first as the object name of a QDockWidget, then as the exact class name of any child
    // widget.
    const char *dock;
    const char *page;
};

// The first visible entry under the cursor wins, so a button has to stand before the bar that
// holds it. With the plain tbArrangeLong row above its actionGroup row, a cursor on the group
// button would open the general arrangement page instead of the grouping one.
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

// Joins site and page with nothing between them, so each page in the two tables has to begin with
// its own slash.
QString DocPage(const char *page)
{
    return QLatin1String(WebLinks::DocumentationSite) + QLatin1String(page);
}

} // namespace

// --- dialogs ---

void MainWindow::RunHelpDialog(int tab)
{
    // Tab 1 selects the second tab and 2 the about tab. Any other value, such as the 0 passed by
    // the callers, leaves the dialog on the tab it opens with.
    HelpDialog dialog(this);
    if (tab == 1)
        dialog.ShowSecondTab();
    else if (tab == 2)
        dialog.ShowAboutTab();
    dialog.exec();
}

void MainWindow::on_actionHelp_and_Notes_triggered()
{
    // With no preferences found the dialog opens on its second tab. The context help falls back to
    // the same choice.
    RunHelpDialog(preferencesNotFound ? 1 : 0);
}

void MainWindow::on_actionAbout_KerfXpert_triggered()
{
    RunHelpDialog(2);
}

void MainWindow::on_action_ShowNotes_triggered()
{
    NotesDialog dialog(this);
    dialog.exec();
}

// --- links ---

void MainWindow::OpenWebPage(const QString &address)
{
    // When the desktop can't open the page, the message carries the address so that the user can
    // still copy it down.
    if (!OpenOnDesktop(QUrl(address)))
        AskYesNo(tr("Could not open the page"),
                 tr("No program on this computer opened %1").arg(address), false, true);
}

void MainWindow::on_actionOnline_Documentation_triggered()
{
    // The site constant is joined with an explicit slash here, while DocPage relies on the page
    // text to bring it.
    OpenWebPage(QLatin1String(WebLinks::DocumentationSite) + QStringLiteral("/"));
}

void MainWindow::on_actionPDF_Documentation_Link_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::ShortLinks) + QStringLiteral("/offlinedocs"));
}

void MainWindow::on_actionOnline_Video_Tutorials_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::MakerSite) + QStringLiteral("/pages/tutorials"));
}

void MainWindow::on_actionSupport_Forum_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::Forum) + QStringLiteral("/"));
}

void MainWindow::on_actionCorelDraw_macro_setup_help_triggered()
{
    // The file is looked for beside the application, and %1 is filled with the program name,
    // giving "Installing the KerfXpert macro for CorelDraw.pdf".
    const QString file = ApplicationFolder()
                         + QStringLiteral("/Installing the %1 macro for CorelDraw.pdf").arg(QStringLiteral("KerfXpert"));
    // fromLocalFile builds a proper file URL from the path. The spaces in this name would not
    // survive reliably if the text were handed over as a web address.
    OpenOnDesktop(QUrl::fromLocalFile(file));
}

void MainWindow::on_actionVisit_the_Fenwold_Labs_Community_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::FenwoldSite) + QStringLiteral("/community"));
}

void MainWindow::on_actionFenwoldCommunity_triggered()
{
    // A second menu action for the same page. It forwards, so the address is kept in one place.
    on_actionVisit_the_Fenwold_Labs_Community_triggered();
}

void MainWindow::on_actionVisit_the_Fenwold_Labs_Help_Center_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::FenwoldSite) + QStringLiteral("/help"));
}

void MainWindow::on_actionFenwold_Labs_Help_Center_triggered()
{
    on_actionVisit_the_Fenwold_Labs_Help_Center_triggered();
}

void MainWindow::on_actionIVorta_Help_Center_triggered()
{
    OpenWebPage(QLatin1String(WebLinks::IVortaSite) + QStringLiteral("/"));
}

void MainWindow::on_actionContact_HulmLaser_Support_triggered()
{
    // The vendor record supplies both the page to open and the phone and mail shown when that page
    // can't be reached.
    ContactVendor(WebLinks::Hulm);
}

void MainWindow::on_actionContact_QuarnelLaser_Support_triggered()
{
    ContactSecondOemSupport();
}

void MainWindow::ContactSecondOemSupport()
{
    ContactVendor(WebLinks::Quarnel);
}

// The online probe runs on the event loop: the window stays live while it waits (at most
// 10 s), then opens the vendor's page or shows the contact details.
void MainWindow::ContactVendor(const WebLinks::Vendor &vendor)
{
    // Made on the first contact request and reused afterwards. The window is its parent and
    // deletes it.
    if (!onlineManager)
        onlineManager = new QNetworkAccessManager(this);
    // A non-empty onlineProbe replaces the built-in probe address. The probe only decides whether
    // the computer is online; the vendor's own page is not tested.
    const QString probe = onlineProbe.isEmpty() ? QLatin1String(WebLinks::OnlineProbe) : onlineProbe;
    QNetworkRequest request{QUrl(probe)};
    // A probe that runs out of time also ends in finished, with an error set, so the handler below
    // still runs and shows the details.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = onlineManager->get(request);
    // The three texts are built now and captured by value, because the handler runs after this
    // method has returned and its locals are gone.
    const QString page = QLatin1String(vendor.site) + QLatin1String(vendor.contactPath);
    const QString title = tr("Contact %1 Support").arg(QLatin1String(vendor.name));
    const QString details = QStringLiteral("%1\n%2").arg(QLatin1String(vendor.phone), QLatin1String(vendor.email));
    // The window is the context object, so the handler is dropped if the window is destroyed
    // before the reply finishes.
    connect(reply, &QNetworkReply::finished, this, [reply, page, title, details] {
        // The reply is the sender of the signal being handled, so it must not be deleted directly
        // here. deleteLater waits for the event loop.
        reply->deleteLater();
        // An answer without an error but with an empty body still counts as offline.
        const bool online = reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0;
        // Being online is not enough: if the desktop fails to open the page, control falls through
        // to the contact details.
        if (online && OpenOnDesktop(QUrl(page)))
            return;
        AskYesNo(title, details, false, true);
    });
}

// --- context help ---

bool MainWindow::HelpForWidget(QWidget *widget, const char *page)
{
    // Accepts null so that the caller can pass on a failed lookup unchecked. Hidden docks and bars
    // are skipped, since their old geometry could still contain the cursor.
    if (!widget || !widget->isVisible())
        return false;
    // A child's geometry is relative to its parent while the cursor position is global, so the
    // rectangle is rebuilt from the widget's global origin.
    const QRect frame(widget->mapToGlobal(QPoint(0, 0)), widget->frameGeometry().size());
    if (!frame.contains(QCursor::pos()))
        return false;
    // True means the widget matched, not that the page opened. The search ends here even if
    // OpenWebPage had to show its message.
    OpenWebPage(DocPage(page));
    return true;
}

void MainWindow::help_action_triggered()
{
    // Looks for the most specific help first: the active tool's page over the canvas, then the
    // widget under the cursor, then the help dialog.
    Ui_MainWindow &f = *form;
    if (f.ewEdit && f.ewEdit->underMouse())
        for (const auto &t : kToolPages)
            if (t.mode == toolMode) {
                // A tool mode without an entry in kToolPages doesn't end the search; it goes on to
                // the candidates below.
                OpenWebPage(DocPage(t.page));
                return;
            }
    for (const HelpCandidate &c : kCandidates) {
        QWidget *candidate = nullptr;
        if (c.toolBar) {
            auto *bar = findChild<QToolBar *>(QLatin1String(c.toolBar));
            // An entry with an action stands for its button alone. If the action isn't on this bar
            // the candidate is null and the entry is passed over, rather than matching the whole
            // bar.
            if (bar && c.action)
                candidate = (f.*(c.action)) ? bar->widgetForAction(f.*(c.action)) : nullptr;
            else
                candidate = bar;
        } else if (c.dock) {
            // Dock widgets are found by object name. A panel that is known only by its class,
            // wherever it sits in the window, is picked up by the loop below.
            candidate = findChild<QDockWidget *>(QLatin1String(c.dock));
            if (!candidate)
                for (QWidget *w : findChildren<QWidget *>())
                    if (QLatin1String(w->metaObject()->className()) == QLatin1String(c.dock)) {
                        // className() gives the most derived class that has Q_OBJECT, so an object
                        // of a subclass with its own name doesn't match. The first hit is taken
                        // even if it is hidden.
                        candidate = w;
                        break;
                    }
        }
        if (HelpForWidget(candidate, c.page))
            return;
    }
    // Reached when nothing under the cursor has a page of its own.
    RunHelpDialog(preferencesNotFound ? 1 : 0);
}

// --- update check ---

void MainWindow::on_actionCheck_for_Updates_triggered()
{
    CheckForUpdatesDialog dialog(this);
    dialog.exec();
}

void MainWindow::CFU_StartCheckForUpdates()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // One checker serves all later calls; the first call makes it with the window as its parent,
    // and each call starts it again.
    if (!autoUpdate)
        autoUpdate = new AutomaticUpdateCheck(prefs->UpdateServer, QCoreApplication::applicationVersion(), this);
    autoUpdate->Start();
}

void MainWindow::MaybeStartAutomaticUpdateCheck(bool helpDue)
{
    // prefs may be null. The condition below tests it before anything reads through it, so that
    // order has to stay.
    Prefs *prefs = Prefs::Singleton();
    const QDate today = QDate::currentDate();
    if (!prefs || !automaticUpdateCheck
        || !UpdateCheck::AutomaticCheckDue(prefs->AutoCheckForUpdates, helpDue, prefs->DeviceList.size(),
                                           prefs->LastUpdateCheck, today))
        return;
    // The day is noted when the check is scheduled, not when it succeeds, so a check that fails
    // still counts for today.
    prefs->LastUpdateCheck = UpdateCheck::CheckDay(today);
    // Waits two seconds on the event loop before starting. The timer is tied to the window and
    // doesn't fire once the window is gone.
    QTimer::singleShot(2000, this, &MainWindow::CFU_StartCheckForUpdates);
}

// --- function keys ---

void MainWindow::SetupFunctionKeys()
{
    // Pairs of key and member function, so that a further key needs only another row.
    const std::pair<int, void (MainWindow::*)()> keys[] = {
        {Qt::Key_F1, &MainWindow::f1_action_triggered},
        {Qt::Key_F2, &MainWindow::f2_action_triggered},
        {Qt::Key_F3, &MainWindow::f3_action_triggered},
        {Qt::Key_F4, &MainWindow::f4_action_triggered},
    };
    for (const auto &k : keys) {
        // The window owns the shortcut. With the default context it works while the window is
        // active, whichever child has the focus.
        auto *shortcut = new QShortcut(QKeySequence(k.first), this);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
    // Only while the canvas has the focus (a text being typed keeps Tab, see EditWindow).
    const std::pair<QKeySequence, void (MainWindow::*)()> canvasKeys[] = {
        {QKeySequence(Qt::Key_Tab), &MainWindow::action_selectNext},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), &MainWindow::action_selectPrev},
    };
    for (const auto &k : canvasKeys) {
        // The canvas is the parent, so it is the widget whose focus counts. The two null arguments
        // leave the constructor's own slots unused; the connect below does that work.
        auto *shortcut = new QShortcut(k.first, &Canvas(), nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
}

static bool GalvoCurrent()
{
    // No protocol counts as not galvo. F1 then opens help, while F2 and F4 do nothing.
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->IsGalvo();
}

void MainWindow::f1_action_triggered()
{
    // The result can be ignored: for a galvo, FrameReady opens the framing dialog itself and
    // returns false.
    if (GalvoCurrent())
        FrameReady(true); // the live framing, with the frame button's checks
    else
        help_action_triggered();
}

void MainWindow::f2_action_triggered()
{
    // Goes through the Start button's handler, so the key meets the same checks as a click.
    if (GalvoCurrent())
        on_pbStart_clicked();
}

void MainWindow::f3_action_triggered()
{
    on_actionDevice_Settings_triggered();
}

void MainWindow::f4_action_triggered()
{
    // On a galvo F1 is taken by framing, so context help moves to this key.
    if (GalvoCurrent())
        help_action_triggered();
}
