#pragma once

#include "translators/Translator.h"

// Imports the shapes of a project file (or a shapes-only document) as one group, without
// opening the file as the document.
class KXPTTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("KXPT"); }
    Shape *Import(const char *data, qint64 length) override;

    QString error; // why the last import gave nothing
};
