/*
 * Turns an SVG image element with embedded base64 data into a bitmap shape. ReadImage extracts and
 * decodes the data, then PlaceImage maps the picture onto the element's box, applies the element
 * and parent transforms, attaches a clip path as a mask and hands the result to PlaceOrStore.
 */
#include "translators/svg/SVGTranslator.h"

#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeTreeIterator.h"

#include "translators/svg/SvgDocument.h"

#include <cmath>
#include <memory>

void SVGTranslator::ReadImage(const SvgElement &element, const XForm &parent, GroupShape *group,
                              const QColor &colour)
{
    // The plain attribute takes precedence over the xlink form. Anything other than a data URI is
    // ignored, so references to files or web addresses are never followed.
    QString href = element.attribute(QStringLiteral("href"));
    if (href.isEmpty())
        href = element.attribute(QStringLiteral("xlink:href"));
    if (!href.startsWith(QLatin1String("data:")))
        return;
    const int comma = href.indexOf(QLatin1Char(','));
    if (comma < 0 || !href.leftRef(comma).contains(QLatin1String(";base64")))
        return;
    // The slice still begins with the comma; fromBase64 skips characters outside its alphabet by
    // default.
    const QByteArray bytes = QByteArray::fromBase64(href.midRef(comma).toLatin1());
    if (bytes.isEmpty())
        return;
    // The picture's announced size is checked against the image limits before it is decoded.
    auto bitmap = std::make_unique<BitmapShape>();
    if (!bitmap->LoadImageData(bytes, true))
        return;
    PlaceImage(element, parent, group, colour, bitmap.release());
}

void SVGTranslator::PlaceImage(const SvgElement &element, const XForm &parent, GroupShape *group,
                               const QColor &colour, BitmapShape *raw)
{
    // Takes ownership at once, so an early return frees the bitmap.
    std::unique_ptr<BitmapShape> bitmap(raw);
    const XForm own = ElementTransform(element);
    const float x = element.attribute(QStringLiteral("x")).toFloat();
    const float y = element.attribute(QStringLiteral("y")).toFloat();
    float w = 0, h = 0;
    int wu = 0, hu = 0;
    if (ParseLength(element.attribute(QStringLiteral("width")), w, wu))
        w = TextLength(w, wu);
    if (ParseLength(element.attribute(QStringLiteral("height")), h, hu))
        h = TextLength(h, hu);

    // Natural size from the picture's resolution (the image keeps at least 50 dots per metre).
    const QImage *image = bitmap->sourceImage;
    float naturalW = bitmap->halfWidth * 2, naturalH = bitmap->halfHeight * 2;
    if (image && image->dotsPerMeterX() > 0 && image->dotsPerMeterY() > 0) {
        // Pixels over dots per metre, times 1000, gives millimetres: 1000 pixels at 4000 dots per
        // metre are 250 mm, and a width of 125 then gives sx = 0.5.
        naturalW = float(image->width()) / float(image->dotsPerMeterX()) * 1000.0f;
        naturalH = float(image->height()) / float(image->dotsPerMeterY()) * 1000.0f;
    }
    const float sx = naturalW > 0 ? w / naturalW : 0.0f;
    const float sy = naturalH > 0 ? -(h / naturalH) : 0.0f;

    const Prefs *prefs = Prefs::Singleton();
    XForm xf;
    // Mirroring goes in before the translation, so the picture flips about its own centre and
    // keeps its place.
    if (prefs && prefs->MirrorX)
        xf.m11 = -xf.m11;
    if (prefs && prefs->MirrorY)
        xf.m22 = -xf.m22;
    XForm::SetTranslation(xf, Point2(bitmap->halfWidth, -bitmap->halfHeight));
    XForm::ScaleXY(xf, sx, sy);
    XForm::Translate(xf, Point2(std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f));
    xf = XForm::Multiply(XForm::Multiply(xf, own), parent);
    bitmap->SetXForm(xf);
    // Extreme attribute values can still overflow once the transforms are combined, so the
    // resulting bounds are checked before the shape is stored.
    if (!FiniteBounds(bitmap.get()))
        return;
    AddShapeColor(colour, bitmap.get());

    const QString clip = element.attribute(QStringLiteral("clip-path"));
    if (clip.startsWith(QLatin1String("url(#")) && group) {
        // Drops the five characters of "url(#" and the closing bracket: "url(#abc)" has 9
        // characters, so 3 are taken from position 5.
        const QString id = clip.mid(5, clip.size() - 6);
        const auto found = definitions.constFind(id);
        if (found != definitions.constEnd() && found->shape) {
            // A clone is used because other elements may refer to the same definition.
            Shape *mask = found->shape->Clone();
            // The clip's own transform, after the picture's box for objectBoundingBox units.
            const SvgElement clipElement = idElements.value(id);
            XForm clipXf = clipElement.isNull() ? XForm::Identity : ElementTransform(clipElement);
            if (!clipElement.isNull()
                && clipElement.attribute(QStringLiteral("clipPathUnits")).trimmed()
                       == QLatin1String("objectBoundingBox"))
                clipXf = XForm::Multiply(XForm(w, 0, 0, h, x, y), clipXf);
            // The mask goes through the same element and parent transforms as the picture, which
            // keeps the two aligned.
            mask->SetXForm(XForm::Multiply(
                XForm::Multiply(XForm::Multiply(mask->xform, clipXf), own), parent));
            mask = WithClipRules(std::unique_ptr<Shape>(mask), id).release();
            AttachMask(bitmap.get(), mask, group);
        }
    }
    PlaceOrStore(element, bitmap.release(), group);
}
