#include "ui/devicesettings/GenericGCodeConfig.h"

GenericGCodeConfig::GenericGCodeConfig(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GenericGCodeConfig"));
}

GenericGCodeConfig::~GenericGCodeConfig() = default;

void GenericGCodeConfig::LoadSettings() {}

void GenericGCodeConfig::SaveSettings() {}

QString GenericGCodeConfig::StoreRefusal() const { return {}; }
