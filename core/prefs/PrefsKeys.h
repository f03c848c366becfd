#pragma once

#include "core/prefs/Prefs.h"

#include <QString>

// File keys of the plain members of Prefs, one table per member type. The members with
// rules of their own (units, the handle flags, LoadDefaultCutLayers, EnableRTL, the lists,
// WindowState, the fonts and the devices) are not in these tables.
namespace PrefsKeys {

template <typename T>
struct Entry
{
    const char *key;
    T Prefs::*member;
};

extern const Entry<bool> BoolKeys[];
extern const int BoolKeyCount;
extern const Entry<int> IntKeys[];
extern const int IntKeyCount;
extern const Entry<float> FloatKeys[];
extern const int FloatKeyCount;
extern const Entry<QString> StringKeys[];
extern const int StringKeyCount;

// The drag-handle flags, stored only while SaveDragHandleStates is set.
extern const Entry<bool> HandleKeys[4];

} // namespace PrefsKeys
