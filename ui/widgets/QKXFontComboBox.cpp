/*
 * Fills an editable combo box with fonts in sections (favourites, recents, all fonts) and paints
 * each row with a preview. _q_updateModel rebuilds the rows from FontLibrary and Prefs; a row
 * carries only its flags and name in item roles, from which the font is looked up again when
 * needed. Selection changes go through onCurrentIndexChanged, which steps over section headers
 * using the direction that the key and wheel handlers set beforehand. The delegate draws the rows
 * and uses the writing-system functions at the end to choose a sample text.
 */
#include "ui/widgets/QKXFontComboBox.h"

#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence a static function at file level.
static void InitFontPickerIcons()
{
    Q_INIT_RESOURCE(FontPickerIcons);
}

namespace {

// Flags and name identify a font here; family and size do not count. An SHX font and a system font
// of the same name are therefore different fonts.
bool SameFont(const KXFont &a, const KXFont &b)
{
    return a.Flags == b.Flags && a.Name == b.Name;
}

} // namespace

// ---- QKXFontComboBox ------------------------------------------------------------------------

QKXFontComboBox::QKXFontComboBox(QWidget *parent) : QComboBox(parent)
{
    // The family the widget's font really resolves to, so that the picker starts on an
    // installed font.
    current.Family = current.Name = QFontInfo(font()).family();
    current.Font = QFont(current.Family, font().pointSize());
    setEditable(true);
    // Typed text must not become a row, since a row needs the role data that AppendFont sets.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    // The box's own menu replaces the line edit's (contextMenuEvent adds the line edit's
    // entries to it).
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // The list can be long: with uniform sizes the view need not measure each row, and batches
    // keep it responsive while it is laid out.
    if (auto *list = qobject_cast<QListView *>(view())) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
    }
    setItemDelegate(new QKXFontFamilyDelegate(this));
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QKXFontComboBox::onCurrentIndexChanged);
    connect(this, qOverload<int>(&QComboBox::highlighted), this,
            qOverload<int>(&QKXFontComboBox::onHighlighted));
    connect(this, &QComboBox::textHighlighted, this,
            qOverload<const QString &>(&QKXFontComboBox::onHighlighted));
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, &QKXFontComboBox::_q_updateModel);
    // _q_updateModel returns at once while constructing is set, so the first fill happens here,
    // with the delegate in place.
    constructing = false;
    _q_updateModel();
}

void QKXFontComboBox::setCurrentFont(const KXFont &font)
{
    if (SameFont(font, current))
        return;
    current = font;
    // A full rebuild, because the All Fonts section lets the current font through even when its
    // kind is hidden; the rows themselves can change with the current font.
    _q_updateModel();
    emit currentKXFontChanged(current);
}

void QKXFontComboBox::setCurrentFont(const QString &basename)
{
    const FontLibrary &lib = FontLibrary::Global();
    // An unknown name leaves the current font as it is.
    if (lib.Contains(basename))
        setCurrentFont(lib.FindAnyFont(basename));
}

void QKXFontComboBox::AppendHeader(const QString &text)
{
    // Before the insertion count() is the row that the header is about to take.
    headerRows << count();
    addItem(text);
    setItemData(count() - 1, int(HeaderKind), KindRole);
}

void QKXFontComboBox::AppendFont(const KXFont &font, bool withToolTip)
{
    addItem(font.Name);
    const int row = count() - 1;
    setItemData(row, font.Flags, KindRole);
    setItemData(row, font.Name, NameRole);
    if (withToolTip)
        setItemData(row, font.Family, Qt::ToolTipRole);
}

