#pragma once

#include "core/fonts/KXFont.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QVector>

class QMenu;

// The font picker: the system fonts and the SHX fonts of the program's font library in up to
// three sections ("Favorite", "Recent", "All Fonts"). Header rows are skipped by the keys and
// the wheel; a different font chosen is announced with currentKXFontChanged, the highlighted
// font while the list is open with highlighted().
class QKXFontComboBox : public QComboBox
{
    Q_OBJECT

public:
    // Item data: KindRole 8 for a header row, else the font's Flags; NameRole the font's Name.
    enum { KindRole = Qt::UserRole, NameRole = Qt::UserRole + 1, HeaderKind = 8 };

    explicit QKXFontComboBox(QWidget *parent = nullptr);

    const KXFont &CurrentFont() const { return current; }
    const KXFont &HighlightedFont() const { return highlightedFont; }
    const QVector<int> &HeaderRows() const { return headerRows; }
    bool IsHeaderRow(int row) const { return headerRows.contains(row); }
    // The context menu of the box, as contextMenuEvent shows it; the caller owns it.
    QMenu *CreateContextMenu();

signals:
    void popupStateChanged(bool shown);
    void currentKXFontChanged(const KXFont &font);

public slots:
    // A font with the current one's flags and name changes nothing; otherwise it becomes
    // current, the list is rebuilt and currentKXFontChanged is emitted.
    void setCurrentFont(const KXFont &font);
    // By name (system font first): nothing when the library has no font of that name.
    void setCurrentFont(const QString &basename);
    void _q_updateModel();
    void onCurrentIndexChanged(int index);
    void onHighlighted(int index);
    void onHighlighted(const QString &text);
    void onAddFavorite();
    void onRemoveFavorite();
    void onShowTTF(bool state);
    void onShowSHX(bool state);

public:
    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The font of a row: SHX rows from the SHX fonts, others from the system fonts; an empty
    // KXFont for a header or a font the library no longer has.
    KXFont RowFont(int row) const;
    KXFont RowListFont(int row) const; // name and flags of the row only
    void AppendHeader(const QString &text);
    void AppendFont(const KXFont &font, bool withToolTip);
    void SelectRowQuietly(int row);
    void ShowNameStart();

    KXFont current;
    KXFont highlightedFont;
    QVector<int> headerRows;
    int rebuildDepth = 0;
    bool constructing = true;
    int lastRow = -1;
    int direction = 0;
};

// Paints one row of the font picker: the kind icon, the name in its own typeface (system
// fonts) and a sample of the family's writing system.
class QKXFontFamilyDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit QKXFontFamilyDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QIcon truetype;
    QIcon bitmap;
    QIcon shx;
    QIcon header;
    QFontDatabase::WritingSystem writingSystem = QFontDatabase::Any;
};

// The writing system a family's sample is drawn in ("any": no sample), and whether the
// family covers Latin.
QFontDatabase::WritingSystem FamilyWritingSystem(const QString &family, bool *hasLatin = nullptr);
// The writing system of the user interface's language.
QFontDatabase::WritingSystem UiWritingSystem();
