/*
 * Runs a dock panel for browsing, editing and storing the program's single current CutLibrary. The
 * tree has three levels, material, thickness group and entry, and it is a view: entry rows hold
 * just an id, which SelectedEntry looks up in the library. Edits change the library first or fetch
 * what they need from the tree beforehand, then go through SaveChangedLibrary, which writes the
 * file when the library has a path. Loading, unloading and merging replace the whole library and
 * refill the tree. The panel reaches layers, the settings editor and file choosing through
 * callbacks, and slots are wired by object name.
 */
#include "ui/library/CutLibraryWidget.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutLibraryMerge.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"
#include "ui/library/CutLibraryMergeWidget.h"
#include "ui/widgets/NumericFields.h"
#include "ui/platform/FileDialog.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char *const kContext = "CutLibraryWidget";

QString LibraryFilter()
{
    return QCoreApplication::translate("CutLibraryWidget", "KerfXpert Cut Libraries (*.ckx)");
}

CutLibrary &Library()
{
    return CutLibrary::Current();
}

// May return null, so the callers here test it before reading the library list or the last path.
Prefs *P()
{
    return Prefs::Singleton();
}

// The stored type tells the tree levels apart: a thickness group holds a float, an entry row holds
// an int id, and a material row holds nothing.
bool HasFloat(const QTreeWidgetItem *item)
{
    const QVariant v = item->data(0, Qt::UserRole);
    return v.isValid() && (v.userType() == QMetaType::Float || v.userType() == QMetaType::Double);
}

// The -1 returned for a row without a float is also the value of a real no-thickness group, so
// call HasFloat first where the two must be told apart.
float GroupThickness(const QTreeWidgetItem *item)
{
    return HasFloat(item) ? item->data(0, Qt::UserRole).toFloat() : -1.0f;
}

// Gives the same text as ThicknessGroupText does for a negative thickness. Rows are found again by
// this text, so the two must stay in step.
QString NoThicknessGroupText(const CutLibraryEntry *entry)
{
    return entry->noThicknessTitle.isEmpty() ? QCoreApplication::translate("CutLibraryWidget", "(no thickness)") : entry->noThicknessTitle;
}

// Insertion point of text among children [begin, end) sorted by text; found set on a match.
int SearchByText(QTreeWidgetItem *parent, QTreeWidget *tree, int begin, int end,
                 const QString &text, bool &found)
{
    // A null parent means the top level, so one search serves materials, titled groups and
    // entries.
    auto child = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    // Binary search that relies on the range being sorted by QString's own comparison, which is
    // case-sensitive. With Acrylic, Birch, Oak, a search for Cork looks at Birch and moves lo to
    // 2, then at Oak and moves hi to 2, and returns 2 with found false: the slot between Birch and
    // Oak.
    int lo = begin, hi = end;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QString t = child(mid)->text(0);
        if (t == text) {
            found = true;
            return mid;
        }
        if (t < text)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = false;
    return lo;
}

// Links of the project's layers that named an entry's old path follow it to the new one.
void RelinkLayers(const QString &oldPath, const QString &newPath)
{
    // An edit that leaves the path alone needs no relinking, so the layers are not resolved again.
    if (oldPath == newPath)
        return;
    // Walks both sets of 32 layer settings, first the non-image ones and then the image ones. A
    // slot may have no setting, hence the null test.
    for (int image = 0; image < 2; ++image) {
        for (int i = 0; i < 32; ++i) {
            CutSetting *s = CutSettingForLayer(i, image != 0);
            if (s && s->LinkPath == oldPath) {
                // The new path must be in place before the link is resolved, and the library must
                // already file the entry under it. That is why CommitEditPage calls RekeyEntry
                // before this function.
                s->LinkPath = newPath;
                s->ResolveLibraryLink();
            }
        }
    }
}

// Only the primary setting's type decides. Image settings and the others are kept apart when an
// entry is applied to a layer.
bool IsImageSetting(const CutSetting &s)
{
    return s.Primary().type == CutType_Image;
}

} // namespace

CutLibraryWidget::CutLibraryWidget(QWidget *parent)
    : QDockWidget(parent), working(std::make_unique<CutSetting>())
{
    SetupUi();
    swPanes->setCurrentWidget(pgButtons);
    pbCreate->setEnabled(false);
    cmbLibraryChoice->show();
    txtLibName->hide();
    auto icon = [](const char *path) {
        // Scaling a null pixmap makes Qt print a warning, so a missing resource is passed on
        // unscaled and yields an empty icon.
        QPixmap pm(QString::fromLatin1(path));
        if (!pm.isNull())
            pm = pm.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QIcon(pm);
    };
    imageIcon = icon(":/res/icons/ImageMaterial-128.png");
    fillIcon = icon(":/res/icons/polygon-fill-128.png");
    lineIcon = icon(":/res/icons/polygon-128.png");
    editMode = Edit_None;
    // The selectedLayer callback cannot have been set yet and nothing is selected in the tree, so
    // this call starts the panel with its layer and entry buttons disabled.
    RefreshEntryButtons();
    listUpdating = false;
    renaming = false;
}

// Defaulted here, where CutSetting is a complete type, because the unique_ptr needs the full type
// to delete it.
CutLibraryWidget::~CutLibraryWidget() = default;

