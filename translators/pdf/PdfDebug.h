#pragma once

#include <QByteArray>

// One line of the debug log, written only while debug logging is on.
void PdfDebug(const QByteArray &text);
