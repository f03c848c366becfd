/*
 * Combines two loaded cut libraries into a third and records for each resulting entry which side
 * it came from. Open loads both sides, Merge builds the result from them and may be run again with
 * another rule, and Close drops everything but the two paths. The marks are keyed by pointers to
 * the result's entries, so they mean something only as long as that result lives.
 */
#include "core/document/CutLibraryMerge.h"

#include "core/document/CutLibrary.h"

#include <QSet>

CutLibraryMerge::CutLibraryMerge() = default;

CutLibraryMerge::~CutLibraryMerge()
{
    Close();
}

void CutLibraryMerge::Close()
{
    // The marks go first because their keys point into result.
    marks.clear();
    result.reset();
    incoming.reset();
    yours.reset();
}

bool CutLibraryMerge::Open(const QString &yourFile, const QString &newFile)
{
    Close();
    yours = std::make_unique<CutLibrary>();
    if (!yours->Load(yourFile))
        return false;
    yourPath = yourFile;
    incoming = std::make_unique<CutLibrary>();
    if (!incoming->Load(newFile))
        return false;
    newPath = newFile;
    return true;
}

void CutLibraryMerge::Merge(int rule)
{
    marks.clear();
    result = std::make_unique<CutLibrary>();
    // Without both libraries the result is an empty library, not null, and there are no marks.
    if (!yours || !incoming)
        return;
    const QStringList mine = yours->LinkPaths();
    const QStringList theirs = incoming->LinkPaths();
    const QSet<QString> taken = QSet<QString>(mine.begin(), mine.end())
                                + QSet<QString>(theirs.begin(), theirs.end());
    QSet<QString> used;

    auto copy = [this, &used](const CutLibraryEntry *e, const QString &path, int mark) {
        marks.insert(result->AddEntryCopy(*e), mark);
        used.insert(path);
    };
    // A renamed entry needs a path no side has and nothing before it took; the suffix is
    // repeated with a number until one is free, so the merge always ends.
    auto addRenamed = [this, &used, &taken](const CutLibraryEntry *e, const QString &suffix, int mark) {
        // For material "Oak" and suffix "_New" the tries are "Oak_New", "Oak_New2", "Oak_New3" and
        // so on. Checking taken as well as used covers conflicting paths that have not been copied
        // yet.
        QString material = e->material + suffix;
        // The probe yields the link path of a candidate name before anything is added to result.
        CutLibraryEntry probe;
        probe.thickness = e->thickness;
        probe.noThicknessTitle = e->noThicknessTitle;
        probe.desc = e->desc;
        for (int n = 2;; ++n) {
            probe.material = material;
            const QString path = probe.LinkPath();
            if (!used.contains(path) && !taken.contains(path)) {
                used.insert(path);
                break;
            }
            material = e->material + suffix + QString::number(n);
        }
        marks.insert(result->AddEntry(material, e->thickness, e->desc, e->noThicknessTitle,
                                      e->setting, e->locked),
                     mark);
    };

    for (const QString &path : mine)
        if (!incoming->FindEntry(path))
            copy(yours->FindEntry(path), path, FromYours);
    for (const QString &path : theirs)
        if (!yours->FindEntry(path))
            copy(incoming->FindEntry(path), path, FromNew);
    for (const QString &path : mine) {
        const CutLibraryEntry *b = incoming->FindEntry(path);
        if (!b)
            continue;
        const CutLibraryEntry *a = yours->FindEntry(path);
        // Equal settings are no conflict, so yours is copied without KeptOnConflict.
        if (a->setting.DiffFieldIds(b->setting).empty()) {
            copy(a, path, FromYours);
            continue;
        }
        used.insert(path);
        // When both entries are locked, neither is renamed: the incoming one is taken under every
        // rule, KeepOriginal included.
        if (rule == KeepNew || (a->locked && b->locked)) {
            copy(b, path, FromNew | KeptOnConflict);
        } else if (rule == KeepOriginal) {
            copy(a, path, FromYours | KeptOnConflict);
        } else if (rule == RenameOriginal) {
            copy(b, path, FromNew);
            addRenamed(a, QStringLiteral("_Orig"), FromYours | Renamed);
        } else {
            // RenameNew and values outside the enum end here. Yours keeps the path, and the
            // incoming entry is marked FromNew | Renamed, which is 2 + 8 = 10.
            copy(a, path, FromYours);
            addRenamed(b, QStringLiteral("_New"), FromNew | Renamed);
        }
    }
}
