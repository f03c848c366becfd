#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>

class FlowLayout;
class QAction;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class Ui_ProfileManager
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblGreeting = nullptr;
    QFrame *frameEdit = nullptr;
    QLabel *lblProfile = nullptr;
    QLineEdit *txtProfileName = nullptr;
    QPushButton *pbSaveProfile = nullptr;
    QPushButton *pbCancelProfile = nullptr;
    QLabel *label = nullptr;
    QListWidget *lstIcons = nullptr;
    QCheckBox *chkShowAtStart = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// Adds, edits, duplicates, deletes and launches preference profiles ("profiles.json"). In
// chooser mode (at start-up) it only offers the profiles: the default one goes on in this
// process, any other is started in a new one.
class ProfileManager : public QDialog
{
    Q_OBJECT

public:
    ProfileManager(QWidget *parent, bool chooserMode);

    // True when the dialog started another instance.
    bool Launched() const { return launched; }
    Ui_ProfileManager &Form() { return ui; }
    const QList<QToolButton *> &ProfileButtons() const { return buttons; }
    QToolButton *AddButton() const { return addButton; }
    QString KeyOf(const QToolButton *button) const;
    QString EditKey() const { return editKey; }
    const QMap<QString, QJsonValue> &Profiles() const { return profiles; }

public slots:
    void btnProfileTriggered(QAction *action);
    void btnAddTriggered(QAction *action);
    void SaveCurrent();
    void on_pbSaveProfile_clicked();
    void on_pbCancelProfile_clicked();
    void on_txtProfileName_textChanged(const QString &text);
    void ProfileDelete();
    void ProfileDuplicate();
    void ProfileEdit();
    void on_buttonBox_accepted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void RefreshProfiles();
    void LoadIcons();
    void ShowEditor(bool show, const QString &name, const QString &icon);
    // The profile whose button holds the menu of the sending action.
    QString MenuProfileKey() const;
    void StoreShowAtStart();

    Ui_ProfileManager ui;
    bool chooser;
    bool launched = false;
    QMap<QString, QJsonValue> profiles;
    QString editKey;
    QList<QToolButton *> buttons;
    QToolButton *addButton = nullptr;
    QHash<const QAction *, QString> actionKeys;
    QHash<QString, QListWidgetItem *> iconItems;
    QListWidgetItem *firstIcon = nullptr;
    FlowLayout *flow = nullptr;
};

// Runs the dialog modally; true when it started another instance.
bool RunProfileManager(QWidget *parent, bool atStart);

// Registers the profile icons (":/res/icons/profile_*.svg").
void InitProfileIcons();