void QKXFontComboBox::_q_updateModel()
{
    // A call that arrives during a rebuild or before construction ends is dropped, not queued.
    if (rebuildDepth > 0 || constructing)
        return;
    ++rebuildDepth;
    // Without the blocker clear and addItem would emit index changes, and onCurrentIndexChanged
    // would take half-built rows for a choice of the user.
    const QSignalBlocker blocker(this);
    clear();
    headerRows.clear();

    FontLibrary &lib = FontLibrary::Global();
    const auto *delegate = qobject_cast<QKXFontFamilyDelegate *>(itemDelegate());
    lib.RemoveSystemFonts();
    lib.AddSystemFamilies(delegate ? delegate->writingSystem : QFontDatabase::Any);

    const Prefs *prefs = Prefs::Singleton();
    int chosen = -1;
    // A favourite or recent font is listed while the library has a font of its kind and name.
    auto known = [&lib](const KXFont &entry, KXFont &found) {
        if (entry.Flags == KXFont::ShxFlag) {
            if (!lib.HasShxFont(entry.Name))
                return false;
            found = lib.FontFor(entry.Name);
        } else {
            if (!lib.HasSystemFont(entry.Name))
                return false;
            found = lib.FindFont(entry.Name);
        }
        return true;
    };
    if (prefs && !prefs->FontFavorites.isEmpty()) {
        AppendHeader(tr("Favorite"));
        for (const KXFont &entry : prefs->FontFavorites) {
            KXFont found;
            if (!known(entry, found))
                continue;
            AppendFont(found, false);
            // The first match wins, so a current font that is also a favourite is selected in the
            // Favorite section and not under All Fonts.
            if (chosen < 0 && SameFont(found, current))
                chosen = count() - 1;
        }
    }
    if (prefs && !prefs->FontRecents.isEmpty()) {
        AppendHeader(tr("Recent"));
        // Recent rows do not compete for the selection; it goes to a Favorite or an All Fonts row.
        for (const KXFont &entry : prefs->FontRecents) {
            KXFont found;
            if (known(entry, found))
                AppendFont(found, false);
        }
    }
    AppendHeader(tr("All Fonts"));
    const bool noShx = lib.ShxFonts().isEmpty();
    const bool showShx = !prefs || prefs->Fonts_ShowSHX;
    const bool showTtf = !prefs || prefs->Fonts_ShowTTF;
    for (const KXFont &f : lib.List()) {
        // Without SHX fonts both switches are ignored, as the context menu then does not offer
        // them; a stored "hide system fonts" would otherwise empty the list with no way back.
        if (!(SameFont(f, current) || noShx || (f.IsShx() ? showShx : showTtf)))
            continue;
        AppendFont(f, true);
        if (chosen < 0 && SameFont(f, current))
            chosen = count() - 1;
    }
    // Row 0 is a header in every rebuild, so it serves as the place for "no row matches".
    setCurrentIndex(chosen < 0 ? 0 : chosen);
    lastRow = chosen < 0 ? 0 : chosen;
    // A current font the list does not hold (the widget's own, or one no longer installed)
    // is still what the box names.
    if (chosen < 0)
        setEditText(current.Name);
    ShowNameStart();
    --rebuildDepth;
}

void QKXFontComboBox::ShowNameStart()
{
    // A name wider than the field shows from its start, not its end ("beration Sans").
    if (QLineEdit *edit = lineEdit(); edit && !edit->hasFocus())
        edit->setCursorPosition(0);
}

KXFont QKXFontComboBox::RowListFont(int row) const
{
    // Only Flags and Name are filled in, which is enough for SameFont. A header or row -1 gives an
    // empty name.
    KXFont f;
    f.Flags = itemData(row, KindRole).toInt();
    f.Name = itemData(row, NameRole).toString();
    return f;
}

KXFont QKXFontComboBox::RowFont(int row) const
{
    // The empty Name of a default font is what callers test to learn that the row holds no font.
    if (row < 0 || row >= count() || IsHeaderRow(row))
        return KXFont();
    const KXFont entry = RowListFont(row);
    const FontLibrary &lib = FontLibrary::Global();
    return entry.Flags == KXFont::ShxFlag ? lib.FontFor(entry.Name) : lib.FindFont(entry.Name);
}

void QKXFontComboBox::SelectRowQuietly(int row)
{
    // Blocked, so that the move neither re-enters onCurrentIndexChanged nor reaches the owner.
    const QSignalBlocker blocker(this);
    setCurrentIndex(row);
    ShowNameStart();
}