void CutLibraryWidget::SetupUi()
{
    setObjectName(QStringLiteral("CutLibraryWidget"));
    resize(367, 390);
    // The object names are functional: connectSlotsByName matches them against the
    // on_<name>_<signal> slots. Renaming a widget without its slot silently cuts the connection,
    // apart from a warning at run time.
    auto named = [](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };
    dockWidgetContents = new QWidget(this);
    named(dockWidgetContents, "dockWidgetContents");
    auto *outer = new QVBoxLayout(dockWidgetContents);
    auto *topRow = new QHBoxLayout;
    outer->addLayout(topRow);
    label_4 = new QLabel(dockWidgetContents);
    named(label_4, "label_4");
    cmbLibraryChoice = new QComboBox(dockWidgetContents);
    named(cmbLibraryChoice, "cmbLibraryChoice");
    // The custom policy makes a right click emit customContextMenuRequested, which this panel uses
    // to rebuild the list.
    cmbLibraryChoice->setContextMenuPolicy(Qt::CustomContextMenu);
    txtLibName = new QLineEdit(dockWidgetContents);
    named(txtLibName, "txtLibName");
    pbRename = new QPushButton(dockWidgetContents);
    named(pbRename, "pbRename");
    pbUnload = new QPushButton(dockWidgetContents);
    named(pbUnload, "pbUnload");
    topRow->addWidget(label_4);
    topRow->addWidget(cmbLibraryChoice, 1);
    topRow->addWidget(txtLibName, 1);
    topRow->addWidget(pbRename);
    topRow->addWidget(pbUnload);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    twCuts = new QTreeWidget(dockWidgetContents);
    named(twCuts, "twCuts");
    twCuts->setColumnCount(1);
    twCuts->setHeaderHidden(true);
    twCuts->setIndentation(10);
    body->addWidget(twCuts, 1);
    swPanes = new QStackedWidget(dockWidgetContents);
    named(swPanes, "swPanes");
    body->addWidget(swPanes);

    // The page is created without a parent and gets one when it is added to the stack. This must
    // happen before the slots are connected, since the search by name covers just the children of
    // this dock.
    pgButtons = new QWidget;
    named(pgButtons, "pgButtons");
    auto *buttonsLayout = new QVBoxLayout(pgButtons);
    groupBox = new QGroupBox(pgButtons);
    named(groupBox, "groupBox");
    auto *matLayout = new QVBoxLayout(groupBox);
    auto button = [&named](QWidget *parent, QPushButton *&b, const char *name) {
        b = new QPushButton(parent);
        named(b, name);
        return b;
    };
    // The table pairs the address of each member pointer with its object name, so the helper can
    // fill the member while the order of the rows sets the order in the layout.
    for (auto [b, name] : {std::pair<QPushButton **, const char *>{&pbAssign, "pbAssign"},
                           {&pbLink, "pbLink"}, {&pbCreate, "pbCreate"}, {&pbEditMat, "pbEditMat"},
                           {&pbEditDesc, "pbEditDesc"}, {&pbDuplicate, "pbDuplicate"},
                           {&pbDelete, "pbDelete"}})
        matLayout->addWidget(button(groupBox, *b, name));
    buttonsLayout->addWidget(groupBox);
    groupBox_2 = new QGroupBox(pgButtons);
    named(groupBox_2, "groupBox_2");
    auto *libLayout = new QGridLayout(groupBox_2);
    libLayout->addWidget(button(groupBox_2, pbLoad, "pbLoad"), 0, 0);
    libLayout->addWidget(button(groupBox_2, pbSave, "pbSave"), 0, 1);
    libLayout->addWidget(button(groupBox_2, pbSaveAs, "pbSaveAs"), 1, 0);
    libLayout->addWidget(button(groupBox_2, pbNew, "pbNew"), 1, 1);
    libLayout->addWidget(button(groupBox_2, pbMerge, "pbMerge"), 2, 0, 1, 2);
    buttonsLayout->addWidget(groupBox_2);
    buttonsLayout->addStretch(1);
    swPanes->addWidget(pgButtons);

    pgEdit = new QWidget;
    named(pgEdit, "pgEdit");
    auto *edit = new QVBoxLayout(pgEdit);
    label = new QLabel(pgEdit);
    named(label, "label");
    leMaterial = new QLineEdit(pgEdit);
    named(leMaterial, "leMaterial");
    label_2 = new QLabel(pgEdit);
    named(label_2, "label_2");
    cbNoThickness = new QCheckBox(pgEdit);
    named(cbNoThickness, "cbNoThickness");
    neThickness = new QNumEntry(pgEdit);
    named(neThickness, "neThickness");
    lblUnits = new QLabel(QStringLiteral("mm"), pgEdit);
    named(lblUnits, "lblUnits");
    lblNoThickTitle = new QLabel(pgEdit);
    named(lblNoThickTitle, "lblNoThickTitle");
    leNoThickTitle = new QLineEdit(pgEdit);
    named(leNoThickTitle, "leNoThickTitle");
    label_3 = new QLabel(pgEdit);
    named(label_3, "label_3");
    leDescription = new QLineEdit(pgEdit);
    named(leDescription, "leDescription");
    button(pgEdit, pbOK, "pbOK");
    button(pgEdit, pbCancel, "pbCancel");
    edit->addWidget(label);
    edit->addWidget(leMaterial);
    edit->addWidget(label_2);
    edit->addWidget(cbNoThickness);
    auto *thickRow = new QHBoxLayout;
    thickRow->addWidget(neThickness, 1);
    thickRow->addWidget(lblUnits);
    edit->addLayout(thickRow);
    edit->addWidget(lblNoThickTitle);
    edit->addWidget(leNoThickTitle);
    edit->addWidget(label_3);
    edit->addWidget(leDescription);
    auto *okRow = new QHBoxLayout;
    okRow->addWidget(pbOK);
    okRow->addWidget(pbCancel);
    edit->addLayout(okRow);
    edit->addStretch(1);
    swPanes->addWidget(pgEdit);
    setWidget(dockWidgetContents);

    // The last argument is the unit slot, 0 for millimetres and 1 for inches, matching the value
    // UpdateUnits passes to SetSpinBoxUnits. Both ranges are set up front so that switching units
    // only selects one.
    neThickness->SetRange(0, 300, 1, 2, 0);
    neThickness->SetRange(0, 12, 0.125f, 4, 1);

    QWidget *order[] = {twCuts, pbAssign, pbLink, pbCreate, pbEditMat, pbEditDesc, pbDuplicate,
                        pbDelete, pbLoad, pbSave, pbSaveAs, pbNew, pbMerge, leMaterial,
                        cbNoThickness, leNoThickTitle, leDescription, pbOK, pbCancel};
    // Chains neighbours, so a new control goes into the array at its place in the order. Qt wants
    // both widgets of a pair in the same window, which holds only once the pages are in the stack.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The texts come before the connections, so nothing done while filling the widgets can reach a
    // slot of this panel.
    Retranslate();
    QMetaObject::connectSlotsByName(this);
}

