/*
 * Shows the stored profiles as tool buttons in a dialog that either manages the list or, in
 * chooser mode, just picks one to launch. The map in profiles is the working copy: the editing
 * slots work on it, and RefreshProfiles loads it again and rebuilds the buttons from it.
 * actionKeys leads from a button's default action to its profile key, which is how both a click
 * and a menu entry find their profile. editKey names the profile that SaveCurrent overwrites;
 * while it is empty, SaveCurrent asks for a new key. RunProfileManager runs the dialog modally and
 * reports whether a launch was made.
 */
#include "ui/settings/ProfileManager.h"

#include "core/platform/AskYesNo.h"
#include "core/platform/Profiles.h"
#include "ui/widgets/FlowLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The name is the bare file name without its suffix, in the form LoadIcons keeps in the icon list:
// "profile_a" gives ":/res/icons/profile_a.svg".
QIcon ProfileIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/res/icons/%1.svg").arg(name));
}

} // namespace

// Has to stay outside every namespace, because Q_INIT_RESOURCE declares a global function and
// would otherwise look for it in the enclosing namespace.
void InitProfileIcons()
{
    Q_INIT_RESOURCE(ProfileIcons);
    // The window icon; the chooser shows before the main form has loaded it.
    Q_INIT_RESOURCE(MainFormIcons);
}

void Ui_ProfileManager::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProfileManager"));
    dialog->resize(720, 370);
    dialog->setMinimumWidth(720);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/res/icons/ProfileManager.svg")));
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    lblGreeting = new QLabel(dialog);
    lblGreeting->setObjectName(QStringLiteral("lblGreeting"));
    lblGreeting->setMinimumHeight(100);
    lblGreeting->setAlignment(Qt::AlignCenter);
    lblGreeting->setWordWrap(true);
    verticalLayout->addWidget(lblGreeting);

    frameEdit = new QFrame(dialog);
    frameEdit->setObjectName(QStringLiteral("frameEdit"));
    auto *editLayout = new QVBoxLayout(frameEdit);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lblProfile = new QLabel(frameEdit);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    row->addWidget(lblProfile);
    txtProfileName = new QLineEdit(frameEdit);
    txtProfileName->setObjectName(QStringLiteral("txtProfileName"));
    txtProfileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(txtProfileName);
    pbSaveProfile = new QPushButton(frameEdit);
    pbSaveProfile->setObjectName(QStringLiteral("pbSaveProfile"));
    row->addWidget(pbSaveProfile);
    pbCancelProfile = new QPushButton(frameEdit);
    pbCancelProfile->setObjectName(QStringLiteral("pbCancelProfile"));
    row->addWidget(pbCancelProfile);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    editLayout->addLayout(row);
    label = new QLabel(frameEdit);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    editLayout->addWidget(label);
    lstIcons = new QListWidget(frameEdit);
    lstIcons->setObjectName(QStringLiteral("lstIcons"));
    lstIcons->setViewMode(QListView::IconMode);
    lstIcons->setIconSize(QSize(96, 96));
    lstIcons->setMinimumHeight(128);
    editLayout->addWidget(lstIcons);
    // Stretch 1 here against stretch 2 for the button layout that the constructor inserts above:
    // while the editor is open, spare height is shared one to two.
    verticalLayout->addWidget(frameEdit, 1);

    chkShowAtStart = new QCheckBox(dialog);
    chkShowAtStart->setObjectName(QStringLiteral("chkShowAtStart"));
    verticalLayout->addWidget(chkShowAtStart);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    // This connection is made before the one by name below, so on OK accept() runs first and
    // on_buttonBox_accepted second. That still works, because exec() returns after both slots are
    // done and the dialog object outlives it.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Connects slots named on_<object>_<signal> to the children with those object names. It must
    // come after the widgets are created and named; renaming a widget or its slot alone breaks the
    // connection without a compile error.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ProfileManager::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ProfileManager", "Profile Manager"));
    lblProfile->setText(QCoreApplication::translate("ProfileManager", "Profile Name"));
    pbSaveProfile->setText(QCoreApplication::translate("ProfileManager", "Save"));
    pbCancelProfile->setText(QCoreApplication::translate("ProfileManager", "Cancel"));
    label->setText(QCoreApplication::translate("ProfileManager", "Choose a profile icon below:"));
    chkShowAtStart->setText(QCoreApplication::translate("ProfileManager", "Show Profile Chooser at Startup"));
}

