#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One JSON document held as a QVariant tree (QVariantMap for objects, QVariantList for
// arrays), with the file it came from or goes to and the text of the last failure.
class JsonFile
{
public:
    // A document to be saved.
    explicit JsonFile(const QVariantMap &root);
    // Loads path; check Error (or Loaded) afterwards.
    explicit JsonFile(const QString &path);
    ~JsonFile();

    // Reads the file (path replaces Path when not empty). False with Error set when the
    // file can't be opened or read or isn't a JSON object or array; Root is then unchanged
    // and Loaded false. Loaded is true only after a file was read and parsed.
    bool Load(const QString &path = QString());
    // Writes Root as indented JSON (path replaces Path when not empty). The file is written
    // beside the target and moved over it only once complete, so a failed save leaves the
    // previous file as it was. False with Error set when Root is neither a map nor a list,
    // or when opening, writing or replacing fails.
    bool Save(const QString &path = QString());
    // Parses UTF-8 JSON into Root; false with Error set (Root unchanged) on a parse error
    // or a top-level value that is neither an object nor an array.
    bool Parse(const QByteArray &utf8);
    // Root as JSON text, indented or compact; empty when Root is neither a map nor a list.
    QString ToJsonText(bool indented) const;

    // Tree <-> JSON; JSON numbers come back as double. Members and elements of types with no JSON form (dates, byte arrays,
    // ...) are left out; integers of every width, float, QStringList map to JSON.
    static QVariant FromDocument(const QJsonDocument &doc);
    static QJsonDocument ToDocument(const QVariant &root);
    // The JSON text of a map or list (indented or compact); empty for any other value.
    static QString ToJsonText(const QVariant &root, bool indented);

    // One value each way. Objects and arrays convert recursively; a variant with no JSON
    // form gives null with accepted false, and maps and lists leave it out.
    static QVariant ValueToVariant(const QJsonValue &value);
    static QVariantMap ObjectToVariant(const QJsonObject &object);
    static QVariantList ArrayToVariant(const QJsonArray &array);
    static QJsonValue VariantToValue(const QVariant &value, bool &accepted);
    static QJsonObject MapToObject(const QVariantMap &map);
    static QJsonArray ListToArray(const QVariantList &list);

    QVariant Root;
    QString Path;
    QString Error;
    bool Loaded = false;
};