void CutLibraryWidget::Retranslate()
{
    setWindowTitle(QCoreApplication::translate("CutLibraryWidget", "Library"));
    label_4->setText(QCoreApplication::translate("CutLibraryWidget", "Select Library"));
    // The button has two roles, so its caption follows the rename state; a language change in the
    // middle of a rename keeps "Save".
    pbRename->setText(renaming ? QCoreApplication::translate("CutLibraryWidget", "Save") : QCoreApplication::translate("CutLibraryWidget", "Rename"));
    pbRename->setToolTip(QCoreApplication::translate("CutLibraryWidget", "<html><head/><body><p>Rename the current material library. </p><p>Only the display name will be changed, not the file name.</p></body></html>"));
    pbUnload->setText(QCoreApplication::translate("CutLibraryWidget", "Unload"));
    pbUnload->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Unload the current material library from the list of options. Library file will not be deleted."));
    groupBox->setTitle(QCoreApplication::translate("CutLibraryWidget", "Material"));
    pbAssign->setText(QCoreApplication::translate("CutLibraryWidget", "Assign"));
    pbAssign->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Copy this library cut setting to the currently selected layer"));
    pbLink->setText(QCoreApplication::translate("CutLibraryWidget", "Link"));
    pbLink->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Link the currently selected layer to this library cut setting.\nUpdates to the library will automatically be reflected in the linked layer."));
    pbCreate->setText(QCoreApplication::translate("CutLibraryWidget", "Create new\nfrom layer"));
    pbEditMat->setText(QCoreApplication::translate("CutLibraryWidget", "Edit Cut"));
    pbEditDesc->setText(QCoreApplication::translate("CutLibraryWidget", "Edit Desc"));
    pbDuplicate->setText(QCoreApplication::translate("CutLibraryWidget", "Duplicate"));
    pbDelete->setText(QCoreApplication::translate("CutLibraryWidget", "Delete"));
    groupBox_2->setTitle(QCoreApplication::translate("CutLibraryWidget", "Library"));
    pbLoad->setText(QCoreApplication::translate("CutLibraryWidget", "Load"));
    pbSave->setText(QCoreApplication::translate("CutLibraryWidget", "Save"));
    pbSaveAs->setText(QCoreApplication::translate("CutLibraryWidget", "Save As"));
    pbNew->setText(QCoreApplication::translate("CutLibraryWidget", "New"));
    pbMerge->setText(QCoreApplication::translate("CutLibraryWidget", "Merge"));
    label->setText(QCoreApplication::translate("CutLibraryWidget", "Material Name"));
    leMaterial->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Name of the material being cut (Birch Ply, Acrylic, etc)"));
    label_2->setText(QCoreApplication::translate("CutLibraryWidget", "Thickness"));
    cbNoThickness->setText(QCoreApplication::translate("CutLibraryWidget", "No Thickness"));
    cbNoThickness->setToolTip(QCoreApplication::translate("CutLibraryWidget", "'No Thickness' presets have no specific thickness and are generally used for surface marking, scans, and so on"));
    lblNoThickTitle->setText(QCoreApplication::translate("CutLibraryWidget", "Title"));
    leNoThickTitle->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Short description of the cut (light etch, cut through, etc)"));
    label_3->setText(QCoreApplication::translate("CutLibraryWidget", "Description"));
    leDescription->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Short description of the cut (light etch, cut through, etc)"));
    pbOK->setText(QCoreApplication::translate("CutLibraryWidget", "Ok"));
    pbOK->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Complete the creation/editing of this entry"));
    pbCancel->setText(QCoreApplication::translate("CutLibraryWidget", "Cancel"));
    pbCancel->setToolTip(QCoreApplication::translate("CutLibraryWidget", "Cancel creation/editing of this entry"));
    // Brings the Rename and Unload buttons in line with the current library. During SetupUi the
    // combo box is still empty, so both end up disabled.
    SelectCurrentLibrary();
}

// --- Library list and files ---

QString CutLibraryWidget::ChooseLibraryFile(const FileChooser &chooser, QWidget *parent,
                                            const QString &caption, const QString &folder,
                                            FileDialogMode mode, const QString &defaultName)
{
    // A set chooser replaces the program's dialog entirely. In either case an empty result means
    // that no file was chosen, and callers treat it as a cancel.
    if (chooser)
        return chooser(caption, folder, mode, defaultName);
    // The default suffix is passed only when saving; LibraryFileName still adds the extension
    // afterwards, as a chooser callback may return a bare name.
    const QStringList chosen = ShowFileDialog(parent, caption, LibraryFilter(), folder, mode, defaultName,
                                              mode == FileDialogMode::SaveFile ? QStringLiteral("ckx")
                                                                               : QString());
    return chosen.isEmpty() ? QString() : chosen.first();
}

void CutLibraryWidget::UpdateLibraryList()
{
    // Clearing and filling the combo box moves its current index. Without this flag and the
    // blocked signals, each rebuild would look like the user picking a library and would start a
    // load or an unload.
    listUpdating = true;
    const bool blocked = cmbLibraryChoice->blockSignals(true);
    cmbLibraryChoice->clear();
    struct Row { QString text; QString path; };
    std::vector<Row> rows;
    if (P()) {
        for (const QString &path : P()->MaterialLibraries) {
            // Each listed file is loaded into a throwaway library just to read its display name,
            // so a rebuild costs one load per listed file. The current library is not touched.
            CutLibrary probe;
            const bool ok = probe.Load(path);
            // A file that fails to load for whatever reason stays in the list under its file name
            // with the prefix: /work/Wood.v2.ckx shows as "(File Missing) Wood.v2".
            QString text = ok ? probe.Name() : QFileInfo(path).completeBaseName();
            if (!ok)
                text.prepend(QCoreApplication::translate("CutLibraryWidget", "(File Missing) "));
            rows.push_back({text, path});
        }
    }
    // Sorted by shown text; the stable sort keeps libraries with equal names in the order of the
    // preferences list.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.text < b.text; });
    // The empty path stored on this row does two jobs: it marks the choice to unload, and it
    // matches the empty path of a library that has no file.
    cmbLibraryChoice->addItem(QCoreApplication::translate("CutLibraryWidget", "<No Library>"), QString());
    cmbLibraryChoice->setItemData(0, QCoreApplication::translate("CutLibraryWidget", "No library selected"), Qt::ToolTipRole);
    for (const Row &r : rows) {
        cmbLibraryChoice->addItem(QIcon(), r.text, r.path);
        cmbLibraryChoice->setItemData(cmbLibraryChoice->count() - 1, r.path, Qt::ToolTipRole);
    }
    cmbLibraryChoice->blockSignals(blocked);
    listUpdating = false;
    // The rebuild lost the selected row, so it is found again by path.
    SelectCurrentLibrary();
}

// Makes the combo box show the library in use, without reporting a user choice. Rename and Unload
// are enabled only when that library has a path and the path is in the list.
void CutLibraryWidget::SelectCurrentLibrary()
{
    const QString path = Library().Path();
    int row = -1;
    for (int i = 0; i < cmbLibraryChoice->count(); ++i) {
        if (cmbLibraryChoice->itemData(i).toString() == path) {
            row = i;
            break;
        }
    }
    // The library's path is not in the list. The combo box keeps whatever row it shows, and only
    // the buttons change.
    if (row < 0) {
        pbRename->setEnabled(false);
        pbUnload->setEnabled(false);
        return;
    }
    // The previous blocking state is restored instead of plainly unblocking, so a caller that has
    // already blocked the signals keeps them blocked.
    const bool blocked = cmbLibraryChoice->blockSignals(true);
    cmbLibraryChoice->setCurrentIndex(row);
    cmbLibraryChoice->blockSignals(blocked);
    pbRename->setEnabled(!path.isEmpty());
    pbUnload->setEnabled(!path.isEmpty());
}

