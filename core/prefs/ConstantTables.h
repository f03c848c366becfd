#pragma once

// Constants shared across the program: texts, style sheets, lookup maps and dash patterns.
// Each is built on first use and never changes.

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// 2 * acos(0).
constexpr double Pi = 3.14159265358979323846;

// Preference profiles: DefaultProfileKey, DefaultProfileName, DefaultProfileIcon and
// ShowAtStartKey live with the profile service.
#include "core/platform/Profiles.h"

// Character sets of the G-code template engine.
const QString &TemplateLetters();
const QString &TemplatePatternPrefix(); // "([\" followed by TemplateLetters
const QString &TemplateNumberChars();
const QString &TemplateNameChars();

// Keys a settings-bundle manifest row copies: string members, then number members.
const QStringList &BundleManifestTextKeys();
const QStringList &BundleManifestNumberKeys();

// Style sheets.
const QString &MainStyleSheet();
// MainStyleSheet with the font-scale rules for widgets and menus appended (sizes with up to
// six significant digits).
QString MainStyleSheetWithFontSizes(double widgetPixels, double menuPixels);
const QString &KeyEditFocusStyle();
// Check boxes drawn as on/off switches (16 x 16 indicator, greyed when disabled).
const QString &SwitchStyleSheet();
const QString &KeyEditNormalStyle();

// Dash patterns of the design canvas (QPen::setDashPattern).
const QVector<double> &DashContrast();
const QVector<double> &DashToolLayer();
const QVector<double> &DashToolLayerAlt();
const QVector<double> &DashMarked();
const QVector<double> &DashMarkedAlt();
// Pattern of a marked outline: tool layers (mode 5) and other layers, by the call's state bit.
const QVector<double> &MarkedOutlineDash(int layerMode, bool stateBit);
// Pen colour of the contrast outline: white on dark layer colours (HSV value <= 80).
QColor ContrastOutlineColor(const QColor &layerColor);

// Galvo laser tables.
const QMap<int, QString> &GalvoLaserTypeNames();
const QMap<int, bool> &GalvoFiberTypeSupported();
// Fibre source index to name (the device settings and the EZCad import list them).
const QMap<int, QString> &GalvoFiberSourceNames();
const QMap<int, int> &EzcadLaserTypeMap();
const QMap<int, int> &EzcadFiberTypeMap();
// EZCad values converted through their maps; -1 for a value that is not a key.
int EzcadLaserType(int ezcadValue);
int EzcadFiberType(int ezcadValue);
// The import's report for a known but unsupported laser type, with %1 to fill in.
const QString &UnsupportedLaserTypeText();
