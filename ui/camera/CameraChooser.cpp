/*
 * Builds two dialogs in code: one records where the camera is mounted, the other works out how
 * high each built-in camera model must hang to see the whole work area. In the mounting dialog a
 * click on either picture stores the choice and accepts. In the model dialog the first show fills
 * in the sizes, and later changes to either size field refill the table through UpdateTable. Table
 * rows follow the order of CameraModels, which is how a double-click finds its product page.
 */
#include "ui/camera/CameraChooser.h"

#include "core/device/DeviceProfile.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace {

// The mounting pictures: the resource when present, else a plain drawing of the bed, the
// laser head and where the camera sits.
QIcon MountIcon(const QString &resource, bool onHead)
{
    if (QFile::exists(resource))
        return QIcon(resource);
    QPixmap pix(192, 192);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 3));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(QRectF(16, 130, 160, 36)); // the bed
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(84, 92, 24, 26)); // the laser head
    p.setBrush(QColor(40, 110, 200));
    const QRectF camera = onHead ? QRectF(110, 90, 26, 18) : QRectF(80, 12, 32, 22);
    p.drawRoundedRect(camera, 4, 4);
    p.setPen(QPen(QColor(40, 110, 200, 120), 2, Qt::DashLine));
    const QPointF lens(camera.center().x(), camera.bottom());
    // Half the width seen at bed level. Overhead, the lens is at x = 96 and the dashed lines reach
    // 18 and 174, almost the whole bed (16 to 176). On the head the lens is at x = 123 and they
    // cover only 105 to 141.
    const double spread = onHead ? 18 : 78;
    p.drawLine(lens, QPointF(lens.x() - spread, 130));
    p.drawLine(lens, QPointF(lens.x() + spread, 130));
    return QIcon(pix);
}

QPushButton *MountButton(QWidget *parent, const char *name, const QIcon &icon)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(192, 192));
    return b;
}

} // namespace

