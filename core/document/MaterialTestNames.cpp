/*
 * Defines two constant integer-keyed tables, one of display names that pass through translation
 * and one of key endings that do not.
 */
#include "core/document/MaterialTestNames.h"

#include <QCoreApplication>

// Filled before main runs, so the names keep their untranslated texts.
const QMap<int, QString> MaterialTestParamNames = {
    {0, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Speed"))},
    {1, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Power"))},
    {2, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Interval"))},
    {3, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Passes"))},
    {4, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Frequency"))},
    {5, QCoreApplication::translate("MaterialTest", QT_TRANSLATE_NOOP("MaterialTest", "Q-Pulse"))},
};

// Plain literals, because a key must read the same in every language; index 2 put into "X%1" gives
// "XMin".
const QMap<int, QString> MaterialTestKeySuffixes = {
    {0, QStringLiteral("Count")}, {1, QStringLiteral("Param")}, {2, QStringLiteral("Min")},
    {3, QStringLiteral("Max")},   {4, QStringLiteral("Size")},
};
