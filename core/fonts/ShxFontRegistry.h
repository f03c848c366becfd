#pragma once

// The loaded SHX font files of the program, filled by the SHX folder scan.

#include "core/fonts/ShxFont.h"

#include <QMap>
#include <QString>
#include <QVector>

struct ShxFontEntry
{
    QString name;     // font name from the file
    QString path;
    QString baseName; // QFileInfo::completeBaseName of the path
    ShxFont font;
    float lineHeight = 0.0f; // (descent + cap height) * scale
};

class ShxFontRegistry
{
public:
    ShxFontRegistry() = default;
    ~ShxFontRegistry();
    ShxFontRegistry(const ShxFontRegistry &) = delete;
    ShxFontRegistry &operator=(const ShxFontRegistry &) = delete;

    // The program-wide registry; empty until the SHX folder is read.
    static ShxFontRegistry &Global();

    // Loads one file and registers it when it loads and has a positive line height; a later
    // file with the same base name takes over the name. False with a message otherwise.
    bool AddFile(const QString &filePath, QString *error = nullptr);
    // Deletes every entry.
    void Clear();

    // Registration order; both files of a repeated base name stay here.
    const QVector<ShxFontEntry *> &Entries() const { return m_list; }
    const QMap<QString, ShxFontEntry *> &ByBaseName() const { return m_map; }
    const ShxFontEntry *Find(const QString &baseName) const { return m_map.value(baseName); }

private:
    QMap<QString, ShxFontEntry *> m_map;
    QVector<ShxFontEntry *> m_list;
};