void CutLibraryWidget::on_cmbLibraryChoice_currentIndexChanged(int index)
{
    if (listUpdating || index < 0 || index >= cmbLibraryChoice->count())
        return;
    // Copied before anything else runs, because saving or UpdateLibraryList below can rebuild the
    // combo box, after which index may point at another library.
    const QString path = cmbLibraryChoice->itemData(index).toString();
    if (path.isEmpty()) {
        UnloadLibrary(false);
        return;
    }
    // A failed or cancelled save stops the switch, so the edits stay in memory, and the combo box
    // is put back on the library still in use.
    if (Library().IsModified() && !SaveLibrary(false)) {
        SelectCurrentLibrary();
        return;
    }
    // The rebuild selects the old library again for a moment; a successful LoadLibrary then moves
    // the selection to the new one.
    UpdateLibraryList();
    LoadLibrary(path);
}

void CutLibraryWidget::on_cmbLibraryChoice_customContextMenuRequested(const QPoint &)
{
    // No menu opens. A right click reloads the listed files, so libraries that were renamed,
    // restored or removed on disk show their present state.
    UpdateLibraryList();
}

// Stores the path in the current device's profile and adds a new path to the shared list. An empty
// path clears the device's choice and leaves the list alone. Without a device nothing happens, not
// even the addition to the list.
void CutLibraryWidget::SetDeviceLibrary(const QString &path)
{
    DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    device->LastDevLibraryPath = path;
    if (!path.isEmpty() && P() && !P()->MaterialLibraries.contains(path)) {
        P()->MaterialLibraries.append(path);
        UpdateLibraryList();
    }
}

// Asks only if no device profile names the path any more. Clear the current device's path first,
// as both callers do, or that device itself would count as a user and the question would not
// appear.
void CutLibraryWidget::OfferRemoveFromList(const QString &path)
{
    QStringList inUse;
    if (P())
        for (const DeviceProfile *d : P()->DeviceList)
            if (d && !d->LastDevLibraryPath.isEmpty())
                inUse << d->LastDevLibraryPath;
    if (!inUse.contains(path)
        && AskYesNo(QCoreApplication::translate("CutLibraryWidget", "Unload Material Library"),
                    QCoreApplication::translate("CutLibraryWidget", "The unloaded library is not longer used by any device.\nWould you like to remove it from the list?"),
                    true, false)
        && P())
        P()->MaterialLibraries.removeAll(path);
    // Runs whatever the answer was, so the combo box also reflects a refusal or a path that is
    // still in use.
    UpdateLibraryList();
}

// The current device's library folder wins, then the folder of the last library in the
// preferences, then the documents folder. A device path of /work/a/Wood.ckx gives /work/a.
QString CutLibraryWidget::DefaultLibraryFolder() const
{
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (device && !device->LastDevLibraryPath.isEmpty())
        return QFileInfo(device->LastDevLibraryPath).absolutePath();
    if (P() && !P()->LastLibraryPath.isEmpty())
        return QFileInfo(P()->LastLibraryPath).absolutePath();
    return DocumentsFolder();
}

void CutLibraryWidget::LoadLibrary(const QString &requested)
{
    QString path = requested;
    // An empty request means "ask the user"; the Load button uses this form.
    if (path.isEmpty()) {
        path = ChooseLibraryFile(chooseFile, this, QCoreApplication::translate("CutLibraryWidget", "Open Cut Library"), DefaultLibraryFolder(),
                                 FileDialogMode::OpenFile);
        if (path.isEmpty())
            return;
    }
    // Loading into a separate object keeps the current library and its tree intact if the file
    // cannot be read.
    CutLibrary loaded;
    if (loaded.Load(path)) {
        Library().Assign(loaded);
        // Done after the assignment, since adding a path to the list rebuilds it and selects the
        // row of the library then in use.
        if (PrefsAppLink::CurrentDevice())
            SetDeviceLibrary(path);
        Library().SetModified(false);
        SelectCurrentLibrary();
        // Rows made for the former library hold ids that mean nothing in the new one, so the tree
        // is refilled.
        FillEntryTree(false);
        return;
    }
    QString text = QCoreApplication::translate("CutLibraryWidget", "The library failed to load (%1)").arg(path);
    if (!loaded.LastError().isEmpty())
        text += QStringLiteral("\n") + loaded.LastError();
    const bool ok = AskConfirm(QCoreApplication::translate("CutLibraryWidget", "Library load failed"), text, QCoreApplication::translate("CutLibraryWidget", "Unlink Library"), true);
    // The current library stays loaded on failure. When the question returns false, the device's
    // stored path is cleared, and then the list entry may be offered for removal.
    if (!ok && PrefsAppLink::CurrentDevice()) {
        SetDeviceLibrary(QString());
        OfferRemoveFromList(path);
    }
}

// The test ignores case, so Wood.CKX stays as it is. Any other ending is kept and extended: Wood
// becomes Wood.ckx and Wood.v2 becomes Wood.v2.ckx.
QString CutLibraryWidget::LibraryFileName(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".ckx"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".ckx");
}

// Returns true only after the file was written. Callers about to replace the library use a false
// result, from a cancelled dialog or a failed write, as the signal to stop. A library without a
// path always asks for a file, even for a plain save.
bool CutLibraryWidget::SaveLibrary(bool saveAs)
{
    CutLibrary &lib = Library();
    QString path = lib.Path();
    if (saveAs || path.isEmpty()) {
        QString folder;
        QString suggested;
        if (!path.isEmpty()) {
            folder = QFileInfo(path).absolutePath();
            // completeBaseName drops just the last suffix, so Wood.v2.ckx suggests Wood.v2, and
            // LibraryFileName adds the extension again.
            suggested = QFileInfo(path).completeBaseName();
        } else {
            folder = DefaultLibraryFolder();
        }
        path = ChooseLibraryFile(chooseFile, this, QCoreApplication::translate("CutLibraryWidget", "Save Cut Library"), folder,
                                 FileDialogMode::SaveFile, suggested);
        if (path.isEmpty())
            return false;
    }
    path = LibraryFileName(path);
    if (!lib.Save(path)) {
        // Qt file paths use forward slashes on Windows too, so the prefix is written that way.
        const QString text = path.startsWith(QLatin1String("C:/Program Files"))
            ? QCoreApplication::translate("CutLibraryWidget", "The library failed to save, because you are trying to save to a protected folder.\nTry saving to your Documents folder instead.")
            : QCoreApplication::translate("CutLibraryWidget", "The library failed to save");
        QString shown = text;
        if (!lib.LastError().isEmpty())
            shown += QStringLiteral("\n") + lib.LastError();
        AskYesNo(QCoreApplication::translate("CutLibraryWidget", "Library save failed"), shown, false, true);
        return false;
    }
    emit statusText(QCoreApplication::translate("CutLibraryWidget", "Material library saved."));
    if (PrefsAppLink::CurrentDevice())
        SetDeviceLibrary(path);
    // The library now lives in the file the user chose, with or without a device.
    lib.SetPath(path);
    // Cleared only on this success path. After a failed write the library still counts as
    // modified, and later switches will try to save it again.
    lib.SetModified(false);
    // Repeated here because SetDeviceLibrary may have rebuilt the list while the library still had
    // its old path.
    SelectCurrentLibrary();
    return true;
}

