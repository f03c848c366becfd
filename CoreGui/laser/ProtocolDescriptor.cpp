/*
 * Turns a static table of built-in device types into a linked list of descriptors on first use,
 * and answers lookups by name from that list. Registry fills the list through EnsureBuiltIns
 * before handing it out; First, FindByName, SetFactory and CreateProtocolByName all reach it that
 * way, so they see the built-in types. The constructor and destructor use List directly, which
 * keeps the build from calling itself. A row without a factory can be found by name, but
 * CreateProtocolByName gives null for it until SetFactory supplies one.
 */
#include "CoreGui/laser/ProtocolDescriptor.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"

#include <QCoreApplication>

#include <deque>

namespace {

// Constructed at the first call, so a descriptor made during the static initialisation of another
// source file still finds a list to join.
MinList &List()
{
    static MinList list(false);
    return list;
}

// Each instantiation is a plain function that fits ProtocolDescriptor::Factory. T needs a default
// constructor and must derive from Protocol; the new object belongs to the caller.
template <typename T>
Protocol *Make()
{
    return new T;
}

// One row of the built-in device types. Rows without a factory get theirs from
// SetFactory (protocols of higher libraries) or are not available yet.
struct TypeRow
{
    const char *name;
    const char *logo;
    QVector<int> kinds;
    ProtocolDescriptor::Factory factory;
    const char *description;
    void (*adjust)(ProtocolDescriptor &);
};

const char kFenwoldLogo[] = ":/res/icons/fenwold-logo-w.png";
const char kGrblLogo[] = ":/res/icons/grbl_logo.png";
const char kMarlinLogo[] = ":/res/icons/marlin_logo.png";

void Size(ProtocolDescriptor &d, float w, float h)
{
    d.defaultWidth = w;
    d.defaultHeight = h;
}

// The corner is binding only when changeable is false. The Ruida, TopWisdom and Trocen-AWC rows
// pass true, so for them it is just the starting value.
void FixedOrigin(ProtocolDescriptor &d, bool right, bool rear, bool changeable)
{
    d.hasDefaultOrigin = true;
    d.originRight = right;
    d.originRear = rear;
    d.originChangeable = changeable;
}

// Withdraws the Z option and settles its value at the same time, since a user who is not offered
// the option cannot correct it.
void ForceZ(ProtocolDescriptor &d, bool on)
{
    d.zOffered = false;
    d.zDefault = on;
}

// The head finishes at the corner opposite the origin: the A3 row has its origin at left front and
// its finish at 410, 285. autoHomeDefault keeps the class default, true.
void Vantorex1(ProtocolDescriptor &d, float w, float h)
{
    Size(d, w, h);
    d.sizeFixed = true;
    d.finishX = w;
    d.finishY = h;
    FixedOrigin(d, false, false, false);
    ForceZ(d, false);
}

// GRBL ships with homing off ($22=0): homing on connect is the user's choice.
void GrblFamily(ProtocolDescriptor &d)
{
    d.autoHomeOffered = true;
    d.autoHomeDefault = false;
}

void Vantorex2(ProtocolDescriptor &d)
{
    Size(d, 500, 300);
    d.sizeFixed = true;
    d.finishX = 0;
    // The finish is at X 0 with the full Y of 300, so it shares the origin's side, unlike
    // Vantorex1, which also goes to full width.
    d.finishY = 300;
    FixedOrigin(d, false, false, false);
    d.autoHomeDefault = false;
    ForceZ(d, true);
}

// Row order becomes registration order. The names are lookup keys compared exactly, so renaming a
// row makes SetFactory and CreateProtocolByName fail for callers that use the old name. An adjust
// function has to set just what differs from the member defaults of the class.
const TypeRow kTypes[] = {
    {"No Machine", ":/res/icons/ghostie.png", {10}, &Make<Protocol_Dummy>,
     QT_TRANSLATE_NOOP("Protocol", "This is a dummy device type that only lets you work on the design."),
     [](ProtocolDescriptor &d) {
         Size(d, 300, 200);
         d.autoHomeDefault = false;
     }},
    {"CanCam", ":/res/graphics/cancam_logo.png", {0}, &Make<Protocol_CanCam>, nullptr,
     [](ProtocolDescriptor &d) {
         d.autoHomeOffered = true;
         d.autoHomeDefault = false;
     }},
    {"Custom GCode", ":/res/icons/kerfxpert-square-256.png", {0, 3}, &Make<Protocol_GCode_Generic>, nullptr,
     [](ProtocolDescriptor &d) {
         d.autoHomeOffered = true;
         d.autoHomeDefault = false;
     }},
    {"Gerbil-STM", ":/res/icons/gerbil_logo.png", {0}, &Make<Protocol_Gerbil_STM>, nullptr,
     &GrblFamily},
    {"GRBL", kGrblLogo, {0, 3}, &Make<Protocol_GRBL>,
     QT_TRANSLATE_NOOP("Protocol", "Use this for GRBL 1.1f or higher, using variable power mode (M4)"),
     &GrblFamily},
    {"GRBL-LPC", kGrblLogo, {0, 3}, &Make<Protocol_GRBL_LPC>, nullptr,
     [](ProtocolDescriptor &d) {
         Size(d, 300, 200);
         GrblFamily(d);
     }},
    {"GRBL-M3 (1.1e or earlier)", kGrblLogo, {0}, &Make<Protocol_GRBL_M3>,
     QT_TRANSLATE_NOOP("Protocol", "Use this for GRBL 1.1e or earlier, using constant power mode (M3) - EleksMaker, X-Carve, Shapeoko, etc"),
     &GrblFamily},
    {"LinuxCNC", ":/res/icons/linuxcnc_logo.png", {10}, &Make<Protocol_LinuxCNC>, nullptr,
     [](ProtocolDescriptor &d) { d.autoHomeDefault = false; }},
    {"Marlin", kMarlinLogo, {0}, &Make<Protocol_Marlin>, nullptr,
     [](ProtocolDescriptor &d) { d.autoHomeDefault = false; }},
    {"Smoothieware", ":/res/icons/smoothie-icon.png", {0}, &Make<Protocol_Smoothie>, nullptr,
     [](ProtocolDescriptor &d) {
         Size(d, 300, 200);
         // autoHomeDefault stays true here, whereas GrblFamily offers the same option switched
         // off.
         d.autoHomeOffered = true;
     }},
    {"SnapMaker", kMarlinLogo, {0}, &Make<Protocol_SnapMaker>, nullptr,
     [](ProtocolDescriptor &d) { d.autoHomeDefault = false; }},
    {"Cubiio 2", ":/res/icons/Cubiio-Logo.png", {7}, nullptr, nullptr,
     [](ProtocolDescriptor &d) {
         // The default width and height stay 0, meaning no default, so the size has to come from
         // one of these presets.
         d.sizePresets = {{QStringLiteral("Cubiio 2"), 300, 220},
                          {QStringLiteral("Cubiio 2 Plus"), 420, 300}};
         FixedOrigin(d, false, false, false);
         ForceZ(d, true);
     }},
    {"Vantorex 1 A3", kFenwoldLogo, {0}, nullptr, nullptr,
     [](ProtocolDescriptor &d) { Vantorex1(d, 410, 285); }},
    {"Vantorex 1 A4", kFenwoldLogo, {0}, nullptr, nullptr,
     [](ProtocolDescriptor &d) { Vantorex1(d, 300, 210); }},
    {"Vantorex 2 / Core", kFenwoldLogo, {0, 3}, nullptr, nullptr, &Vantorex2},
    {"Vantorex 3", kFenwoldLogo, {0, 3}, nullptr, nullptr,
     [](ProtocolDescriptor &d) {
         Vantorex2(d);
         // Hides the type from the wizard; FindByName still finds it.
         d.listed = false;
     }},
    {"FabKit", ":/res/icons/fabcreator_logo_2.png", {0}, nullptr, nullptr,
     [](ProtocolDescriptor &d) { d.autoHomeOffered = true; }},
    {"iVorta", ":/res/icons/ivorta-icon.png", {0}, nullptr, nullptr,
     [](ProtocolDescriptor &d) {
         Size(d, 580, 380);
         FixedOrigin(d, true, true, false);
     }},
    {"JCZFiber", ":/res/icons/JCZ_logo.png", {5}, nullptr, nullptr,
     [](ProtocolDescriptor &d) {
         FixedOrigin(d, false, false, false);
         d.autoHomeDefault = false;
         d.isGalvo = true;
     }},
    {"Ruida", ":/res/icons/ruida_logo.png", {2, 0, 1, 4}, nullptr,
     QT_TRANSLATE_NOOP("Protocol", "Use this for Ruida controllers and compatible DSP controllers"),
     [](ProtocolDescriptor &d) {
         FixedOrigin(d, true, true, true);
         d.isDSP = true;
     }},
    {"TopWisdom", ":/res/icons/topwisdom_logo.png", {0, 5}, nullptr, nullptr,
     [](ProtocolDescriptor &d) {
         FixedOrigin(d, true, true, true);
         d.isDSP = true;
     }},
    {"Trocen-AWC", ":/res/icons/trocen_logo.png", {2, 5, 0}, nullptr,
     QT_TRANSLATE_NOOP("Protocol", "Use this for Trocen AWC608 and AWC708c controllers, as found in many machine lines built on them"),
     [](ProtocolDescriptor &d) {
         FixedOrigin(d, true, true, true);
         d.isDSP = true;
     }},
    {"xTool", ":/res/icons/XTool_logo.png", {0, 3}, nullptr,
     QT_TRANSLATE_NOOP("Protocol", "Use this for xTool devices"),
     [](ProtocolDescriptor &d) { d.autoHomeOffered = true; }},
};

// Built once; the descriptors link themselves into the list as they are made.
void EnsureBuiltIns()
{
    // The language runs this initialiser once and makes other threads wait for it. Nothing inside
    // may call Registry, First or FindByName, because they would enter the same initialiser again.
    static const bool built = [] {
        List(); // made first, so that it outlives the descriptors
        // A deque does not move its elements when it grows at the end, so the node addresses
        // already linked into the list stay valid.
        static std::deque<ProtocolDescriptor> types;
        for (const TypeRow &row : kTypes) {
            types.emplace_back(QString::fromLatin1(row.name), QString::fromLatin1(row.logo),
                               row.kinds, row.factory);
            ProtocolDescriptor &d = types.back();
            // Translated once, during the build: a translator has to be installed before the first
            // lookup to have an effect on the descriptions.
            if (row.description)
                d.description = QCoreApplication::translate("Protocol", row.description);
            // Runs last, so it can override anything set from the row.
            if (row.adjust)
                row.adjust(d);
        }
        return true;
    }();
    (void)built;
}

} // namespace

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &logo,
                                       const QVector<int> &kinds, Factory factory)
    : name(name), logo(logo), connectionKinds(kinds), factory(factory)
{
    // Inserting after the tail is what makes list order equal construction order.
    MinList &list = List();
    list.InsertAfter(list.tail, this);
}

