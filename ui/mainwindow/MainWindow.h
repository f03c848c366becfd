#pragma once

#include "CoreGui/laser/ProtocolMessageQueue.h"
#include "core/document/MainWindowCore.h"
#include "core/geometry/Point2.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/mainwindow/NumericFields.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class EditWindow;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QUdpSocket;
class OriginWidget;
class SelectionFields;
class Shape;
class SlotResizer;
class UndoNode;
class Ui_MainWindow;
class LaserEvent;
class LayerListPanel;

// The program's one top-level window. It only wires: each slot finds the operation of the
// document, the undo stack or a translator and calls it. Its implementation is split by
// concern (MainWindow_File.cpp, MainWindow_Edit.cpp, MainWindow_Events.cpp, ...).
class MainWindow : public QMainWindow,
                   public QNumEditChange,
                   public QXYControlChange,
                   public EditWindowHost,
                   public ProtocolMsgCallback
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window while it lives, else null.
    static MainWindow *Instance();

    Ui_MainWindow &Form() { return *form; }
    EditWindow &Canvas();
    MainWindowCore &Core() { return core; }
    bool IsClosing() const { return closing; }

    // --- messages (any thread posts, the status timer shows them) ---
    void PostMessage(const QString &text, int kind) override;
    // Shows the messages queued up to now; later ones wait for the next drain.
    void DrainMessages();
    QString StatusText() const;
    QStringList ConsoleLines() const { return consoleLines; }

    // --- project ---
    void NewProject();
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    bool OpenProject(const QString &path, bool remember, bool showNotes);
    // Saves, asking for a name when saveAs is set or the project has none.
    bool SaveProject(bool saveAs);
    // Writes the current project to path (no dialog) and makes it the project's name.
    bool SaveProjectAs(const QString &path);
    // Asks about unsaved work; true when the project may go. With dispose it is closed too.
    bool PromptSaveOnClose(bool dispose = true);
    void UpdateRecentProjectsMenu();
    QMenu *RecentProjectsMenu() const { return recentMenu; }
    // Opens or imports the local files of a drop or paste.
    void OpenUrls(const QMimeData &data, const Point2 &position);

    // --- import, export, clipboard ---
    // Imports a file centred at position (the work area's centre when position is not
    // finite). With undo the shapes enter as one undo step named after the file.
    bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen);
    bool ExportFile(const QString &path, bool selectionOnly);
    void CopySelection();
    void CutSelection();
    // Pastes the clipboard: at the cursor, or where the shapes were copied from.
    bool PasteClipboard(bool atCursor);
    bool PasteMimeData(const QMimeData &data, bool inCanvas, bool atCursor);

    // --- window-wide refreshes ---
    void UpdateWindowTitle(bool force);
    void UpdateUndoRedoLabels();
    void UpdateClipboardActions();
    void EnableProjectActions(bool enabled);
    void SetToolMode(int mode);
    int ToolMode() const { return toolMode; }

    // --- numeric edit bar (MainWindow_Selection.cpp) ---
    void UpdateSelectionInfo();
    void OnXYChanged(QXYControl *control, bool first, float value) override;
    void OnNumEditChanged(QNumEdit *edit, float value) override;
    QXYControl *PositionControl() const { return xyPosition; }
    QXYControl *SizeControl() const { return xySize; }
    QXYControl *ScaleControl() const { return xyScale; }
    QNumEdit *RotateField() const { return neRotate; }
    OriginWidget *EditOrigin() const { return owEditOrigin; }

    // --- arranging (MainWindow_Arrange.cpp) ---
    // Docks the selection: 0 left, 1 right, 2 up, 3 down (swapped for mirrored output).
    bool DockSelection(int action);
    // Connected when the actions are made (after the form's connections by name).
    void on_actionAuto_Join_selected_shapes_triggered();
    void on_actionRubber_band_outline_from_selection_triggered();

    // --- canvas host ---
    void SetToolMode(EditWindow &canvas, int mode) override;
    void DeleteSelection(EditWindow &canvas) override;
    void ShowCursorPosition(EditWindow &canvas, const QString &text) override;
    // MainWindow_Tools.cpp. The "Radius:" value of the fillet tool (millimetres) and whether
    // it is shown; the slot resizer the mode 20 overlay draws, null before that mode.
    float FilletRadius() override;
    void SetToolPanelsValue(bool shown) override;
    void SetFilletRadius(float millimetres);
    bool FilletRadiusShown() const { return filletRadiusShown; }
    SlotResizer *ToolSlotResizer();

    // Choices the window asks of the user, replaceable so that tests answer them.
    enum SaveAnswer { AnswerSave, AnswerDiscard, AnswerCancel };
    std::function<SaveAnswer(const QString &title, const QString &text, const QString &question)>
        askSave;
    // Returns the chosen path, empty when cancelled.
    std::function<QString(const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, const QString &defaultName, bool save)>
        chooseFile;

    // --- auto-save ---
    void StartAutoSaveTimer();
    void StopAutoSaveTimer();
    bool AutoSaveTimerRunning() const { return autoSaveTimer != 0; }
    // Writes the copy and the restore file now.
    void AutoSave();
    void DiscardAutoSave();
    void RemoveRestoreFile();
    QString AutoSavePath() const;
    static QString RestoreFilePath();
    // Offers the copy a restore file names; true when it was loaded.
    bool OfferRestore();
    // Only the first copy of the program offers the restore.
    void SetFirstInstance(bool first) { firstInstance = first; }

    // Called whenever the undo or redo list changed (the crash log keeps their names).
    std::function<void()> undoChanged;

    // The port of the local command socket, 0 when none is bound.
    quint16 CommandPort() const;

    // --- form wiring (MainWindow_FormWiring.cpp) ---
    // Actions whose dialog or panel is not built yet: they only say so in the status bar.
    static QStringList NotBuiltActionNames();
    // Whether the window has the slot the form connects the action to by name.
    bool HasSlotByName(const QString &actionName) const;