void CutLibraryWidget::on_pbNew_clicked()
{
    CutLibrary &lib = Library();
    // Unsaved edits are written first; cancelling that save cancels the new library as well.
    if (lib.IsModified() && !SaveLibrary(false))
        return;
    lib.SetModified(false);
    lib.Clear();
    // With no path, later edits stay in memory until the user saves, and the next save asks for a
    // file name.
    lib.SetPath(QString());
    if (PrefsAppLink::CurrentDevice()) {
        SetDeviceLibrary(QString());
        SendLaserEvent(LE_DeviceOrUnitsChanged);
    }
    FillEntryTree(false);
    SelectCurrentLibrary();
}

// Replaces the current library with an empty one. The Unload button passes true and may also drop
// the path from the list; picking "<No Library>" passes false and keeps it there.
void CutLibraryWidget::UnloadLibrary(bool offerRemoval)
{
    CutLibrary &lib = Library();
    if (!lib.Path().isEmpty())
        SaveLibrary(false);
    // Taken before the library is emptied, because the offer below needs the path that was in use,
    // and after the save, which can change it by adding the extension.
    const QString oldPath = lib.Path();
    CutLibrary empty;
    lib.Assign(empty);
    // Must come before OfferRemoveFromList, which looks through the devices for remaining users of
    // the path.
    if (PrefsAppLink::CurrentDevice())
        SetDeviceLibrary(QString());
    lib.SetModified(false);
    if (offerRemoval)
        OfferRemoveFromList(oldPath);
    SelectCurrentLibrary();
    FillEntryTree(false);
}

void CutLibraryWidget::on_pbUnload_clicked() { UnloadLibrary(true); }

void CutLibraryWidget::on_pbLoad_clicked()
{
    if (Library().IsModified() && !SaveLibrary(false))
        return;
    LoadLibrary(QString());
}

void CutLibraryWidget::on_pbSave_clicked() { SaveLibrary(false); }
void CutLibraryWidget::on_pbSaveAs_clicked() { SaveLibrary(true); }

// One button, two steps: the first press swaps the combo box for a text field, the second stores
// the name in the library and writes it to the library's own file. The file name stays the same.
void CutLibraryWidget::on_pbRename_clicked()
{
    if (!renaming) {
        SetRenameMode(true);
        renaming = true;
        txtLibName->setText(Library().Name());
        txtLibName->selectAll();
        txtLibName->setFocus();
        return;
    }
    Library().SetName(txtLibName->text());
    Library().SetModified(true);
    Library().SaveToOwnPath();
    // The list shows names read from the files, so it is rebuilt after the write to pick up the
    // new one.
    UpdateLibraryList();
    SetRenameMode(false);
    renaming = false;
}

void CutLibraryWidget::on_txtLibName_returnPressed()
{
    // Return acts as the second press of the button. Without the test, it could start a rename
    // instead of ending one.
    if (renaming)
        on_pbRename_clicked();
}

// While a name is being typed, the tree, the button pages and Unload are disabled, so the library
// being renamed cannot be edited or replaced from them.
void CutLibraryWidget::SetRenameMode(bool on)
{
    swPanes->setEnabled(!on);
    twCuts->setEnabled(!on);
    pbUnload->setEnabled(!on);
    cmbLibraryChoice->setVisible(!on);
    txtLibName->setVisible(on);
    pbRename->setText(on ? QCoreApplication::translate("CutLibraryWidget", "Save") : QCoreApplication::translate("CutLibraryWidget", "Rename"));
}

// Thicknesses are kept in millimetres throughout; a change of unit alters only the field, its
// label and the texts of the groups.
void CutLibraryWidget::UpdateUnits()
{
    SetSpinBoxUnits(neThickness, DisplayUnitsMetricDistance() ? 0 : 1);
    lblUnits->setText(DistanceUnitLabel);
    RefreshThicknessTexts();
}

void CutLibraryWidget::ShowThickness(float mm)
{
    // The 0 says that the value is in millimetres, whatever unit the field shows.
    neThickness->SetValueInUnits(double(mm), 0);
}

float CutLibraryWidget::ThicknessInMm() const
{
    return neThickness->ValueInUnits();
}

// --- Material tree ---

bool CutLibraryWidget::FormatInchFraction(float inches, QString &text)
{
    // Finds a whole number or a fraction below one inch with a denominator up to 64, within 1e-6.
    // Since denominators double from 2, the first hit is in lowest terms: 0.5 gives 1/2, not 2/4.
    // For 0.125 nothing matches in halves or quarters, and eighths give "1/8 in". Mixed values
    // such as 1.5 return false and leave text unchanged.
    const double x = double(inches);
    const double whole = std::round(x);
    if (std::fabs(x - whole) < 1e-6) {
        text = QStringLiteral("%1 in").arg(int(whole));
        return true;
    }
    for (int den = 2; den <= 64; den *= 2) {
        for (int num = 1; num < den; ++num) {
            if (std::fabs(x - double(num) / den) < 1e-6) {
                text = QStringLiteral("%1/%2 in").arg(num).arg(den);
                return true;
            }
        }
    }
    return false;
}

QString CutLibraryWidget::ThicknessGroupText(float mm, const QString &title)
{
    // Any negative thickness means "none" and shows the title. For other values the title is
    // ignored.
    if (mm < 0.0f)
        return title.isEmpty() ? QCoreApplication::translate("CutLibraryWidget", "(no thickness)") : title;
    const double shown = ToDisplayDistance(mm);
    if (DisplayUnitsMetricDistance())
        return QString::asprintf("%1.2fmm", shown);
    QString text;
    // Inch values come from millimetres in float: allow for the conversion's rounding.
    if (FormatInchFraction(float(double(mm) / 25.4), text))
        return text;
    // Reached when no simple fraction fits, so 1.5 inches shows as "1.5000 in" and 3 mm as "0.1181
    // in".
    return QString::asprintf("%1.4f in", shown);
}

