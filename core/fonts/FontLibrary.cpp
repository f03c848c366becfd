/*
 * Holds the known fonts in two maps, one for SHX fonts and one for system fonts, keyed by
 * lower-case name, plus one list of both. Adding and removing fonts updates map and list together,
 * while lookups read the maps only, so "Arial" and "ARIAL" find the same entry.
 */
#include "core/fonts/FontLibrary.h"

#include <algorithm>

FontLibrary &FontLibrary::Global()
{
    static FontLibrary library;
    return library;
}

void FontLibrary::AddFont(const KXFont &font)
{
    const QString key = font.Name.toLower();
    QMap<QString, KXFont> &map = font.IsShx() ? m_shx : m_system;
    if (map.contains(key)) {
        // Keep the list in step with the maps: one entry per key.
        const bool shx = font.IsShx();
        // The IsShx test matters because a system font and an SHX font may share a name, and each
        // has its own entry.
        for (KXFont &f : m_list) {
            if (f.IsShx() == shx && f.Name.toLower() == key) {
                f = font;
                break;
            }
        }
    } else {
        m_list.append(font);
    }
    map.insert(key, font);
}

void FontLibrary::RefillList(const QMap<QString, KXFont> &map)
{
    // The list is rebuilt from the remaining map and so comes out in the order of its lower-case
    // keys.
    m_list.resize(0); // keeps the capacity
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        m_list.append(it.value());
}

void FontLibrary::RemoveSystemFonts()
{
    m_system.clear();
    RefillList(m_shx);
}

void FontLibrary::RemoveShxFonts()
{
    m_shx.clear();
    RefillList(m_system);
}

void FontLibrary::AddSystemFamilies(QFontDatabase::WritingSystem system)
{
    const QFontDatabase db;
    const QStringList families = db.families(system);
    for (const QString &family : families) {
        if (db.isPrivateFamily(family) || !db.isSmoothlyScalable(family))
            continue;
        KXFont f;
        f.Family = family;
        f.Name = family;
        f.Font = QFont(family, -1, -1, false);
        AddFont(f);
    }
    // AddFont appends new fonts at the end, so one sort after the loop restores the order.
    SortList();
}

void FontLibrary::SortList()
{
    std::stable_sort(m_list.begin(), m_list.end(), [](const KXFont &a, const KXFont &b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
}

bool FontLibrary::HasSystemFont(const QString &name) const
{
    return m_system.contains(name.toLower());
}

bool FontLibrary::HasShxFont(const QString &name) const
{
    return m_shx.contains(name.toLower());
}

// The pointer leads into the map, so it must not be kept across a change to the system fonts.
const KXFont *FontLibrary::FindSystemFont(const QString &name) const
{
    const auto it = m_system.constFind(name.toLower());
    return it == m_system.cend() ? nullptr : &it.value();
}

const KXFont *FontLibrary::FindShxFont(const QString &name) const
{
    const auto it = m_shx.constFind(name.toLower());
    return it == m_shx.cend() ? nullptr : &it.value();
}

// A system font wins over an SHX font of the same name; with neither, the result is a default
// KXFont.
KXFont FontLibrary::FindAnyFont(const QString &name) const
{
    if (const KXFont *f = FindSystemFont(name))
        return *f;
    return FontFor(name);
}

KXFont FontLibrary::FontFor(const QString &name) const
{
    const KXFont *f = FindShxFont(name);
    return f ? *f : KXFont();
}

KXFont FontLibrary::FindFont(const QString &name) const
{
    const KXFont *f = FindSystemFont(name);
    return f ? *f : KXFont();
}