// The order matters. The flow layout must exist before RefreshProfiles fills it, and LoadIcons
// must run before ShowEditor, which falls back on the first icon found there.
ProfileManager::ProfileManager(QWidget *parent, bool chooserMode) : QDialog(parent), chooser(chooserMode)
{
    InitProfileIcons();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui.setupUi(this);
    flow = new FlowLayout;
    // Inserted at the index of the editor frame, so the buttons land between the greeting and the
    // editor.
    ui.verticalLayout->insertLayout(ui.verticalLayout->indexOf(ui.frameEdit), flow, 2);
    RefreshProfiles();
    LoadIcons();
    ShowEditor(false, QString(), QString());
}

// A null button and one whose action is not registered both give an empty string, which callers
// treat as "no profile".
QString ProfileManager::KeyOf(const QToolButton *button) const
{
    return button ? actionKeys.value(button->defaultAction()) : QString();
}

// Rebuilds all profile buttons from the configuration. It leaves the editor and editKey alone, so
// a caller can refresh first and open the editor afterwards, as ProfileDuplicate does.
void ProfileManager::RefreshProfiles()
{
    // The buttons go later: a menu of one of them may be the caller.
    for (QToolButton *button : qAsConst(buttons)) {
        flow->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons.clear();
    // The old actions live until their buttons are really deleted. With their keys gone, a late
    // signal from one of them no longer finds a profile.
    actionKeys.clear();
    // The Add button is kept across refreshes and just taken out of the layout, so that it can be
    // appended again behind the new buttons.
    if (addButton)
        flow->removeWidget(addButton);

    QString error;
    // A failed load is logged and the buttons are built from whatever the map holds then.
    if (!LoadProfilesConfig(profiles, &error))
        qWarning().noquote() << QStringLiteral("Error loading profiles:") << error;

    QString greeting;
    if (chooser)
        greeting = QCoreApplication::translate("ProfileManager", "Please choose the profile to launch.");
    else if (profiles.isEmpty())
        greeting = QCoreApplication::translate("ProfileManager", "You can separate similar device types using profiles.<br/>Click the button below to add your first profile.");
    else
        greeting = QCoreApplication::translate("ProfileManager", "You can separate similar device types using profiles.<br/>Choose from one of the existing profiles below or add a new profile.");
    ui.lblGreeting->setText(
        QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt;\">%1</span></p></body></html>").arg(greeting));

    // QMap iterates in key order, so the buttons are sorted by profile key and not by the
    // displayed name.
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        const QString &key = it.key();
        // The start-up flag lives in the same map as the profiles but is a plain boolean, so it
        // must not become a button.
        if (key == ShowAtStartKey())
            continue;
        const bool isDefault = key == DefaultProfileKey();
        const QJsonObject entry = it.value().toObject();
        // Name and icon of the default profile come from fixed functions; whatever its entry holds
        // for them is ignored.
        const QString name = isDefault ? DefaultProfileName() : entry.value(QStringLiteral("name")).toString();
        const QString icon = isDefault ? DefaultProfileIcon() : entry.value(QStringLiteral("icon")).toString();
        auto *button = new QToolButton(this);
        // The action belongs to the button, as does the menu below, so deleting the button removes
        // them all. MenuProfileKey also relies on the menu having the button as its parent.
        auto *action = new QAction(ProfileIcon(icon), name, button);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(128, 128));
        // The default profile gets no menu and so can't be deleted, duplicated or edited from
        // here; in chooser mode no profile can.
        if (!chooser && !isDefault) {
            auto *menu = new QMenu(button);
            connect(menu->addAction(QCoreApplication::translate("ProfileManager", "Delete")), &QAction::triggered, this, &ProfileManager::ProfileDelete);
            connect(menu->addAction(QCoreApplication::translate("ProfileManager", "Duplicate")), &QAction::triggered, this, &ProfileManager::ProfileDuplicate);
            connect(menu->addAction(QCoreApplication::translate("ProfileManager", "Edit")), &QAction::triggered, this, &ProfileManager::ProfileEdit);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        actionKeys.insert(action, key);
        connect(button, &QToolButton::triggered, this, &ProfileManager::btnProfileTriggered);
        flow->addWidget(button);
        buttons << button;
    }

    // Created on the first call in both modes. In chooser mode it stays out of the layout, so it
    // has to be hidden below or it would lie loose over the dialog.
    if (!addButton) {
        addButton = new QToolButton(this);
        auto *action = new QAction(QIcon(QStringLiteral(":/res/icons/plus-5-128.png")), QCoreApplication::translate("ProfileManager", "Add"), addButton);
        addButton->setDefaultAction(action);
        addButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        addButton->setIconSize(QSize(128, 128));
        connect(addButton, &QToolButton::triggered, this, &ProfileManager::btnAddTriggered);
    }
    if (!chooser)
        flow->addWidget(addButton);
    addButton->setVisible(!chooser);
    ui.chkShowAtStart->setChecked(profiles.value(ShowAtStartKey()).toBool(false));
}

