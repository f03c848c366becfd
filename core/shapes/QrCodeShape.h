#pragma once

#include "core/shapes/Shape.h"

#include <QByteArray>

// A QR code symbol filling ±halfWidth by ±halfHeight; the outline is one square per dark
// module.
class QrCodeShape : public Shape
{
public:
    QrCodeShape();
    ~QrCodeShape() override;

    int Type() const override { return Type_QrCode; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    bool SupportsTabs() const override { return false; }
    bool IsClosedArea() override { return true; }
    void NotifyOwner() override;

    // --- content setters: store, then form and placement marks with notification ---
    void SetPayload(const QByteArray &bytes);
    void SetVariable(bool on);
    void SetVariableOffset(qint32 offset);
    // Level clamped to 0 .. 3.
    void SetErrorCorrection(qint32 level);

    // One square per dark module, centred and scaled to ±halfWidth by ±halfHeight
    // (QrCodeShape_Outline.cpp). A payload the symbol cannot hold leaves the outline empty.
    void BuildOutline();

    // --- variable content (VariableText_Qr.cpp) ---
    // The payload with the current CSV record's fields filled in while variable text is
    // evaluated and the shape is variable; otherwise the payload unchanged.
    QByteArray ExpandedPayload() const;

    float halfWidth = 0.0f;     // stored doubled as "W"
    float halfHeight = 0.0f;    // stored doubled as "H"
    QByteArray payload;         // "Content", UTF-8
    bool variable = false;      // "Variable"
    qint32 variableOffset = 0;  // "VariableOffset"
    qint32 errorCorrection = 1; // "ErrorCorrection": 0 low .. 3 high
    PathShape *outline = nullptr; // owned, made on first use
};
