/*
 * Builds a three-tab help window from fixed rich text for hotkeys and usage, plus an about page
 * put together at run time. The form code creates the pages and fills the first two through the
 * translator; the constructor then fills the third with the program's name, version and build
 * time. Tab titles and the methods that jump to a tab address the pages by index, so the order in
 * which setupUi adds them is relied on throughout.
 */
#include "ui/dialogs/HelpDialog.h"

#include "core/platform/BuildInfo.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Fills the tab with a frameless browser and no margins, so the text reaches the tab's edges. The
// layout and browser are children of the tab and are deleted with it.
QTextBrowser *Page(QWidget *tab, const char *name)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(tab);
    browser->setObjectName(QLatin1String(name));
    browser->setFrameShape(QFrame::NoFrame);
    // A click on a web link is not handed to the system's browser.
    browser->setOpenExternalLinks(false);
    layout->addWidget(browser);
    return browser;
}

// One long literal, joined from its pieces by the compiler. It is also the lookup key for
// translations in the "HelpDialog" context, so changing a single character here makes existing
// translations of the page miss and the English text show. The list is plain text with no tie to
// the real key bindings, so a changed shortcut must be edited here by hand.
const char kHotkeys[] =
    "<h3>Hotkeys and Gestures:</h3>"
    "<h4>Mouse</h4><table cellspacing=\"4\">"
    "<tr><td>Left click, or drag a band box</td><td>Select. Shift + click adds to the selection, Ctrl + click removes from it</td></tr>"
    "<tr><td>Left press on an object and drag</td><td>Move it</td></tr>"
    "<tr><td>Shift while dragging</td><td>Keep the drag vertical, horizontal or at 45 degrees</td></tr>"
    "<tr><td>Ctrl while dragging</td><td>No grid or object snapping</td></tr>"
    "<tr><td>Shift while sizing</td><td>Aspect ratio not locked</td></tr>"
    "<tr><td>Ctrl while sizing</td><td>Resize from the centre</td></tr>"
    "<tr><td>Mouse wheel</td><td>Zoom about the cursor</td></tr>"
    "<tr><td>Middle button drag, or hold Space and drag with the left button</td><td>Move the view</td></tr>"
    "</table><h4>Keyboard</h4><table cellspacing=\"4\">"
    "<tr><td>Esc</td><td>Back to the selection tool, or end the line being drawn</td></tr>"
    "<tr><td>Ctrl + Z, Ctrl + Shift + Z</td><td>Undo, redo</td></tr>"
    "<tr><td>Backspace or Delete</td><td>Delete</td></tr>"
    "<tr><td>Ctrl + Minus, Ctrl + Equals (plus key)</td><td>Zoom out, zoom in</td></tr>"
    "<tr><td>Arrow keys; with Shift; with Ctrl</td><td>Move the selection; in large steps; in small steps</td></tr>"
    "<tr><td>Alt + arrow</td><td>Arrange the selection along that edge</td></tr>"
    "<tr><td>Ctrl + Shift + H, Ctrl + Shift + V</td><td>Mirror horizontally, vertically</td></tr>"
    "<tr><td>L, R, T, B, C, E, P, H, V (keyboard focus in the canvas)</td><td>Align left, right, top, bottom, vertical centres, horizontal centres; move to the page centre; flip horizontally, vertically</td></tr>"
    "</table><h4>Notes</h4><ul>"
    "<li>Hold Shift while importing to place imported graphics as in their file (otherwise at the view's centre, or where they were dropped)</li>"
    "<li>Hold Ctrl while importing for an arc-fit simplification of the imported file</li>"
    "<li>Hold Ctrl while clicking the Offset tool button to reuse the last offset settings without the dialog</li></ul>";

