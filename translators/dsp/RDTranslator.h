#pragma once

#include "translators/Translator.h"

#include <QtGlobal>

#include <map>

// Reads the unscrambled bytes of a Ruida job file; reads past the end give 0.
class RdByteReader
{
public:
    void Clear();
    void Init(const quint8 *bytes, qint32 count);
    quint8 ReadByte();
    quint8 PeekByte(int n) const;
    // Five bytes of seven bits each, most significant first.
    qint32 ReadAbs();
    // Two bytes of seven bits: a 14-bit two's-complement value.
    qint16 ReadRel();
    bool AtEnd() const { return position >= size; }

    const quint8 *data = nullptr;
    qint32 size = 0;
    qint32 position = 0;
};

// Reads Ruida job files back into artwork: moves and cuts, one path per layer section,
// the layer chosen by the section's colour. Settings are skipped.
class RDTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("Ruida UFile"); }
    Shape *Import(const char *data, qint64 length) override;

    std::map<quint8, QRgb> layerColours;
};
