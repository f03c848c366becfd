#include "core/prefs/JsonFile.h"

#include "core/base/FileRead.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QStringList>

#include <limits>

QJsonObject JsonFile::MapToObject(const QVariantMap &map)
{
    QJsonObject obj;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool accepted = false;
        const QJsonValue value = VariantToValue(it.value(), accepted);
        // A refused value drops its key as well, so a map holding a number and a date keeps just
        // the number's key.
        if (accepted)
            obj.insert(it.key(), value);
    }
    return obj;
}

QJsonArray JsonFile::ListToArray(const QVariantList &list)
{
    QJsonArray arr;
    for (const QVariant &el : list) {
        bool accepted = false;
        const QJsonValue value = VariantToValue(el, accepted);
        // Leaving an element out shifts the later ones: 1, a date, 3 becomes [1,3], so positions
        // can differ from the source list.
        if (accepted)
            arr.append(value);
    }
    return arr;
}

// A real null and an unsupported type both return JSON null; accepted is what tells them apart, so
// callers must test it before storing the value. A nested map or list is itself accepted even when
// some of its contents were left out.
QJsonValue JsonFile::VariantToValue(const QVariant &v, bool &accepted)
{
    accepted = true;
    switch (v.userType()) {
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::QVariantMap:
        return MapToObject(v.toMap());
    case QMetaType::QVariantList:
        return ListToArray(v.toList());
    // A QStringList has its own type id and would not match the QVariantList case.
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QJsonValue(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // The signed 64-bit type ends at 9223372036854775807. Larger values go through double and
        // may be rounded: 18446744073709551615 becomes 18446744073709551616.
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return QJsonValue(qint64(u));
        return QJsonValue(double(u));
    }
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Float:
        return double(v.toFloat());
    case QMetaType::QString:
        return v.toString();
    default:
        accepted = false;
        return QJsonValue(QJsonValue::Null);
    }
}

QVariantMap JsonFile::ObjectToVariant(const QJsonObject &obj)
{
    QVariantMap map;
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it)
        map.insert(it.key(), ValueToVariant(it.value()));
    return map;
}

QVariantList JsonFile::ArrayToVariant(const QJsonArray &arr)
{
    QVariantList list;
    list.reserve(arr.size());
    for (const QJsonValue &el : arr)
        list.append(ValueToVariant(el));
    return list;
}

QVariant JsonFile::ValueToVariant(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Object:
        return ObjectToVariant(v.toObject());
    case QJsonValue::Array:
        return ArrayToVariant(v.toArray());
    case QJsonValue::Double:
        return v.toDouble();
    default:
        // Strings, booleans and null come through here; null becomes a Nullptr variant, which
        // VariantToValue turns back into JSON null.
        return v.toVariant();
    }
}

JsonFile::JsonFile(const QVariantMap &root) : Root(root) {}

JsonFile::JsonFile(const QString &path)
{
    Load(path);
}

JsonFile::~JsonFile() = default;

QVariant JsonFile::FromDocument(const QJsonDocument &doc)
{
    if (doc.isObject())
        return ObjectToVariant(doc.object());
    if (doc.isArray())
        return ArrayToVariant(doc.array());
    return QVariant();
}

QJsonDocument JsonFile::ToDocument(const QVariant &root)
{
    switch (root.userType()) {
    case QMetaType::QVariantMap:
        return QJsonDocument(MapToObject(root.toMap()));
    case QMetaType::QVariantList:
        return QJsonDocument(ListToArray(root.toList()));
    case QMetaType::QStringList:
        return QJsonDocument(QJsonArray::fromStringList(root.toStringList()));
    default:
        return QJsonDocument();
    }
}

QString JsonFile::ToJsonText(bool indented) const
{
    return ToJsonText(Root, indented);
}

QString JsonFile::ToJsonText(const QVariant &root, bool indented)
{
    const QJsonDocument doc = ToDocument(root);
    // A null document differs from an empty one: an empty map still gives {} and can be saved.
    if (doc.isNull())
        return QString();
    return QString::fromUtf8(doc.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
}

// Loaded is not touched here; Load sets it from the result, so text parsed directly does not count
// as a loaded file.
bool JsonFile::Parse(const QByteArray &utf8)
{
    Error.clear();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &err);
    // A bare value such as 42 may pass the parser, but it has no place in Root. Setting the error
    // code sends it through the same failure branch and supplies a message.
    if (err.error == QJsonParseError::NoError && !doc.isObject() && !doc.isArray())
        err.error = QJsonParseError::IllegalValue;
    if (err.error != QJsonParseError::NoError) {
        Error = err.errorString();
        qCDebug(lcKerfXpert).noquote() << Error;
        return false;
    }
    Root = FromDocument(doc);
    return true;
}

bool JsonFile::Load(const QString &path)
{
    Error.clear();
    Loaded = false;
    // Path changes even when the load then fails, so a later Save without an argument writes to
    // this path.
    if (!path.isEmpty())
        Path = path;

    // A pipe or device named like a document would block the read or never end.
    const QFileInfo info(Path);
    // A missing file passes this test and fails at the open below, which supplies the system's own
    // reason.
    if (info.exists() && !info.isFile()) {
        Error = QCoreApplication::translate("JsonFile", "Unable to open file: %1\n%2").arg(Path, QCoreApplication::translate("JsonFile", "Not a regular file"));
        return false;
    }
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("JsonFile", "Unable to open file: %1\n%2").arg(Path, file.errorString());
        return false;
    }
    QByteArray bytes;
    QString why;
    if (!ReadFileWithin(file, kSettingsFileLimit, bytes, &why)) {
        Error = QCoreApplication::translate("JsonFile", "Unable to read file: %1\n%2").arg(Path, why);
        return false;
    }
    // The text ends at the first zero byte. Without the cut, zero padding after the closing brace
    // would make the parser reject an otherwise complete document.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Loaded only once the text is a document: a file that opened but did not parse is not.
    Loaded = Parse(QString::fromUtf8(bytes).toUtf8());
    return Loaded;
}

bool JsonFile::Save(const QString &path)
{
    Error.clear();
    if (!path.isEmpty())
        Path = path;

    // An empty document would replace the file with nothing readable.
    const QJsonDocument doc = ToDocument(Root);
    if (doc.isNull()) {
        Error = QCoreApplication::translate("JsonFile", "Unable to save file: %1\n%2").arg(Path, QCoreApplication::translate("JsonFile", "There is no document to save."));
        return false;
    }
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = QCoreApplication::translate("JsonFile", "Unable to open file: %1").arg(Path);
        return false;
    }
    const QByteArray data = ToJsonText(true).toUtf8();
    // The commit is reached only after a complete write, and until it succeeds the target keeps
    // its old content.
    if (file.write(data) != data.size() || !file.commit()) {
        Error = QCoreApplication::translate("JsonFile", "Unable to write file: %1\n%2").arg(Path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