// Descriptors live until exit; one that goes earlier leaves the list.
ProtocolDescriptor::~ProtocolDescriptor()
{
    List().Remove(this);
}

QString ProtocolDescriptor::FamilyLabel() const
{
    if (isDSP)
        return QStringLiteral("DSP");
    if (isGalvo)
        return QStringLiteral("Galvo");
    // Having neither flag is enough for this label, so the "No Machine" row gets it too.
    return QStringLiteral("GCode");
}

MinList &ProtocolDescriptor::Registry()
{
    EnsureBuiltIns();
    MinList &list = List();
    // The built-in nodes are elements of the static deque, so the list must not count as their
    // owner.
    list.owns = false;
    return list;
}

ProtocolDescriptor *ProtocolDescriptor::First()
{
    // The downcast relies on the list holding nothing but descriptors; whoever inserts through
    // Registry has to keep to that.
    return static_cast<ProtocolDescriptor *>(Registry().head);
}

ProtocolDescriptor *ProtocolDescriptor::FindByName(const QString &name)
{
    // Duplicate names are not refused at registration; the one registered first wins.
    for (ProtocolDescriptor *d = First(); d; d = d->Next()) {
        if (d->name == name)
            return d;
    }
    return nullptr;
}

bool ProtocolDescriptor::SetFactory(const QString &name, Factory factory)
{
    ProtocolDescriptor *d = FindByName(name);
    if (!d)
        return false;
    // Replaces a factory that is already there as well as filling an empty one.
    d->factory = factory;
    return true;
}

Protocol *CreateProtocolByName(const QString &name)
{
    const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(name);
    // Both kinds of failure give null; a caller that must tell them apart can ask FindByName.
    return d && d->factory ? d->factory() : nullptr;
}
