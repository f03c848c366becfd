#pragma once

#include <QString>

// Whether a three-part version stamp ("0.9.17") is at least the reference; parts compare
// as numbers (0.10.0 is after 0.9.17), a part that is no number counts as 0, and stamps
// of another shape than three parts give false.
bool IsVersionAtLeast(const QString &version, const QString &reference);
