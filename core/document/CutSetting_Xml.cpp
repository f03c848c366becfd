#include "core/document/CutSetting.h"

#include "core/document/CutSettingFields.h"
#include "core/document/LayerTables.h"
#include "core/document/XmlValues.h"

#include <QCoreApplication>
#include <QStringList>

#include <map>
#include <memory>

using namespace CutFields;

namespace {

// More sub-layers than any layer uses; a file with more is damaged or hostile.
constexpr size_t kMaxSubLayers = 1024;

QString ToolName(int slot)
{
    return QString::asprintf("T%01d", slot - (kCutLayerSlots - 1));
}

bool IsToolRecord(const LayerInfo &info)
{
    return info.kind == LayerInfo::ToolLayer || info.index >= kCutLayerSlots;
}

void Warn(QStringList *warnings, const QString &text)
{
    if (warnings)
        warnings->append(text);
}

// A kind from "type": the file names, Scan+Cut only where the legacy form is allowed.
void SetKindFromName(SubLayer &sub, const QString &name, bool allowLegacy, bool *legacy)
{
    const int type = CutTypeFromFileName(name);
    if (type == CutType_ScanCut) {
        if (!allowLegacy)
            return;
        sub.type = CutType_Scan;
        *legacy = true;
    } else if (type >= 0) {
        sub.type = type;
    }
}

// Reads a "post_" value element into the scratch sub-layer of an old Scan+Cut layer.
void ReadLegacyField(SubLayer &post, QXmlStreamReader &reader, const QStringRef &key)
{
    if (key == QLatin1String("enableCutThrough")) {
        bool on = false;
        XmlReadValueBool(reader, on);
        post.enableCutThroughStart = on;
        post.enableCutThroughEnd = on;
        return;
    }
    const FieldDef<SubLayer> *d = FindFieldByKey(SubLayerFields(), key);
    if (d && d->Has(Field_PostXml))
        ReadFieldXml(*d, reader, post);
}

} // namespace

void CutSetting::WriteXmlSubLayer(const SubLayer &sub, QXmlStreamWriter &writer, int index)
{
    if (index >= 0) {
        writer.writeAttribute(QStringLiteral("type"), CutTypeFileName(sub.type));
        writer.writeAttribute(QStringLiteral("index"), QString::number(index));
    }
    const bool leads = sub.type == CutType_Cut && (sub.leadIn || sub.leadOut);
    for (const FieldDef<SubLayer> &d : SubLayerFields()) {
        if (d.Has(Field_OwnRule) || d.Has(Field_NoXmlWrite) || (d.Has(Field_Lead) && !leads))
            continue;
        if (FieldWritten(d, sub, DefaultSubLayer()))
            WriteFieldXml(d, sub, writer);
    }
}

void CutSetting::WriteXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("type"), TypeName());
    XmlWriteValueInt(writer, QStringLiteral("index"), layer->index);

    const CutSetting &defaults = DefaultCutSetting();
    if (IsToolRecord(*layer)) {
        XmlWriteValue(writer, QStringLiteral("name"), ToolName(layer->index));
        if (hide != defaults.hide)
            XmlWriteValueBool(writer, QStringLiteral("hide"), hide);
        if (frame != defaults.frame)
            XmlWriteValueBool(writer, QStringLiteral("frame"), frame);
        if (priority != -1)
            XmlWriteValueInt(writer, QStringLiteral("priority"), priority);
        return;
    }

    const bool image = Primary().type == CutType_Image;
    for (const FieldDef<CutSetting> &d : LayerFields()) {
        if (d.Has(Field_NotStored) || d.Has(Field_ToolOnly) || (d.Has(Field_ImageOnly) && !image))
            continue;
        if (FieldWritten(d, *this, defaults))
            WriteFieldXml(d, *this, writer);
        if (d.s == &CutSetting::LinkPath) // the primary's values follow the link path
            WriteXmlSubLayer(Primary(), writer, -1);
    }

    for (size_t i = 1; i < subLayers.size(); ++i) {
        writer.writeStartElement(QStringLiteral("SubLayer"));
        WriteXmlSubLayer(subLayers[i], writer, int(i));
        writer.writeEndElement();
    }
}

void CutSetting::ReadXmlSubLayerField(SubLayer &sub, QXmlStreamReader &reader)
{
    const QStringRef key = reader.name();
    if (key == QLatin1String("enableCutThrough")) {
        bool on = false;
        XmlReadValueBool(reader, on);
        sub.enableCutThroughStart = on;
        sub.enableCutThroughEnd = on;
        return;
    }
    const FieldDef<SubLayer> *d = FindFieldByKey(SubLayerFields(), key);
    if (d && !d->Has(Field_OwnRule))
        ReadFieldXml(*d, reader, sub);
}

