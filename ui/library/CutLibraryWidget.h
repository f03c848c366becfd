#pragma once

#include "core/platform/FileDialogRequest.h"

#include <QDockWidget>
#include <QIcon>

#include <functional>
#include <memory>

class CutLibraryEntry;
class CutSetting;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNumEntry;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The "Library" dock: the current cut library as a tree of materials, thicknesses and
// entries, the library files the devices use, and the entry operations between the
// project's layers and the library.
class CutLibraryWidget : public QDockWidget
{
    Q_OBJECT

public:
    enum EditMode { Edit_None = 0, Edit_Create = 1, Edit_Description = 2 };

    explicit CutLibraryWidget(QWidget *parent = nullptr);
    ~CutLibraryWidget() override;

    // Services of the main window: the selected layer's setting (null for none) and the
    // layer settings editor on a library entry (true when accepted, the setting changed).
    std::function<CutSetting *()> selectedLayer;
    std::function<bool(CutSetting &setting, QWidget *parent)> editEntrySetting;
    // The library file dialogs (caption, start folder, mode, suggested name) -> the chosen
    // path, empty on cancel. Unset: the program's file dialog.
    using FileChooser = std::function<QString(const QString &, const QString &, FileDialogMode,
                                              const QString &)>;
    FileChooser chooseFile;
    // The library file dialog with the ".ckx" filter, through chooseFile when set.
    static QString ChooseLibraryFile(const FileChooser &chooser, QWidget *parent,
                                     const QString &caption, const QString &folder,
                                     FileDialogMode mode, const QString &defaultName = QString());

    void UpdateLibraryList();
    void SelectCurrentLibrary();
    void LoadLibrary(const QString &path);
    bool SaveLibrary(bool saveAs);
    void UnloadLibrary(bool offerRemoval);
    void SetDeviceLibrary(const QString &path);
    void OfferRemoveFromList(const QString &path);
    QString DefaultLibraryFolder() const;
    void SetRenameMode(bool on);
    void UpdateUnits();
    void Retranslate();
    void FillEntryTree(bool expand);
    QTreeWidgetItem *AddEntryItem(CutLibraryEntry *entry, bool select, bool expand);
    QTreeWidgetItem *FindTreeItem(QTreeWidgetItem *parent, const CutLibraryEntry *entry, int level,
                                  bool create, bool expand);
    QTreeWidgetItem *FindEntryItem(const CutLibraryEntry *entry);
    CutLibraryEntry *SelectedEntry() const;
    void SetEntryIcon(const CutLibraryEntry *entry, QTreeWidgetItem *item);
    void RemoveEmptyGroups();
    void RefreshThicknessTexts();
    static bool FormatInchFraction(float inches, QString &text);
    // Text of a thickness group: "(no thickness)" or the title, "3.00mm", "1/8 in", "0.1181 in".
    static QString ThicknessGroupText(float thicknessMm, const QString &title);
    // The name a chosen library file is saved under: ".ckx" appended unless it ends so.
    static QString LibraryFileName(const QString &chosen);

    int Mode() const { return editMode; }
    void ApplyEntryToLayer(bool link);

    // Form.
    QWidget *dockWidgetContents = nullptr;
    QLabel *label_4 = nullptr;
    QComboBox *cmbLibraryChoice = nullptr;
    QLineEdit *txtLibName = nullptr;
    QPushButton *pbRename = nullptr;
    QPushButton *pbUnload = nullptr;
    QTreeWidget *twCuts = nullptr;
    QStackedWidget *swPanes = nullptr;
    QWidget *pgButtons = nullptr;
    QWidget *pgEdit = nullptr;
    QGroupBox *groupBox = nullptr;
    QPushButton *pbAssign = nullptr;
    QPushButton *pbLink = nullptr;
    QPushButton *pbCreate = nullptr;
    QPushButton *pbEditMat = nullptr;
    QPushButton *pbEditDesc = nullptr;
    QPushButton *pbDuplicate = nullptr;
    QPushButton *pbDelete = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QPushButton *pbLoad = nullptr;
    QPushButton *pbSave = nullptr;
    QPushButton *pbSaveAs = nullptr;
    QPushButton *pbNew = nullptr;
    QPushButton *pbMerge = nullptr;
    QLabel *label = nullptr;
    QLineEdit *leMaterial = nullptr;
    QLabel *label_2 = nullptr;
    QCheckBox *cbNoThickness = nullptr;
    QNumEntry *neThickness = nullptr;
    QLabel *lblUnits = nullptr;
    QLabel *lblNoThickTitle = nullptr;
    QLineEdit *leNoThickTitle = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *leDescription = nullptr;
    QPushButton *pbOK = nullptr;
    QPushButton *pbCancel = nullptr;

signals:
    // A line for the main window's status bar.
    void statusText(const QString &text);

public slots:
    void on_cmbLibraryChoice_currentIndexChanged(int index);
    void on_cmbLibraryChoice_customContextMenuRequested(const QPoint &point);
    void on_pbRename_clicked();
    void on_txtLibName_returnPressed();
    void on_pbUnload_clicked();
    void on_pbLoad_clicked();
    void on_pbSave_clicked();
    void on_pbSaveAs_clicked();
    void on_pbNew_clicked();
    void on_pbMerge_clicked();
    void on_twCuts_itemSelectionChanged();
    void on_pbAssign_clicked();
    void on_pbLink_clicked();
    void on_pbCreate_clicked();
    void on_pbEditDesc_clicked();
    void on_pbOK_clicked();
    void on_leDescription_returnPressed();
    void on_pbCancel_clicked();
    void on_cbNoThickness_clicked(bool checked);
    void on_pbEditMat_clicked();
    void on_twCuts_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_pbDuplicate_clicked();
    void on_pbDelete_clicked();

protected:
    bool event(QEvent *event) override;

private:
    void SetupUi();
    void RefreshEntryButtons();
    void CommitEditPage();
    // Marks the library changed and writes it to its file when it has one.
    void SaveChangedLibrary();
    void OpenEditPageOn(CutLibraryEntry *entry);
    void ShowThickness(float mm);
    float ThicknessInMm() const;

    std::unique_ptr<CutSetting> working;
    QIcon imageIcon;
    QIcon fillIcon;
    QIcon lineIcon;
    int editMode = Edit_None;
    bool listUpdating = false;
    bool renaming = false;
};
