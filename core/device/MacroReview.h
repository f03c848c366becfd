#pragma once

#include <QByteArray>
#include <QString>

class DeviceProfile;

// Console macros that arrived in an imported device file run only after the user has seen
// their text once. The mark is the profile setting "<macro>_Review" (true).
void MarkImportedMacrosForReview(DeviceProfile &profile);
// True when the macro may run: not marked, or the user accepted its text now (which
// clears the mark).
bool ConfirmMacroReviewed(DeviceProfile &profile, const QByteArray &name, const QString &content);
void MarkMacroReviewed(DeviceProfile &profile, const QByteArray &name);