void ProfileManager::LoadIcons()
{
    QDir dir(QStringLiteral(":/res/icons/"), QStringLiteral("profile_*.svg"), QDir::Name, QDir::Files);
    for (const QString &file : dir.entryList()) {
        // The logo matches the name filter too but is not offered as a profile icon.
        if (file.endsWith(QLatin1String("profile_logo.svg")))
            continue;
        // Cuts the four characters of ".svg": "profile_a.svg" has 13, which leaves the 9 of
        // "profile_a". This is the string stored in a profile's "icon" field.
        const QString name = file.left(file.size() - 4);
        auto *item = new QListWidgetItem(QIcon(dir.filePath(file)), QString(), ui.lstIcons);
        // The name is kept both ways: SaveCurrent reads it from the selected item, and ShowEditor
        // finds the item by it through iconItems. The list widget owns the items, so the hash must
        // not outlive or delete them.
        item->setData(Qt::UserRole, name);
        iconItems.insert(name, item);
        if (!firstIcon)
            firstIcon = item;
    }
}

// Opens or closes the editor and presets its fields. Closing also clears editKey, so anything that
// needs the key has to run before.
void ProfileManager::ShowEditor(bool show, const QString &name, const QString &icon)
{
    ui.frameEdit->setVisible(show);
    ui.txtProfileName->setText(name);
    // Set here as well as in the textChanged slot, because setText sends no signal when the text
    // stays the same, for instance empty to empty.
    ui.pbSaveProfile->setEnabled(!name.isEmpty());
    // An empty or unknown icon name selects the first icon; without any icons the pointer is null
    // and the selection is left alone.
    QListWidgetItem *item = iconItems.value(icon, firstIcon);
    if (item)
        ui.lstIcons->setCurrentItem(item);
    if (!show)
        editKey.clear();
}

void ProfileManager::btnProfileTriggered(QAction *action)
{
    // QToolButton::triggered also reports entries chosen in the button's menu. Those are not in
    // actionKeys, so Delete, Duplicate and Edit end here instead of launching the profile.
    if (!actionKeys.contains(action))
        return;
    QString key = actionKeys.value(action);
    // An empty key stands for the default profile in the code below.
    if (key == DefaultProfileKey())
        key.clear();
    // Choosing the default at start-up means going on in this process: launched stays false, and
    // RunProfileManager returns false to its caller.
    if (chooser && key.isEmpty()) {
        reject();
        return;
    }
    launched = true;
    LaunchWithProfile(key, chooser);
    accept();
}

void ProfileManager::btnAddTriggered(QAction *)
{
    ShowEditor(true, QString(), QString());
}

void ProfileManager::ProfileEdit()
{
    // The key must be fetched in the slot itself, since MenuProfileKey depends on sender().
    const QString key = MenuProfileKey();
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QJsonObject entry = profiles.value(key).toObject();
    editKey = key;
    ShowEditor(true, entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("icon")).toString());
}

void ProfileManager::SaveCurrent()
{
    QString name = ui.txtProfileName->text();
    // The Save button is disabled for an empty name, but this slot is public and can be called
    // directly, so a name is supplied.
    if (name.isEmpty())
        name = QCoreApplication::translate("ProfileManager", "Profile");
    const QString key = editKey.isEmpty() ? NewProfileKey() : editKey;
    QListWidgetItem *item = ui.lstIcons->currentItem();
    const QString icon = item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
    // Editing starts from the existing entry, so fields other than name and icon survive the save.
    QJsonObject entry = editKey.isEmpty() ? QJsonObject() : profiles.value(key).toObject();
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("icon"), icon);
    profiles.insert(key, entry);
    QString error;
    if (!SaveProfilesConfig(profiles, &error))
        qWarning().noquote() << QStringLiteral("Error saving profiles:") << error;
}

void ProfileManager::on_pbSaveProfile_clicked()
{
    // Must come first: closing the editor empties the name field and clears editKey, both of which
    // SaveCurrent reads.
    SaveCurrent();
    ShowEditor(false, QString(), QString());
    RefreshProfiles();
}

