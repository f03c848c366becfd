#pragma once

#include <QIcon>
#include <QVector>

class QFont;

// The three icon sets of the 32 layer slots, drawn from the slots' record colours: the
// palette button icon (128 x 128), the swatch of the layer lists (60 x 40) and the selected
// swatch (the swatch with a transparent inner ring) that marks the layer being edited.
class LayerPaletteIcons
{
public:
    // Redraws every set; with labels the slot number ("%02d", "T%01d" on tool layers) is
    // drawn on the icons in the family "Arial" at 64 pixels. Also copies the button icons and
    // swatches into the application record.
    static void Rebuild(bool labels, const QFont &baseFont);
    static QIcon Button(int slot);
    static QIcon Swatch(int slot);
    static QIcon SelectedSwatch(int slot);
    // Text colour of a label on a colour: white when 0.3 r + 0.6 g + 0.1 b is at most 0.51.
    static bool WhiteLabelOn(const QColor &colour);

private:
    static void EnsureBuilt();
    static QVector<QIcon> buttons, swatches, selected;
};
