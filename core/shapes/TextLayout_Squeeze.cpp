/*
 * Finds the single scale that fits the widest line into maxWidth and caches it until NotifyOwner
 * marks it stale.
 */
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"

float TextShape::SqueezeFactor()
{
    if (!squeezeCacheInvalid)
        return squeezeCache;
    float factor = 1.0f;
    // With squeeze set the factor stays 1, since only scaling in both directions is handled here.
    if (maxWidth != 0.0f && !squeeze) {
        PrepareFont();
        const TextFontF measure(font);
        for (const QString &line : TextLayoutSupport::SplitLines(DisplayText())) {
            const float c = height / 100.0f * float(measure.TextWidth(line));
            const float value = (maxWidth > 0.0f && maxWidth < c) ? maxWidth / c : 1.0f;
            factor = qMin(factor, value);
        }
    }
    squeezeCache = factor;
    squeezeCacheInvalid = false;
    return factor;
}
