// The art library dock: its form, the two lists, the name filter and the thumbnails.
#include "ui/library/ArtBrowser.h"

#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/document/ArtLibrary.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/geometry/DebugFlag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The slider position is the index, so this table and the slider's range of 0 to 8 must change
// together.
const int kIconSizes[9] = {16, 24, 32, 48, 64, 96, 128, 192, 256};
// Thumbnails are 256 pixels square; anything claiming far more is not decoded.
const int kMaxThumbnailEdge = 1024;
// The format in which Qt's item views pack dragged rows; ShapesFromDragData() unpacks it.
const char kItemListMime[] = "application/x-qabstractitemmodeldatalist";

// Turns stored image bytes into an icon. Data that cannot be read, or that is too large, gives the
// ban icon instead, so the list still has a picture for the entry.
QIcon ThumbnailIcon(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    QImage image;
    // The size comes from the image header, before any pixels are decoded, so an oversized picture
    // costs no memory. An image that does not report its size is not decoded either.
    if (size.isValid() && size.width() <= kMaxThumbnailEdge && size.height() <= kMaxThumbnailEdge)
        image = reader.read();
    if (image.isNull())
        return QIcon(QStringLiteral(":/res/icons/ban-128.svg"));
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

ArtBrowser::ArtBrowser(QWidget *parent) : QDockWidget(parent)
{
    // The order matters. The event filter needs the list to exist, and connectSlotsByName() finds
    // widgets by the object names given in SetupForm(). Connecting last also means that the values
    // set while building the form do not call the slots.
    SetupForm();
    lwContent->installEventFilter(this);
    QMetaObject::connectSlotsByName(this);
}

// Builds the library tree on the left, the search row, graphics list and info line on the right,
// and two button groups below. The object names are part of the behaviour: renaming one breaks the
// link to its on_... slot without a compile error.
void ArtBrowser::SetupForm()
{
    setObjectName(QStringLiteral("ArtBrowser"));
    resize(710, 562);
    setAcceptDrops(true);
    dockWidgetContents = new QWidget(this);
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    verticalLayout_2 = new QVBoxLayout(dockWidgetContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(4);

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    twLibs = new QTreeWidget(dockWidgetContents);
    twLibs->setObjectName(QStringLiteral("twLibs"));
    twLibs->setColumnCount(1);
    twLibs->header()->setVisible(false);
    horizontalLayout_2->addWidget(twLibs, 1);

    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    leSearch = new QLineEdit(dockWidgetContents);
    leSearch->setObjectName(QStringLiteral("leSearch"));
    horizontalLayout->addWidget(leSearch, 1);
    label = new QLabel(dockWidgetContents);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    hsIconSize = new QSlider(Qt::Horizontal, dockWidgetContents);
    hsIconSize->setObjectName(QStringLiteral("hsIconSize"));
    hsIconSize->setRange(0, 8);
    hsIconSize->setPageStep(1);
    // Position 4 is 64 in kIconSizes, the same size the list is given below. The slot is not
    // connected yet, so the two are set separately.
    hsIconSize->setValue(4);
    horizontalLayout->addWidget(hsIconSize);
    lblIconSize = new QLabel(dockWidgetContents);
    lblIconSize->setObjectName(QStringLiteral("lblIconSize"));
    lblIconSize->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(lblIconSize);
    verticalLayout->addLayout(horizontalLayout);
    lwContent = new QListWidget(dockWidgetContents);
    lwContent->setObjectName(QStringLiteral("lwContent"));
    lwContent->setViewMode(QListView::IconMode);
    lwContent->setIconSize(QSize(64, 64));
    lwContent->setMovement(QListView::Free);
    lwContent->setResizeMode(QListView::Adjust);
    lwContent->setUniformItemSizes(true);
    lwContent->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lwContent->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalLayout->addWidget(lwContent);
    lblGraphicInfo = new QLabel(dockWidgetContents);
    lblGraphicInfo->setObjectName(QStringLiteral("lblGraphicInfo"));
    verticalLayout->addWidget(lblGraphicInfo);
    horizontalLayout_2->addLayout(verticalLayout, 3);
    verticalLayout_2->addLayout(horizontalLayout_2);

    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    // Passing the box to the layout's constructor installs the layout on it and gives the box
    // ownership.
    auto grid = [this](QGroupBox *box, const char *name) {
        auto *g = new QGridLayout(box);
        g->setObjectName(QLatin1String(name));
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(3);
        g->setContentsMargins(3, 3, 3, 3);
        return g;
    };
    auto button = [](QGroupBox *box, const char *name, const char *icon) {
        auto *b = new QPushButton(box);
        b->setObjectName(QLatin1String(name));
        if (icon)
            b->setIcon(QIcon(QLatin1String(icon)));
        return b;
    };
    groupBox = new QGroupBox(dockWidgetContents);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    gridLayout_2 = grid(groupBox, "gridLayout_2");
    pbNewLibrary = button(groupBox, "pbNewLibrary", ":/res/icons/add-file-128.svg");
    pbLoadLibrary = button(groupBox, "pbLoadLibrary", nullptr);
    pbDeleteLibrary = button(groupBox, "pbDeleteLibrary", ":/res/icons/delete-128.png");
    pbUnloadLibrary = button(groupBox, "pbUnloadLibrary", nullptr);
    gridLayout_2->addWidget(pbNewLibrary, 0, 0);
    gridLayout_2->addWidget(pbLoadLibrary, 0, 1);
    gridLayout_2->addWidget(pbDeleteLibrary, 1, 0);
    gridLayout_2->addWidget(pbUnloadLibrary, 1, 1);
    pbDeleteLibrary->setVisible(false);
    groupBox_2 = new QGroupBox(dockWidgetContents);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    gridLayout = grid(groupBox_2, "gridLayout");
    gridLayout->setColumnStretch(0, 2);
    gridLayout->setColumnStretch(1, 1);
    pbAddToProject = button(groupBox_2, "pbAddToProject", nullptr);
    pbImportFromFile = button(groupBox_2, "pbImportFromFile", ":/res/icons/import-icon.png");
    pbImportFromProject = button(groupBox_2, "pbImportFromProject", nullptr);
    pbDeleteGraphic = button(groupBox_2, "pbDeleteGraphic", ":/res/icons/delete-128.png");
    gridLayout->addWidget(pbAddToProject, 0, 0);
    gridLayout->addWidget(pbImportFromFile, 0, 1);
    gridLayout->addWidget(pbImportFromProject, 1, 0);
    gridLayout->addWidget(pbDeleteGraphic, 1, 1);
    horizontalLayout_3->addWidget(groupBox, 1);
    horizontalLayout_3->addWidget(groupBox_2, 2);
    verticalLayout_2->addLayout(horizontalLayout_3);
    setWidget(dockWidgetContents);

    // These buttons act on a selected library or graphic, so they start disabled and the selection
    // slots switch them on. New and Load need no selection and stay usable.
    for (QPushButton *b : {pbDeleteLibrary, pbUnloadLibrary, pbAddToProject, pbImportFromFile,
                           pbImportFromProject, pbDeleteGraphic})
        b->setEnabled(false);
    Retranslate();
}

// Holds the visible texts apart from the construction, so they can be set again without rebuilding
// the widgets.
void ArtBrowser::Retranslate()
{
    setWindowTitle(QCoreApplication::translate("ArtBrowser", "Art Library"));
    leSearch->setPlaceholderText(QCoreApplication::translate("ArtBrowser", "Search..."));
    label->setText(QCoreApplication::translate("ArtBrowser", "Icon Size:"));
    lblIconSize->setText(QCoreApplication::translate("ArtBrowser", "128 x 128"));
    groupBox->setTitle(QCoreApplication::translate("ArtBrowser", "Art Library"));
    pbUnloadLibrary->setText(QCoreApplication::translate("ArtBrowser", "Unload"));
    pbLoadLibrary->setText(QCoreApplication::translate("ArtBrowser", "Load"));
    pbNewLibrary->setText(QCoreApplication::translate("ArtBrowser", "New"));
    pbDeleteLibrary->setText(QCoreApplication::translate("ArtBrowser", "Delete"));
    groupBox_2->setTitle(QCoreApplication::translate("ArtBrowser", "Graphic"));
    pbAddToProject->setText(QCoreApplication::translate("ArtBrowser", "Add Graphic to Project"));
    pbImportFromFile->setText(QCoreApplication::translate("ArtBrowser", "Import"));
    pbImportFromProject->setText(QCoreApplication::translate("ArtBrowser", "Import Graphic from Project"));
    pbDeleteGraphic->setText(QCoreApplication::translate("ArtBrowser", "Delete"));
}

void ArtBrowser::on_hsIconSize_valueChanged(int value)
{
    const int edge = kIconSizes[qBound(0, value, 8)];
    // One arg() call fills both places: 96 gives 96 x 96.
    lblIconSize->setText(QStringLiteral("%1 x %1").arg(edge));
    lwContent->setIconSize(QSize(edge, edge));
}

// Adds a tree row for a library that is already in the loaded list, and returns false for null or
// for one that is not. Rows follow the order of that list because the name filter pairs row i with
// library i.
bool ArtBrowser::AddLibraryItem(ArtLibrary *library, bool select)
{
    const int index = library ? library->IndexInList() : -1;
    if (index < 0)
        return false;
    auto *item = new QTreeWidgetItem;
    item->setText(0, library->name);
    // The path in the tooltip is also the key by which on_twLibs_itemSelectionChanged() finds the
    // library again, so it must stay the plain path.
    item->setToolTip(0, library->path);
    // The index is capped at the number of rows: library 3 in a tree with one row goes in at 1.
    twLibs->insertTopLevelItem(qMin(index, twLibs->topLevelItemCount()), item);
    if (select) {
        twLibs->clearSelection();
        item->setSelected(true);
        twLibs->setCurrentItem(item);
    }
    // An active search is run again so that the new row is hidden if nothing in it matches.
    if (!searchText.isEmpty())
        on_leSearch_textChanged(searchText);
    return true;
}

void ArtBrowser::on_twLibs_itemSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = twLibs->selectedItems();
    // current must be set before FillContentList(), which reads it. It becomes null when nothing
    // is selected, and the graphics list then stays empty.
    current = selected.isEmpty() ? nullptr : ArtLibrary::FindByFile(selected.first()->toolTip(0));
    const bool any = !selected.isEmpty();
    pbDeleteLibrary->setEnabled(any);
    pbUnloadLibrary->setEnabled(any);
    pbImportFromFile->setEnabled(any);
    // selectedShapes is a callback that may not be set; without it, importing from the project
    // stays disabled.
    EnableProjectImport(selectedShapes && !selectedShapes().isEmpty());
    FillContentList();
}

void ArtBrowser::EnableProjectImport(bool hasSelection)
{
    // Importing needs both a selection in the project and a library to receive it.
    pbImportFromProject->setEnabled(hasSelection && !twLibs->selectedItems().isEmpty());
}

void ArtBrowser::FillContentList()
{
    lwContent->clear();
    if (!current)
        return;
    for (int i = 0; i < current->EntryCount(); ++i)
        AddContentItem(current, i, false);
}

void ArtBrowser::AddContentItem(ArtLibrary *library, int entry, bool scroll)
{
    const ArtLibraryEntry *e = library->EntryAt(entry);
    // Entries that are null, or whose name the library does not find, get no item.
    if (!e || library->IndexOf(e->name) < 0)
        return;
    auto *item = new QListWidgetItem(e->name);
    QByteArray thumb;
    // An entry without a thumbnail is still listed, by name only and without a tooltip.
    if (library->ReadEntryThumbnail(entry, thumb)) {
        item->setIcon(ThumbnailIcon(thumb));
        // The tooltip is rich text with the picture embedded as base64, so no file is needed. The
        // name is escaped because characters such as < would otherwise be read as markup.
        item->setToolTip(QStringLiteral("<img src=\"data:image/png;base64,%1\"><br>")
                             .arg(QString::fromLatin1(thumb.toBase64()))
                         + QStringLiteral("%0 - %1 x %2")
                               .arg(e->name.toHtmlEscaped())
                               .arg(double(e->width * DistanceUnitScale), 0, 'f', 2)
                               .arg(double(e->height * DistanceUnitScale), 0, 'f', 2));
    }
    // The item goes in at the entry's own index, since the filter, the info line and the drag code
    // use the row as the entry number.
    lwContent->insertItem(entry, item);
    if (scroll)
        lwContent->scrollToItem(item);
    // Hiding works only once the item belongs to a list, so this has to follow the insertion.
    // Filtered items are hidden rather than left out, which keeps the row numbers intact.
    item->setHidden(!Matches(e->name));
}

bool ArtBrowser::Matches(const QString &name) const
{
    return searchText.isEmpty() || name.contains(searchText, Qt::CaseInsensitive);
}

// Filters both lists by graphic name. A library stays visible while at least one of its entries
// matches; its own name is not searched.
void ArtBrowser::on_leSearch_textChanged(const QString &text)
{
    searchText = text;
    for (int i = 0; i < ArtLibrary::Count(); ++i) {
        ArtLibrary *library = ArtLibrary::At(i);
        QTreeWidgetItem *row = twLibs->topLevelItem(i);
        if (!row) {
            qCDebug(lcKerfXpert) << "Top level pItem not found:" << i << "of" << twLibs->topLevelItemCount();
            continue;
        }
        bool shown = searchText.isEmpty();
        // Stops at the first match, and does not run at all for an empty search, which shows every
        // library.
        for (int e = 0; !shown && e < library->EntryCount(); ++e)
            shown = Matches(library->EntryAt(e)->name);
        row->setHidden(!shown);
    }
    if (!current)
        return;
    for (int e = 0; e < current->EntryCount(); ++e) {
        QListWidgetItem *item = lwContent->item(e);
        if (!item) {
            qCDebug(lcKerfXpert) << "pItem not found:" << e << "of" << lwContent->count();
            continue;
        }
        item->setHidden(!Matches(current->EntryAt(e)->name));
    }
}

void ArtBrowser::on_lwContent_itemSelectionChanged()
{
    const int row = lwContent->currentRow();
    const ArtLibraryEntry *e = current ? current->EntryAt(row) : nullptr;
    // The current item can be deselected while others stay selected, for instance by a Ctrl+click,
    // so it must also be selected before its details are shown.
    if (e && lwContent->currentItem() && lwContent->currentItem()->isSelected())
        lblGraphicInfo->setText(QStringLiteral("%1 - %2%4 x %3%4")
                                    .arg(e->name)
                                    .arg(double(e->width * DistanceUnitScale), 0, 'g', 6)
                                    .arg(double(e->height * DistanceUnitScale), 0, 'g', 6)
                                    .arg(DistanceUnitLabel));
    else
        lblGraphicInfo->clear();
    // The buttons depend on the whole selection, not on the current item alone.
    const bool any = !lwContent->selectedItems().isEmpty();
    pbDeleteGraphic->setEnabled(any);
    pbAddToProject->setEnabled(any);
}

void ArtBrowser::ReloadFromPreferences()
{
    // The pointer and both lists are emptied before the libraries are unloaded, so nothing here
    // still refers to a library that is gone.
    current = nullptr;
    lwContent->clear();
    twLibs->clear();
    ArtLibrary::UnloadAll();
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    for (const QString &file : prefs->ArtLibraries) {
        QString error;
        // Libraries are added without being selected. One that fails to load is skipped and the
        // rest go on; the error is logged only if the file exists, so a file that has been moved
        // or deleted passes silently.
        if (ArtLibrary::Create(file, &error))
            AddLibraryItem(ArtLibrary::FindByFile(file), false);
        else if (!error.isEmpty() && QFileInfo::exists(file))
            qWarning().noquote() << error;
    }
}

// Gets the stored data of a dragged graphic from the current library. The drag carries only rows,
// so it has meaning only while the library it came from is still current.
bool ArtBrowser::ShapesFromDragData(const QMimeData &data, QByteArray &out) const
{
    out.clear();
    if (!current || !data.hasFormat(QLatin1String(kItemListMime)))
        return false;
    QDataStream stream(data.data(QLatin1String(kItemListMime)));
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // Each dragged item is written as row, column and a map of roles. All three must be read
        // to reach the next item, although only the row is used.
        stream >> row >> column >> roles;
        // Truncated or malformed data sets the stream status, and its row must not be used as an
        // index.
        if (stream.status() != QDataStream::Ok)
            return false;
        // The first row whose data can be read ends the search, so a drag of several graphics
        // yields one; rows that fail are passed over.
        if (current->ReadEntryData(row, out))
            return true;
    }
    return false;
}
