#pragma once

#include <QByteArray>
#include <QString>

// Settings read before the main window exists, in a small file of their own.
class InstanceSettings
{
public:
    // Name of the file in the settings folder.
    static const char *const FileName;

    InstanceSettings() = default;
    void CopyFrom(const InstanceSettings &src) { *this = src; }

    // Parses the bytes and takes "ReuseSingleInstance" when it is a boolean; false on a
    // parse error or when the text is not a JSON object.
    bool FromJson(const QByteArray &bytes);
    // False when the file doesn't exist, can't be opened or doesn't parse.
    bool Load(const QString &path);
    QByteArray ToJson() const;
    // Writes the file directly; false when it can't be written completely.
    bool Save(const QString &path) const;

    // Hand a file to the copy that is already running instead of starting another.
    bool ReuseSingleInstance = true;
};