// Looked up whole like kHotkeys, so an edit to one item affects the translation of the entire
// page.
const char kUsage[] =
    "<h3>General Usage Notes</h3><ul>"
    "<li>The first thing to do is to set up your device in the Devices box: many features depend on the selected device.</li>"
    "<li>You can add several devices and make one the default.</li>"
    "<li>Closing the Devices box with OK does a full disconnect and reconnect, which resets the connection.</li>"
    "<li>Hover over a control to see its tool tip.</li>"
    "<li>Most hotkeys are shown next to their actions in the menus, and nearly everything is in both the menus and the tool bars.</li>"
    "<li>Tool bars and windows can be dragged elsewhere; the layout is saved when the program quits.</li></ul>";

} // namespace

void Ui_HelpDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("HelpDialog"));
    dialog->resize(545, 674);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(3, 3, 3, 3);
    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Created without a parent because addTab hands the page over to the tab widget, which then
    // owns it. The same goes for the other two pages.
    tb_Hotkeys = new QWidget;
    tb_Hotkeys->setObjectName(QStringLiteral("tb_Hotkeys"));
    textBrowser_1 = Page(tb_Hotkeys, "textBrowser_1");
    // The title is left empty here and set by index in retranslateUi, which keeps the translatable
    // text in one place.
    tabWidget->addTab(tb_Hotkeys, QString());
    tb_Notes = new QWidget;
    tb_Notes->setObjectName(QStringLiteral("tb_Notes"));
    textBrowser_2 = Page(tb_Notes, "textBrowser_2");
    tabWidget->addTab(tb_Notes, QString());
    tb_About = new QWidget;
    tb_About->setObjectName(QStringLiteral("tb_About"));
    textBrowser_3 = Page(tb_About, "textBrowser_3");
    tabWidget->addTab(tb_About, QString());
    layout->addWidget(tabWidget);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // Must come after the three addTab calls and the creation of the browsers, as it sets titles
    // on tabs 0 to 2 and writes into two of the pages.
    retranslateUi(dialog);
    tabWidget->setCurrentIndex(0);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

// The about page is left out because its text depends on run-time values. Calling this again for
// another language therefore refreshes the titles and first two pages, but not that one.
void Ui_HelpDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("HelpDialog", "Help and Notes"));
    tabWidget->setTabText(0, QCoreApplication::translate("HelpDialog", "Hotkeys"));
    tabWidget->setTabText(1, QCoreApplication::translate("HelpDialog", "Usage"));
    tabWidget->setTabText(2, QCoreApplication::translate("HelpDialog", "About"));
    textBrowser_1->setHtml(QCoreApplication::translate("HelpDialog", kHotkeys));
    textBrowser_2->setHtml(QCoreApplication::translate("HelpDialog", kUsage));
}

QString HelpDialog::AboutText(const QString &displayName, const QString &version, const QString &built)
{
    // The three values go into one arg() call, which replaces the markers in a single pass, so a
    // "%2" inside the name would not be taken for a marker. With "App", "1.2" and "today" the bold
    // line reads "App 1.2,  built today". The paragraph opened here is closed by the last piece
    // below.
    return QStringLiteral("<p align=\"center\"><b>%1 %2,  built %3</b><br>").arg(displayName, version, built)
           + tr("Created by the KerfXpert developers.") + QStringLiteral("<br>")
           + tr("Bitmap tracing uses Potrace, licensed by Peter Selinger under the GPL.") + QStringLiteral("<br>")
           + tr("This software uses OpenCV, Copyright (C) 2000-2022, Intel Corporation, all rights reserved, and other contributors.")
           + QStringLiteral("<br>") + tr("Translations by the KerfXpert community.") + QStringLiteral("</p>");
}

HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent)
{
    // Has to run first, since it creates the browser that receives the about text below.
    ui.setupUi(this);
    // Removes the "?" button from the title bar, as the dialog offers no context help.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("KerfXpert");
    ui.textBrowser_3->setHtml(AboutText(name, QCoreApplication::applicationVersion(), BuildInfo::BuildTimeText()));
}

// Selects the usage page, which setupUi adds second. Showing the dialog is left to the caller.
void HelpDialog::ShowSecondTab()
{
    ui.tabWidget->setCurrentIndex(1);
}

void HelpDialog::ShowAboutTab()
{
    ui.tabWidget->setCurrentIndex(2);
}
