#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>

class GCodeTemplateEngine;

// Connection settings of one G-code flavour.
struct GCodeFlavorSettings
{
    bool AllowComms = false;
    bool DwellIsMilliseconds = false;
    bool UseHardwareFlow = false;
    bool EnableDTR = false;
    bool IsTextBased = false;
    qint32 S_Scale = 0;
    qint32 BaudRate = 0;
    qint32 TransferMode = 0;
    qint32 TargetBufferSize = 0;
};

// Whether a flavour drives the laser with variable power by default: all but "grbl_m3" (2),
// ids outside the built-in ones included.
inline bool GCodeFlavorHasVariablePower(int flavorId)
{
    return flavorId != 2;
}

// The built-in G-code flavours: their settings and block templates, read from two resource
// files with inheritance resolved, handed with the device's own overrides to the engine.
class GCodeProfileSet
{
public:
    struct Record
    {
        qint32 parent = 0;
        QMap<QString, QVariant> values; // settings: key -> value; blocks: name -> text
    };

    explicit GCodeProfileSet(GCodeTemplateEngine &engine);

    void LoadDefaults();
    void ApplyFlavor(bool defaultsOnly);
    QString FlavorKey(int index) const;
    QString FlavorLabel(int index) const;
    // The connection settings of a flavour; those of base for an unknown one, and when
    // neither is known a record with only AllowComms set.
    GCodeFlavorSettings FlavorDefaults(int index) const;
    // The index of a flavour key; 0 (base) for any other text.
    int FlavorIndex(const QString &key) const { return keyToIndex.value(key, 0); }
    // The resolved blocks of a flavour (after ApplyFlavor).
    QMap<QString, QString> ResolvedBlocks(int index) const;

    qint32 currentFlavor = 0;
    QMap<QString, QVariant> blockOverrides;
    QMap<int, GCodeFlavorSettings> flavorSettings;

    // The resources the set reads; tests point them elsewhere.
    QString profilesPath = QStringLiteral(":/res/configs/generic_gcode_profiles.json");
    QString defaultsPath = QStringLiteral(":/res/configs/generic_gcode_defaults.json");
    void ReadProfiles();

private:
    // Each flavour the document names, in key order, with its parent and its part object.
    template <class F>
    void ForEachFlavor(const QJsonObject &doc, const char *part, F &&take) const;
    // Merges each record with its resolved parent; a parent chain that loops is cut at base.
    void Resolve(QMap<int, Record> &records, QMap<int, bool> &marks, bool blocks);
    void ResolveOne(int index, QMap<int, Record> &records, QMap<int, bool> &marks, bool blocks,
                    int depth);

    GCodeTemplateEngine &engine;
    QMap<int, Record> rawBlocks, resolvedBlocks, rawSettings, resolvedSettings;
    QMap<int, bool> settingsResolved, blocksResolved;
    QMap<QString, int> keyToIndex;
    QMap<int, QString> indexToLabel, indexToKey;
};
