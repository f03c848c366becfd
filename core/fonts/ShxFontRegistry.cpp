/*
 * Loads SHX files into heap entries and keeps them in a list, which owns them, and a map by base
 * name, which only points at them. AddFile registers an entry after every check has passed; Clear,
 * also run by the destructor, deletes them all.
 */
#include "core/fonts/ShxFontRegistry.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

ShxFontRegistry::~ShxFontRegistry()
{
    Clear();
}

ShxFontRegistry &ShxFontRegistry::Global()
{
    static ShxFontRegistry registry;
    return registry;
}

void ShxFontRegistry::Clear()
{
    // Deletes through the list because the map has lost the earlier entries of repeated base
    // names. Pointers obtained from Find or Entries dangle afterwards.
    qDeleteAll(m_list);
    m_list.clear();
    m_map.clear();
}

bool ShxFontRegistry::AddFile(const QString &filePath, QString *error)
{
    auto entry = std::make_unique<ShxFontEntry>();
    entry->path = filePath;
    // Drops only the last suffix: "a.b.shx" is registered as "a.b".
    entry->baseName = QFileInfo(filePath).completeBaseName();

    // Only regular files: a pipe or device named "*.shx" would block or never end.
    const QFileInfo info(filePath);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QStringLiteral("%1: not a regular file").arg(filePath);
        return false;
    }
    QByteArray bytes;
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        // Refuse before reading a file far larger than any font; the read stays bounded
        // should the file grow meanwhile.
        if (file.size() > ShxFont::MaxFileSize) {
            if (error)
                *error = QStringLiteral("%1: the SHX file is too large").arg(filePath);
            return false;
        }
        // The extra byte distinguishes an image over the limit from one exactly at it.
        bytes = file.read(ShxFont::MaxFileSize + 1);
    }

    QString why;
    if (!entry->font.Load(bytes, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(filePath, why);
        return false;
    }
    entry->name = entry->font.Name();
    entry->lineHeight = (entry->font.Descent() + entry->font.CapHeight()) * entry->font.Scale();
    // Written as a negation so that a NaN height is refused too.
    if (!(entry->lineHeight > 0.0f)) {
        if (error)
            *error = QStringLiteral("%1: the font has no usable height (no \"X\" glyph)")
                         .arg(filePath);
        return false;
    }
    // Until here the unique_ptr frees the entry on each failed return; from now on the list owns
    // it.
    ShxFontEntry *e = entry.release();
    m_map.insert(e->baseName, e);
    m_list.append(e);
    return true;
}