// Finds the row for one level of an entry's path, or inserts it in sorted position when create is
// set. Level 0 is the material and needs no parent, level 1 the thickness group, level 2 the
// description. The search is binary, so rows added by other means would have to keep the same
// order.
QTreeWidgetItem *CutLibraryWidget::FindTreeItem(QTreeWidgetItem *parent, const CutLibraryEntry *entry,
                                                int level, bool create, bool expand)
{
    bool found = false;
    int at = 0;
    QString text;
    if (level == 0) {
        text = entry->material;
        at = SearchByText(nullptr, twCuts, 0, twCuts->topLevelItemCount(), text, found);
    } else if (level == 1) {
        // No-thickness groups come first, sorted by title, followed by the real thicknesses in
        // rising order. noThick becomes the index just past the last no-thickness group and splits
        // the two ranges.
        int noThick = 0;
        for (int i = 0; i < parent->childCount(); ++i)
            if (HasFloat(parent->child(i)) && GroupThickness(parent->child(i)) < 0.0f)
                noThick = i + 1;
        if (entry->thickness < 0.0f) {
            text = NoThicknessGroupText(entry);
            at = SearchByText(parent, twCuts, 0, noThick, text, found);
        } else {
            text = ThicknessGroupText(entry->thickness, entry->noThicknessTitle);
            // Compares the stored millimetres, not the text, so 10 mm sorts after 6 mm. With one
            // no-thickness group, then 3 and 6, a new 4 starts with lo 1 and hi 3: mid 2 holds 6,
            // so hi becomes 2; mid 1 holds 3, so lo becomes 2, and 4 goes between them.
            int lo = noThick, hi = parent->childCount();
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                const float v = GroupThickness(parent->child(mid));
                // The comparison is exact, so 3 and 3.001 form separate groups even though both
                // read "3.00mm".
                if (v == entry->thickness) {
                    found = true;
                    lo = mid;
                    break;
                }
                if (v < entry->thickness)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            at = lo;
        }
    } else {
        text = entry->desc;
        at = SearchByText(parent, twCuts, 0, parent->childCount(), text, found);
    }
    if (found)
        return parent ? parent->child(at) : twCuts->topLevelItem(at);
    if (!create)
        return nullptr;
    auto *item = new QTreeWidgetItem(QStringList{text});
    if (parent)
        parent->insertChild(at, item);
    else
        twCuts->insertTopLevelItem(at, item);
    // Expanding has an effect only once the item belongs to a tree, so it follows the insertion.
    // Rows that already existed return earlier and keep their state.
    item->setExpanded(expand);
    return item;
}

QTreeWidgetItem *CutLibraryWidget::AddEntryItem(CutLibraryEntry *entry, bool select, bool expand)
{
    QTreeWidgetItem *material = FindTreeItem(nullptr, entry, 0, true, expand);
    QTreeWidgetItem *group = FindTreeItem(material, entry, 1, true, expand);
    // A new group must get its thickness before the next search at this level, which sorts and
    // matches by this value. A group that has one keeps it.
    if (!group->data(0, Qt::UserRole).isValid())
        group->setData(0, Qt::UserRole, entry->thickness);
    QTreeWidgetItem *item = FindTreeItem(group, entry, 2, true, expand);
    if (entry->locked)
        item->setBackground(0, palette().color(QPalette::Window).darker(106));
    item->setText(0, entry->desc);
    // The id is the row's only tie to the library. SelectedEntry accepts just an int here, which
    // is how it rejects material and group rows.
    item->setData(0, Qt::UserRole, entry->id);
    if (select)
        item->setSelected(true);
    SetEntryIcon(entry, item);
    return item;
}

void CutLibraryWidget::FillEntryTree(bool expand)
{
    // Deletes every row, so no item pointer may be kept across this call, and the selection is
    // lost.
    twCuts->clear();
    for (const auto &e : Library().Entries())
        AddEntryItem(e.second, false, expand);
}

// Walks down by the entry's present material, thickness and title, then compares ids. Call it
// before changing those fields, or it searches in the wrong place and returns null. It creates no
// rows.
QTreeWidgetItem *CutLibraryWidget::FindEntryItem(const CutLibraryEntry *entry)
{
    if (!entry)
        return nullptr;
    QTreeWidgetItem *material = FindTreeItem(nullptr, entry, 0, false, false);
    QTreeWidgetItem *group = material ? FindTreeItem(material, entry, 1, false, false) : nullptr;
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->data(0, Qt::UserRole).toInt() == entry->id)
            return group->child(i);
    return nullptr;
}

CutLibraryEntry *CutLibraryWidget::SelectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = twCuts->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const QVariant v = selected.first()->data(0, Qt::UserRole);
    // Material rows hold no value and group rows hold a float, so selecting either counts as no
    // entry.
    if (v.userType() != QMetaType::Int)
        return nullptr;
    return Library().EntryById(v.toInt());
}

void CutLibraryWidget::SetEntryIcon(const CutLibraryEntry *entry, QTreeWidgetItem *item)
{
    if (!entry || !item)
        return;
    const int type = entry->setting.Primary().type;
    // Image and cut have icons of their own; every other type gets the fill icon.
    item->setIcon(0, type == CutType_Image ? imageIcon : type == CutType_Cut ? lineIcon : fillIcon);
}

void CutLibraryWidget::RemoveEmptyGroups()
{
    // Both loops run backwards because deleting an item takes it out of its parent and shifts the
    // rows after it. Groups go first, so a material that loses its last group is removed in the
    // same pass.
    for (int m = twCuts->topLevelItemCount() - 1; m >= 0; --m) {
        QTreeWidgetItem *material = twCuts->topLevelItem(m);
        for (int g = material->childCount() - 1; g >= 0; --g)
            if (material->child(g)->childCount() == 0)
                delete material->child(g);
        if (material->childCount() == 0)
            delete material;
    }
}

void CutLibraryWidget::RefreshThicknessTexts()
{
    for (int m = 0; m < twCuts->topLevelItemCount(); ++m) {
        QTreeWidgetItem *material = twCuts->topLevelItem(m);
        for (int g = 0; g < material->childCount(); ++g) {
            QTreeWidgetItem *group = material->child(g);
            // No-thickness groups keep their titles, which do not depend on the unit. The rows
            // need no sorting either, as their order comes from the stored millimetres.
            if (HasFloat(group) && GroupThickness(group) >= 0.0f)
                group->setText(0, ThicknessGroupText(GroupThickness(group), QString()));
        }
    }
}

