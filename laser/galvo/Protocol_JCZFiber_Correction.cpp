#include "laser/galvo/GalvoCorrectionFile.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <QMutexLocker>

#include <algorithm>

void Protocol_JCZFiber::InstallTables(std::shared_ptr<const GalvoCorrectionTables> next)
{
    std::shared_ptr<const GalvoCorrectionTables> old;
    {
        QMutexLocker lock(&tablesMutex);
        old = std::move(tables);
        tables = std::move(next);
    }
    // old is released here, outside the lock; an upload holding it keeps its copy alive.
}

bool Protocol_JCZFiber::HasCorrectionTables() const
{
    QMutexLocker lock(&tablesMutex);
    return tables != nullptr;
}

std::shared_ptr<const GalvoCorrectionTables> Protocol_JCZFiber::CorrectionTables() const
{
    QMutexLocker lock(&tablesMutex);
    return tables;
}

std::shared_ptr<const GalvoCorrectionTables> Protocol_JCZFiber::TakeCorrectionTables()
{
    QMutexLocker lock(&tablesMutex);
    correctionPending = false;
    return tables;
}

void Protocol_JCZFiber::LoadCorrectionTables()
{
    correctionFileValid = correctionFileHasTables = false;
    GalvoCorrectionFile file;
    file.SetPath(correctionFile);
    correctionFileValid = file.IsValid();
    if (!correctionFileValid)
        return;
    correctionFileHasTables = file.HasTable();
    QVector<quint16> t1, t2;
    if (correctionFileHasTables && file.GetTables(t1, t2) && t1.size() == GalvoCorrectionTables::Nodes
        && t2.size() == GalvoCorrectionTables::Nodes) {
        auto next = std::make_shared<GalvoCorrectionTables>();
        std::copy(t1.cbegin(), t1.cend(), next->galvo1.begin());
        std::copy(t2.cbegin(), t2.cend(), next->galvo2.begin());
        InstallTables(std::move(next));
    } else {
        // A valid file without usable tables: the board gets the null table rather than
        // tables left from another file or the factors.
        InstallTables(nullptr);
    }
}

void Protocol_JCZFiber::RebuildCorrectionTables()
{
    LoadCorrectionTables();
    if (correctionFileValid)
        return;
    const GalvoDistortion factors{galvo1Bulge, galvo2Bulge, galvo1Skew,
                                  galvo2Skew,  galvo1Trapezoid, galvo2Trapezoid};
    if (factors.IsIdentity()) {
        InstallTables(nullptr);
        return;
    }
    auto next = std::make_shared<GalvoCorrectionTables>();
    SynthesizeCorrectionTables(factors, *next);
    InstallTables(std::move(next));
}

void Protocol_JCZFiber::HandOverCorrectionTables()
{
    {
        QMutexLocker lock(&tablesMutex);
        correctionPending = true;
    }
    if (worker)
        worker->PostRequest(Protocol_JCZFiber_Thread::Req_Params);
}

void Protocol_JCZFiber::UpdateCorrectionTables()
{
    // The transform (and the worker's rest point) depend on the file's validity; the
    // worker gets its settings before it is asked to send the tables.
    RebuildCorrectionTables();
    UpdateFieldTransform();
    if (worker)
        CopySettingsToWorker();
    HandOverCorrectionTables();
}
