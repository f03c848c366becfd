/*
 * Holds the parameters of a QR symbol and decides when its derived data goes stale. Setters only
 * store and mark; the squares are encoded later, when the outline is next asked for, so several
 * edits in a row can share one rebuild.
 */
#include "core/shapes/QrCodeShape.h"

#include "core/shapes/ParametricOutline.h"

#include <algorithm>

QrCodeShape::QrCodeShape() = default;

QrCodeShape::~QrCodeShape()
{
    delete outline;
}

Shape *QrCodeShape::Clone() const
{
    auto *copy = new QrCodeShape;
    copy->CopyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->payload = payload;
    copy->variable = variable;
    copy->variableOffset = variableOffset;
    copy->errorCorrection = errorCorrection;
    // No outline: the copy builds its own squares on first use.
    return copy;
}

PathShape *QrCodeShape::OutlinePath()
{
    return ParametricOutlinePath(*this);
}

void QrCodeShape::UpdateBounds()
{
    // The frame is enough here, without encoding the payload. A build that yields squares replaces
    // these bounds with those of the path.
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void QrCodeShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                  bool ignoreOutput, bool ignoreFrame)
{
    if (!WantsOutputBounds(*this, ignoreOutput, ignoreFrame))
        return;
    AddFrameOutputCorners(XForm::Multiply(FullTransform(), extra), halfWidth, halfHeight, rect,
                          found);
}

void QrCodeShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int)
{
    // No candidates; only stale bounds are refreshed.
    Bounds();
}

void QrCodeShape::SetPayload(const QByteArray &bytes)
{
    payload = bytes;
    // Both calls are needed: the form marks (0x1A) make the outline stale but not the bounds, the
    // placement marks (0xEA) the reverse.
    MarkOutlineDirty();
    InvalidateAll();
}

void QrCodeShape::SetVariable(bool on)
{
    variable = on;
    MarkOutlineDirty();
    InvalidateAll();
}

void QrCodeShape::SetVariableOffset(qint32 offset)
{
    variableOffset = offset;
    MarkOutlineDirty();
    InvalidateAll();
}

void QrCodeShape::SetErrorCorrection(qint32 level)
{
    // A level of 5 becomes 3; unclamped, it would fall to the encoder's default case, medium.
    errorCorrection = std::clamp(level, 0, 3);
    InvalidateAll();
    MarkOutlineDirty();
}

void QrCodeShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