void QKXFontComboBox::onCurrentIndexChanged(int index)
{
    // Direction 0 means that no arrow key or wheel step led here, as with a mouse pick; a header
    // then sends the box back to the last font row.
    if (IsHeaderRow(index) && direction == 0)
        SelectRowQuietly(lastRow);
    const KXFont found = RowFont(index);
    // A header fails the first test, and another row of the current font, such as its Recent
    // entry, fails the second. Both go to the else branch.
    if (!found.Name.isEmpty() && !SameFont(found, current)) {
        current = highlightedFont = found;
        lastRow = index;
        ShowNameStart();
        emit currentKXFontChanged(current);
    } else {
        // Steps one row further the way the user was going. With fonts at rows 1 and 3 and a
        // header at row 2, Down from row 1 arrives with index 2 and direction 1, so target becomes
        // 3. The upward limit is index > 1 because row 0 is a header; Up onto row 0 stays at
        // lastRow.
        int target = lastRow;
        if (direction < 0 && index > 1)
            target = index - 1;
        else if (direction > 0 && index < count() - 1)
            target = index + 1;
        SelectRowQuietly(target);
        // The picker keeps naming a real font: the one of the row it now shows when that is
        // one, else the one it had. The owner is not told; it asked for nothing.
        const KXFont shown = RowFont(target);
        if (!shown.Name.isEmpty()) {
            current = shown;
            lastRow = target;
        }
        highlightedFont = current;
    }
    // Cleared once used, so that this step's direction does not carry over to a later mouse pick.
    direction = 0;
}

void QKXFontComboBox::onHighlighted(int index)
{
    const KXFont found = RowFont(index);
    if (found.Name.isEmpty() || SameFont(found, highlightedFont))
        return;
    // Set before the signal, so that a slot leading back here with the same font ends at the test
    // above.
    highlightedFont = found;
    emit highlighted(index);
}

void QKXFontComboBox::onHighlighted(const QString &)
{
}

void QKXFontComboBox::onAddFavorite()
{
    const KXFont row = RowListFont(currentIndex());
    if (row.Name.isEmpty() || IsHeaderRow(currentIndex()))
        return; // a header, or nothing: no font to keep
    if (Prefs *prefs = Prefs::Singleton())
        prefs->AddFavoriteFont(row);
}

void QKXFontComboBox::onRemoveFavorite()
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->RemoveFavoriteFont(RowListFont(currentIndex()));
}

void QKXFontComboBox::onShowTTF(bool state)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    if (!state && !prefs->Fonts_ShowSHX)
        prefs->Fonts_ShowSHX = true; // never both hidden
    prefs->Fonts_ShowTTF = state;
    _q_updateModel();
}

void QKXFontComboBox::onShowSHX(bool state)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // The mirror of onShowTTF: hiding SHX fonts while system fonts are hidden shows the latter
    // again.
    if (!state && !prefs->Fonts_ShowTTF)
        prefs->Fonts_ShowTTF = true;
    prefs->Fonts_ShowSHX = state;
    _q_updateModel();
}

void QKXFontComboBox::showPopup()
{
    // Sent before the list opens, while hidePopup sends false after it has closed, so the two
    // signals enclose the popup.
    emit popupStateChanged(true);
    QComboBox::showPopup();
}

void QKXFontComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit popupStateChanged(false);
}

void QKXFontComboBox::keyPressEvent(QKeyEvent *event)
{
    // The direction has to be known before the base class handles the key, because
    // onCurrentIndexChanged runs within that call.
    if (event->key() == Qt::Key_Up)
        direction = -1;
    else if (event->key() == Qt::Key_Down)
        direction = 1;
    QComboBox::keyPressEvent(event);
}

void QKXFontComboBox::wheelEvent(QWheelEvent *event)
{
    // The box steps by the sign of the angle alone, inverted scrolling or not: the skip over
    // a header must go the same way, or the selection would bounce back onto the row it left.
    const int dy = event->angleDelta().y();
    // Turning up moves to an earlier row: an angle of 120 gives -1, and -120 gives 1.
    direction = dy > 0 ? -1 : dy < 0 ? 1 : 0;
    QComboBox::wheelEvent(event);
}

