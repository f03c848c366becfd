#include "ui/widgets/QKXFontComboBox.h"

#include "core/fonts/FontLibrary.h"

QKXFontComboBox::QKXFontComboBox(QWidget *parent) : QComboBox(parent)
{
    Rebuild();
}

void QKXFontComboBox::Rebuild()
{
    const QString current = currentData(257).toString();
    clear();
    for (const KXFont &f : FontLibrary::Global().List()) {
        addItem(f.Family.isEmpty() ? f.Name : f.Family);
        setItemData(count() - 1, f.Flags, 256);
        setItemData(count() - 1, f.Name, 257);
    }
    if (!current.isEmpty())
        setCurrentFont(current);
}

void QKXFontComboBox::setFontFilters(int flags)
{
    filters = flags;
    Rebuild();
}

void QKXFontComboBox::setCurrentFont(const QString &name)
{
    const FontLibrary &lib = FontLibrary::Global();
    if (!lib.HasSystemFont(name) && !lib.HasShxFont(name))
        return;
    for (int i = 0; i < count(); ++i)
        if (itemData(i, 257).toString().compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return;
        }
}

KXFont QKXFontComboBox::CurrentFont() const
{
    KXFont font;
    if (currentIndex() < 0)
        return font;
    const FontLibrary &lib = FontLibrary::Global();
    const QString name = currentData(257).toString();
    const KXFont *found = (currentData(256).toInt() & KXFont::ShxFlag) ? lib.FindShxFont(name)
                                                                      : lib.FindSystemFont(name);
    if (found)
        return *found;
    font.Name = name;
    font.Flags = currentData(256).toInt();
    return font;
}
