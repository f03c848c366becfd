// The preset row of the image adjustment: built-in and user presets, save, apply, delete,
// export and import.
#include "ui/design/AdjustImageDialog.h"

#include "core/document/CutSetting.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "ui/design/ImagePresetDialogs.h"
#include "ui/dialogs/PresetExportChooserDialog.h"
#include "ui/platform/FileDialog.h"
#include "core/geometry/DebugFlag.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const char kBuiltInPresets[] = ":/res/misc/ImagePresets.kximg";

// The widest ranges the dialog gives each number (those of a galvo device).
struct NumberRange
{
    const char *key;
    double low, high;
    bool integer;
};
const NumberRange kRanges[] = {
    {"HalftoneCells", 10, 500, false}, {"HalftoneAngle", -90, 90, false},
    {"ImgInterval", 0.003, 10, false}, {"Contrast", -1, 1, false},
    {"Brightness", -1, 1, false},      {"EnhanceAmount", 0, 15, false},
    {"EnhanceRadius", 0, 50, true},    {"Gamma", 0, 4, false},
};

const NumberRange *RangeOf(const QString &key)
{
    for (const NumberRange &r : kRanges)
        if (key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

bool IsNumber(const QVariant &v)
{
    const int t = v.userType();
    return t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int
        || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// A member of a preset as the dialog may take it; false when its type is wrong.
bool NumberOf(const QString &key, const QVariant &v, double &out)
{
    if (!IsNumber(v))
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return false;
    const NumberRange *r = RangeOf(key);
    out = r ? std::min(std::max(d, r->low), r->high) : d;
    if (r && r->integer)
        out = std::round(out);
    return true;
}

} // namespace

void AdjustImageDialog::LoadPresets()
{
    if (presets.builtIn.Load(QString::fromLatin1(kBuiltInPresets))
        && presets.builtIn.Root.userType() == QMetaType::QVariantMap) {
        presets.builtInPresets = presets.builtIn.Root.toMap();
    } else {
        qCDebug(lcKerfXpert) << "Failed to load Image Presets.";
        qCDebug(lcKerfXpert) << presets.builtIn.Error;
    }
    const QString path = ImagePresetsFile();
    presets.user.Path = path;
    if (!presets.user.Load(path) || presets.user.Root.userType() != QMetaType::QVariantMap)
        presets.user.Root = QVariantMap();
    presets.userPresets = presets.user.Root.toMap();
}

void AdjustImageDialog::FillPresetList()
{
    LoadPresets();
    cmbPreset->clear();
    cmbPreset->addItem(QString());
    cmbPreset->addItem(tr("-----Built-In Presets-----"), false);
    for (auto it = presets.builtInPresets.cbegin(); it != presets.builtInPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), true);
    cmbPreset->addItem(tr("-------User Presets-------"), false);
    for (auto it = presets.userPresets.cbegin(); it != presets.userPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), it.key());
    cmbPreset->setCurrentIndex(0);
}

bool AdjustImageDialog::SaveUserPresets()
{
    presets.user.Root = presets.userPresets;
    return presets.user.Save(ImagePresetsFile());
}

bool AdjustImageDialog::ValidPresetFile(const QVariant &root, QString &why)
{
    if (root.userType() != QMetaType::QVariantMap) {
        why = tr("Image preset import data is invalid.");
        return false;
    }
    const QVariantMap map = root.toMap();
    if (map.isEmpty()) {
        why = tr("No data found in preset import file.");
        return false;
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().userType() != QMetaType::QVariantMap) {
            why = tr("Image preset import data is invalid.");
            return false;
        }
        const QVariantMap preset = it.value().toMap();
        for (auto m = preset.cbegin(); m != preset.cend(); ++m) {
            const int field = SaveImagePresetDialog::FieldOfKey(m.key());
            double d = 0;
            bool ok = true;
            if (field == SaveImagePresetDialog::ImgMode)
                ok = m.value().userType() == QMetaType::QString;
            else if (field == SaveImagePresetDialog::Negative)
                ok = m.value().userType() == QMetaType::Bool;
            else if (field >= 0)
                ok = NumberOf(m.key(), m.value(), d);
            if (!ok) {
                why = tr("Image preset import data is invalid.");
                return false;
            }
        }
    }
    return true;
}

