#pragma once

#include <QMimeData>

#include <memory>

class ShapesSnapshot;

// The clipboard's data of a copy of shapes whose document is written only when asked for
// (by another program, a drop, a clipboard manager at exit or a paste that needs the text);
// the program's own paste takes the shapes from the snapshot instead.
class ShapesClipboardData : public QMimeData
{
public:
    explicit ShapesClipboardData(std::unique_ptr<ShapesSnapshot> snapshot);
    ~ShapesClipboardData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // Null once taken or settled.
    ShapesSnapshot *Snapshot() const { return snapshot.get(); }
    // The snapshot, for the caller to let go of; the data then holds nothing.
    std::unique_ptr<ShapesSnapshot> TakeSnapshot();
    // Before the program's documents go: the document written when it may still be asked
    // for (writeDocument), and the snapshot let go.
    void Settle(bool writeDocument);

protected:
    QVariant retrieveData(const QString &mimeType, QVariant::Type type) const override;

private:
    std::unique_ptr<ShapesSnapshot> snapshot;
    QByteArray settled; // the document after Settle(true)
};
