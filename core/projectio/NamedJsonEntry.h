#pragma once

#include <QJsonObject>
#include <QString>

class QIODevice;

// The envelope of a JSON project file: one object stamped with the application version,
// holding named records. Reads from and writes to a device the caller opened.
class NamedJsonEntry
{
public:
    explicit NamedJsonEntry(QIODevice &device);
    ~NamedJsonEntry();

    void StampAppVersion();
    // Parses the rest of the device. False for text that is not JSON (root unchanged) or a
    // root without "AppVersion"; *error, when given, says why.
    bool Load(QString *error = nullptr);
    // Empty when the member is absent or not text.
    QString AppVersion() const;
    // The named member as an object; empty when absent or not an object.
    QJsonObject Object(const QString &name) const;
    void SetObject(const QString &name, const QJsonObject &object);
    // Indented UTF-8; false when the device took fewer bytes than written.
    bool Save();

    const QJsonObject &Root() const { return root; }

private:
    QIODevice &device;
    QJsonObject root;
};
