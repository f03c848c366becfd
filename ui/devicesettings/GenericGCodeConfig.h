#pragma once

#include <QWidget>

class DeviceProfile;
class Protocol_GCode_Generic;

// The settings page of a template-driven G-code device: its flavour, options, comment
// characters and the text of every G-code block.
class GenericGCodeConfig : public QWidget
{
    Q_OBJECT
public:
    explicit GenericGCodeConfig(QWidget *parent = nullptr);
    ~GenericGCodeConfig() override;

    // Set by the host before LoadSettings; neither is owned.
    DeviceProfile *device = nullptr;
    Protocol_GCode_Generic *protocol = nullptr;

    void LoadSettings();
    void SaveSettings();
    // Empty when the page may be stored; otherwise the reason it may not, which the host
    // shows while keeping its dialog open.
    QString StoreRefusal() const;
};
