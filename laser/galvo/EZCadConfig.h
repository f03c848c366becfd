#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class DeviceProfile;

// One EZCad key's counterpart among the galvo device keys.
struct EZCadKeyInfo
{
    QByteArray deviceKey;
    int type = 1; // 0 bool, 1 float, 2 integer, 3 text
    QString unit;
    QString label;
};

// An EZCad marking configuration ("markcfg*") and the parameter library beside it, read
// into a values map and turned into galvo device settings, with a summary for the
// new-device wizard. Built for one import and discarded; only the copied correction
// file stays.
class EZCadConfig
{
public:
    explicit EZCadConfig(const QString &configPath);

    // Reads the configuration and the parameter library into values; false (with a line
    // in the debug log and, for an oversized file, lastError) when it is no configuration.
    bool ImportEZCadConfig();
    // Checks the correction file the values name and copies it into the settings folder.
    void LoadCorrectionFile();
    QString SummaryHtml();
    void ApplyTo(DeviceProfile &profile) const;

    QVariant ConvertValue(const QVariant &value, const EZCadKeyInfo &info) const;
    QString DescribeValue(const QVariant &value, const EZCadKeyInfo &info);
    void ApplyValue(const QVariant &value, const EZCadKeyInfo &info, DeviceProfile &profile) const;

    static const QMap<QString, EZCadKeyInfo> &KeyTable();
    static const QStringList &SummaryKeys();
    // Configuration and parameter library files are read only up to this size.
    static constexpr qint64 MaxTextFileSize = 1 << 20;

    bool isCO2 = false, isUV = false;
    QString configPath;
    QString paramLibPath;
    QString sectionHeader;
    QMap<QString, QVariant> values;
    QString errors;
    QString corNotes;
    bool corEnabled = false, corInvalid = false, corReady = false;
    bool corTooLarge = false; // over the size a correction file's tables are read from
    QString corFileName;
    QString corSourcePath;
    QString corCopyPath;
    float corFieldSize = 0.0f;
    QString lastError; // a reason the user can read when the import refused a file

private:
    void ReadParamLibrary();
};
