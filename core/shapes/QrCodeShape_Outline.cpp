#include "core/prefs/Prefs.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/QrCodeShape.h"

#include <qrcodegen.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// No symbol holds more than this many characters (numeric mode, version 40, level low).
constexpr int MaxSymbolCharacters = 7089;

qrcodegen::QrCode::Ecc EccForLevel(qint32 level)
{
    switch (level) {
    case 0: return qrcodegen::QrCode::Ecc::LOW;
    case 2: return qrcodegen::QrCode::Ecc::QUARTILE;
    case 3: return qrcodegen::QrCode::Ecc::HIGH;
    default: return qrcodegen::QrCode::Ecc::MEDIUM;
    }
}

// The symbol for text (ending at its first zero byte), or none when it does not fit.
std::optional<qrcodegen::QrCode> EncodeSymbol(const QByteArray &bytes, qint32 level)
{
    const int zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    if (text.size() > MaxSymbolCharacters)
        return std::nullopt;
    try {
        return qrcodegen::QrCode::encodeText(text.constData(), EccForLevel(level));
    } catch (const std::exception &) {
        // data_too_long, or memory: nothing to draw.
        return std::nullopt;
    }
}

} // namespace

void QrCodeShape::BuildOutline()
{
    PathShape *path = BeginOutlineRebuild(*this, outline);
    path->cutSetting = cutSetting;

    const bool sized = std::isfinite(halfWidth) && std::isfinite(halfHeight)
                       && halfWidth != 0.0f && halfHeight != 0.0f;
    const std::optional<qrcodegen::QrCode> symbol =
        sized ? EncodeSymbol(ExpandedPayload(), errorCorrection) : std::nullopt;

    if (symbol) {
        const int n = symbol->getSize();
        const Prefs *prefs = Prefs::Singleton();
        const bool mirrorX = prefs && prefs->MirrorX;
        const bool mirrorY = prefs && prefs->MirrorY;

        // Module (x, y), row y from the top, covers [x, x+1] by [y, y+1] in symbol units; design
        // space turns y over unless mirrored in y, and x over when mirrored in x.
        auto mapX = [mirrorX](int x) { return mirrorX ? -double(x) : double(x); };
        auto mapY = [mirrorY](int y) { return mirrorY ? double(y) : -double(y); };

        int dark = 0;
        int minX = n, maxX = -1, minY = n, maxY = -1;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (symbol->getModule(x, y)) {
                    ++dark;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }

        if (dark > 0) {
            // Centre and scale by the extent of the dark modules (the whole symbol: the finder
            // patterns reach three corners).
            const double left = std::min(mapX(minX), mapX(maxX + 1));
            const double right = std::max(mapX(minX), mapX(maxX + 1));
            const double low = std::min(mapY(minY), mapY(maxY + 1));
            const double high = std::max(mapY(minY), mapY(maxY + 1));
            const double cx = (left + right) / 2.0, cy = (low + high) / 2.0;
            const double sx = 2.0 * double(halfWidth) / (right - left);
            const double sy = 2.0 * double(halfHeight) / (high - low);
            auto at = [&](int x, int y) {
                return PowerFactorVert(Point2(float((mapX(x) - cx) * sx),
                                              float((mapY(y) - cy) * sy)));
            };

            path->verts.reserve(dark * 4);
            path->prims.reserve(dark * 4);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    if (!symbol->getModule(x, y))
                        continue;
                    const int first = path->verts.size();
                    // The module's corners in the order its square is drawn: right, down, left.
                    path->verts.append(at(x, y));
                    path->verts.append(at(x + 1, y));
                    path->verts.append(at(x + 1, y + 1));
                    path->verts.append(at(x, y + 1));
                    for (int i = 0; i < 4; ++i)
                        AppendOutlinePrim(*path, PRIM_LINE, first + i, first + (i + 1) % 4);
                }
        }
    }

    FinishOutlineRebuild(*this, *path, false);
    path->xform = FullTransform();
    if (!path->prims.isEmpty()) {
        bounds = path->Bounds();
        controlBounds = bounds;
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
}
