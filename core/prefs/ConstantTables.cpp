/*
 * Provides the program's fixed texts, style sheets, dash patterns and laser tables. Each accessor
 * builds its value in a function-local static on the first call and returns a reference to it, so
 * callers share one object and the order of static initialisation does not matter. The helpers at
 * the top assemble style sheets and maps; a few functions at the end look values up or choose
 * between tables.
 */
#include "core/prefs/ConstantTables.h"

#include <QObject>

#include <initializer_list>
#include <utility>

namespace {

// Ends every entry with a newline, the last one included, so MainStyleSheetWithFontSizes can
// append its rules directly. Adjacent literals without a comma between them form a single entry.
QString JoinedLines(std::initializer_list<const char *> lines)
{
    QString text;
    for (const char *line : lines) {
        text += QLatin1String(line);
        text += QLatin1Char('\n');
    }
    return text;
}

// Callers name V explicitly because it cannot be deduced from nested braces. If a key appears
// twice, the later pair wins.
template <typename V>
QMap<int, V> MapOf(std::initializer_list<std::pair<int, V>> pairs)
{
    QMap<int, V> map;
    for (const auto &p : pairs)
        map.insert(p.first, p.second);
    return map;
}

constexpr int kToolLayerMode = 5;
constexpr int kDarkValueLimit = 80;

} // namespace

const QString &TemplateLetters()
{
    static const QString s = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return s;
}

const QString &TemplatePatternPrefix()
{
    static const QString s = QStringLiteral("([\\") + TemplateLetters();
    return s;
}

const QString &TemplateNumberChars()
{
    static const QString s = QStringLiteral("-+.0123456789");
    return s;
}

const QString &TemplateNameChars()
{
    static const QString s = QStringLiteral("_abcdefghijklmnopqrstuvwxyz");
    return s;
}

const QStringList &BundleManifestTextKeys()
{
    static const QStringList keys = {
        QStringLiteral("action"), QStringLiteral("name"),      QStringLiteral("filename"),
        QStringLiteral("source"), QStringLiteral("group"),     QStringLiteral("icon"),
        QStringLiteral("link-name"), QStringLiteral("link-filename"),
    };
    return keys;
}

const QStringList &BundleManifestNumberKeys()
{
    static const QStringList keys = {QStringLiteral("size")};
    return keys;
}

// The disabled rules follow the hover and pressed ones, which are equally specific; in Qt style
// sheets the later rule then wins.
const QString &MainStyleSheet()
{
    static const QString s = JoinedLines({
        "QCheckBox{ min-height: 1.25em; }",
        "QCheckBox::indicator { width: 16px; height: 16px; }",
        "QCheckBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }",
        "QCheckBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); } ",
        "QCheckBox::indicator:checked:hover { image: url(:/res/icons/switch-on-128-g.png); }",
        "QCheckBox::indicator:unchecked:hover { image: url(:/res/icons/switch-off-128-r.png); }",
        "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }",
        "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }",
        "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }",
        "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }",
        "QGroupBox::indicator { width: 16px; height: 16px; }",
        "QGroupBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }",
        "QGroupBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }",
        "QDockWidget { color: white; }",
        "QDockWidget::title { ",
        "border: 1px rgb(100,20,20);",
        "text-align: left; ",
        "background:  qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0 rgb(0,0,0), "
        "stop: 0.6 rgb(190,50,50), stop: 1 rgb(220,120,50) ); ",
        "padding-left: 2px; ",
        "} ",
    });
    return s;
}

const QString &SwitchStyleSheet()
{
    static const QString s = JoinedLines({
        "QCheckBox::indicator { width: 16px; height: 16px; }",
        "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover,"
        " QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }",
        "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover,"
        " QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }",
        "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }",
        "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }",
    });
    return s;
}

// Six significant digits turn 13.33333333 into "13.3333".
QString MainStyleSheetWithFontSizes(double widgetPixels, double menuPixels)
{
    return MainStyleSheet()
           + QStringLiteral("QWidget, QStatusBar {font-size: %1px}\nQMenu {font-size: %2px}")
                 .arg(QString::number(widgetPixels, 'g', 6), QString::number(menuPixels, 'g', 6));
}

// Differs from KeyEditNormalStyle only in the background, so switching between them on focus does
// not change the field's size.
const QString &KeyEditFocusStyle()
{
    static const QString s = QStringLiteral(
        "QLineEdit { background: #c0ffc0; outline, border-color: #404040; border-width: 2px; padding: 1px; }");
    return s;
}

const QString &KeyEditNormalStyle()
{
    static const QString s =
        QStringLiteral("QLineEdit { outline, border-color: #404040; border-width: 2px; padding: 1px; }");
    return s;
}

