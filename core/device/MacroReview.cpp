/*
 * Holds back imported console macros through a flag in the device's settings, which is set on
 * import and removed once the user accepts the text.
 */
#include "core/device/MacroReview.h"

#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"

#include <QCoreApplication>

namespace {

constexpr int kMacroCount = 6;

// "Macro0" gives "Macro0_Review", next to its text in "Macro0_Content".
QByteArray ReviewKey(const QByteArray &name) { return name + "_Review"; }

} // namespace

void MarkImportedMacrosForReview(DeviceProfile &profile)
{
    for (int i = 0; i < kMacroCount; ++i) {
        const QByteArray name = "Macro" + QByteArray::number(i);
        QString content;
        // Blank macros get no mark.
        if (profile.GetString((name + "_Content").constData(), content) && !content.trimmed().isEmpty())
            profile.SetBool(ReviewKey(name).constData(), true);
    }
}

bool ConfirmMacroReviewed(DeviceProfile &profile, const QByteArray &name, const QString &content)
{
    bool pending = false;
    // A mark that is absent, false or not a boolean means no question is asked.
    if (!profile.GetBool(ReviewKey(name).constData(), pending) || !pending)
        return true;
    const QString text = QCoreApplication::translate("ConsoleWidget",
        "This macro came with an imported device file. It sends this to the laser exactly as written:\n\n%1\nRun it?")
        .arg(content);
    if (!AskYesNo(QCoreApplication::translate("ConsoleWidget", "Run macro?"), text, true, false))
        return false;
    // Cleared only after a yes; a refusal keeps the mark, so the next run asks again.
    MarkMacroReviewed(profile, name);
    return true;
}

void MarkMacroReviewed(DeviceProfile &profile, const QByteArray &name)
{
    profile.RemoveKey(ReviewKey(name).constData());
}
