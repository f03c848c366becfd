#include "CoreGui/laser/DeviceLibrary.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>

namespace {

QString ConfigName(const QJsonObject &config)
{
    return config.value(QLatin1String("Name")).toString();
}

void SplitAt(const QString &path, QString &family, QString &model)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    family = parts.value(0);
    model = parts.size() > 1 ? parts[1] : QString();
}

} // namespace

void DeviceCard::SplitPath(DeviceCard &card)
{
    const QStringList parts = card.path.split(QLatin1Char('/'));
    card.familyPart = parts.value(0);
    if (parts.size() > 1)
        card.modelPart = parts[1];
}

bool DeviceLibrary::FindPath(const DeviceLibrary &library, const QString &path,
                             DeviceModelEntry &family, DeviceListEntry &model)
{
    QString familyText, modelText;
    SplitAt(path, familyText, modelText);
    bool found = false;
    family = FindFamily(library, familyText, found);
    if (modelText.isEmpty())
        return true;
    if (family.models.isEmpty())
        return false;
    auto it = family.models.constFind(modelText);
    if (it == family.models.cend())
        return false;
    model = it.value();
    return true;
}

DeviceModelEntry DeviceLibrary::FindFamily(const DeviceLibrary &library, const QString &name,
                                           bool &found)
{
    found = library.contains(name);
    return library.value(name);
}

ProtocolDescriptor *DeviceLibrary::FindDescriptorForDevice(const DeviceLibrary &library,
                                                           const QString &familyText,
                                                           const QString &modelText)
{
    QString typeName = familyText;
    const QString path = modelText.isEmpty() ? familyText : familyText + QLatin1Char('/') + modelText;
    DeviceModelEntry family;
    DeviceListEntry model;
    if (FindPath(library, path, family, model) && family.valid) {
        if (model.valid && model.config.contains(QLatin1String("Name")))
            typeName = ConfigName(model.config);
        else if (family.config.contains(QLatin1String("Name")))
            typeName = ConfigName(family.config);
    }
    return ProtocolDescriptor::FindByName(typeName);
}

void DeviceLibrary::ResolvePath(const DeviceLibrary &library, DeviceCard &card)
{
    for (auto f = library.cbegin(); f != library.cend(); ++f) {
        if (ConfigName(f->config) == card.Name) {
            card.path = card.Name;
        } else {
            for (auto m = f->models.cbegin(); m != f->models.cend(); ++m) {
                if (ConfigName(m->config) == card.Name) {
                    card.path = f.key() + QLatin1Char('/') + m.key();
                    break;
                }
            }
        }
        DeviceCard::SplitPath(card);
    }
}

void DeviceLibrary::CardFromProfile(const DeviceLibrary &, DeviceProfile *profile,
                                    DeviceCard &card)
{
    if (!profile)
        return;
    profile->WriteJson(card.storedJson, false);
    card.path = profile->ProfilePath;
    DeviceCard::SplitPath(card);
    card.Name = profile->Name;
    card.path = card.Name;
    card.GUID = profile->GUID;
    card.DisplayName = profile->DisplayName;
    card.connectionKind = profile->ConnectionType;
    card.Info = profile->Info;
    card.Width = profile->Width;
    card.Height = profile->Height;
    card.MirrorX = profile->MirrorX;
    card.MirrorY = profile->MirrorY;
    card.HomeOnStartup = profile->HomeOnStartup;
    for (auto it = profile->Settings.constBegin(); it != profile->Settings.constEnd(); ++it)
        card.Settings.insert(it.key(), it.value());
}

bool DeviceLibrary::ProfileFromCard(const DeviceLibrary &library, DeviceCard card,
                                    DeviceProfile *profile, bool useLibrary)
{
    if (!profile) {
        DeviceCard::Release(card);
        return false;
    }
    if (!card.storedJson.isEmpty())
        profile->ReadJson(card.storedJson);
    DeviceModelEntry family;
    DeviceListEntry model;
    if (useLibrary && !card.path.isEmpty() && FindPath(library, card.path, family, model)) {
        if (family.valid)
            profile->ReadJson(family.config);
        if (model.valid)
            profile->ReadJson(model.config);
    }
    profile->ProfilePath = card.path;
    profile->SplitProfilePath();
    profile->Name = card.Name;
    profile->GUID = card.GUID;
    if (!card.DisplayName.isEmpty())
        profile->DisplayName = card.DisplayName;
    profile->ConnectionType = card.connectionKind;
    if (!card.Info.isEmpty())
        profile->Info = card.Info;
    profile->Width = card.Width;
    profile->Height = card.Height;
    profile->MirrorX = card.MirrorX;
    profile->MirrorY = card.MirrorY;
    profile->HomeOnStartup = card.HomeOnStartup;
    for (auto it = card.Settings.constBegin(); it != card.Settings.constEnd(); ++it)
        profile->Settings.insert(it.key(), it.value());
    DeviceCard::Release(card);
    return true;
}

bool DeviceLibrary::ApplyModel(const DeviceLibrary &library, DeviceCard &card,
                               DeviceModelEntry family, DeviceListEntry model,
                               bool keepUserFields)
{
    const DeviceCard kept = card;
    DeviceProfile profile;
    if (!ProfileFromCard(library, card, &profile, true))
        return false;
    if (family.valid)
        profile.ReadJson(family.config);
    if (model.valid)
        profile.ReadJson(model.config);
    CardFromProfile(library, &profile, card);
    if (keepUserFields) {
        card.DisplayName = kept.DisplayName;
        card.Width = kept.Width;
        card.Height = kept.Height;
        card.MirrorX = kept.MirrorX;
        card.MirrorY = kept.MirrorY;
        card.Info = kept.Info;
        card.HomeOnStartup = kept.HomeOnStartup;
    }
    return true;
}

bool DeviceLibrary::ExportTypeDefaults(const QString &path)
{
    QJsonObject root;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d; d = d->Next()) {
        DeviceProfile profile = DeviceProfile::FromDescriptor(*d);
        QJsonObject config;
        profile.WriteJson(config, true);
        root.insert(d->name, QJsonObject{{QStringLiteral("config"), config}});
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the target and moved over it once whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Couldn't open devices for writing";
        return false;
    }
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    return file.write(bytes) == bytes.size() && file.commit();
}
