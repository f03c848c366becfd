#pragma once

#include "translators/Translator.h"

#include <QColor>
#include <QVariant>

#include <vector>

class QTextStream;

// Index 0 to 255 of the AutoCAD Color Index palette entry nearest to the colour; the first
// of equal distance wins, so black maps to 0.
int NearestAciColor(const QColor &colour);

// Writes shapes as an ASCII DXF R12 drawing: CIRCLE and POLYLINE entities in document
// coordinates, curves flattened or, with DXFExportArcs, arcs kept as bulges.
class DxfR12Exporter : public Translator
{
public:
    struct Vertex
    {
        double x = 0.0;
        double y = 0.0;
        double bulge = 0.0;
    };

    QString DisplayName() const override { return QStringLiteral("AutoCAD DXF"); }
    bool Export(const std::vector<Shape *> &shapes, QIODevice *device) override;

    void SetUnits(int dxfUnits);
    bool WriteHeader(const std::vector<Shape *> &shapes, QIODevice *device);
    static void WriteGroup(QTextStream &stream, int code, const QVariant &value);
    void WriteEntity(Shape *shape, QTextStream &stream);
    void WriteArcPolylines(Shape *shape, QTextStream &stream);
    void WritePolyline(const std::vector<Vertex> &vertices, int colour, bool closed,
                       const QString &layerName, QTextStream &stream);

    double divisor = 1.0;   // millimetres per output unit
    double mirrorX = 1.0;
    double mirrorY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    qint32 handle = 0x90;
    bool exportArcs = true;
    float tolerance = 0.05f;

private:
    double OutX(double x) const { return (x * mirrorX + offsetX) / divisor; }
    double OutY(double y) const { return (y * mirrorY + offsetY) / divisor; }
    void WriteHandle(QTextStream &stream);
};
