#pragma once

#include <QMap>
#include <QString>

#include <memory>

class CutLibrary;
class CutLibraryEntry;

// Merging a second library file into yours: entries matched by link path, conflicts
// settled by one of four rules.
class CutLibraryMerge
{
public:
    enum Mark { FromYours = 1, FromNew = 2, KeptOnConflict = 4, Renamed = 8 };
    enum Rule { KeepNew = 0, RenameNew = 1, KeepOriginal = 2, RenameOriginal = 3 };

    CutLibraryMerge();
    ~CutLibraryMerge();

    // Loads both files; true when both load.
    bool Open(const QString &yourFile, const QString &newFile);
    void Merge(int rule);
    void Close();

    CutLibrary *Result() const { return result.get(); }
    const QMap<const CutLibraryEntry *, int> &Marks() const { return marks; }
    const QString &YourPath() const { return yourPath; }
    const QString &NewPath() const { return newPath; }

private:
    QString yourPath;
    QString newPath;
    std::unique_ptr<CutLibrary> yours;
    std::unique_ptr<CutLibrary> incoming;
    std::unique_ptr<CutLibrary> result;
    QMap<const CutLibraryEntry *, int> marks;
};
