/*
 * Holds two checks that can stop a job build, both working on a CutPlan. One clears unusable
 * entries from the output and asks about fill paths left open; the other gathers warnings about
 * layer settings and asks whether to go on. Each puts a PreflightQuestion to the PreflightUi, gets
 * back a button index and returns true when the build may continue. Without a user interface the
 * default button answers, which in both cases stops the build.
 */
#include "jobs/Preflight.h"

#include "jobs/CutBuilder.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_set>

namespace {

// One scan or offset pass is enough, so a layer that both cuts and fills counts as a fill layer.
bool HasFillPass(const CutSetting &cs)
{
    return std::any_of(cs.subLayers.begin(), cs.subLayers.end(), [](const SubLayer &s) {
        return s.type == CutType_Scan || s.type == CutType_Offset;
    });
}

// One enabled laser with equal limits is enough: laser 1 at 20 to 80 with laser 2 enabled at 50 to
// 50 gives true. A disabled laser is ignored.
bool EqualPowers(const CutSetting &cs)
{
    const SubLayer &p = cs.Primary();
    return (p.enableLaser1 && p.minPower == p.maxPower)
           || (p.enableLaser2 && p.minPower2 == p.maxPower2);
}

// Keeps the order in which layers were first met, which is the order the warning lists them in.
void AddOnce(std::vector<CutSetting *> &list, CutSetting *cs)
{
    if (std::find(list.begin(), list.end(), cs) == list.end())
        list.push_back(cs);
}

int LayerNumber(const CutSetting &cs)
{
    return cs.layer ? cs.layer->index : 0;
}

} // namespace

bool CutBuilder::RemoveOpenFillShapes(CutPlan &plan, PreflightUi *ui)
{
    // Design shapes behind open fill paths, in output order without repeats.
    std::vector<Shape *> problem;
    std::unordered_set<Shape *> seen;
    int open = 0;
    // Runs from the back so that erasing entry i shifts only entries already visited. The test
    // comes before the decrement, which lets the unsigned index stop after 0.
    for (size_t i = plan.output.size(); i-- > 0;) {
        Shape *s = plan.output[i];
        if (!s) {
            plan.output.erase(plan.output.begin() + long(i));
            continue;
        }
        if (!s->cutSetting) {
            // The map is keyed by the pointer, so its entry goes before the shape is deleted.
            plan.sourceOf.erase(s);
            delete s;
            plan.output.erase(plan.output.begin() + long(i));
            continue;
        }
        if (s->Type() != Shape::Type_Path || !HasFillPass(*s->cutSetting))
            continue;
        if (static_cast<PathShape *>(s)->UpdateClosed())
            continue;
        ++open;
        // open counts output paths while problem holds each design shape once: three open paths
        // from one source make open 3 and add a single entry.
        const auto src = plan.sourceOf.find(s);
        if (src != plan.sourceOf.end() && src->second && seen.insert(src->second).second)
            problem.push_back(src->second);
    }
    if (open == 0)
        return true;
    // The loop above gathered them back to front.
    std::reverse(problem.begin(), problem.end());

    PreflightQuestion q;
    q.title = QCoreApplication::translate("CutBuilder", "Open shapes skipped", "shapes that were unconnected / left open will be skipped");
    q.text = QCoreApplication::translate("CutBuilder", "%1 shape(s) were set to fill, but weren't closed.\nThese have been removed as "
                "they cause problems.\n\nContinue?")
                 .arg(open);
    q.buttons = {{QCoreApplication::translate("CutBuilder", "Continue"), PreflightQuestion::AcceptRole},
                 {QCoreApplication::translate("CutBuilder", "Cancel"), PreflightQuestion::RejectRole},
                 {QCoreApplication::translate("CutBuilder", "Show me", "show me what is causing the problem"),
                  PreflightQuestion::ActionRole}};
    q.defaultButton = 2;
    q.minimumWidth = 500;
    const int answer = ui ? ui->Ask(q) : q.defaultButton;
    if (answer == 0)
        return true;
    // Cancel, or an index that matches no button, stops the build and leaves showProblemShapes as
    // it was.
    if (answer != 2)
        return false;

    std::vector<Shape *> inGroups;
    for (Shape *s : problem) {
        if (s->parent)
            inGroups.push_back(s);
    }
    // Array copies are not part of the design.
    const std::unordered_set<Shape *> generated(plan.generatedShapes.begin(),
                                                plan.generatedShapes.end());
    problem.erase(std::remove_if(problem.begin(), problem.end(),
                                 [&](Shape *s) { return generated.count(s) != 0; }),
                  problem.end());
    if (ui)
        ui->SelectProblemShapes(QCoreApplication::translate("CutBuilder", "Select open shapes"), inGroups, problem);
    // Tells this stop apart from Cancel. It is set without a user interface too, since the default
    // answer leads here.
    plan.showProblemShapes = true;
    return false;
}

