/*
 * Moves layer settings between a JSON object and state shared by the whole program: the current
 * layer tables and the two copied settings reached through PrefsAppLink. Write walks both tables
 * and sorts their entries into two arrays; Read hands the stored objects back to CutSetting and
 * then resets the priorities. No Prefs record is involved, so a load changes this state whichever
 * record it was made for.
 */
#include "core/prefs/PrefsLayers.h"
#include "core/prefs/PrefsAppLink.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kLastToolSlot = 31;

QJsonObject CutObject(const CutSetting &cs)
{
    QJsonObject o;
    cs.WriteJson(o, true);
    return o;
}

void ReadCutArray(const QJsonObject &obj, const QString &key)
{
    const QJsonValue v = obj.value(key);
    if (!v.isArray())
        return;
    for (const QJsonValue &el : v.toArray()) {
        if (el.isObject())
            CutSetting::ReadJson(el.toObject(), nullptr);
    }
}

} // namespace

namespace PrefsLayers {

void Write(QJsonObject &obj)
{
    const LayerTables &tables = LayerTables::Current();
    QJsonArray cuts;
    QJsonArray tools;
    for (bool image : {false, true}) {
        for (const CutSetting *cs : tables.Table(image)) {
            if (!cs)
                continue;
            // This test and the next are independent. A setting on a tool layer whose primary type
            // is not CutType_Tool goes into both arrays.
            if (cs->Primary().type != CutType_Tool)
                cuts.append(CutObject(*cs));
            // Index 31 is still written, 32 is not.
            if (cs->layer && cs->layer->kind == LayerInfo::ToolLayer
                && cs->layer->index <= kLastToolSlot)
                tools.append(CutObject(*cs));
        }
    }
    obj.insert(QStringLiteral("CutList"), cuts);
    obj.insert(QStringLiteral("ToolCutList"), tools);
    obj.insert(QStringLiteral("DefaultCutSetting"), CutObject(PrefsAppLink::CopiedCutSetting()));
    obj.insert(QStringLiteral("DefaultImgSetting"), CutObject(PrefsAppLink::CopiedImgSetting()));
}

void Read(const QJsonObject &obj)
{
    ReadCutArray(obj, QStringLiteral("CutList"));
    ReadCutArray(obj, QStringLiteral("ToolCutList"));

    const QJsonValue cut = obj.value(QStringLiteral("DefaultCutSetting"));
    if (cut.isObject())
        CutSetting::ReadJson(cut.toObject(), &PrefsAppLink::CopiedCutSetting());
    const QJsonValue img = obj.value(QStringLiteral("DefaultImgSetting"));
    if (img.isObject()) {
        CutSetting &setting = PrefsAppLink::CopiedImgSetting();
        CutSetting::ReadJson(img.toObject(), &setting);
        // Set after the read, so a type stored in the file cannot turn the image setting into
        // another kind.
        setting.Primary().type = CutType_Image;
    }

    const LayerTables &tables = LayerTables::Current();
    // Runs even when obj held none of the keys, so an overlay load resets the priorities too.
    for (bool image : {false, true}) {
        for (CutSetting *cs : tables.Table(image)) {
            if (cs)
                cs->priority = -1;
        }
    }
}

} // namespace PrefsLayers
