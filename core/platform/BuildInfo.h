#pragma once

#include <QString>

namespace BuildInfo {

// The program's build time (UTC seconds), shown in the about box and the support data and
// compared with a release's date by the update check.
constexpr quint32 BuildTime = 1714458912u;

// The build time in local time as "ddd yyyy-MM-dd @ hh:mm" (English day names).
QString BuildTimeText();

} // namespace BuildInfo
