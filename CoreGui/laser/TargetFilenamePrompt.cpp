/*
 * Asks for the target name through one process-wide handler and hands the answer back only when it
 * is accepted.
 */
#include "CoreGui/laser/TargetFilenamePrompt.h"

#include <QCoreApplication>

namespace {
TargetFilenamePromptHandler &Handler()
{
    static TargetFilenamePromptHandler handler;
    return handler;
}
} // namespace

void SetTargetFilenamePromptHandler(TargetFilenamePromptHandler handler)
{
    Handler() = std::move(handler);
}

bool PromptTargetFilename(Protocol *, const QString &title, const QString &label,
                          int maximumLength, QByteArray &name, bool &overwrite,
                          bool overwriteEnabled)
{
    // The handler edits copies, so whatever it changed before a cancel never reaches the caller.
    QByteArray edited = name;
    bool box = overwrite;
    if (Handler()) {
        if (!Handler()(title, label, maximumLength, edited, box, overwriteEnabled))
            return false;
    }
    // The line edit takes no more than the maximum.
    if (maximumLength >= 0 && edited.size() > maximumLength)
        edited.truncate(maximumLength);
    // The name is already cut here; a negative maximum means no limit.
    name = edited;
    // With the box disabled the caller's value stays, whatever the handler put in box.
    overwrite = overwriteEnabled ? box : overwrite;
    return true;
}

QString TargetFilenameOverwriteTip()
{
    return QCoreApplication::translate("GetTargetFilenameDialog",
                                       "KerfXpert can't check existing files in your machine's memory.");
}
