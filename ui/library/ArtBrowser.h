#pragma once

#include "core/platform/FileDialogRequest.h"

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ArtLibrary;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QPushButton;
class QSlider;
class QTreeWidget;
class QVBoxLayout;
class Shape;

// The art library dock: the open libraries, the graphics of the selected one as
// thumbnails with a name filter, and the commands that add, rename, delete and place them.
// What it needs of the window (the selection, pasting, reading artwork files, dialogs) comes
// through the hooks below, which the main window sets and tests replace.
class ArtBrowser : public QDockWidget
{
    Q_OBJECT

public:
    explicit ArtBrowser(QWidget *parent = nullptr);

    void Retranslate();
    // Refills lwContent from the current library.
    void FillContentList();
    // Inserts the library's row at its list index; with select, selects it and makes it
    // current. False when the library is not open.
    bool AddLibraryItem(ArtLibrary *library, bool select);
    // pbImportFromProject follows the design's selection and the library choice.
    void EnableProjectImport(bool hasSelection);
    // Both lists emptied, every library closed, then each file of "ArtLibraries" opened.
    void ReloadFromPreferences();
    // The shapes document of the first dragged row that reads.
    bool ShapesFromDragData(const QMimeData &data, QByteArray &out) const;
    void ImportFiles(const QStringList &paths);
    void AddSelectedToProject();
    void RenameGraphic(QListWidgetItem *item);
    // Asks first unless Control is among the modifiers.
    void DeleteSelectedGraphics(Qt::KeyboardModifiers modifiers);
    bool AskGraphicName(const QString &title, const QString &label, int maximumLength, QString &name);
    ArtLibrary *CurrentLibrary() const { return current; }
    // "Could not open art library": damaged files say why (unreadable ones stay silent).
    void ReportRefused(const QString &error);

    // --- hooks ---
    std::function<QVector<Shape *>()> selectedShapes;
    // Pastes a shapes document centred on the canvas view as one undoable step.
    std::function<bool(const QByteArray &document)> pasteDocument;
    // An artwork file as a new shape owned by the caller, null when nothing was read.
    std::function<Shape *(const QString &path)> loadFileAsShape;
    // The project's file path, empty when unsaved.
    std::function<QString()> projectPath;
    // File dialogs: chosen paths, empty on cancel. Unset: ExternalFileDialog.
    std::function<QStringList(const QString &caption, const QStringList &filters, const QString &folder,
                              FileDialogMode mode, const QString &defaultSuffix)>
        chooseFiles;
    // The name dialog; unset: the target file name dialog.
    std::function<bool(const QString &title, const QString &label, int maximumLength, QString &name)> askName;
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // Runs a context menu; unset: QMenu::exec at the position.
    std::function<void(QMenu &menu, const QPoint &globalPos)> runMenu;

    // --- the form ---
    QWidget *dockWidgetContents;
    QVBoxLayout *verticalLayout_2;
    QHBoxLayout *horizontalLayout_2;
    QTreeWidget *twLibs;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QLineEdit *leSearch;
    QLabel *label;
    QSlider *hsIconSize;
    QLabel *lblIconSize;
    QListWidget *lwContent;
    QLabel *lblGraphicInfo;
    QHBoxLayout *horizontalLayout_3;
    QGroupBox *groupBox;
    QGridLayout *gridLayout_2;
    QPushButton *pbNewLibrary;
    QPushButton *pbLoadLibrary;
    QPushButton *pbDeleteLibrary;
    QPushButton *pbUnloadLibrary;
    QGroupBox *groupBox_2;
    QGridLayout *gridLayout;
    QPushButton *pbAddToProject;
    QPushButton *pbImportFromFile;
    QPushButton *pbImportFromProject;
    QPushButton *pbDeleteGraphic;

public slots:
    void on_hsIconSize_valueChanged(int value);
    void on_twLibs_itemSelectionChanged();
    void on_pbNewLibrary_clicked();
    void on_pbLoadLibrary_clicked();
    void on_pbUnloadLibrary_clicked();
    void on_pbDeleteLibrary_clicked() {}
    void on_pbAddToProject_clicked();
    void on_pbImportFromProject_clicked();
    void on_pbImportFromFile_clicked();
    void on_pbDeleteGraphic_clicked();
    void on_lwContent_itemSelectionChanged();
    void on_lwContent_itemDoubleClicked(QListWidgetItem *item);
    void on_lwContent_customContextMenuRequested(const QPoint &pos);
    void on_leSearch_textChanged(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetupForm();
    void AddContentItem(ArtLibrary *library, int entry, bool scroll);
    void OpenLibraries(const QStringList &paths, bool report);
    QStringList ChooseFiles(const QString &caption, const QStringList &filters, const QString &folder,
                            FileDialogMode mode, const QString &defaultSuffix);
    bool Matches(const QString &name) const;
    bool OverWidget(const QWidget *widget, const QPoint &pos) const;

    QString searchText;
    ArtLibrary *current = nullptr;
};