// --- Entry operations ---

bool CutLibraryWidget::event(QEvent *e)
{
    if (LaserEvent *le = LaserEvent::From(e)) {
        // Only this event is consumed. All others, including the remaining laser events, go on to
        // the base class, which the dock needs to work.
        if (le->Code() == LE_CutListChanged) {
            RefreshEntryButtons();
            return true;
        }
    }
    return QDockWidget::event(e);
}

void CutLibraryWidget::on_twCuts_itemSelectionChanged()
{
    RefreshEntryButtons();
}

void CutLibraryWidget::RefreshEntryButtons()
{
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    // A tool layer cannot take a library setting or become an entry, so it is treated as if no
    // layer were selected.
    if (layer && layer->Primary().type == CutType_Tool)
        layer = nullptr;
    const CutLibraryEntry *entry = SelectedEntry();
    const bool editable = entry && !entry->locked;
    // Image entries go only to image layers, and other entries only to other layers. Locked
    // entries can still be assigned, linked and duplicated; the lock bars editing and deleting.
    const bool compatible = layer && entry && IsImageSetting(*layer) == IsImageSetting(entry->setting);
    pbCreate->setEnabled(layer != nullptr);
    pbAssign->setEnabled(compatible);
    pbLink->setEnabled(compatible);
    pbEditMat->setEnabled(editable);
    pbEditDesc->setEnabled(editable);
    pbDelete->setEnabled(editable);
    pbDuplicate->setEnabled(entry != nullptr);
}

// Repeats the checks of RefreshEntryButtons, because the layer comes from a callback and is read
// anew here. A link keeps the entry's path in the copied setting, so the layer can follow the
// entry; an assignment clears it and leaves the layer independent.
void CutLibraryWidget::ApplyEntryToLayer(bool link)
{
    const CutLibraryEntry *entry = SelectedEntry();
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    if (!entry || !layer || layer->Primary().type == CutType_Tool
        || IsImageSetting(*layer) != IsImageSetting(entry->setting))
        return;
    CutSetting copy;
    copy.Assign(entry->setting);
    if (!link)
        copy.LinkPath.clear();
    UndoStack &stack = ProgramUndoStack();
    // Grouped so that one undo takes back both the setting and the material height.
    stack.BeginGroup();
    stack.Push(new UndoReplaceCutSetting(layer, copy, true));
    // CommitEditPage stores exactly -1 for "no thickness", so the direct comparison works. Such
    // entries leave the project's material height alone.
    if (entry->thickness != -1.0f) {
        const float old = CurrentProject() ? CurrentProject()->materialHeight : 0.0f;
        stack.Push(new UndoEditMaterialHeight(entry->thickness, old));
    }
    stack.EndGroup();
}

void CutLibraryWidget::on_pbAssign_clicked() { ApplyEntryToLayer(false); }
void CutLibraryWidget::on_pbLink_clicked() { ApplyEntryToLayer(true); }

void CutLibraryWidget::on_pbCreate_clicked()
{
    CutSetting *layer = selectedLayer ? selectedLayer() : nullptr;
    if (!layer || layer->Primary().type == CutType_Tool)
        return;
    // The layer is copied when the page opens, so the new entry gets the settings as they were
    // then, even if the layer or the selection changes before OK.
    working->Assign(*layer);
    editMode = Edit_Create;
    swPanes->setCurrentWidget(pgEdit);
    // Image and scan settings start as surface work without a thickness; the user can still untick
    // the box.
    const bool noThickness = IsImageSetting(*layer) || layer->HasScan();
    cbNoThickness->setChecked(noThickness);
    if (noThickness)
        ShowThickness(-1.0f);
    neThickness->setEnabled(!noThickness);
    leNoThickTitle->setEnabled(noThickness);
    lblNoThickTitle->setEnabled(noThickness);
}

// Fills the page from the entry but does not remember it. CommitEditPage asks SelectedEntry again,
// so the entry must be the selected one when the page is confirmed.
void CutLibraryWidget::OpenEditPageOn(CutLibraryEntry *entry)
{
    editMode = Edit_Description;
    leMaterial->setText(entry->material);
    const bool none = entry->thickness < 0.0f;
    cbNoThickness->setChecked(none);
    ShowThickness(entry->thickness);
    neThickness->setEnabled(!none);
    leNoThickTitle->setText(entry->noThicknessTitle);
    leNoThickTitle->setEnabled(none);
    lblNoThickTitle->setEnabled(none);
    leDescription->setText(entry->desc);
    swPanes->setCurrentWidget(pgEdit);
}

void CutLibraryWidget::on_pbEditDesc_clicked()
{
    CutLibraryEntry *entry = SelectedEntry();
    if (!entry || entry->locked)
        return;
    OpenEditPageOn(entry);
}

// Keeps the two inputs exclusive: either the thickness or the title can be edited.
void CutLibraryWidget::on_cbNoThickness_clicked(bool checked)
{
    neThickness->setEnabled(!checked);
    leNoThickTitle->setEnabled(checked);
    lblNoThickTitle->setEnabled(checked);
}

void CutLibraryWidget::on_pbOK_clicked() { CommitEditPage(); }
void CutLibraryWidget::on_leDescription_returnPressed() { CommitEditPage(); }

