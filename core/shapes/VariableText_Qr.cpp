/*
 * Expands a QR payload as variable text, or returns it unchanged when evaluation is off.
 */
#include "core/base/GlobalFlags.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"

QByteArray QrCodeShape::ExpandedPayload() const
{
    if (!EvaluateVariableText || !variable)
        return payload;
    // With current 4 and offset 2, record 6 is used.
    const int record = VariableTextData::Global().current + variableOffset;
    return TextShape::FormatCsvFields(QString::fromUtf8(payload), record).toUtf8();
}
