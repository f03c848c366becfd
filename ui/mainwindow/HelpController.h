#pragma once

#include "core/platform/WebLinks.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowContextHelp.h"
#include "ui/mainwindow/context/WindowProjectNotes.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <functional>

class AutomaticUpdateCheck;
class QNetworkAccessManager;

// Help, about and notes, the Help menu's links, context help and the update check.
class HelpController : public WindowController, public WindowContextHelp, public WindowProjectNotes
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowTools &toolCtx;

public:
    HelpController(WindowFrame &frame, WindowTools &tools);

    void on_action_ShowNotes_triggered();
    // The notes of a project opened with "show on load": ShowNotesDialog, else the notes dialog.
    void ShowProjectNotes() override;
    // Replaces the notes dialog of ShowProjectNotes (tests count it).
    std::function<void()> ShowNotesDialog;
    void on_actionHelp_and_Notes_triggered();
    void on_actionAbout_KerfXpert_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_actionOnline_Documentation_triggered();
    void on_actionPDF_Documentation_Link_triggered();
    void on_actionOnline_Video_Tutorials_triggered();
    void on_actionSupport_Forum_triggered();
    void on_actionCorelDraw_macro_setup_help_triggered();
    void on_actionVisit_the_Fenwold_Labs_Community_triggered();
    void on_actionFenwoldCommunity_triggered();
    void on_actionVisit_the_Fenwold_Labs_Help_Center_triggered();
    void on_actionFenwold_Labs_Help_Center_triggered();
    void on_actionIVorta_Help_Center_triggered();
    void on_actionContact_HulmLaser_Support_triggered();
    void on_actionContact_QuarnelLaser_Support_triggered();
    void ContactSecondOemSupport();
    // Context help: the page of the tool, tool bar button or dock under the cursor, else
    // the help dialog.
    void ShowContextHelp() override;
    void CFU_StartCheckForUpdates();

    // The automatic check at the first showing, when it is due (started 2 s later). Only
    // the program switches it on, so that windows made by tests stay off the network.
    void MaybeStartAutomaticUpdateCheck(bool helpDue);
    void SetAutomaticUpdateCheck(bool on) { automaticUpdateCheck = on; }
    AutomaticUpdateCheck *UpdateCheckRequest() const { return autoUpdate; }
    // The online probe's address (WebLinks::OnlineProbe unless set).
    QString onlineProbe;

private:
    void OpenWebPage(const QString &address);
    void ContactVendor(const WebLinks::Vendor &vendor);
    bool HelpForWidget(QWidget *widget, const char *page);
    void RunHelpDialog(int tab);

    AutomaticUpdateCheck *autoUpdate = nullptr;
    QNetworkAccessManager *onlineManager = nullptr;
    bool automaticUpdateCheck = false;
};