void CutLibraryWidget::CommitEditPage()
{
    // Trimmed before the length checks, so blanks alone count as missing and "A " is too short,
    // while "Ab" passes.
    const QString material = leMaterial->text().trimmed();
    const QString desc = leDescription->text().trimmed();
    const bool none = cbNoThickness->isChecked();
    // The title belongs to no-thickness entries only; otherwise whatever is still in the disabled
    // field is dropped.
    const QString title = none ? leNoThickTitle->text().trimmed() : QString();
    const float thickness = none ? -1.0f : ThicknessInMm();
    if (!none && !neThickness->IsValid()) {
        neThickness->setFocus(); // the field shows why it was refused
        return;
    }
    CutLibrary &lib = Library();
    if (editMode == Edit_Create) {
        if (material.size() < 2 || desc.size() < 2) {
            // Yes keeps the page open for another try. No falls through to the end, which closes
            // the page without adding an entry.
            if (AskYesNo(QCoreApplication::translate("CutLibraryWidget", "Missing name or description"),
                         QCoreApplication::translate("CutLibraryWidget", "You have skipped either the material name or description. We need both.\nWould you like to go back and fill in the missing info?"),
                         true, true))
                return;
        } else {
            CutLibraryEntry *entry = lib.AddEntry(material, thickness, desc, title, *working, false);
            AddEntryItem(entry, false, true);
            if (!lib.Path().isEmpty())
                SaveLibrary(false);
        }
    } else if (editMode == Edit_Description) {
        if (material.size() < 2 || desc.size() < 2)
            return;
        if (CutLibraryEntry *entry = SelectedEntry()) {
            // The old path and the old tree row are both worked out from the entry's fields, so
            // both steps must precede the changes below.
            const QString oldPath = entry->LinkPath();
            delete FindEntryItem(entry);
            // The library counts uses of each material name, so the old name is released and the
            // new one added only when it changes.
            if (entry->material != material) {
                lib.ReleaseMaterialRef(entry->material);
                entry->material = material;
                lib.AddMaterialRef(material);
            }
            entry->thickness = thickness;
            entry->noThicknessTitle = title;
            entry->desc = desc;
            // File the entry under its new path at once, and let linked layers follow it.
            lib.RekeyEntry(entry, oldPath);
            RelinkLayers(oldPath, entry->LinkPath());
            // Adding the row anew puts it in the sorted place for its new fields, under a
            // different material or group if need be.
            AddEntryItem(entry, false, true);
        }
    }
    swPanes->setCurrentWidget(pgButtons);
    editMode = Edit_None;
    // Moving an entry away can leave its former group or material without children.
    RemoveEmptyGroups();
    SaveChangedLibrary();
}

// Writes the file after an edit. A library without a path is only marked as modified, because
// SaveLibrary would otherwise open a file dialog after each edit.
void CutLibraryWidget::SaveChangedLibrary()
{
    CutLibrary &lib = Library();
    lib.SetModified(true);
    if (!lib.Path().isEmpty())
        SaveLibrary(false);
}

void CutLibraryWidget::on_pbCancel_clicked()
{
    swPanes->setCurrentWidget(pgButtons);
    editMode = Edit_None;
}

void CutLibraryWidget::on_pbEditMat_clicked()
{
    CutLibraryEntry *entry = SelectedEntry();
    if (!entry || entry->locked)
        return;
    if (!editEntrySetting) {
        emit statusText(QCoreApplication::translate("CutLibraryWidget", "The layer settings editor is not available."));
        return;
    }
    // The editor works on a copy, so cancelling it leaves the entry untouched.
    CutSetting edited;
    edited.Assign(entry->setting);
    if (!editEntrySetting(edited, this))
        return;
    // The link path identifies the entry and is not the editor's to change, so it is carried over
    // the assignment.
    const QString linkPath = entry->setting.LinkPath;
    entry->setting.Assign(edited);
    entry->setting.LinkPath = linkPath;
    SaveChangedLibrary();
    const QList<QTreeWidgetItem *> selected = twCuts->selectedItems();
    // The edit may have changed the setting's type, which decides the icon.
    if (!selected.isEmpty())
        SetEntryIcon(entry, selected.first());
    SendLaserEvent(LE_LayersInUseChanged);
}

void CutLibraryWidget::on_twCuts_itemDoubleClicked(QTreeWidgetItem *, int)
{
    // Material and group rows also report double clicks; they yield no entry, so nothing opens for
    // them.
    const CutLibraryEntry *entry = SelectedEntry();
    if (entry && !entry->locked)
        on_pbEditMat_clicked();
}

// Adds a copy at once and opens the description page on it. The copy is already in the library by
// then, so Cancel keeps it under its "_copy" description.
void CutLibraryWidget::on_pbDuplicate_clicked()
{
    CutLibraryEntry *source = SelectedEntry();
    if (!source)
        return;
    CutLibrary &lib = Library();
    CutLibraryEntry *copy = lib.AddEntry(source->material, source->thickness,
                                         source->desc + QStringLiteral("_copy"),
                                         source->noThicknessTitle, source->setting, false);
    const QList<QTreeWidgetItem *> selected = twCuts->selectedItems();
    // The source is deselected first, because SelectedEntry takes the first selected row and OK on
    // the edit page must reach the copy.
    if (!selected.isEmpty())
        selected.first()->setSelected(false);
    AddEntryItem(copy, true, true);
    OpenEditPageOn(copy);
    RemoveEmptyGroups();
    if (!lib.Path().isEmpty())
        SaveLibrary(false);
}

void CutLibraryWidget::on_pbDelete_clicked()
{
    CutLibraryEntry *entry = SelectedEntry();
    if (!entry || entry->locked)
        return;
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    // Holding Shift skips the question through the short-circuit of the condition.
    if (shift
        || AskYesNo(QCoreApplication::translate("CutLibraryWidget", "Delete Library Entry"),
                    QCoreApplication::translate("CutLibraryWidget", "Are you sure you want to delete this entry? (press Shift to bypass this message)"),
                    true, false)) {
        // The row goes first, since finding it needs the entry's fields; only then is the entry
        // taken out of the library.
        delete FindEntryItem(entry);
        Library().RemoveEntry(entry->id);
        SaveChangedLibrary();
        RemoveEmptyGroups();
    }
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEvent(LE_LayersInUseChanged);
}

// --- Merge ---

void CutLibraryWidget::on_pbMerge_clicked()
{
    // Merges the current library's file with a second one. The dialog writes its result to a file,
    // and the panel then loads that file like any other library.
    const QString other = ChooseLibraryFile(chooseFile, this, QCoreApplication::translate("CutLibraryWidget", "Merge Cut Library"),
                                            DefaultLibraryFolder(), FileDialogMode::OpenFile);
    if (other.isEmpty())
        return;
    CutLibraryMergeWidget dialog(this);
    dialog.chooseFile = chooseFile;
    if (!dialog.Open(Library().Path(), other))
        return;
    dialog.SetOutputPath(Library().Path());
    // exec blocks, so the merge is queued to run inside the dialog's own event loop. Tying the
    // timer to the dialog drops the call if the dialog is gone before it fires.
    QTimer::singleShot(10, &dialog, &CutLibraryMergeWidget::DoMerge);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read back after the dialog closes, because the user may have chosen another file than the
    // current library's.
    const QString output = dialog.OutputPath();
    if (output.isEmpty())
        return;
    CutLibrary merged;
    // Loaded into a separate object first, so an unreadable result leaves the current library and
    // the tree as they were.
    if (!merged.Load(output))
        return;
    Library().Assign(merged);
    if (PrefsAppLink::CurrentDevice())
        SetDeviceLibrary(output);
    Library().SetModified(false);
    SelectCurrentLibrary();
    FillEntryTree(false);
}