// Adds to plan.warnings without emptying it, so warnings already in the plan are shown as well and
// are enough to raise the question.
bool CutBuilder::CheckLayerSettings(CutPlan &plan, const JobProtocolInfo *protocol,
                                   PreflightUi *ui)
{
    for (CutSetting *cs : plan.cutSettings) {
        if (!cs || cs->subLayers.empty())
            continue;
        const SubLayer &p = cs->Primary();
        const bool hasCut = std::any_of(cs->subLayers.begin(), cs->subLayers.end(),
                                        [](const SubLayer &s) { return s.type == CutType_Cut; });
        // The cut may be any pass, but the lead values are read from the primary one. Lengths
        // under 0.01 count as zero: 0.005 warns, 0.01 does not.
        if (hasCut && (p.leadIn || p.leadOut) && p.leadLength < 0.01f)
            plan.warnings.append(QCoreApplication::translate("CutBuilder", "Layer %0 (%1) has Lead In/Out enabled, but with zero length")
                                     .replace(QLatin1String("%0"), QString::number(LayerNumber(*cs)))
                                     .replace(QLatin1String("%1"), cs->name));
    }

    std::vector<CutSetting *> images, vectors;
    // With no protocol, or one without power scale, paths are not examined; grayscale bitmaps are
    // checked regardless.
    const bool scalesVectors = protocol && protocol->supportsPowerScale;
    for (Shape *s : plan.output) {
        if (!s || !s->cutSetting || s->cutSetting->subLayers.empty())
            continue;
        CutSetting *cs = s->cutSetting;
        if (s->Type() == Shape::Type_Bitmap) {
            if (EqualPowers(*cs) && cs->ditherMode == Dither_Grayscale)
                AddOnce(images, cs);
            continue;
        }
        if (!scalesVectors || !EqualPowers(*cs))
            continue;
        PathShape *path = s->OutlinePath();
        if (!path || path->verts.isEmpty())
            continue;
        for (const Vert &v : path->verts) {
            // out.x is taken as the vertex's power scale, with 1 for unscaled. The first vertex
            // that differs settles the matter for the layer.
            if (v.out.x != 1.0f) {
                AddOnce(vectors, cs);
                break;
            }
        }
    }
    if (!images.empty() || !vectors.empty()) {
        plan.warnings.append(QCoreApplication::translate("CutBuilder", "Shapes on the following layers have power scale applied,\nbut "
                                "Min Power is set equal to Max Power:"));
        for (const auto *list : {&vectors, &images}) {
            for (CutSetting *cs : *list)
                plan.warnings.append(QStringLiteral("  %1 : %2").arg(LayerNumber(*cs)).arg(cs->name));
        }
    }
    if (plan.warnings.isEmpty())
        return true;

    if (ui)
        ui->SuspendProgress();
    PreflightQuestion q;
    q.title = QCoreApplication::translate("CutBuilder", "Troubleshooting");
    for (const QString &w : plan.warnings)
        q.text += w + QLatin1Char('\n');
    q.text += QLatin1Char('\n') + QCoreApplication::translate("CutBuilder", "Do you wish to continue?");
    q.buttons = {{QCoreApplication::translate("CutBuilder", "Yes"), PreflightQuestion::YesRole}, {QCoreApplication::translate("CutBuilder", "No"), PreflightQuestion::NoRole}};
    q.defaultButton = 1;
    const int answer = ui ? ui->Ask(q) : q.defaultButton;
    // On this return the progress display stays suspended; it is resumed only when the build goes
    // on.
    if (answer != 0)
        return false;
    if (ui)
        ui->ResumeProgress();
    return true;
}
