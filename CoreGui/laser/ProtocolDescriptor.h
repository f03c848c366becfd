#pragma once

#include "core/base/MinList.h"

#include <QString>
#include <QVector>

class Protocol;

// One size a device type offers in the new-device wizard.
struct SizePreset
{
    QString name;
    float width = 0.0f;
    float height = 0.0f;
};

// One registered device type: what the wizard offers and the defaults a new device of the
// type gets, and the factory of its protocol. Registered once, in a fixed order, and kept
// for the whole run.
class ProtocolDescriptor : public MinNode
{
public:
    using Factory = Protocol *(*)();

    ProtocolDescriptor(const QString &name, const QString &logo, const QVector<int> &kinds,
                       Factory factory);
    ~ProtocolDescriptor() override;
    ProtocolDescriptor(const ProtocolDescriptor &) = delete;
    ProtocolDescriptor &operator=(const ProtocolDescriptor &) = delete;

    QString name;
    QString logo;              // resource path
    QVector<int> connectionKinds; // in order of preference
    QString description;       // translated, context "Protocol"
    bool listed = true;        // offered in the new-device wizard
    float defaultWidth = 0.0f; // 0: no default
    float defaultHeight = 0.0f;
    float finishX = 0.0f;
    float finishY = 0.0f;
    QVector<SizePreset> sizePresets;
    bool hasDefaultOrigin = false;
    bool originChangeable = true;
    bool originRight = false;
    bool originRear = false;
    bool sizeFixed = false;
    bool autoHomeOffered = false;
    bool autoHomeDefault = true;
    bool zOffered = true;
    bool zDefault = false;
    Factory factory = nullptr; // null while the type's protocol is not available
    bool isDSP = false;
    bool isGalvo = false;

    // "DSP", else "Galvo", else "GCode".
    QString FamilyLabel() const;

    // The registered types, in registration order (filled on first use).
    static MinList &Registry();
    static ProtocolDescriptor *First();
    ProtocolDescriptor *Next() const { return static_cast<ProtocolDescriptor *>(next); }
    // Exact, case-sensitive match; null when none.
    static ProtocolDescriptor *FindByName(const QString &name);
    // Installs the factory of a registered type whose protocol lives in a library above this
    // one (the DSP and galvo protocols); false for an unknown name.
    static bool SetFactory(const QString &name, Factory factory);
};

// A new protocol of the named type, owned by the caller; null for an unknown name (or a
// type whose protocol is not available).
Protocol *CreateProtocolByName(const QString &name);
