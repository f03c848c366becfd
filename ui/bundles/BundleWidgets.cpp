/*
 * Builds the form, the vendor rows, the progress window and the image loading that the bundle
 * dialogs draw on. SetupBundleForm has to run first, because it creates the tree and
 * verticalLayout_2, the layout the import dialog hands to AddVendorView. AddVendorView turns the
 * vendor's JSON into a banner and rows, and both kinds of row end in AddRow. The values come from
 * a bundle, so they are shown as plain text or escaped, and a clicked link has to pass
 * IsOpenableVendorLink before it is opened.
 */
#include "ui/bundles/BundleWidgets.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/Folders.h"
#include "core/bundle/BundleFormat.h"
#include "ui/platform/FileDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>
#include <QUrl>

// Q_INIT_RESOURCE declares an external function at the place of use, so it has to stand in a
// function outside any namespace; within one, the name would not link.
static void InitBundleIconResources()
{
    Q_INIT_RESOURCE(BundleIcons);
    Q_INIT_RESOURCE(MainFormIcons);
}

void InitBundleResources()
{
    static bool done = false;
    if (!done)
        InitBundleIconResources();
    done = true;
}

// The struct keeps plain pointers while Qt's parent links make the dialog own the widgets, so the
// pointers are good only as long as the dialog lives. The OK button leads through accept() to the
// virtual done(), which is where BundleImportDialog starts its import.
void BundleDialogForm::SetupBundleForm(QDialog *dialog, const char *objectName, const QSize &size,
                                       int contentsWidth)
{
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->resize(size);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    saVendorInfo = new QScrollArea(dialog);
    saVendorInfo->setObjectName(QStringLiteral("saVendorInfo"));
    saVendorInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    saVendorInfo->setWidgetResizable(true);
    saVendorInfo->setAlignment(Qt::AlignCenter);
    // Needs no parent, since setWidget() makes the scroll area its owner. Its layout is installed
    // before that call, as QScrollArea requires for the contents to become visible.
    wVendorContents = new QWidget;
    wVendorContents->setObjectName(QStringLiteral("wVendorContents"));
    wVendorContents->setGeometry(0, 0, contentsWidth, 68);
    verticalLayout_2 = new QVBoxLayout(wVendorContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    saVendorInfo->setWidget(wVendorContents);
    verticalLayout->addWidget(saVendorInfo);
    tvBundle = new QTreeView(dialog);
    tvBundle->setObjectName(QStringLiteral("tvBundle"));
    QFont font = tvBundle->font();
    font.setPointSize(12);
    tvBundle->setFont(font);
    tvBundle->setRootIsDecorated(true);
    tvBundle->setSortingEnabled(false);
    verticalLayout->addWidget(tvBundle);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    pbSelectAll = new QPushButton(QObject::tr("All"), dialog);
    pbSelectAll->setObjectName(QStringLiteral("pbSelectAll"));
    pbSelectNone = new QPushButton(QObject::tr("None"), dialog);
    pbSelectNone->setObjectName(QStringLiteral("pbSelectNone"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttons->addWidget(pbSelectAll);
    buttons->addWidget(pbSelectNone);
    buttons->addWidget(buttonBox);
    verticalLayout->addLayout(buttons);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// Follows the linked descriptors from First() until Next() gives null, so the table keeps their
// order.
QVector<QPair<QString, QString>> ProtocolLogoTable()
{
    QVector<QPair<QString, QString>> table;
    for (const ProtocolDescriptor *type = ProtocolDescriptor::First(); type; type = type->Next())
        table.append({type->name, type->logo});
    return table;
}

namespace {

// The caption is placed in markup unescaped, so it has to be the program's own text and not a
// value from a bundle. The width is only an upper limit, beyond which the value wraps.
QLabel *AddRow(QFormLayout *form, int width, const QString &caption, QLabel *label)
{
    label->setWordWrap(true);
    label->setMaximumWidth(width);
    form->addRow(QStringLiteral("<b>") + caption + QStringLiteral(":</b>"), label);
    return label;
}

} // namespace

QLabel *AddVendorTextRow(QFormLayout *form, int width, const QString &caption, const QString &value,
                         const QString &placeholder)
{
    auto *label = new QLabel(value.isEmpty() ? placeholder : value);
    // Without this the label would guess the format, and a vendor name containing tags would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return AddRow(form, width, caption, label);
}

bool IsOpenableVendorLink(const QString &link)
{
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

QLabel *AddVendorLinkRow(QFormLayout *form, int width, const QString &caption, const QString &value,
                         const QString &placeholder)
{
    auto *label = new QLabel;
    if (value.isEmpty()) {
        label->setText(placeholder);
        label->setTextFormat(Qt::PlainText);
    } else {
        // Quotes are escaped as well, so a value cannot end the href attribute early. One arg()
        // call fills both places, and a value such as "a%20b" is not searched for place markers
        // again.
        const QString escaped = value.toHtmlEscaped();
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
        // If this were true, the label would open links itself instead of emitting linkActivated,
        // and the scheme check below would be bypassed.
        label->setOpenExternalLinks(false);
        // A bundle is foreign input: its links may name web pages and mail only.
        QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
            if (IsOpenableVendorLink(link))
                OpenOnDesktop(QUrl(link));
        });
    }
    return AddRow(form, width, caption, label);
}

void AddVendorView(QLayout *layout, const QJsonObject &info, bool placeholders, QImage *banner)
{
    // A missing key or a value that is not a string reads as empty, which leads to the
    // placeholder.
    auto text = [&info](const char *key) { return info.value(QLatin1String(key)).toString(); };
    auto *bannerLabel = new QLabel;
    bannerLabel->setAlignment(Qt::AlignHCenter);
    const QImage picture = Bundle::ImageFromBase64Png(text("banner_png"));
    // The caller's image stays as it was when the entry is empty; otherwise it gets the decoder's
    // result at full size, even if that is a null image.
    if (banner && !text("banner_png").isEmpty())
        *banner = picture;
    if (!picture.isNull()) {
        // Fits the picture into 512 by 128 with its proportions kept: 1024 by 512 is scaled by
        // 0.25 to 256 by 128, and 100 by 25 is enlarged to 512 by 128.
        const QPixmap scaled = QPixmap::fromImage(picture.scaled(512, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        bannerLabel->setPixmap(scaled);
        bannerLabel->setMinimumSize(scaled.size());
    } else if (placeholders) {
        bannerLabel->setText(QObject::tr("<no banner image>"));
    }

    auto *frame = new QFrame;
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFormAlignment(Qt::AlignHCenter);
    form->setContentsMargins(0, 0, 0, 0);
    // QT_TRANSLATE_NOOP only marks the literals below for the translation tools; the lookup
    // happens here, at run time.
    auto hint = [placeholders](const char *t) { return placeholders ? QObject::tr(t) : QString(); };
    AddVendorTextRow(form, 640, QObject::tr("Vendor"), text("vendor_name"), hint(QT_TRANSLATE_NOOP("QObject", "<no vendor name>")));
    AddVendorTextRow(form, 640, QObject::tr("About"), text("vendor_about"), hint(QT_TRANSLATE_NOOP("QObject", "<no vendor about>")));
    AddVendorLinkRow(form, 640, QObject::tr("WebSite"), text("vendor_url"), hint(QT_TRANSLATE_NOOP("QObject", "<no website url>")));
    AddVendorLinkRow(form, 640, QObject::tr("Resources"), text("support_url"), hint(QT_TRANSLATE_NOOP("QObject", "<no resources url>")));
    AddVendorLinkRow(form, 640, QObject::tr("EMail"), text("support_email"), hint(QT_TRANSLATE_NOOP("QObject", "<no email address>")));

    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides centre the frame, whose Maximum policy stops it from growing
    // past its size hint.
    h->addStretch();
    h->addWidget(frame);
    h->addStretch();
    layout->addWidget(bannerLabel);
    layout->addWidget(row);
}

void SetupProgressDialog(QProgressDialog &dialog, const QString &label)
{
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.setRange(0, 1000);
    dialog.setMinimumWidth(300);
    dialog.setMinimumDuration(300);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setValue(0);
    dialog.setLabelText(label);
    dialog.setCancelButton(nullptr);
}

void SetProgressFraction(QProgressDialog &dialog, double fraction)
{
    // A fraction of 0.25 sets 250, and values outside 0 to 1 are clamped. Reaching 1000 makes the
    // dialog reset and close by Qt's defaults. For a modal progress dialog setValue() also
    // processes events, so other slots may run during this call.
    dialog.setValue(int(qBound(0.0, fraction, 1.0) * 1000.0));
}

QString ChooseImageFile(QWidget *parent)
{
    const QStringList paths = ShowFileDialog(parent, QObject::tr("Import Image File"), QObject::tr("PNG File (*.png)"),
                                             DocumentsFolder(), OpenFile);
    // value(0) of an empty list is an empty string, so a cancelled dialog needs no test of its
    // own.
    return paths.value(0);
}

QImage LoadIconImage(const QString &path, const QSize &minimum, const QSize &maximum, const QImage &current,
                     QLabel *preview)
{
    QImage image(path);
    // An unreadable file gives a null image and takes the same path as a small one: the caller
    // gets its current picture back, so a bad choice does not lose the earlier one.
    if (image.isNull() || image.width() < minimum.width() || image.height() < minimum.height()) {
        if (preview)
            preview->setText(QStringLiteral("Image Too Small"));
        return current;
    }
    if (image.width() != image.height()) {
        int side = qMin(image.width(), image.height());
        side = qMin(side, image.width() > image.height() ? maximum.height() : maximum.width());
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (preview)
        preview->setPixmap(QPixmap::fromImage(image));
    return image;
}
