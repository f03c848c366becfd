/*
 * Collects the shapes and cut layers of a generated test pattern, deletes them when done, and
 * hands the shapes to the main window's hooks to be output or framed. AddShape grows the bounds
 * that Run and Frame pass on, so a shape needs its final geometry before it is added.
 */
#include "ui/machine/MachineTestJob.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/fonts/FontLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"

#include <QFont>

MachineTestJob::~MachineTestJob()
{
    Clear();
}

void MachineTestJob::Clear()
{
    // qDeleteAll frees the objects but leaves the pointers in the list, so each list is emptied
    // straight after.
    qDeleteAll(shapes);
    shapes.clear();
    qDeleteAll(layers);
    layers.clear();
    bounds = Rect2();
}

CutSetting *MachineTestJob::AddLayer(int type, int recordIndex, int priority)
{
    auto *layer = new CutSetting;
    auto *record = new LayerInfo;
    record->index = recordIndex;
    record->kind = LayerInfo::CutLayer;
    layer->SetLayer(record);
    layer->Primary().type = type;
    layer->priority = priority;
    layers.append(layer);
    return layer;
}

void MachineTestJob::AddShape(Shape *shape)
{
    // The first shape replaces the bounds, so what a default Rect2 holds never enters the result.
    if (shapes.isEmpty())
        bounds = shape->Bounds();
    else
        Rect2::Unite(bounds, shape->Bounds());
    shapes.append(shape);
}

bool MachineTestJob::Run(const TestJobHost &host, int mode)
{
    if (!host.generateJob)
        return false;
    Prefs *prefs = Prefs::Singleton();
    bool optimize = false, showPosition = false, simple = false;
    if (prefs) {
        optimize = prefs->Optimize_OptimizeCuts;
        showPosition = prefs->ShowLaserPosition;
        simple = prefs->SimpleMode;
        // Changed in the shared Prefs for the length of the call; the restore below runs whichever
        // answer the host gives.
        prefs->Optimize_OptimizeCuts = prefs->ShowLaserPosition = prefs->SimpleMode = false;
    }
    const bool done = host.generateJob(shapes, bounds, mode);
    if (prefs) {
        prefs->Optimize_OptimizeCuts = optimize;
        prefs->ShowLaserPosition = showPosition;
        prefs->SimpleMode = simple;
    }
    return done;
}

bool MachineTestJob::Frame(const TestJobHost &host)
{
    return host.frameJob && !shapes.isEmpty() && host.frameJob(bounds);
}

KXFont MachineTestJob::SystemFont(const QFont &font)
{
    if (const KXFont *known = FontLibrary::Global().FindSystemFont(font.family()))
        return *known;
    KXFont f;
    f.Font = QFont(font.family());
    f.Family = f.Name = font.family();
    return f;
}
