#include "core/document/LayerTables.h"

#include "core/document/CutSetting.h"

QColor LayerPalette[kLayerSlots] = {
    QColor(0, 0, 0),       QColor(0, 0, 255),     QColor(255, 0, 0),     QColor(0, 224, 0),
    QColor(208, 208, 0),   QColor(255, 128, 0),   QColor(0, 224, 224),   QColor(255, 0, 255),
    QColor(180, 180, 180), QColor(0, 0, 160),     QColor(160, 0, 0),     QColor(0, 160, 0),
    QColor(160, 160, 0),   QColor(192, 128, 0),   QColor(0, 160, 255),   QColor(160, 0, 160),
    QColor(128, 128, 128), QColor(125, 135, 185), QColor(187, 119, 132), QColor(74, 111, 227),
    QColor(211, 63, 106),  QColor(140, 215, 140), QColor(240, 185, 141), QColor(246, 196, 225),
    QColor(250, 158, 212), QColor(80, 10, 120),   QColor(180, 90, 0),    QColor(0, 71, 84),
    QColor(134, 250, 136), QColor(255, 219, 102), QColor(243, 105, 38),  QColor(12, 150, 217),
};

namespace {

LayerTables *g_current = nullptr;

CutSetting *NewEntry(const QString &name, int type, LayerInfo *layer)
{
    auto *cs = new CutSetting;
    cs->name = name;
    cs->Primary().type = type;
    if (type == CutType_Tool)
        cs->doOutput = false;
    cs->SetLayer(layer);
    cs->priority = -1;
    return cs;
}

} // namespace

LayerTables::~LayerTables()
{
    Clear();
    if (g_current == this)
        g_current = nullptr;
}

void LayerTables::Clear()
{
    // Settings first: they point to the records.
    for (CutSetting *cs : vectorCuts)
        delete cs;
    for (CutSetting *cs : imageCuts)
        delete cs;
    for (LayerInfo *info : layers)
        delete info;
    delete virtArrayLayer;
    vectorCuts.clear();
    imageCuts.clear();
    layers.clear();
    virtArrayLayer = nullptr;
}

void LayerTables::Build()
{
    Clear();
    for (int i = 0; i < kLayerSlots; ++i) {
        auto *info = new LayerInfo;
        info->index = i;
        info->color = LayerPalette[i];
        info->kind = i < kCutLayerSlots ? LayerInfo::CutLayer : LayerInfo::ToolLayer;
        info->owned = false;
        layers.push_back(info);
    }
    for (int i = 0; i < kLayerSlots; ++i) {
        if (i < kCutLayerSlots) {
            const QString name = QString::asprintf("C%02d", i);
            vectorCuts.push_back(NewEntry(name, CutType_Cut, layers[size_t(i)]));
            imageCuts.push_back(NewEntry(name, CutType_Image, layers[size_t(i)]));
        } else {
            vectorCuts.push_back(NewEntry(QString::asprintf("T%01d", i - (kCutLayerSlots - 1)),
                                          CutType_Tool, layers[size_t(i)]));
        }
    }
    virtArrayLayer = new LayerInfo;
    virtArrayLayer->index = -1;
    virtArrayLayer->kind = LayerInfo::Private;
    virtArrayLayer->owned = false;
    vectorCuts.push_back(NewEntry(QStringLiteral("VirtArray"), CutType_Tool, virtArrayLayer));
}

CutSetting *LayerTables::CutSettingForLayer(int index, bool image) const
{
    const std::vector<CutSetting *> &table = Table(image);
    if (table.empty())
        return nullptr;
    if (index < 0 || index >= int(table.size()))
        index = 0;
    return table[size_t(index)];
}

LayerInfo *LayerTables::LayerEntry(unsigned index) const
{
    if (layers.empty())
        return nullptr;
    if (index >= layers.size())
        index = 0;
    return layers[index];
}

LayerTables &LayerTables::Current()
{
    if (g_current)
        return *g_current;
    static LayerTables fallback;
    return fallback;
}

void LayerTables::SetCurrent(LayerTables *tables)
{
    g_current = tables;
}

CutSetting *CutSettingForLayer(int index, bool image)
{
    return LayerTables::Current().CutSettingForLayer(index, image);
}

CutSetting *CurrentCutSetting(bool image)
{
    const LayerTables &t = LayerTables::Current();
    const int index = t.currentLayerIndex;
    if (image && (index < 0 || index >= int(t.imageCuts.size())))
        return t.CutSettingForLayer(0, true);
    return t.CutSettingForLayer(index, image);
}

std::vector<CutSetting *> CutSettingTableCopy(bool image)
{
    return LayerTables::Current().Table(image);
}

LayerInfo *LayerEntry(unsigned index)
{
    return LayerTables::Current().LayerEntry(index);
}

LayerInfo *CurrentLayerEntry()
{
    const LayerTables &t = LayerTables::Current();
    return t.LayerEntry(unsigned(t.currentLayerIndex));
}

int CutSettingTypeOf(const CutSetting *setting)
{
    return setting ? setting->Primary().type : -1;
}
