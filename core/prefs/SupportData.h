#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class Prefs;

// The support data record: build, preferences and system as compact JSON, compressed in
// qCompress form and Base64-encoded, on one line.

// The record's JSON object. Preference values whose key names a secret (passwords,
// tokens, keys) are left out at every depth.
QJsonObject SupportDataObject(const QString &version, const Prefs &prefs);
QString BuildSupportData(const QString &version, const Prefs &prefs);

// Support data text back to the JSON bytes: Base64 (characters outside the alphabet are
// skipped), then uncompressed. Bytes that already begin with {" are taken as they are.
// Empty when the text is not support data.
QByteArray DecodeSupportData(const QString &text);

// Whether a preference key names a secret.
bool IsSecretKey(const QString &key);
// The object without secret keys, at every depth.
QJsonObject WithoutSecrets(const QJsonObject &object);
