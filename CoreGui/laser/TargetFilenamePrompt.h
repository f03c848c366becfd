#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class Protocol;

// The question for the name a job is stored under in a controller's memory. The user
// interface installs the dialog; without one (tests, headless runs) the proposed name is
// taken as it stands, cut to the maximum length.
using TargetFilenamePromptHandler =
    std::function<bool(const QString &title, const QString &label, int maximumLength,
                       QByteArray &name, bool &overwrite, bool overwriteEnabled)>;
void SetTargetFilenamePromptHandler(TargetFilenamePromptHandler handler);

// OK: true with the edited name (Latin-1) and the overwrite box. Cancel: false, both
// untouched. overwriteEnabled false shows the box checked-as-given and disabled.
bool PromptTargetFilename(Protocol *protocol, const QString &title, const QString &label,
                          int maximumLength, QByteArray &name, bool &overwrite,
                          bool overwriteEnabled);

// Tool tip of the disabled overwrite box.
QString TargetFilenameOverwriteTip();