// As in all these patterns, entries alternate dash and gap, and QPen measures them in pen widths,
// so the count must be even.
const QVector<double> &DashContrast()
{
    static const QVector<double> d = {20, 20};
    return d;
}

const QVector<double> &DashToolLayer()
{
    static const QVector<double> d = {3, 1};
    return d;
}

// One long dash and two short ones. The pattern repeats after 8 units, twice the 4 of
// DashToolLayer.
const QVector<double> &DashToolLayerAlt()
{
    static const QVector<double> d = {3, 1, 1, 1, 1, 1};
    return d;
}

const QVector<double> &DashMarked()
{
    static const QVector<double> d = {7.5, 2.5};
    return d;
}

// The proportions of DashToolLayerAlt scaled by 2.5, repeating after 20 units where DashMarked
// repeats after 10.
const QVector<double> &DashMarkedAlt()
{
    static const QVector<double> d = {7.5, 2.5, 2.5, 2.5, 2.5, 2.5};
    return d;
}

// Returns a reference to one of four shared patterns: mode 5 with the bit set gives {3, 1, 1, 1,
// 1, 1}, any other mode without it {7.5, 2.5}.
const QVector<double> &MarkedOutlineDash(int layerMode, bool stateBit)
{
    if (layerMode == kToolLayerMode)
        return stateBit ? DashToolLayerAlt() : DashToolLayer();
    return stateBit ? DashMarkedAlt() : DashMarked();
}

QColor ContrastOutlineColor(const QColor &layerColor)
{
    // The HSV value is the largest of red, green and blue, not the perceived brightness: (0, 0,
    // 80) gets white, (0, 0, 81) black, and pure blue with 255 also black.
    return layerColor.value() <= kDarkValueLimit ? QColor(Qt::white) : QColor(Qt::black);
}

const QMap<int, QString> &GalvoLaserTypeNames()
{
    static const QMap<int, QString> m = MapOf<QString>({
        {0, QStringLiteral("CO2")},
        {1, QStringLiteral("Fiber")},
        {2, QStringLiteral("UV/YAG")},
        {3, QStringLiteral("SPI")},
    });
    return m;
}

// Has an entry for each index in GalvoFiberSourceNames, 0 to 13, and only 0 to 3 are true. Extend
// both together.
const QMap<int, bool> &GalvoFiberTypeSupported()
{
    static const QMap<int, bool> m = [] {
        QMap<int, bool> map;
        for (int type = 0; type <= 13; ++type)
            map.insert(type, type <= 3);
        return map;
    }();
    return m;
}

const QMap<int, QString> &GalvoFiberSourceNames()
{
    static const QMap<int, QString> m = [] {
        // The position in the array is the key, so new names belong at the end; inserting one
        // earlier would renumber those after it.
        const char *names[] = {"RAYCUS",        "JPT",           "IPG_YLP",     "IPG_YLPM",
                               "QUANTEL_M20HF", "QUANTEL_M20",   "MANLIGHT_PL", "VGEN_YPFL",
                               "EO",            "QUANTEL_M20EG", "QUANTEL_M30EG", "IPG_YLP_E",
                               "HFB",           "Orion Laser"};
        QMap<int, QString> map;
        for (int i = 0; i < int(sizeof names / sizeof *names); ++i)
            map.insert(i, QString::fromLatin1(names[i]));
        return map;
    }();
    return m;
}

// Values 1 and 2 both become 2, so the map cannot be inverted.
const QMap<int, int> &EzcadLaserTypeMap()
{
    static const QMap<int, int> m = MapOf<int>({{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 3}});
    return m;
}

const QMap<int, int> &EzcadFiberTypeMap()
{
    static const QMap<int, int> m = [] {
        // Values 0 to 7 are reordered (2 becomes 0, 7 becomes 1) and 8 to 13 stay the same, so no
        // two inputs share a result.
        QMap<int, int> map = MapOf<int>({{2, 0}, {7, 1}, {0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}});
        for (int v = 8; v <= 13; ++v)
            map.insert(v, v);
        return map;
    }();
    return m;
}

int EzcadLaserType(int ezcadValue)
{
    // All results in the map are zero or more, so -1 cannot be mistaken for a converted value.
    return EzcadLaserTypeMap().value(ezcadValue, -1);
}

int EzcadFiberType(int ezcadValue)
{
    return EzcadFiberTypeMap().value(ezcadValue, -1);
}

const QString &UnsupportedLaserTypeText()
{
    static const QString s = QStringLiteral("Laser type %1 is not currently supported.<br/>");
    return s;
}
