#pragma once

// Two small dialogs before and during camera set-up: how the camera is mounted (which
// alignment wizard runs), and which camera model suits the machine's size.
#include <QDialog>
#include <QVector>

#include <functional>

class DeviceProfile;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class CameraTypeChooser : public QDialog
{
    Q_OBJECT

public:
    enum Choice { None = 0, Overhead = 1, HeadMounted = 2 };
    explicit CameraTypeChooser(QWidget *parent = nullptr);
    int choice = None;

    QLabel *label;
    QPushButton *pbOverhead;
    QPushButton *pbHeadMounted;
    QLabel *label_2;
    QLabel *label_3;

private slots:
    void on_pbOverhead_clicked();
    void on_pbHeadMounted_clicked();
};

// One camera model of the chooser's table.
struct CameraModelInfo
{
    const char *label;
    const char *productPage;
    double aspect; // image width / height
    double lensFactor; // view width / distance from the lens
};
// The built-in models, in the table's order.
const QVector<CameraModelInfo> &CameraModels();

class CameraChooser : public QDialog
{
    Q_OBJECT

public:
    explicit CameraChooser(QWidget *parent = nullptr);
    void SetDevice(DeviceProfile *profile) { device = profile; }
    void UpdateTable();
    // Opens a product page; replaceable so that tests see the address.
    std::function<void(const QString &url)> openUrl;

    QLabel *label;
    QSpinBox *sbWidth;
    QLabel *label_4;
    QSpinBox *sbHeight;
    QLabel *lblPageSize;
    QTreeWidget *twTable;
    QLabel *label_2;
    QDialogButtonBox *buttonBox;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_sbWidth_valueChanged(int value);
    void on_sbHeight_valueChanged(int value);

private:
    bool shown = false;
    DeviceProfile *device = nullptr;
};
