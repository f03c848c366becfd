#pragma once

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QString>
#include <map>

class QImage;

// The project's registry of shared bitmap source images, keyed by a digest of the image
// content, and the tables the project files use to store each image once.
class IdMapPair
{
public:
    IdMapPair() = default;
    IdMapPair(const IdMapPair &) = delete;
    IdMapPair &operator=(const IdMapPair &) = delete;

    // Empties images, keysByImage and useCounts; the images are not deleted.
    void Clear();

    // --- shared bitmap images (IdMapPair_Images.cpp) ---
    // Lowercase hex MD5 of size, device pixel ratio and pixel rows.
    QString ContentKey(const QImage &image);
    // The registered image of equal content (the caller counts its use), or image itself,
    // registered with use count 1. key receives the content key.
    QImage *InternImage(QImage *image, QString &key);
    // Releases one use of the image's key; unregistered images are ignored.
    void ReleaseImage(const QImage *image);
    // One use less; the last use deletes the image and forgets the key.
    void ReleaseKey(const QString &key);
    // The registered image with one more use, or null.
    QImage *ImageForPath(const QString &key);
    int UseCount(const QString &key) const;

    QCryptographicHash hasher{QCryptographicHash::Md5};
    std::map<QString, QImage *> images;           // content key -> image
    std::map<const QImage *, QString> keysByImage; // image -> content key
    std::map<QString, int> useCounts;             // content key -> users
    // --- save context of the project files ---
    // Numbers the registered keys 0, 1, ... in ascending key order; nothing written yet.
    void Prepare();
    // The key's number as decimal text; empty when it has none.
    QString SourceHashNumber(const QString &key) const { return saveNumbers.value(key); }
    bool WasImageWritten(const QString &key) const { return writtenKeys.contains(key); }
    void MarkImageWritten(const QString &key) { writtenKeys.insert(key); }
    // While a file is read: the number stands for the key.
    void MapSourceHash(const QString &number, const QString &key) { keysBySourceHash.insert(number, key); }
    QString ImageKeyForSourceHash(const QString &number) const { return keysBySourceHash.value(number); }

    QHash<QString, QString> keysBySourceHash;     // number in the file -> content key
    QHash<QString, QString> saveNumbers;          // content key -> number in the file ("SourceHash")
    QHash<QString, QString> sourcePaths;          // content key -> file the image came from
    QSet<QString> writtenKeys;                    // keys whose data a save has written
};

// The project's save context is its image registry.
using ProjectWriter = IdMapPair;