// Extends the line edit's standard menu with the font switches and one favourites entry that
// either adds or removes the current row. The caller owns the returned menu.
QMenu *QKXFontComboBox::CreateContextMenu()
{
    QMenu *menu = lineEdit()->createStandardContextMenu();
    menu->addSeparator();
    const Prefs *prefs = Prefs::Singleton();
    if (!FontLibrary::Global().ShxFonts().isEmpty()) {
        QAction *ttf = menu->addAction(tr("Show System Fonts"));
        ttf->setObjectName(QStringLiteral("actionShowSystemFonts"));
        ttf->setCheckable(true);
        ttf->setChecked(!prefs || prefs->Fonts_ShowTTF);
        connect(ttf, &QAction::triggered, this, &QKXFontComboBox::onShowTTF);
        QAction *shx = menu->addAction(tr("Show SHX Fonts"));
        shx->setObjectName(QStringLiteral("actionShowShxFonts"));
        shx->setCheckable(true);
        shx->setChecked(!prefs || prefs->Fonts_ShowSHX);
        connect(shx, &QAction::triggered, this, &QKXFontComboBox::onShowSHX);
        menu->addSeparator();
    }
    const KXFont row = RowListFont(currentIndex());
    bool favourite = false;
    if (prefs)
        for (const KXFont &f : prefs->FontFavorites)
            favourite = favourite || SameFont(f, row);
    QAction *toggle = favourite ? menu->addAction(tr("Remove from Favorites"))
                                : menu->addAction(tr("Add to Favorites"));
    toggle->setObjectName(favourite ? QStringLiteral("actionRemoveFavorite")
                                    : QStringLiteral("actionAddFavorite"));
    // On a header, or with no current row, there is no font to keep and the entry is greyed out.
    toggle->setEnabled(!row.Name.isEmpty() && !IsHeaderRow(currentIndex()));
    if (favourite)
        connect(toggle, &QAction::triggered, this, &QKXFontComboBox::onRemoveFavorite);
    else
        connect(toggle, &QAction::triggered, this, &QKXFontComboBox::onAddFavorite);
    return menu;
}

void QKXFontComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _q_updateModel(); // the section headers in the new language
}

void QKXFontComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only after the menu has closed, so the menu can be deleted on leaving.
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
    event->accept();
}

// ---- QKXFontFamilyDelegate ------------------------------------------------------------------

QKXFontFamilyDelegate::QKXFontFamilyDelegate(QObject *parent) : QAbstractItemDelegate(parent)
{
    // The resource has to be registered before icons are loaded from it.
    InitFontPickerIcons();
    truetype = QIcon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fonttruetype-16.png"));
    bitmap = QIcon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fontbitmap-16.png"));
    shx = QIcon(QStringLiteral(":/res/icons/shx-16.png"));
    header = QIcon(QStringLiteral(":/res/icons/menu-header-16.png"));
}

namespace {

// Rows use one and a half times the view's font size in whole points: 10 gives 15, and 9 gives 13.
// A font sized in pixels reports -1 points and is treated as 9.
QFont RowFontOf(const QStyleOptionViewItem &option)
{
    QFont f = option.font;
    const int points = f.pointSize() > 0 ? f.pointSize() : 9;
    f.setPointSize(points * 3 / 2);
    return f;
}

} // namespace

void QKXFontFamilyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const int kind = index.data(QKXFontComboBox::KindRole).toInt();
    const QFont rowFont = RowFontOf(option);
    QFont preview = rowFont;
    const FontLibrary &lib = FontLibrary::Global();
    const bool systemRow = kind == 0;
    // From 2000 rows on, names are not shown in their own family, which spares loading a font per
    // painted row. HasSystemFont must be asked first, because the result of FindSystemFont is
    // dereferenced.
    if (systemRow && index.model() && index.model()->rowCount() < 2000 && lib.HasSystemFont(text))
        preview.setFamily(lib.FindSystemFont(text)->Font.family());
    bool hasLatin = false;
    const QFontDatabase::WritingSystem own = FamilyWritingSystem(preview.family(), &hasLatin);

    const bool rtl = option.direction == Qt::RightToLeft;
    QRect r = option.rect;
    painter->save();
    if (kind == QKXFontComboBox::HeaderKind) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.dark());
        painter->drawRect(r);
        painter->setPen(option.palette.color(QPalette::Light));
        const QSize is = header.actualSize(QSize(16, 16));
        const QRect ir = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter, is, r);
        header.paint(painter, ir);
        // alignedRect mirrors the icon for right-to-left layouts, so the text gives way on the
        // icon's side. A 16 pixel icon at x 0 has right() 15, and the text starts at 19.
        if (rtl)
            r.setRight(ir.left() - 4);
        else
            r.setLeft(ir.right() + 4);
        painter->setFont(rowFont);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(r, option.palette.highlight());
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(QPalette::Text));
    }
    const QFontDatabase db;
    const QIcon &icon = kind == KXFont::ShxFlag ? shx
                        : db.isSmoothlyScalable(preview.family()) ? truetype
                                                                   : bitmap;
    const QSize is = icon.actualSize(QSize(16, 16));
    const QRect ir = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter, is, r);
    icon.paint(painter, ir);
    if (rtl)
        r.setRight(ir.left() - 4);
    else
        r.setLeft(ir.right() + 4);
    // A family without Latin letters may be unable to spell its own name, so the name is drawn in
    // the row font and only the sample below shows the family.
    const QFont nameFont = systemRow && hasLatin ? preview : rowFont;
    painter->setFont(nameFont);
    const QFontMetrics fm(nameFont);
    // A font taller than the row is centred by its actual glyphs instead of its line height. With
    // the row's top at 100, height 20 and glyphs 12 high, the baseline is 100 + (12 + 20) / 2 =
    // 116, leaving 4 pixels on either side.
    if (fm.ascent() > r.height()) {
        const QRect tight = fm.tightBoundingRect(text);
        const int baseline = r.top() + (tight.height() + r.height()) / 2;
        painter->drawText(QPoint(r.left(), baseline), text);
    } else {
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (kind != KXFont::ShxFlag) {
        QFontDatabase::WritingSystem system = writingSystem;
        // A writing system set on the delegate takes precedence over the family's own; if both are
        // Any, no sample is drawn.
        if (system == QFontDatabase::Any)
            system = own;
        if (system != QFontDatabase::Any) {
            // Measured while the painter still has the name's font; after the switch to preview
            // below the offset could be wrong.
            const QFontMetrics pm(painter->font());
            const int offset = pm.horizontalAdvance(text + QStringLiteral("  "));
            QRect sr = r;
            if (rtl)
                sr.setRight(sr.right() - offset);
            else
                sr.setLeft(sr.left() + offset);
            painter->setFont(preview);
            painter->drawText(sr, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontDatabase::writingSystemSample(system));
        }
    }
    painter->restore();
}

QSize QKXFontFamilyDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height comes from the row font and not from the family shown, which keeps rows equally
    // high, as the view's uniform item sizes require.
    const QFontMetrics fm(RowFontOf(option));
    return QSize(fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()), fm.height());
}

// ---- writing systems ------------------------------------------------------------------------

