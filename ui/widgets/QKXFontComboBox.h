#pragma once

#include "core/fonts/KXFont.h"

#include <QComboBox>

// The font picker: the fonts of the program's font library (system and SHX fonts) by name.
// Item data: role 256 the font's Flags, role 257 its Name.
class QKXFontComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QKXFontComboBox(QWidget *parent = nullptr);

    // Selects the font when the library knows the name as a system or SHX font; otherwise
    // the selection stays.
    void setCurrentFont(const QString &name);
    // Stores the filter flags and rebuilds the list.
    void setFontFilters(int flags);
    int FontFilters() const { return filters; }
    // The selected font (empty Name when the list is empty).
    KXFont CurrentFont() const;
    // Fills the list from the font library again, keeping the selection where it can.
    void Rebuild();

private:
    int filters = 0;
};