void ProfileManager::on_pbCancelProfile_clicked()
{
    // RefreshProfiles sets the check box from the loaded flag, so a tick made while the editor was
    // open has to be stored before it.
    StoreShowAtStart();
    ShowEditor(false, QString(), QString());
    RefreshProfiles();
}

void ProfileManager::on_txtProfileName_textChanged(const QString &text)
{
    ui.pbSaveProfile->setEnabled(!text.isEmpty());
}

void ProfileManager::ProfileDuplicate()
{
    const QString source = MenuProfileKey();
    if (source.isEmpty())
        return;
    QString newKey;
    QString error;
    // On failure the buttons and the editor stay as they were, and the error text is shown to the
    // user.
    if (!DuplicateProfile(source, profiles, newKey, error)) {
        AskYesNo(QCoreApplication::translate("ProfileManager", "Duplicate Profile Failed"), QCoreApplication::translate("ProfileManager", "Unable to duplicate the selected profile: %1").arg(error), false, true);
        return;
    }
    const QJsonObject entry = profiles.value(newKey).toObject();
    // The longer name just goes into the editor; it reaches the profile when Save runs
    // SaveCurrent.
    const QString name = entry.value(QStringLiteral("name")).toString() + QCoreApplication::translate("ProfileManager", " (Duplicate)");
    const QString icon = entry.value(QStringLiteral("icon")).toString();
    RefreshProfiles();
    // Makes Save write to the copy instead of asking for another new key.
    editKey = newKey;
    ShowEditor(true, name, icon);
}

void ProfileManager::ProfileDelete()
{
    const QString key = MenuProfileKey();
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QString name = profiles.value(key).toObject().value(QStringLiteral("name")).toString();
    if (!AskYesNo(QCoreApplication::translate("ProfileManager", "Delete Profile"), QCoreApplication::translate("ProfileManager", "Are you sure you want to delete profile \"%1\"?").arg(name), true, true))
        return;
    QString error;
    // The short circuit matters: the configuration is saved only after the directory was deleted.
    // Either step may fill the error shown below.
    if (!DeleteProfileDir(key, profiles, error) || !SaveProfilesConfig(profiles, &error)) {
        AskYesNo(QCoreApplication::translate("ProfileManager", "Delete Profile Failed"), QCoreApplication::translate("ProfileManager", "Unable to delete the selected profile: %1").arg(error), false, true);
        return;
    }
    RefreshProfiles();
}

// Writes the file only when the flag changed. A missing flag counts as false, so an unticked box
// without an entry saves nothing.
void ProfileManager::StoreShowAtStart()
{
    const bool checked = ui.chkShowAtStart->isChecked();
    if (checked == profiles.value(ShowAtStartKey()).toBool(false))
        return;
    profiles.insert(ShowAtStartKey(), checked);
    QString error;
    if (!SaveProfilesConfig(profiles, &error))
        qWarning().noquote() << QStringLiteral("Error saving profiles:") << error;
}

void ProfileManager::on_buttonBox_accepted()
{
    StoreShowAtStart();
}

// Closing by the window frame stores the flag as OK does. The event is accepted here without
// QDialog::closeEvent, so reject() is not called; hiding the dialog is what ends exec().
void ProfileManager::closeEvent(QCloseEvent *event)
{
    StoreShowAtStart();
    event->accept();
}

void ProfileManager::showEvent(QShowEvent *event)
{
    // The chooser has neither the start-up option nor OK: a click on a profile ends it.
    if (chooser) {
        ui.chkShowAtStart->hide();
        ui.buttonBox->hide();
    }
    resize(qMin(sizeHint().width(), 500), 320);
    QDialog::showEvent(event);
}

// Climbs from the sending action to its menu and on to the button. Outside a slot called by a menu
// entry, one of the casts gives null and the key is empty.
QString ProfileManager::MenuProfileKey() const
{
    const auto *action = qobject_cast<const QAction *>(sender());
    const auto *menu = action ? qobject_cast<const QMenu *>(action->parent()) : nullptr;
    const auto *button = menu ? qobject_cast<const QToolButton *>(menu->parent()) : nullptr;
    return KeyOf(button);
}

bool RunProfileManager(QWidget *parent, bool atStart)
{
    ProfileManager dialog(parent, atStart);
    dialog.exec();
    // The result of exec() would not do, because OK accepts the dialog too without launching
    // anything.
    return dialog.Launched();
}
