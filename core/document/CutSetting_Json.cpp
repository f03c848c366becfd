#include "core/document/CutSetting.h"

#include "core/base/JsonRead.h"
#include "core/document/CutSettingFields.h"
#include "core/document/LayerTables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <memory>

using namespace CutFields;

namespace {

bool HasNonNull(const QJsonObject &obj, const QString &key)
{
    const auto it = obj.constFind(key);
    return it != obj.constEnd() && !it.value().isNull() && !it.value().isUndefined();
}

QString ToolName(int slot)
{
    return QString::asprintf("T%01d", slot - (kCutLayerSlots - 1));
}

void SetBothCutThrough(SubLayer &sub, bool on)
{
    sub.enableCutThroughStart = on;
    sub.enableCutThroughEnd = on;
}

} // namespace

void CutSetting::WriteJsonSubLayer(const SubLayer &sub, QJsonObject &obj, int index)
{
    obj.insert(QStringLiteral("type"), CutTypeFileName(sub.type));
    if (index >= 0)
        obj.insert(QStringLiteral("index"), index);
    const bool leads = sub.type == CutType_Cut && (sub.leadIn || sub.leadOut);
    for (const FieldDef<SubLayer> &d : SubLayerFields()) {
        if (d.Has(Field_OwnRule) || (d.Has(Field_Lead) && !leads))
            continue;
        if (FieldWritten(d, sub, DefaultSubLayer()))
            WriteFieldJson(d, sub, obj);
    }
}

void CutSetting::WriteJson(QJsonObject &obj, bool includeHide) const
{
    const int index = layer->index;
    obj.insert(QStringLiteral("type"), TypeName());
    obj.insert(QStringLiteral("index"), index);

    if (layer->kind == LayerInfo::ToolLayer || index >= kCutLayerSlots) {
        obj.insert(QStringLiteral("name"), ToolName(index));
        obj.insert(QStringLiteral("hide"), includeHide ? hide : false);
        if (frame)
            obj.insert(QStringLiteral("frame"), true);
        if (priority != -1)
            obj.insert(QStringLiteral("priority"), priority);
        return;
    }

    const bool image = Primary().type == CutType_Image;
    for (const FieldDef<CutSetting> &d : LayerFields()) {
        if (d.Has(Field_NotStored) || d.Has(Field_ToolOnly) || (d.Has(Field_ImageOnly) && !image)
            || (d.Has(Field_HideRule) && !includeHide))
            continue;
        if (FieldWritten(d, *this, DefaultCutSetting()))
            WriteFieldJson(d, *this, obj);
    }
    WriteJsonSubLayer(Primary(), obj, -1);

    if (subLayers.size() > 1) {
        QJsonArray subs;
        for (size_t i = 1; i < subLayers.size(); ++i) {
            QJsonObject so;
            WriteJsonSubLayer(subLayers[i], so, int(i));
            subs.append(so);
        }
        obj.insert(QStringLiteral("SubLayers"), subs);
    }
}

int CutSetting::ReadJsonSubLayer(SubLayer &sub, const QJsonObject &obj)
{
    QString typeText;
    JsonReadString(obj, QStringLiteral("type"), typeText);
    int index = -1;
    JsonReadInt(obj, QStringLiteral("index"), index);
    const int type = CutTypeFromFileName(typeText);
    if (type >= 0)
        sub.type = type;

    for (const FieldDef<SubLayer> &d : SubLayerFields()) {
        if (!d.Has(Field_OwnRule))
            ReadFieldJson(d, obj, sub);
    }
    if (HasNonNull(obj, QStringLiteral("enableCutThrough")))
        SetBothCutThrough(sub, obj.value(QStringLiteral("enableCutThrough")).toBool(false));
    return index;
}

void CutSetting::ReadJson(const QJsonObject &obj, CutSetting *target)
{
    QString typeText;
    JsonReadString(obj, QStringLiteral("type"), typeText);
    int index = -1;
    JsonReadInt(obj, QStringLiteral("index"), index);
    int slot = index < 0 ? 0 : index;
    if (slot >= kLayerSlots)
        slot = (slot % 2 == 0) ? kLayerSlots - 2 : kLayerSlots - 1;
    const bool image = typeText == QLatin1String("Image");

    std::unique_ptr<CutSetting> discarded;
    CutSetting *cs = target;
    if (cs) {
        cs->ResetToDefaults();
        if (LayerInfo *entry = LayerEntry(unsigned(slot)))
            cs->SetLayer(entry);
    } else {
        const std::vector<CutSetting *> &table = LayerTables::Current().Table(image);
        if (slot < int(table.size())) {
            cs = table[size_t(slot)];
            cs->ResetToDefaults();
        } else {
            discarded.reset(new CutSetting);
            cs = discarded.get();
        }
    }

    ReadJsonSubLayer(cs->Primary(), obj);

    if (slot >= kCutLayerSlots) {
        // A tool slot is restored from its index alone.
        const bool keepFrame = cs->frame;
        const bool keepHide = cs->hide;
        cs->ResetToDefaults();
        cs->frame = keepFrame;
        cs->hide = keepHide;
        cs->name = ToolName(slot);
        cs->Primary().type = CutType_Tool;
        cs->doOutput = false;
        return;
    }

    bool wasScanCut = false;
    if (cs->Primary().type == CutType_ScanCut) {
        cs->Primary().type = CutType_Scan;
        wasScanCut = true;
    }

    cs->frame = true;
    const bool tool = cs->Primary().type == CutType_Tool;
    const bool isImage = cs->Primary().type == CutType_Image;
    for (const FieldDef<CutSetting> &d : LayerFields()) {
        if (d.Has(Field_NotStored) || (d.Has(Field_ToolOnly) && !tool)
            || (d.Has(Field_ImageOnly) && !isImage) || (tool && d.b == &CutSetting::doOutput))
            continue;
        ReadFieldJson(d, obj, *cs);
    }
    if (tool)
        cs->doOutput = false;

    std::map<int, SubLayer> byIndex; // a later element of the same index wins
    JsonForEachObject(obj.value(QStringLiteral("SubLayers")), [&byIndex](const QJsonObject &o) {
        SubLayer sub;
        const int subIndex = ReadJsonSubLayer(sub, o);
        if (subIndex > 0)
            byIndex[subIndex] = sub;
    });
    for (const auto &entry : byIndex)
        cs->subLayers.push_back(entry.second);

    if (wasScanCut && cs->Primary().type == CutType_Scan && cs->subLayers.size() == 1) {
        SubLayer cut;
        cut.type = CutType_Cut;
        if (HasNonNull(obj, QStringLiteral("enableCutThrough")))
            SetBothCutThrough(cut, obj.value(QStringLiteral("post_enableCutThrough")).toBool(false));
        for (const FieldDef<SubLayer> &d : SubLayerFields()) {
            if (d.Has(Field_PostBoth))
                ReadFieldJson(d, obj, cut, QStringLiteral("post_") + QLatin1String(d.key));
        }
        cs->subLayers.push_back(cut);
    }
}