void AdjustImageDialog::ApplyPreset(const QVariantMap &preset)
{
    CutSetting *layer = WorkLayer();
    BitmapShape *b = WorkBitmap();
    if (!layer || !b)
        return;
    const bool isLinked = layer->ResolveLibraryLink();
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &v = it.value();
        double d = 0;
        if (!isLinked) {
            if (key == QLatin1String("ImgMode") && v.userType() == QMetaType::QString)
                layer->ditherMode = DitherModeFromName(v.toString());
            else if (key == QLatin1String("Negative") && v.userType() == QMetaType::Bool)
                layer->negative = v.toBool();
            else if (key == QLatin1String("HalftoneCells") && NumberOf(key, v, d))
                layer->cellsPerInch = float(d);
            else if (key == QLatin1String("HalftoneAngle") && NumberOf(key, v, d))
                layer->halftoneAngle = float(d);
            else if (key == QLatin1String("ImgInterval") && NumberOf(key, v, d))
                layer->Primary().interval = float(d);
        }
        if (!NumberOf(key, v, d))
            continue;
        if (key == QLatin1String("Contrast"))
            b->contrast = float(d);
        else if (key == QLatin1String("Brightness"))
            b->brightness = float(d);
        else if (key == QLatin1String("EnhanceAmount"))
            b->enhanceAmount = float(d);
        else if (key == QLatin1String("Gamma"))
            b->gamma = float(d);
        else if (key == QLatin1String("EnhanceRadius"))
            b->enhanceRadius = qint32(d);
    }
    LoadFromCutSetting();
    b->adjustDirty = b->blurDirty = b->previewDirty = true;
    b->SetFormMarks();
    b->MarkChanged();
    b->NotifyOwner();
    UpdatePreview(false, true, false);
}

QVariantMap AdjustImageDialog::PresetFromCurrent(const QList<int> &fields) const
{
    QVariantMap preset;
    const CutSetting *layer = WorkLayer();
    const BitmapShape *b = WorkBitmap();
    if (!layer || !b)
        return preset;
    QList<int> sorted = fields;
    std::sort(sorted.begin(), sorted.end());
    for (int f : sorted) {
        QVariant v;
        switch (f) {
        case SaveImagePresetDialog::ImgMode: v = DitherModeName(layer->ditherMode); break;
        case SaveImagePresetDialog::Negative: v = layer->negative; break;
        case SaveImagePresetDialog::HalftoneCells: v = double(layer->cellsPerInch); break;
        case SaveImagePresetDialog::HalftoneAngle: v = double(layer->halftoneAngle); break;
        case SaveImagePresetDialog::ImgInterval: v = double(layer->Primary().interval); break;
        case SaveImagePresetDialog::Contrast: v = double(b->contrast); break;
        case SaveImagePresetDialog::EnhanceRadius: v = int(b->enhanceRadius); break;
        case SaveImagePresetDialog::Brightness: v = double(b->brightness); break;
        case SaveImagePresetDialog::EnhanceAmount: v = double(b->enhanceAmount); break;
        case SaveImagePresetDialog::Gamma: v = double(b->gamma); break;
        default: continue;
        }
        preset.insert(SaveImagePresetDialog::FieldKey(f), v);
    }
    return preset;
}

void AdjustImageDialog::on_cmbPreset_activated(int index)
{
    const QVariant data = cmbPreset->itemData(index);
    QVariant preset;
    if (data.userType() == QMetaType::Bool && data.toBool())
        preset = presets.builtInPresets.value(cmbPreset->itemText(index));
    else if (data.userType() == QMetaType::QString)
        preset = presets.userPresets.value(data.toString());
    if (preset.userType() != QMetaType::QVariantMap)
        return;
    ApplyPreset(preset.toMap());
}