public slots:
    void on_action_New_triggered();
    void on_action_Open_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    void on_actionExit_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_place_triggered();
    void on_actionDelete_triggered();
    void on_actionDuplicate_triggered();
    void on_actionSelect_All_triggered();
    void on_actionInvert_Selection_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionZoom_to_Page_triggered();
    void on_actionFrame_Selection_triggered();

private slots:
    void main_first_shown();
    void OpenRecentProject();
    void readCommandData();
    void ToolActionTriggered();
    void on_EditOriginChanged(int h, int v);
    void ActionNotBuiltYet();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool HandleLaserEvent(int code);
    static bool ToolModeWithoutAction(int mode);
    // Hands a new tool what the window keeps for it.
    void ToolChosen(EditWindow &canvas, int mode);
    void SetupRecentProjects();
    void SetupNumericEdits();
    void SetupArrangeActions();
    void SetupFormWiring();
    bool ToolAllowsSelectionEdit() const;
    SelectionFields CurrentSelectionFields() const;
    void PushSelectionEdit(UndoNode *command);
    void SetupCommandSocket();
    // Empties selection and undo stack, then deletes the project.
    void ReleaseProject();
    void DisposeProject();
    void MakeProjectCurrent(std::unique_ptr<Project> project);
    void ShowMessage(const QString &title, const QString &text);
    // A new shape of the file's content, owned by the caller; null with *error.
    Shape *ReadImportFile(const QString &path, Project &project, QString *error);
    bool CanImportFile(const QString &path, QString *error);
    QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                       const QString &folder, const QString &defaultName, bool save);
    Point2 WorkAreaCentre() const;
    Point2 CursorOrCentre() const;

    std::unique_ptr<Ui_MainWindow> form;
    MainWindowCore core;
    ProtocolMessageQueue messages;
    QStringList consoleLines;
    QLabel *statusLabels[3] = {nullptr, nullptr, nullptr};
    QMenu *recentMenu = nullptr;
    QXYControl *xyPosition = nullptr;
    QXYControl *xySize = nullptr;
    QXYControl *xyScale = nullptr;
    QNumEdit *neRotate = nullptr;
    OriginWidget *owEditOrigin = nullptr;
    QAction *recentActions[24] = {};
    QUdpSocket *commandSocket = nullptr;
    std::unique_ptr<Project> ownedProject; // the current project
    int statusTimer = 0;
    int toolMode = 1;
    bool closing = false;
    bool titleModified = false;
    QString titleText;
    qint64 lastSaveTime = 0;
    int autoSaveTimer = 0;
    qint64 lastAutoSaveTime = 0;
    QString untitledAutoSavePath;
    bool firstInstance = true;
    bool firstShowing = true;
    float filletRadius = 10.0f;
    bool filletRadiusShown = false;
    std::shared_ptr<SlotResizer> slotResizer; // shared: its type stays incomplete here

    // Layer list, palette and quick layer fields of the dwCuts dock (MainWindow_Layers.cpp).
public:
    LayerListPanel *LayerPanel() const { return layerPanel.get(); }
private:
    void SetupLayerPanel();
    void HandleLayerEvent(const LaserEvent &event);
    std::unique_ptr<LayerListPanel> layerPanel;
};
