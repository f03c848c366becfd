/*
 * Offers a single clipboard format and writes the document from the held snapshot whenever that
 * format is requested. Taking the snapshot leaves nothing to give; settling leaves either stored
 * bytes or nothing.
 */
#include "ui/mainwindow/ShapesClipboardData.h"

#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoSnapshot.h"

ShapesClipboardData::ShapesClipboardData(std::unique_ptr<ShapesSnapshot> snapshot) : snapshot(std::move(snapshot))
{
}

// Defined here because deleting through unique_ptr needs the complete ShapesSnapshot, which the
// header only forward declares.
ShapesClipboardData::~ShapesClipboardData() = default;

QStringList ShapesClipboardData::formats() const
{
    return {QLatin1String(kShapeListMimeType)};
}

bool ShapesClipboardData::hasFormat(const QString &mimeType) const
{
    return mimeType == QLatin1String(kShapeListMimeType);
}

std::unique_ptr<ShapesSnapshot> ShapesClipboardData::TakeSnapshot()
{
    return std::move(snapshot);
}

void ShapesClipboardData::Settle(bool writeDocument)
{
    if (!snapshot)
        return;
    if (writeDocument)
        settled = snapshot->Bytes();
    snapshot.reset();
}

QVariant ShapesClipboardData::retrieveData(const QString &mimeType, QVariant::Type type) const
{
    Q_UNUSED(type)
    if (mimeType != QLatin1String(kShapeListMimeType))
        return QVariant();
    return snapshot ? snapshot->Bytes() : settled;
}
