#pragma once

#include "core/device/DeviceProfile.h"

#include <QDialog>
#include <QMetaType>
#include <QVector>

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

Q_DECLARE_METATYPE(UserCoord)

// Largest coordinate a saved position can hold (mm); also the Z limit when it is visited.
constexpr float kSavedPositionMaxZ = 10000.0f;

// "Saved Positions": adds, names, edits, deletes, sorts and reorders a device's saved
// positions on a working copy; OK hands the copy to the device profile.
class StoredCoordinatesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit StoredCoordinatesEditor(QWidget *parent = nullptr);
    // A row moved from "from" to "to": the entry moves with it (not a slot by name: the list takes drops itself).
    void on_twList_itemMoved(int from, int to);

    void SetDeviceProfile(DeviceProfile *p) { profile = p; }
    void SetCurrentPosition(float x, float y, float z) { curX = x, curY = y, curZ = z; }
    void SetZAllowed(bool allowed) { zAllowed = allowed; }
    const QVector<UserCoord> &WorkingList() const { return list; }

    QTreeWidget *twList;
    QPushButton *pbAddNew, *pbDelete, *pbSortByName;
    QGroupBox *grpEditInfo;
    QLineEdit *leName;
    QDoubleSpinBox *sbXPos, *sbYPos, *sbZPos;
    QCheckBox *cbIncludeZ;
    QDialogButtonBox *buttonBox;

public slots:
    void on_twList_itemClicked(QTreeWidgetItem *item, int column);
    void on_pbAddNew_clicked();
    void on_pbDelete_clicked();
    void on_buttonBox_accepted();
    void on_leName_textChanged(const QString &text);
    void on_sbXPos_valueChanged(double value);
    void on_sbYPos_valueChanged(double value);
    void on_sbZPos_valueChanged(double value);
    void on_cbIncludeZ_stateChanged(int state);
    void on_pbSortByName_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RebuildList();
    void FillItem(QTreeWidgetItem *item, const UserCoord &c);
    void Choose(QTreeWidgetItem *item);
    UserCoord *Editing();
    void RowsDropped();
    // Row positions into the rows, so a drop can tell which entry went where.
    void Renumber();
    void EditEntry(const std::function<void(UserCoord &)> &change);

    DeviceProfile *profile = nullptr;
    float curX = 0, curY = 0, curZ = 0;
    bool zAllowed = false;
    QVector<UserCoord> list;
    int editing = -1;
    bool firstShow = true;
    bool loading = false;
    bool rebuilding = false;
};