QFontDatabase::WritingSystem UiWritingSystem()
{
    const QLocale system = QLocale::system();
    const QStringList languages = system.uiLanguages();
    // The first interface language decides, since it can differ from the locale used for dates and
    // numbers; that locale is the fallback for an empty list.
    const QLocale::Script script =
        languages.isEmpty() ? system.script() : QLocale(languages.first()).script();
    static const struct
    {
        QLocale::Script script;
        QFontDatabase::WritingSystem system;
    } table[] = {
        {QLocale::LatinScript, QFontDatabase::Latin},
        {QLocale::GreekScript, QFontDatabase::Greek},
        {QLocale::CyrillicScript, QFontDatabase::Cyrillic},
        {QLocale::ArmenianScript, QFontDatabase::Armenian},
        {QLocale::HebrewScript, QFontDatabase::Hebrew},
        {QLocale::ArabicScript, QFontDatabase::Arabic},
        {QLocale::SyriacScript, QFontDatabase::Syriac},
        {QLocale::ThaanaScript, QFontDatabase::Thaana},
        {QLocale::DevanagariScript, QFontDatabase::Devanagari},
        {QLocale::BengaliScript, QFontDatabase::Bengali},
        {QLocale::GurmukhiScript, QFontDatabase::Gurmukhi},
        {QLocale::GujaratiScript, QFontDatabase::Gujarati},
        {QLocale::OriyaScript, QFontDatabase::Oriya},
        {QLocale::TamilScript, QFontDatabase::Tamil},
        {QLocale::TeluguScript, QFontDatabase::Telugu},
        {QLocale::KannadaScript, QFontDatabase::Kannada},
        {QLocale::MalayalamScript, QFontDatabase::Malayalam},
        {QLocale::SinhalaScript, QFontDatabase::Sinhala},
        {QLocale::ThaiScript, QFontDatabase::Thai},
        {QLocale::LaoScript, QFontDatabase::Lao},
        {QLocale::TibetanScript, QFontDatabase::Tibetan},
        {QLocale::MyanmarScript, QFontDatabase::Myanmar},
        {QLocale::GeorgianScript, QFontDatabase::Georgian},
        {QLocale::KhmerScript, QFontDatabase::Khmer},
        {QLocale::SimplifiedHanScript, QFontDatabase::SimplifiedChinese},
        {QLocale::TraditionalHanScript, QFontDatabase::TraditionalChinese},
        {QLocale::JapaneseScript, QFontDatabase::Japanese},
        {QLocale::KoreanScript, QFontDatabase::Korean},
        {QLocale::OghamScript, QFontDatabase::Ogham},
        {QLocale::RunicScript, QFontDatabase::Runic},
        {QLocale::NkoScript, QFontDatabase::Nko},
    };
    for (const auto &entry : table)
        if (entry.script == script)
            return entry.system;
    return QFontDatabase::Any;
}

// Picks the one writing system whose sample best represents a family, or Any when none stands out.
// hasLatin may be null and is set on every path.
QFontDatabase::WritingSystem FamilyWritingSystem(const QString &family, bool *hasLatin)
{
    const QFontDatabase db;
    QList<QFontDatabase::WritingSystem> systems = db.writingSystems(family);
    // Latin and Vietnamese are taken out first because both use Latin letters, which the font's
    // name already shows. A family with nothing else returns Any below.
    systems.removeAll(QFontDatabase::Vietnamese);
    const bool latin = systems.removeAll(QFontDatabase::Latin) > 0;
    if (hasLatin)
        *hasLatin = latin;
    if (systems.isEmpty())
        return QFontDatabase::Any;
    const QFontDatabase::WritingSystem ui = UiWritingSystem();
    // The user's own script comes first if the family has it. A Latin interface finds no match
    // here, as Latin was just removed.
    if (systems.contains(ui))
        return ui;
    // If only the other Chinese form is present, it stands in for the user's.
    if (ui == QFontDatabase::TraditionalChinese && systems.contains(QFontDatabase::SimplifiedChinese))
        return QFontDatabase::SimplifiedChinese;
    if (ui == QFontDatabase::SimplifiedChinese && systems.contains(QFontDatabase::TraditionalChinese))
        return QFontDatabase::TraditionalChinese;
    const QFontDatabase::WritingSystem last = systems.last();
    // Without Latin the family is taken as made for another script, so the last one listed is
    // used.
    if (!latin)
        return last;
    const int n = systems.size();
    const bool cjk = last == QFontDatabase::SimplifiedChinese || last == QFontDatabase::TraditionalChinese
                     || last == QFontDatabase::Japanese || last == QFontDatabase::Korean;
    // Few systems beside Latin suggest a font made for one script, many a general one. Hebrew
    // alone gives n 1 and is returned; Greek, Cyrillic and Hebrew give n 3 and end at Any; Greek,
    // Cyrillic and Japanese also give n 3, but the East Asian limit of 5 lets Japanese through.
    // The comparisons rely on the order of Qt's WritingSystem enum.
    if ((n == 1 && last > QFontDatabase::Cyrillic)
        || (n <= 2 && last > QFontDatabase::Armenian && last < QFontDatabase::Vietnamese)
        || (n <= 5 && cjk))
        return last;
    return QFontDatabase::Any;
}