int SubLayer::ReadXml(SubLayer &sub, QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    bool legacy = false;
    SetKindFromName(sub, attrs.value(QLatin1String("type")).toString(), false, &legacy);
    bool ok = false;
    int index = attrs.value(QLatin1String("index")).toInt(&ok, 10);
    if (!ok)
        index = 0;
    XmlForEachChild(reader, [&sub](QXmlStreamReader &r) { CutSetting::ReadXmlSubLayerField(sub, r); });
    return index;
}

void CutSetting::ReadXml(QXmlStreamReader &reader, CutSetting *target, QStringList *warnings)
{
    const QString typeText = reader.attributes().value(QLatin1String("type")).toString();
    const bool image = reader.name() == QLatin1String("CutSetting_Img");

    SubLayer post; // the second pass of an old Scan+Cut layer
    bool legacy = false;
    std::map<int, SubLayer> subs; // a later element of the same index wins
    bool tooMany = false;
    int index = -1;
    std::unique_ptr<CutSetting> scratch;
    CutSetting *w = target;

    while (reader.readNextStartElement()) {
        const QStringRef key = reader.name();
        if (key == QLatin1String("index")) {
            XmlReadValueInt(reader, index);
            if (index < 0) {
                if (!target) {
                    Warn(warnings, QCoreApplication::translate("CutSetting", "A layer setting without a valid layer index was not loaded."));
                    reader.skipCurrentElement(); // to the end of "index"
                    reader.skipCurrentElement(); // to the end of the layer element
                    return;
                }
                index = 0;
            }
            if (index > kLayerSlots - 1)
                index = (index % 2 == 1) ? kLayerSlots - 1 : kLayerSlots - 2;
            if (!target) {
                const std::vector<CutSetting *> &table = LayerTables::Current().Table(image);
                if (index < int(table.size())) {
                    w = table[size_t(index)];
                    w->ResetToDefaults();
                } else {
                    if (!scratch) {
                        Warn(warnings, QCoreApplication::translate("CutSetting", "Image settings of layer %1 were not loaded: the layer "
                                          "has no image settings.").arg(index));
                    }
                    scratch.reset(new CutSetting);
                    w = scratch.get();
                }
            }
            if (index >= kCutLayerSlots) {
                w->name = ToolName(index);
                w->Primary().type = CutType_Tool;
            } else {
                SetKindFromName(w->Primary(), typeText, true, &legacy);
            }
        } else if (!w) {
            // Nothing to read into before "index" names the entry.
        } else if (key == QLatin1String("SubLayer")) {
            SubLayer sub;
            const int subIndex = SubLayer::ReadXml(sub, reader);
            if (subIndex <= 0) {
                Warn(warnings, QCoreApplication::translate("CutSetting", "A sub-layer of layer \"%1\" without a valid index was dropped.")
                                   .arg(w->name));
            } else if (subs.size() >= kMaxSubLayers && !subs.count(subIndex)) {
                tooMany = true;
            } else {
                subs[subIndex] = sub;
            }
            continue;
        } else if (key.startsWith(QLatin1String("post_"))) {
            ReadLegacyField(post, reader, key.mid(5));
        } else if (const FieldDef<CutSetting> *d = FindFieldByKey(LayerFields(), key)) {
            ReadFieldXml(*d, reader, *w);
        } else {
            ReadXmlSubLayerField(w->Primary(), reader);
        }
        if (reader.isStartElement())
            reader.skipCurrentElement();
    }

    if (!w) {
        Warn(warnings, QCoreApplication::translate("CutSetting", "A layer setting without a layer index was not loaded."));
        return;
    }
    if (tooMany) {
        Warn(warnings, QCoreApplication::translate("CutSetting", "Layer \"%1\" has more than %2 sub-layers; the others were dropped.")
                           .arg(w->name).arg(kMaxSubLayers));
    }
    for (const auto &entry : subs)
        w->subLayers.push_back(entry.second);

    if (w->subLayers.size() == 1 && legacy && !SubLayer::DiffFieldIds(post, SubLayer()).empty()) {
        post.type = CutType_Cut;
        w->subLayers.push_back(post);
    }

    if (w->Primary().type == CutType_Tool) {
        const bool keepFrame = w->frame;
        const bool keepHide = w->hide;
        const int keepPriority = w->priority;
        w->ResetToDefaults(); // keeps the name
        // Only the tool slots have tool names; a Tool kind on a cut slot keeps its own.
        if (index >= kCutLayerSlots)
            w->name = ToolName(index);
        w->Primary().type = CutType_Tool;
        w->frame = keepFrame;
        w->hide = keepHide;
        w->priority = keepPriority;
        w->doOutput = false;
    }
}
