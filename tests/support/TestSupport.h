#pragma once

#include <QString>

namespace kxtest {

// Root of the throw-away folder that the test run uses as home, settings and data folders.
QString SandboxRoot();

// A fresh empty folder below the sandbox root, unique per call.
QString MakeTempFolder(const QString &tag = QStringLiteral("tmp"));

// Path of a fixture file in the test folder's "data" directory.
QString FixturePath(const char *dataDir, const QString &name);

} // namespace kxtest