void AdjustImageDialog::on_pbSavePreset_clicked()
{
    const int index = cmbPreset->currentIndex();
    const QVariant data = cmbPreset->itemData(index);
    QString proposed;
    QVariantMap base;
    if (data.userType() == QMetaType::QString) {
        proposed = data.toString();
        base = presets.userPresets.value(proposed).toMap();
    } else if (data.userType() == QMetaType::Bool && data.toBool()) {
        base = presets.builtInPresets.value(cmbPreset->itemText(index)).toMap();
        proposed = cmbPreset->itemText(index) + tr(" (copy)");
    }
    QList<int> fields;
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        const int f = SaveImagePresetDialog::FieldOfKey(it.key());
        if (f >= 0)
            fields << f;
    }
    if (base.isEmpty())
        fields = SaveImagePresetDialog::AllFields();
    SaveImagePresetDialog dialog(this);
    dialog.SetUp(proposed, fields, presets.builtInPresets.keys(), presets.userPresets.keys());
    const bool accepted = runSaveDialog ? runSaveDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    presets.userPresets[dialog.presetName] = PresetFromCurrent(dialog.selectedFields);
    SaveUserPresets();
    FillPresetList();
    for (int i = 0; i < cmbPreset->count(); ++i) {
        const QVariant d = cmbPreset->itemData(i);
        if (d.userType() == QMetaType::QString && d.toString() == dialog.presetName) {
            cmbPreset->setCurrentIndex(i);
            break;
        }
    }
}

void AdjustImageDialog::on_pbDeletePreset_clicked()
{
    const QVariant data = cmbPreset->currentData();
    if (data.userType() != QMetaType::QString || !presets.userPresets.contains(data.toString()))
        return;
    const QString name = data.toString();
    if (!AskYesNo(tr("Delete Image Preset"), tr("Are you sure you want to delete the preset \"%1\"?").arg(name),
                  true, false))
        return;
    presets.userPresets.remove(name);
    SaveUserPresets();
    FillPresetList();
}

QString AdjustImageDialog::ChooseFile(const QString &caption, bool save)
{
    if (chooseFile)
        return chooseFile(caption, save);
    Prefs *prefs = Prefs::Singleton();
    QString folder = prefs ? prefs->LastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsFolder();
    int filter = 0;
    const QStringList filters{tr("%1 Image Presets (%2)")
                                  .arg(QStringLiteral("KerfXpert"), QStringLiteral("*.") + ImagePresetExtension())};
    const QStringList chosen = ExternalFileDialog(this, caption, filters, filter, folder,
                                                  save ? FileDialogMode::SaveFile : FileDialogMode::OpenFile);
    return chosen.isEmpty() ? QString() : chosen.first();
}

void AdjustImageDialog::on_pbExport_clicked()
{
    if (presets.userPresets.isEmpty())
        return;
    const QVariant current = cmbPreset->currentData();
    QStringList check;
    if (current.userType() == QMetaType::QString && presets.userPresets.contains(current.toString()))
        check << current.toString();
    PresetExportChooserDialog chooser(tr("Export Image Presets"), presets.userPresets.keys(),
                                      PresetExportChooserDialog::Export, check, this);
    const bool accepted = runChooser ? runChooser(chooser) : chooser.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    const QString path = ChooseFile(tr("Export Image Presets"), true);
    if (path.isEmpty())
        return;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    QVariantMap out;
    for (const QString &name : chooser.CheckedNames())
        if (presets.userPresets.contains(name))
            out.insert(name, presets.userPresets.value(name));
    JsonFile file(out);
    if (!file.Save(path))
        AskYesNo(tr("Error exporting presets"), file.Error, false, true);
}

void AdjustImageDialog::on_pbImport_clicked()
{
    const QString path = ChooseFile(tr("Import Image Presets"), false);
    if (path.isEmpty())
        return;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    JsonFile file(QVariantMap{});
    if (!file.Load(path)) {
        AskYesNo(tr("Error importing presets"), file.Error, false, true);
        return;
    }
    QString why;
    if (!ValidPresetFile(file.Root, why)) {
        AskYesNo(tr("Error importing presets"), why, false, true);
        return;
    }
    const QVariantMap map = file.Root.toMap();
    QStringList names = map.keys();
    if (names.size() > 1) {
        PresetExportChooserDialog chooser(tr("Import Image Presets"), names, PresetExportChooserDialog::Import,
                                          names, this);
        const bool accepted = runChooser ? runChooser(chooser) : chooser.exec() == QDialog::Accepted;
        if (!accepted)
            return;
        names = chooser.CheckedNames();
    }
    int taken = 0;
    for (const QString &name : names) {
        if (!map.contains(name))
            continue;
        QString target = name;
        if (presets.userPresets.contains(name))
            target = QStringLiteral("%1 (%2)").arg(name, QDateTime::currentDateTime().toString(QStringLiteral("MMM d, hh:mm:ss")));
        presets.userPresets[target] = map.value(name);
        ++taken;
    }
    if (taken) {
        SaveUserPresets();
        FillPresetList();
    }
}
