#pragma once

// Every usable font of both kinds: SHX fonts and system fonts, each by lower-cased Name,
// and the list the font picker shows.

#include "core/fonts/KXFont.h"

#include <QFontDatabase>
#include <QMap>
#include <QString>
#include <QVector>

class FontLibrary
{
public:
    // The program-wide library.
    static FontLibrary &Global();

    // Files the font in the map of its kind and appends it to the list; a font whose key
    // is already filed replaces the old one in the map and in the list.
    void AddFont(const KXFont &font);
    // The list keeps only the SHX fonts (in key order); the system map is emptied.
    void RemoveSystemFonts();
    // The mirror: the list keeps only the system fonts (in key order); the SHX map is emptied.
    void RemoveShxFonts();
    // Adds every installed family of the writing system that is not private and is smoothly
    // scalable, as a system font of that family, then sorts the list.
    void AddSystemFamilies(QFontDatabase::WritingSystem system = QFontDatabase::Any);
    // By Name, ignoring case.
    void SortList();

    bool HasSystemFont(const QString &name) const;
    bool HasShxFont(const QString &name) const;
    // Null when the library lacks it.
    const KXFont *FindSystemFont(const QString &name) const;
    const KXFont *FindShxFont(const QString &name) const;
    // The same lookups by value: an empty KXFont (no Name) when the library lacks the font.
    // FindAnyFont prefers the system font of the name, then the SHX font.
    KXFont FindAnyFont(const QString &name) const;
    KXFont FontFor(const QString &name) const; // SHX fonts only
    KXFont FindFont(const QString &name) const; // system fonts only
    // A font of either kind has the name.
    bool Contains(const QString &name) const { return HasSystemFont(name) || HasShxFont(name); }

    const QVector<KXFont> &List() const { return m_list; }
    const QMap<QString, KXFont> &ShxFonts() const { return m_shx; }
    const QMap<QString, KXFont> &SystemFonts() const { return m_system; }

private:
    void RefillList(const QMap<QString, KXFont> &map);

    QMap<QString, KXFont> m_shx;
    QMap<QString, KXFont> m_system;
    QVector<KXFont> m_list;
};