CameraTypeChooser::CameraTypeChooser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CameraTypeChooser"));
    setWindowTitle(tr("Choose your camera mounting position"));
    resize(544, 358);
    auto *grid = new QGridLayout(this);
    label = new QLabel(tr("Click the button that best matches how your camera is mounted:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    pbOverhead = MountButton(this, "pbOverhead", MountIcon(QStringLiteral(":/res/graphics/Cam-OverheadMount.png"), false));
    pbHeadMounted = MountButton(this, "pbHeadMounted", MountIcon(QStringLiteral(":/res/graphics/Cam-HeadMount.png"), true));
    label_2 = new QLabel(tr("Camera is over the work area,\nin a fixed position."), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_3 = new QLabel(
        tr("Camera is mounted to the laser head,\nand moves with the laser.\n\n(this option is still in beta)"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    for (QLabel *l : {label_2, label_3})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(pbOverhead, 1, 0);
    grid->addWidget(pbHeadMounted, 1, 1);
    grid->addWidget(label_2, 2, 0);
    grid->addWidget(label_3, 2, 1);
    setTabOrder(pbOverhead, pbHeadMounted);
    // Must come after the buttons have their object names, because the on_..._clicked slots are
    // found by those names and no explicit connect exists.
    QMetaObject::connectSlotsByName(this);
}

// The choice is stored before accept ends the dialog, so it can be read as soon as exec returns.
// Dismissing a fresh dialog without clicking a picture leaves None.
void CameraTypeChooser::on_pbOverhead_clicked()
{
    choice = Overhead;
    accept();
}

void CameraTypeChooser::on_pbHeadMounted_clicked()
{
    choice = HeadMounted;
    accept();
}

// lensFactor is twice the tangent of half the lens angle: 90 degrees gives 2 x tan 45 = 2.00, and
// 120 degrees gives 2 x tan 60 = 3.46. A new entry must follow the same rule, with the angle taken
// across the image width. The list is built on the first call and lives until the program ends, so
// references to it stay valid.
const QVector<CameraModelInfo> &CameraModels()
{
    // Typical USB camera lenses by field of view; the pages are on the program's site.
    static const QVector<CameraModelInfo> models = {
        {"5 MP, 4:3, 70 degree lens", "https://www.kerfxpert.com/cameras/5mp-70", 4.0 / 3.0, 1.40},
        {"5 MP, 4:3, 90 degree lens", "https://www.kerfxpert.com/cameras/5mp-90", 4.0 / 3.0, 2.00},
        {"5 MP, 4:3, 120 degree lens", "https://www.kerfxpert.com/cameras/5mp-120", 4.0 / 3.0, 3.46},
        {"8 MP, 4:3, 90 degree lens", "https://www.kerfxpert.com/cameras/8mp-90", 4.0 / 3.0, 2.00},
        {"8 MP, 4:3, 140 degree lens", "https://www.kerfxpert.com/cameras/8mp-140", 4.0 / 3.0, 5.49},
        {"2 MP, 16:9, 80 degree lens", "https://www.kerfxpert.com/cameras/2mp-80", 16.0 / 9.0, 1.68},
        {"2 MP, 16:9, 100 degree lens", "https://www.kerfxpert.com/cameras/2mp-100", 16.0 / 9.0, 2.38},
        {"8 MP, 16:9, 90 degree lens", "https://www.kerfxpert.com/cameras/8mp-169-90", 16.0 / 9.0, 2.00},
        {"8 MP, 16:9, 120 degree lens", "https://www.kerfxpert.com/cameras/8mp-169-120", 16.0 / 9.0, 3.46},
        {"12 MP, 4:3, 160 degree lens", "https://www.kerfxpert.com/cameras/12mp-160", 4.0 / 3.0, 11.34},
    };
    return models;
}

CameraChooser::CameraChooser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CameraChooser"));
    setWindowTitle(tr("Camera Selection Help"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/camera-4-128.svg")));
    resize(606, 437);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    auto *grid = new QGridLayout(this);
    label = new QLabel(tr("Machine Size:"), this);
    label->setObjectName(QStringLiteral("label"));
    auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 5000);
        s->setSingleStep(10);
        s->setSuffix(QStringLiteral("mm"));
        return s;
    };
    sbWidth = spin("sbWidth");
    label_4 = new QLabel(QStringLiteral("x"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setMaximumWidth(30);
    label_4->setAlignment(Qt::AlignCenter);
    sbHeight = spin("sbHeight");
    lblPageSize = new QLabel(QStringLiteral("(24\" x 16\")"), this);
    lblPageSize->setObjectName(QStringLiteral("lblPageSize"));
    twTable = new QTreeWidget(this);
    twTable->setObjectName(QStringLiteral("twTable"));
    twTable->setAlternatingRowColors(true);
    twTable->setRootIsDecorated(false);
    twTable->setHeaderLabels({tr("Camera"), tr("Aspect"), tr("Camera sees"), tr("Minimum mounting height")});
    label_2 = new QLabel(
        tr("<html><head/><body><p>Double-click an entry above to visit the product page for it on our website.</p>"
           "<p>Note that the mounting height is a <span style=\" font-weight:600;\">minimum </span>and you should "
           "allow some extra space. It assumes the camera will be mounted directly above the center of the work "
           "area of the laser.</p><p>Choose the camera with a minimum mounting height <span style=\" "
           "font-weight:600;\">less than</span> the height you plan to mount it.</p></body></html>"),
        this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setWordWrap(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(label, 0, 0);
    grid->addWidget(sbWidth, 0, 1);
    grid->addWidget(label_4, 0, 2);
    grid->addWidget(sbHeight, 0, 3);
    grid->addWidget(lblPageSize, 0, 4);
    grid->addWidget(twTable, 1, 0, 1, 5);
    grid->addWidget(label_2, 2, 0, 1, 5);
    grid->addWidget(buttonBox, 3, 0, 1, 5);
    QMetaObject::connectSlotsByName(this);
}

// The sizes are set on the first show, not in the constructor, so that SetDevice can be called in
// between. Later shows keep what the user typed, even after another SetDevice.
void CameraChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown)
        return;
    shown = true;
    // Without a device the table starts at the size the label names (24" x 16"), so the
    // fields, the label and the table agree.
    sbWidth->setValue(device ? int(device->Width) : 610);
    sbHeight->setValue(device ? int(device->Height) : 406);
    // A setValue that changes nothing sends no signal, for example a device size of 0 in a field
    // still at 0, so the table is filled here in any case.
    UpdateTable();
}

void CameraChooser::on_sbWidth_valueChanged(int)
{
    UpdateTable();
}

void CameraChooser::on_sbHeight_valueChanged(int)
{
    UpdateTable();
}

void CameraChooser::UpdateTable()
{
    const double w = sbWidth->value(), h = sbHeight->value();
    // A height of 0 can be entered, so the ratio falls back to 0 instead of dividing by it.
    const double a = h != 0.0 ? w / h : 0.0;
    lblPageSize->setText(tr("(%1\" x %2\") - Aspect ratio: %3")
                             .arg(w / 25.4, 0, 'f', 1)
                             .arg(h / 25.4, 0, 'f', 1)
                             .arg(a, 0, 'f', 3));
    twTable->clear();
    for (const CameraModelInfo &m : CameraModels()) {
        double viewW, viewH;
        // Finds the smallest view of the camera's shape that covers the work area. For 610 x 406
        // mm the ratio is 1.502: a 4:3 camera (1.333) is limited by the width and must see 610 x
        // 457.5 mm, while a 16:9 camera (1.778) is limited by the height and must see 722 x 406
        // mm.
        if (a > m.aspect) {
            viewW = w;
            viewH = w / m.aspect;
        } else {
            viewW = m.aspect * h;
            viewH = h;
        }
        // lensFactor is view width per unit of distance, so dividing by it gives the distance: 610
        // / 1.40 is about 436 mm, or 17.15 inches, for the first model.
        const double height = viewW / m.lensFactor;
        auto *item = new QTreeWidgetItem(twTable);
        item->setText(0, tr(m.label));
        item->setText(1, QStringLiteral("%1").arg(m.aspect, 0, 'f', 3));
        item->setText(2, tr("%1 mm x %2 mm").arg(viewW, 0, 'f', 0).arg(viewH, 0, 'f', 0));
        item->setText(3, tr("%1 mm / %2\"").arg(height, 0, 'f', 0).arg(height / 25.4, 0, 'f', 2));
    }
    // The last column is left out, since a tree's header stretches it over the remaining width;
    // the others get 15 pixels beyond their contents.
    for (int c = 0; c < 3; ++c) {
        twTable->resizeColumnToContents(c);
        twTable->setColumnWidth(c, twTable->columnWidth(c) + 15);
    }
}

void CameraChooser::on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    // The row number doubles as the index into CameraModels, which holds only while the table is
    // not sorted. An item that is not a top-level row gives -1.
    const int index = twTable->indexOfTopLevelItem(item);
    if (index < 0 || index >= CameraModels().size())
        return;
    const QString url = QLatin1String(CameraModels()[index].productPage);
    if (openUrl)
        openUrl(url);
    else
        QDesktopServices::openUrl(QUrl(url));
}
