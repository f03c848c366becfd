#pragma once

#include "translators/Translator.h"

// Writes shapes as an Adobe Illustrator 5 file: PostScript with the Illustrator document
// comments, one layer, every outline a stroked path in points in its layer's CMYK colour.
class AIExporter : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("Illustrator"); }
    bool Export(const std::vector<Shape *> &shapes, QIODevice *device) override;

    bool WriteHeader(const std::vector<Shape *> &shapes, QIODevice *device);
    bool WriteShape(Shape *shape, QIODevice *device);
};
