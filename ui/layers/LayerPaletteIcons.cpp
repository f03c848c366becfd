/*
 * Paints an icon for each layer slot in three styles and keeps them in static lists. Rebuild()
 * draws all of them at once from the layer tables, and the accessors build them on first use
 * through EnsureBuilt(). Later colour or label changes show only after another Rebuild().
 */
#include "ui/layers/LayerPaletteIcons.h"

#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

QVector<QIcon> LayerPaletteIcons::buttons;
QVector<QIcon> LayerPaletteIcons::swatches;
QVector<QIcon> LayerPaletteIcons::selected;

namespace {

// Prefers the record's colour and falls back to the built-in palette when the record is missing or
// its colour is invalid. The fallback is not range-checked, so slot must be a valid index.
QColor SlotColour(int slot)
{
    if (const LayerInfo *info = LayerTables::Current().layers.size() > size_t(slot)
                                    ? LayerTables::Current().layers[size_t(slot)] : nullptr)
        if (info->color.isValid())
            return info->color;
    return LayerPalette[slot];
}

// The record decides when there is one; otherwise the slots from kCutLayerSlots upward count as
// tool layers.
bool IsToolSlot(int slot)
{
    const auto &layers = LayerTables::Current().layers;
    if (size_t(slot) < layers.size() && layers[size_t(slot)])
        return layers[size_t(slot)]->kind == LayerInfo::ToolLayer;
    return slot >= kCutLayerSlots;
}

} // namespace

bool LayerPaletteIcons::WhiteLabelOn(const QColor &c)
{
    // Pure green gives 0.6 and takes a black label, pure red gives 0.3 and takes a white one.
    const float lum = 0.3f * float(c.redF()) + 0.6f * float(c.greenF()) + 0.1f * float(c.blueF());
    return lum <= 0.51f;
}

void LayerPaletteIcons::Rebuild(bool labels, const QFont &baseFont)
{
    buttons.clear();
    swatches.clear();
    selected.clear();
    for (int b = 0; b < kLayerSlots; ++b) {
        const QColor c = SlotColour(b);
        QImage big(128, 128, QImage::Format_ARGB32);
        QImage small(60, 40, QImage::Format_ARGB32);
        big.fill(c);
        small.fill(c);
        if (labels) {
            // Tool numbers start at slot 30: 30 becomes T1 and 31 becomes T2. Slot 5 becomes 05.
            const QString label = IsToolSlot(b) ? QStringLiteral("T%1").arg(b - 29)
                                                : QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
            QFont font(baseFont);
            font.setFamily(QStringLiteral("Arial"));
            font.setPixelSize(64);
            {
                // The inner scope ends this painter before the image is read for scaling.
                QPainter p(&big);
                p.setFont(font);
                p.setPen(WhiteLabelOn(c) ? Qt::white : Qt::black);
                p.drawText(QPoint(24, 84), label);
            }
            QPainter p(&small);
            // The 48-pixel square is centred on the 60 x 40 swatch: 6 pixels remain at each side,
            // and 4 are cut off above and below.
            p.drawImage(QPoint(6, -4),
                        big.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        QImage ring = small.copy();
        const int w = ring.width(), h = ring.height();
        const auto clear = [&ring](int x, int y) {
            // Clears the alpha byte and leaves the colour bits.
            ring.setPixel(x, y, ring.pixel(x, y) & 0x00ffffffu);
        };
        // For a height of 40 these are rows 1 to 3 and 36 to 38. The outermost pixels stay opaque
        // and frame the ring.
        for (int y : {1, 2, 3, h - 2, h - 3, h - 4})
            for (int x = 1; x <= w - 2; ++x)
                clear(x, y);
        for (int x : {1, 2, w - 3, w - 2})
            for (int y = 1; y <= h - 2; ++y)
                clear(x, y);
        buttons.push_back(QIcon(QPixmap::fromImage(big)));
        swatches.push_back(QIcon(QPixmap::fromImage(small)));
        selected.push_back(QIcon(QPixmap::fromImage(ring)));
    }
    App().PaletteBarIcons = buttons;
    App().LayerEditorIcons = swatches;
}

void LayerPaletteIcons::EnsureBuilt()
{
    // A full swatch list serves as the sign that all three sets exist, since they are filled
    // together.
    if (swatches.size() == kLayerSlots)
        return;
    const Prefs *prefs = Prefs::Singleton();
    Rebuild(prefs ? prefs->ShowPaletteLabels : true, QApplication::font());
}

QIcon LayerPaletteIcons::Button(int slot)
{
    EnsureBuilt();
    return slot >= 0 && slot < buttons.size() ? buttons[slot] : QIcon();
}

QIcon LayerPaletteIcons::Swatch(int slot)
{
    EnsureBuilt();
    return slot >= 0 && slot < swatches.size() ? swatches[slot] : QIcon();
}

QIcon LayerPaletteIcons::SelectedSwatch(int slot)
{
    EnsureBuilt();
    return slot >= 0 && slot < selected.size() ? selected[slot] : QIcon();
}
