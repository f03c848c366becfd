/*
 * Runs a dialog that lays out a grid of test rectangles, varying one laser parameter by row and
 * another by column, and passes the result to the host for preview, start or save. Each output
 * button rebuilds the shapes from the current fields, so nothing shown in the form has to be
 * pushed into an existing test. Three cut settings for material, text and border live outside the
 * dialog and are copied into each build; they must exist before a build, an edit or a preset load
 * uses them. The device protocol picks the parameter table, the gaps and the offered choices, and
 * it is read on the first show. Fields hold display units while settings and presets hold stored
 * units, so values are converted on each crossing. Presets are kept in one JSON file that is
 * written and then read again after each change.
 */
#include "ui/galvo/MaterialTest_Galvo.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/MaterialTestNames.h"
#include "core/document/Project.h"
#include "core/geometry/XForm.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"
#include "ui/dialogs/PresetExportChooserDialog.h"
#include "ui/layers/CutSettingEdit.h"
#include "ui/layers/CutSettingEditGalvo.h"
#include "ui/layers/LayerPaletteIcons.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/platform/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Not destroyed at exit: they share records of the program's layer tables, which go first
// (a destructor would read a freed record). DropSharedSettings frees them while both live.
CutSetting *gMaterial = nullptr, *gText = nullptr, *gBorder = nullptr;

// Names both the preset store in the presets folder and the files written by export, so a new
// value also makes the dialog look for its own store under another name.
const char kPresetExtension[] = "kxmt";

// Looks the name up at run time in this dialog's translation context, so the text follows the
// installed translator. The index is the same parameter number that the tables, the combo boxes
// and SetCellParameter use.
QString ParamName(int index)
{
    return MaterialTest_Galvo::tr(MaterialTestParamNames.value(index).toUtf8().constData());
}

// A row's position is its parameter number: speed, power, interval, passes, frequency, pulse
// width. The columns are minimum, maximum, step, decimals, default minimum, default maximum, unit
// kind and name. The unit kind indexes unitSuffixes, so power's 3 gives "%" and frequency's 2
// gives "kHz". Rows must not be reordered without changing SetCellParameter and the summary in
// BuildTestShapes.
QVector<MaterialTestParam> MakeGalvoTable()
{
    return {
        {10, 8000, 50, 0, 100, 1000, 0, QString()},
        {1, 100, 10, 1, 10, 100, 3, QString()},
        {0.0001f, 1, 0.001f, 4, 0.001f, 0.01f, 1, QString()},
        {1, 100, 1, 0, 1, 10, 5, QString()},
        {1, 4000, 5, 1, 10, 100, 2, QString()},
        {0.05f, 1000, 5, 2, 50, 400, 4, QString()},
    };
}

// Keeps the row order of the galvo table but ends at frequency, so parameter 5 has no row here and
// ParameterChosen ignores it.
QVector<MaterialTestParam> MakeOtherTable()
{
    return {
        {1, 2000, 50, 0, 10, 300, 0, QString()},
        {1, 100, 10, 1, 10, 100, 3, QString()},
        {0.01f, 2, 0.01f, 3, 0.05f, 0.15f, 1, QString()},
        {1, 100, 1, 0, 1, 10, 5, QString()},
        {0.1f, 250, 5, 1, 1, 20, 2, QString()},
    };
}

// Built on first use and then kept. The reference is writable so that CopyNames can fill in the
// names, which the table is built without.
QVector<MaterialTestParam> &GalvoTableRef()
{
    static QVector<MaterialTestParam> t = MakeGalvoTable();
    return t;
}

QVector<MaterialTestParam> &OtherTableRef()
{
    static QVector<MaterialTestParam> t = MakeOtherTable();
    return t;
}

// Writes the translated names into both tables again on each call. Code that takes a table
// straight from the Ref functions has to call this first, or the captions built from it may be
// blank.
void CopyNames()
{
    for (int i = 0; i < GalvoTableRef().size(); ++i)
        GalvoTableRef()[i].name = ParamName(i);
    for (int i = 0; i < OtherTableRef().size(); ++i)
        OtherTableRef()[i].name = ParamName(i);
}

// The index goes into a new record instead of the one the setting already holds, because the
// shared settings use records of the program's layer tables and a change there would reach the
// user's own layers.
void MarkGenerated(CutSetting *s, int index, int priority)
{
    auto *record = new LayerInfo;
    record->index = index;
    record->kind = LayerInfo::CutLayer;
    s->SetLayer(record);
    s->priority = priority;
}

TextShape *MakeText(const KXFont &font, CutSetting *setting, const QString &text, float height,
                    int alignH, int alignV)
{
    auto *t = new TextShape;
    t->cutSetting = setting;
    t->font = font;
    t->height = height;
    t->alignH = alignH;
    t->alignV = alignV;
    t->bold = t->italic = t->weld = false;
    t->SetText(text);
    return t;
}

// Without a name the label keeps an empty object name, which is enough for labels that no other
// code needs to reach.
QLabel *Label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression. The names matter: connectSlotsByName matches them against the on_name_signal slots,
// and a changed name silently loses its connection apart from a runtime warning.
template<class Box>
Box *Named(Box *box, const char *name)
{
    box->setObjectName(QLatin1String(name));
    return box;
}

// Adds an undo step only if some field differs, so loading a preset that equals the present
// settings leaves the undo history alone. A null target is ignored.
void PushSettingIfChanged(CutSetting *target, const CutSetting &values)
{
    if (!target || target->DiffFieldIds(values).empty())
        return;
    ProgramUndoStack().Push(new UndoReplaceCutSetting(target, values, false));
}

} // namespace

// ---- shared settings and tables ----

void MaterialTest_Galvo::PrepareSharedSettings(const LayerTables &tables)
{
    // The three settings are made as a set. If one is missing, the others are freed first so that
    // they do not leak when the pointers are replaced.
    if (!gMaterial || !gText || !gBorder) {
        MaterialTest_Galvo::DropSharedSettings();
        gMaterial = new CutSetting;
        gText = new CutSetting;
        gBorder = new CutSetting;
        CutSetting *const targets[3] = {gMaterial, gText, gBorder};
        // Layers 0, 1 and 2 seed material, text and border in that order. A layer without a
        // setting leaves the matching target at its constructed defaults.
        for (int i = 0; i < 3; ++i)
            if (const CutSetting *layer = tables.CutSettingForLayer(i, false))
                targets[i]->Assign(*layer);
        // The border is a single rectangle that is meant to be cut, whatever type layer 2 had.
        gBorder->Primary().type = CutType_Cut;
    }
    // Done on each call, also when the settings already existed, so a link path picked up in
    // between is dropped too.
    gMaterial->LinkPath.clear();
    gText->LinkPath.clear();
    gBorder->LinkPath.clear();
}

// Resetting the pointers lets a later PrepareSharedSettings build a new set, and makes a second
// call here do nothing. It has to run while the layer tables still exist, since the settings share
// their records.
void MaterialTest_Galvo::DropSharedSettings()
{
    for (CutSetting **setting : {&gMaterial, &gText, &gBorder}) {
        delete *setting;
        *setting = nullptr;
    }
}

// These three return null before PrepareSharedSettings has run and after DropSharedSettings, so
// callers test the result or prepare the settings first.
CutSetting *MaterialTest_Galvo::MaterialSetting() { return gMaterial; }
CutSetting *MaterialTest_Galvo::TextSetting() { return gText; }
CutSetting *MaterialTest_Galvo::BorderSetting() { return gBorder; }

const QVector<MaterialTestParam> &MaterialTest_Galvo::GalvoTable()
{
    CopyNames();
    return GalvoTableRef();
}

const QVector<MaterialTestParam> &MaterialTest_Galvo::OtherTable()
{
    CopyNames();
    return OtherTableRef();
}

// Depends on isGalvo, which showEvent takes from the protocol, so the choice is not settled before
// the first show.
const QVector<MaterialTestParam> &MaterialTest_Galvo::FieldTable() const
{
    return isGalvo ? GalvoTable() : OtherTable();
}

// Takes a value in display units and stores it in the setting's own units; an unknown index
// changes nothing. Power sets minimum and maximum alike, so it does not vary within a cell.
// Frequency is entered in kHz and stored in Hz, so 20 becomes 20000. Passes drop their fraction:
// five columns from 1 to 10 give 1, 3, 5, 7 and 10.
void MaterialTest_Galvo::SetCellParameter(CutSetting *setting, int index, double v)
{
    SubLayer &s = setting->Primary();
    switch (index) {
    case 0: s.speed = float(FromDisplaySpeed(v)); break;
    case 1: s.minPower = s.maxPower = float(v); break;
    case 2: s.interval = float(FromDisplayDistance(v)); break;
    case 3: s.numPasses = int(v); break;
    case 4: s.frequency = int(v * 1000.0); break;
    case 5: s.QPulseWidth = float(std::trunc(v)); break;
    default: break;
    }
}

// ---- construction ----

MaterialTest_Galvo::MaterialTest_Galvo(QWidget *parent) : QDialog(parent)
{
    // The order is the unit kind of the parameter tables, 0 to 5. The empty last entry belongs to
    // passes, which have no unit.
    unitSuffixes << ShortSpeedUnitLabel << DistanceUnitLabel << tr("kHz", "kilohertz, abbreviation")
                 << QStringLiteral("%") << tr("ns", "Nanosecond, abbreviation") << QString();
    // The widgets must exist before their pointers go into widgetPairs and before
    // connectSlotsByName looks for them. Connecting last also means that filling the form does not
    // call the slots.
    SetupUi();
    // Each pair holds the row widget first and the column widget second. The keys are those of
    // MaterialTestKeySuffixes, which forms the preset key names, and the preset code treats 1, 2
    // and 3 specially as parameter, minimum and maximum.
    widgetPairs[0] = {sbYCount, sbXCount};
    widgetPairs[1] = {cbYParam, cbXParam};
    widgetPairs[2] = {sbYMin, sbXMin};
    widgetPairs[3] = {sbYMax, sbXMax};
    widgetPairs[4] = {sbYSize, sbXSize};
    QMetaObject::connectSlotsByName(this);
    RefreshPresetList();
}

// The group and the copied settings belong to the dialog and go with it. The three shared settings
// stay, so their values are still there for the next dialog.
MaterialTest_Galvo::~MaterialTest_Galvo()
{
    ClearTestShapes();
}

void MaterialTest_Galvo::SetupUi()
{
    setObjectName(QStringLiteral("MaterialTest_Galvo"));
    setWindowTitle(tr("Material Test Generator"));
    resize(862, 379);
    auto *top = new QVBoxLayout(this);

    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Presets"), this));
    cmbPreset = Named(new QComboBox(this), "cmbPreset");
    cmbPreset->setMinimumWidth(250);
    presetRow->addWidget(cmbPreset);
    // Creates a tool button, names it for the automatic slot connection and appends it to the
    // preset row, so the order of the calls below is the order on screen.
    auto tool = [this, presetRow](const char *name, const QString &tip, const char *icon) {
        auto *b = Named(new QToolButton(this), name);
        b->setText(QStringLiteral("..."));
        b->setToolTip(tip);
        b->setIcon(QIcon(QLatin1String(icon)));
        presetRow->addWidget(b);
        return b;
    };
    pbSavePreset = tool("pbSavePreset", tr("Save current values as preset"), ":/res/icons/save-128.png");
    pbDeletePreset = tool("pbDeletePreset", tr("Delete currently selected preset"), ":/res/icons/delete-128.png");
    pbExport = tool("pbExport", tr("Export preset(s)"), ":/res/icons/export-icon.png");
    pbImport = tool("pbImport", tr("Import preset(s)"), ":/res/icons/import-icon.png");
    presetRow->addWidget(new QLabel(tr("Title"), this));
    leTitle = Named(new QLineEdit(this), "leTitle");
    presetRow->addWidget(leTitle);
    top->addLayout(presetRow);

    // Builds the same form for either axis. The rows flag decides the object names, the labels
    // and, at the end, which set of members receives the widgets.
    auto axisGroup = [this](const QString &title, bool rows) {
        auto *g = new QGroupBox(title, this);
        auto *grid = new QGridLayout(g);
        auto *count = Named(new QSpinBox(g), rows ? "sbYCount" : "sbXCount");
        count->setRange(1, 40);
        count->setValue(10);
        auto *param = Named(new QComboBox(g), rows ? "cbYParam" : "cbXParam");
        // All six parameters go in, as the device may not be known yet. The first show removes
        // unsupported ones from the end, which keeps the combo index equal to the parameter
        // number.
        for (int i = 0; i < 6; ++i)
            param->addItem(ParamName(i));
        auto *mn = Named(new QDoubleSpinBox(g), rows ? "sbYMin" : "sbXMin");
        auto *mx = Named(new QDoubleSpinBox(g), rows ? "sbYMax" : "sbXMax");
        auto *size = Named(new QDoubleSpinBox(g), rows ? "sbYSize" : "sbXSize");
        // Cell size and centre stay in millimetres whatever the display unit is, and
        // BuildTestShapes reads them without conversion.
        size->setRange(1, 30);
        size->setValue(5);
        size->setSuffix(QStringLiteral("mm"));
        auto *centre = Named(new QDoubleSpinBox(g), rows ? "sbYCenter" : "sbXCenter");
        centre->setRange(0, 5000);
        centre->setSingleStep(5);
        centre->setDecimals(0);
        centre->setValue(50);
        centre->setSuffix(QStringLiteral("mm"));
        auto *centreLabel = Label(rows ? tr("Y Center:") : tr("X Center:"), g, rows ? "lblYCenter" : "lblXCenter");
        const QString texts[] = {tr("Count:"), tr("Param:"), tr("Min:"), tr("Max:"),
                                 rows ? tr("Height:") : tr("Width:")};
        QWidget *fields[] = {count, param, mn, mx, size};
        for (int i = 0; i < 5; ++i) {
            grid->addWidget(Label(texts[i], g), i, 0);
            grid->addWidget(fields[i], i, 1);
        }
        // The centre gets a row of its own after the loop because its label is kept as a member:
        // the first show may disable both together.
        grid->addWidget(centreLabel, 5, 0);
        grid->addWidget(centre, 5, 1);
        if (rows) {
            sbYCount = count, cbYParam = param, sbYMin = mn, sbYMax = mx, sbYSize = size,
            sbYCenter = centre, lblYCenter = centreLabel;
        } else {
            sbXCount = count, cbXParam = param, sbXMin = mn, sbXMax = mx, sbXSize = size,
            sbXCenter = centre, lblXCenter = centreLabel;
        }
        return g;
    };
    auto *groups = new QHBoxLayout;
    groups->addWidget(axisGroup(tr("Vertical / Rows"), true), 1);
    groups->addWidget(axisGroup(tr("Horizontal / Columns"), false), 1);
    auto *laser = new QGroupBox(tr("Laser"), this);
    auto *lg = new QGridLayout(laser);
    auto button = [laser](const char *name, const QString &text, const char *icon) {
        auto *b = Named(new QPushButton(text, laser), name);
        b->setIcon(QIcon(QLatin1String(icon)));
        // Push buttons in a dialog are auto-default in Qt, so without this Enter in a number field
        // could press a button such as Start.
        b->setAutoDefault(false);
        return b;
    };
    pbPreview = button("pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png");
    pbFrame = button("pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
    pbStart = button("pbStart", tr("Start"), ":/res/icons/play-128.png");
    pbPause = button("pbPause", tr("Pause"), ":/res/icons/pause-128.png");
    pbStop = button("pbStop", tr("Stop"), ":/res/icons/stop-128.png");
    pbSave = button("pbSave", tr("Save"), ":/res/icons/save-128.png");
    lg->addWidget(pbPreview, 0, 0);
    lg->addWidget(pbFrame, 0, 1);
    lg->addWidget(pbStart, 1, 0);
    lg->addWidget(pbPause, 1, 1);
    lg->addWidget(pbStop, 2, 0);
    lg->addWidget(pbSave, 2, 1);
    groups->addWidget(laser, 1);
    top->addLayout(groups);

    auto *heights = new QHBoxLayout;
    lblSupportHeight = Label(tr("Support Height:"), this, "lblSupportHeight");
    sbSupportHeight = Named(new QDoubleSpinBox(this), "sbSupportHeight");
    sbSupportHeight->setRange(0, 50);
    sbSupportHeight->setSingleStep(0.1);
    lblMaterialHeight = Label(tr("Material Thickness:"), this, "lblMaterialHeight");
    sbMaterialHeight = Named(new QDoubleSpinBox(this), "sbMaterialHeight");
    sbMaterialHeight->setRange(0, 300);
    sbMaterialHeight->setSingleStep(0.1);
    heights->addWidget(lblSupportHeight);
    heights->addWidget(sbSupportHeight);
    heights->addWidget(lblMaterialHeight);
    heights->addWidget(sbMaterialHeight);
    heights->addStretch();
    top->addLayout(heights);

    auto *edits = new QGridLayout;
    pbEditMat = Named(new QPushButton(tr("Edit Material Setting"), this), "pbEditMat");
    pbEditTextMat = Named(new QPushButton(tr("Edit Text Setting"), this), "pbEditTextMat");
    pbEditBorderMat = Named(new QPushButton(tr("Edit Border Setting"), this), "pbEditBorderMat");
    cbEnableText = Named(new QCheckBox(tr("Enable Text"), this), "cbEnableText");
    cbEnableBorder = Named(new QCheckBox(tr("Enable Border"), this), "cbEnableBorder");
    QPushButton *editButtons[] = {pbEditMat, pbEditTextMat, pbEditBorderMat};
    // The icons show layers 0 to 2, the same layers that first seed these three settings.
    for (int i = 0; i < 3; ++i) {
        editButtons[i]->setAutoDefault(false);
        editButtons[i]->setIcon(LayerPaletteIcons::Button(i));
        editButtons[i]->setIconSize(QSize(24, 24));
        edits->addWidget(editButtons[i], 0, i);
    }
    edits->addWidget(cbEnableText, 1, 1);
    edits->addWidget(cbEnableBorder, 1, 2);
    top->addLayout(edits);

    // Close has the reject role in Qt, so this button ends the dialog through reject.
    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Close, this), "buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);

    QWidget *order[] = {sbYCount, cbYParam, sbYMin, sbYMax, sbYSize, sbYCenter, sbXCount,
                        cbXParam, sbXMin, sbXMax, sbXSize, sbXCenter, sbSupportHeight,
                        sbMaterialHeight, pbEditMat, pbEditTextMat, cbEnableText, pbEditBorderMat,
                        cbEnableBorder, pbPreview, pbFrame, pbStart, pbPause, pbStop, pbSave,
                        cmbPreset, pbSavePreset, pbDeletePreset, pbExport, pbImport, leTitle};
    // Qt sets the tab order pair by pair, so the chain holds only if each widget is linked to the
    // one listed before it.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Finishes the setup that needs the protocol, the preferences and the project. Later shows return
// early, so values the user has changed are not reset.
void MaterialTest_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    if (protocol) {
        isGalvo = protocol->IsGalvo();
        if (const DeviceProfile *p = protocol->Profile()) {
            // A galvo lens field is treated as a square with the profile's width as its side, so a
            // width of 110 puts the centre at 55, 55. Other devices use half of their own width
            // and height.
            sbXCenter->setValue(double(p->Width / 2));
            sbYCenter->setValue(double((isGalvo ? p->Width : p->Height) / 2));
        }
        if (protocol->CanSaveJobFile()) {
            pbSave->setText(tr("Save %1").arg(protocol->GetJobFileType()));
        } else {
            pbSave->setEnabled(false);
            pbSave->hide();
        }
    }
    // On other devices the centre can be edited only in start mode 2, the absolute one named in
    // the tip. The fields are disabled but keep their values, and BuildTestShapes still reads
    // them.
    if (!isGalvo && startFromMode && startFromMode() != 2) {
        for (QWidget *w : {static_cast<QWidget *>(lblXCenter), static_cast<QWidget *>(lblYCenter),
                           static_cast<QWidget *>(sbXCenter), static_cast<QWidget *>(sbYCenter)})
            w->setEnabled(false);
        const QString tip = tr("Origin mode must be 'Absolute Coords' to enable this setting.");
        sbXCenter->setToolTip(tip);
        sbYCenter->setToolTip(tip);
    }
    // Setting ranges and values emits valueChanged. The flag makes the two height slots return, as
    // they would otherwise write to the preferences or push an undo step just for opening the
    // dialog.
    updating = true;
    ConfigureDistanceSpinBox(sbSupportHeight, 0, 50, 0.1f, 1);
    ConfigureDistanceSpinBox(sbMaterialHeight, 0, 300, 0.1f, 1);
    sbSupportHeight->setSuffix(DistanceUnitLabel);
    sbMaterialHeight->setSuffix(DistanceUnitLabel);
    if (const Prefs *prefs = Prefs::Singleton())
        sbSupportHeight->setValue(ToDisplayDistance(prefs->SupportHeight));
    if (const Project *project = CurrentProject())
        sbMaterialHeight->setValue(ToDisplayDistance(project->materialHeight));
    const QString type = protocol ? protocol->GetName() : QString();
    // The height fields are shown for these two protocol names only; without a protocol the name
    // is empty and they are hidden as well.
    if (type != QLatin1String("Vantorex 2 / Core") && type != QLatin1String("Vantorex 3")) {
        lblSupportHeight->hide();
        sbSupportHeight->hide();
        lblMaterialHeight->hide();
        sbMaterialHeight->hide();
    }
    updating = false;

    // Called by hand because an index that is already current emits no signal. Both combos start
    // at 0, so the first call moves the columns to 1, and the test opens with speed by row and
    // power by column. isGalvo must be set by now, since it selects the table the ranges come
    // from.
    on_cbYParam_currentIndexChanged(cbYParam->currentIndex());
    on_cbXParam_currentIndexChanged(cbXParam->currentIndex());

    // Pulse width is offered only on a galvo that supports it. Frequency is dropped only on other
    // devices that lack it.
    bool dropQPulse = true, dropFrequency = false;
    if (isGalvo) {
        dropQPulse = !(protocol && protocol->SupportsPulseWidth());
    } else {
        dropFrequency = !(protocol && protocol->SupportsFrequency());
        if (!protocol || !protocol->IsGCodeProtocol()) {
            // Devices that do not use G-code are held to 11 by 11, or 121 cells.
            sbXCount->setMaximum(11);
            sbYCount->setMaximum(11);
        }
    }
    // The higher index is removed first, so index 4 still means frequency when its turn comes. The
    // lower entries keep their numbers.
    for (QComboBox *combo : {cbXParam, cbYParam}) {
        if (dropQPulse && combo->count() > 5)
            combo->removeItem(5);
        if (dropFrequency && combo->count() > 4)
            combo->removeItem(4);
    }
    // The check boxes follow the shared settings, which may have been changed by an earlier
    // dialog.
    if (CutSetting *t = TextSetting())
        if (cbEnableText->isChecked() != t->doOutput)
            cbEnableText->setChecked(t->doOutput);
    if (CutSetting *b = BorderSetting()) {
        b->Primary().type = CutType_Cut;
        if (cbEnableBorder->isChecked() != b->doOutput)
            cbEnableBorder->setChecked(b->doOutput);
    }
    firstShow = false;
}

// ---- parameter choice ----

void MaterialTest_Galvo::ApplyParameterRange(const MaterialTestParam &p, QDoubleSpinBox *minBox,
                                             QDoubleSpinBox *maxBox)
{
    // Table limits are in stored units. Speeds and distances go through the display helpers, and
    // their defaults are converted before they are set; the other kinds are shown as they stand.
    const float defaults[2] = {p.defaultMin, p.defaultMax};
    QDoubleSpinBox *boxes[2] = {minBox, maxBox};
    for (int i = 0; i < 2; ++i) {
        QDoubleSpinBox *box = boxes[i];
        if (p.unitKind == 0) {
            ConfigureSpeedSpinBox(box, p.min, p.max, p.step, p.decimals);
            box->setValue(ToDisplaySpeed(defaults[i]));
        } else if (p.unitKind == 1) {
            ConfigureDistanceSpinBox(box, p.min, p.max, p.step, p.decimals);
            box->setValue(ToDisplayDistance(defaults[i]));
        } else {
            // The order matters: a spin box rounds its bounds and value to its decimals and clamps
            // a value to its range. With Qt's initial maximum of 99.99, a default of 400 set
            // before the range would end as 99.99.
            box->setDecimals(p.decimals);
            box->setRange(p.min, p.max);
            box->setSingleStep(p.step);
            box->setValue(defaults[i]);
        }
        box->setSuffix(unitSuffixes.value(p.unitKind));
    }
}

void MaterialTest_Galvo::ParameterChosen(QComboBox *own, QComboBox *other, QDoubleSpinBox *minBox,
                                         QDoubleSpinBox *maxBox, int k)
{
    // The index is -1 when nothing is selected, and 5 has no row in the table for other devices;
    // neither changes the fields.
    const QVector<MaterialTestParam> &table = FieldTable();
    if (k < 0 || k >= table.size())
        return;
    ApplyParameterRange(table[k], minBox, maxBox);
    Q_UNUSED(own);
    // Keeps the two axes on different parameters by moving the other one. Choosing 2 while the
    // other shows 2 sends it to 3; at the last of six entries, 5, it goes back to 4. The change
    // calls the other combo's slot, which loads that axis' range and stops there, as the indices
    // now differ.
    if (other->currentIndex() == k)
        other->setCurrentIndex(k == other->count() - 1 ? k - 1 : k + 1);
}

void MaterialTest_Galvo::on_cbYParam_currentIndexChanged(int index)
{
    ParameterChosen(cbYParam, cbXParam, sbYMin, sbYMax, index);
}

void MaterialTest_Galvo::on_cbXParam_currentIndexChanged(int index)
{
    ParameterChosen(cbXParam, cbYParam, sbXMin, sbXMax, index);
}

void MaterialTest_Galvo::on_sbSupportHeight_valueChanged(double value)
{
    if (updating)
        return;
    // Support height is a preference, so it is stored at once and leaves no undo step, unlike the
    // material height below.
    Prefs *prefs = Prefs::Singleton();
    const float v = float(FromDisplayDistance(value));
    if (prefs && v != prefs->SupportHeight)
        prefs->SupportHeight = v;
}

void MaterialTest_Galvo::on_sbMaterialHeight_valueChanged(double value)
{
    if (updating)
        return;
    Project *project = CurrentProject();
    const float v = float(FromDisplayDistance(value));
    // The material height belongs to the project, so the change goes on the undo stack with both
    // the new and the old value.
    if (project && v != project->materialHeight)
        ProgramUndoStack().Push(new UndoEditMaterialHeight(v, project->materialHeight));
}

// ---- generation ----

void MaterialTest_Galvo::ClearTestShapes()
{
    // The shapes in the group point to the generated settings, so the group goes first. Clearing
    // the pointer and the list allows repeated calls, as each build makes one.
    delete testGroup;
    testGroup = nullptr;
    qDeleteAll(generated);
    generated.clear();
}

// Discards the last test and builds a new group: cells, value labels, axis captions, the fixed
// parameters, an optional title and a border frame. Positions are worked out around the first cell
// at the origin, and the finished group is moved to the requested centre at the end. Pointers to
// the old group are invalid after this call.
void MaterialTest_Galvo::BuildTestShapes()
{
    ClearTestShapes();
    if (!MaterialSetting())
        PrepareSharedSettings(LayerTables::Current());
    CutSetting *material = MaterialSetting(), *text = TextSetting(), *border = BorderSetting();
    material->LinkPath.clear();
    text->LinkPath.clear();
    border->LinkPath.clear();
    // The tables are used directly below, so their names have to be filled in here.
    CopyNames();

    const int n = sbYCount->value(), m = sbXCount->value();
    const float W = float(sbXSize->value()), H = float(sbYSize->value());
    const int r = cbYParam->currentIndex(), c = cbXParam->currentIndex();
    const float xCentre = float(sbXCenter->value()), yCentre = float(sbYCenter->value());
    const float yMin = float(sbYMin->value()), yMax = float(sbYMax->value());
    const float xMin = float(sbXMin->value()), xMax = float(sbXMax->value());
    const bool galvo = protocol && protocol->IsGalvo();
    // The gap between cells and the cap on the caption height, both in millimetres: tighter and
    // smaller on a galvo.
    const float g = galvo ? 0.3f : 1.5f, tMax = galvo ? 3.0f : 10.0f;
    const QVector<MaterialTestParam> &T = galvo ? GalvoTableRef() : OtherTableRef();
    const Prefs *prefs = Prefs::Singleton();
    // Mirroring the point 1, 1 yields a sign for each axis. Offsets are multiplied by these signs,
    // so the layout turns round with the mirrored axes and its parts keep their places relative to
    // each other.
    const Point2 signs = prefs ? prefs->MirrorPoint(Point2(1, 1)) : Point2(1, 1);
    const float sx = signs.x, sy = signs.y;
    const bool mirrorX = sx < 0, mirrorY = sy < 0;

    testGroup = new GroupShape;
    // Spreads the values evenly with both ends included: ten rows from 100 to 1000 give row 3 the
    // value 900 / 9 * 3 + 100 = 400. A single row or column takes the minimum, which also avoids
    // dividing by zero.
    auto rowValue = [&](int o) { return n < 2 ? yMin : (yMax - yMin) / float(n - 1) * float(o) + yMin; };
    auto colValue = [&](int i) { return m < 2 ? xMin : (xMax - xMin) / float(m - 1) * float(i) + xMin; };
    int q = 0;
    for (int o = 0; o < n; ++o) {
        for (int i = 0; i < m; ++i) {
            auto *square = new RectShape;
            square->halfWidth = W * 0.5f;
            square->halfHeight = H * 0.5f;
            // A cell is placed by its centre. With a width of 5 and a gap of 0.3, column 2 lies at
            // 10.6.
            square->SetXForm(XForm::FromTranslation(Point2((g + W) * float(i) * sx, (g + H) * float(o) * sy)));
            auto *cell = new CutSetting;
            cell->CopyFrom(*material, -1);
            // Cells are numbered row by row from 0, and the number serves as both index and
            // priority, so no two cells of a test share either one.
            MarkGenerated(cell, q, q);
            // Cells are output even if the material setting has its output switched off.
            cell->doOutput = true;
            SetCellParameter(cell, r, double(rowValue(o)));
            SetCellParameter(cell, c, double(colValue(i)));
            // The list is what frees the settings later; the squares only refer to them.
            generated.append(cell);
            square->cutSetting = cell;
            testGroup->AddChild(square, false);
            ++q;
        }
    }

    const KXFont font = MachineTestJob::SystemFont(QFont(QStringLiteral("Arial")));
    // The value labels, captions, summary and title share this one copy. Its number follows the
    // last cell, so in a 10 by 10 test the cells are 0 to 99 and the text is 100.
    auto *textCopy = new CutSetting;
    textCopy->CopyFrom(*text, -1);
    MarkGenerated(textCopy, q, q);
    if (textCopy->HasFill() && galvo)
        textCopy->Primary().floodFill = true;
    generated.append(textCopy);
    auto addText = [&](const QString &s, float height, int ah, int av, const XForm &xf) {
        TextShape *t = MakeText(font, textCopy, s, height, ah, av);
        t->SetXForm(xf);
        testGroup->InsertChildAfter(t, nullptr, false);
        return t;
    };
    const bool inches = DisplayUnitIndex >= 2 && DisplayUnitIndex <= 5;
    // Inch display adds two decimals to distances, since the same step is a smaller number there.
    // Whole-number parameters with a range under 10 get one decimal so that neighbouring labels
    // differ: four columns of speed from 100 to 105 read 100.0, 101.7, 103.3 and 105.0.
    auto labelDecimals = [&](int k, float lo, float hi) {
        int d = T.value(k).decimals;
        if (T.value(k).unitKind == 1 && inches)
            d += 2;
        if (d == 0 && std::fabs(lo - hi) < 10)
            d = 1;
        return d;
    };
    const int dc = labelDecimals(c, xMin, xMax), dr = labelDecimals(r, yMin, yMax);
    // Column labels are turned a quarter, so their text height lies across the column and is taken
    // from the cell width: 3.75 for a width of 5. They sit before row 0, on the side away from the
    // other rows.
    for (int i = 0; i < m; ++i) {
        XForm xf;
        XForm::SetRotation(xf, float(-M_PI / 2) * sx * sy);
        XForm::ScaleXY(xf, 1.0f, 0.75f);
        XForm::Translate(xf, Point2((g + W) * float(i) * sx, -0.75f * H * sy));
        addText(QString::number(double(colValue(i)), 'f', dc), 0.75f * W, 2, 1, xf);
    }
    // Row labels stay upright, take their height from the cell height and sit before column 0.
    for (int o = 0; o < n; ++o) {
        XForm xf;
        XForm::ScaleXY(xf, 0.75f, 1.0f);
        XForm::Translate(xf, Point2(-0.75f * W * sx, (g + H) * float(o) * sy));
        addText(QString::number(double(rowValue(o)), 'f', dr), 0.75f * H, 2, 1, xf);
    }
    // Measured after the value labels and before the captions, so the captions and the summary are
    // placed outside the labels without affecting each other.
    const Rect2 b1 = testGroup->Bounds();
    // The smallest of width, height and cap decides. For 5 by 5 cells that gives 2.25 on a galvo,
    // where the cap of 3 applies, and 3.75 on other devices.
    const float hc = 0.75f * std::min(std::min(W, H), tMax);
    auto caption = [&](int k) {
        const QString suffix = unitSuffixes.value(T.value(k).unitKind);
        return suffix.isEmpty() ? T.value(k).name : QStringLiteral("%1 (%2)").arg(T.value(k).name, suffix);
    };
    // Halfway between the centres of the first and last columns: ten columns of 5 with a gap of
    // 0.3 give 5.3 * 9 / 2 = 23.85.
    const float midX = (g + W) * float(m - 1) * 0.5f * sx;
    // Goes beyond the column labels. With a mirrored y axis those lie at the upper end of the
    // bounds, so the caption changes sides with them.
    addText(caption(c), hc, 1, 0,
            XForm::FromTranslation(Point2(midX, mirrorY ? b1.y + b1.height + g : b1.y - g)));
    {
        XForm xf;
        XForm::SetRotation(xf, float(-M_PI / 2) * sx * sy);
        XForm::Translate(xf, Point2(mirrorX ? b1.x + b1.width + g : b1.x - g, (g + H) * float(n - 1) * 0.5f * sy));
        addText(caption(r), hc, 1, 2, xf);
    }
    // the fixed parameters
    QStringList items;
    // The last row of the table in use. The loop lists what stays the same in all cells, so the
    // two parameters on the axes are left out, as are those the device does not support.
    const int last = galvo ? 5 : 4;
    const SubLayer &base = material->Primary();
    for (int k = 0; k <= last; ++k) {
        if (k == r || k == c)
            continue;
        if (k == 4 && !(protocol && protocol->SupportsFrequency()))
            continue;
        if (k == 5 && !(protocol && protocol->SupportsPulseWidth()))
            continue;
        double v = 0;
        // The reverse of SetCellParameter, from stored to display units: a frequency of 20000 is
        // shown as 20.
        switch (k) {
        case 0: v = ToDisplaySpeed(base.speed); break;
        case 1: v = base.maxPower; break;
        case 2: v = ToDisplayDistance(base.interval); break;
        case 3: v = base.numPasses; break;
        case 4: v = base.frequency / 1000.0; break;
        default: v = base.QPulseWidth; break;
        }
        QString item = T.value(k).name + QStringLiteral(":  ") + QString::number(v, 'f', T.value(k).decimals);
        const QString suffix = unitSuffixes.value(T.value(k).unitKind);
        if (!suffix.isEmpty())
            item += QLatin1Char(' ') + suffix;
        items << item;
    }
    QString summary;
    // The line break comes before the item with this index. A galvo has at most four fixed
    // parameters, split two and two; other devices have at most three, split one and two.
    const int breakAfter = galvo ? 2 : 1;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            summary += i == breakAfter ? QStringLiteral("\n") : QStringLiteral("  ");
        summary += items[i];
    }
    {
        // The summary goes on the side of the grid opposite the column labels and their caption.
        XForm xf;
        XForm::ScaleXY(xf, 0.8f, 1.0f);
        XForm::Translate(xf, Point2(midX, mirrorY ? b1.y - 1.5f * g : b1.y + b1.height + 1.5f * g));
        addText(summary, hc, 1, 2, xf);
    }
    // Measured again so that the title clears the summary.
    Rect2 bounds = testGroup->Bounds();
    const QString title = leTitle->text().trimmed();
    // Trimming only decides whether there is a title at all; the text is placed as typed.
    if (!title.isEmpty()) {
        XForm xf;
        XForm::ScaleXY(xf, 0.8f, 1.0f);
        XForm::Translate(xf, Point2(midX, mirrorY ? bounds.y - 2.5f * g : bounds.y + bounds.height + 2.5f * g));
        addText(leTitle->text(), hc, 1, 2, xf);
        // The frame must enclose the title too.
        bounds = testGroup->Bounds();
    }
    auto *borderCopy = new CutSetting;
    borderCopy->CopyFrom(*border, -1);
    // Numbered after the text, so the border has the last index and priority in the test.
    MarkGenerated(borderCopy, q + 1, q + 1);
    generated.append(borderCopy);
    // Leaves a margin of 3 around the content on all sides. The frame is added even if the
    // border's output is off, so it counts in the bounds that are checked and passed to the host.
    Rect2::Inflate(bounds, 3.0f);
    const Point2 centre(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);
    auto *frame = new RectShape;
    frame->halfWidth = bounds.width * 0.5f;
    frame->halfHeight = bounds.height * 0.5f;
    frame->SetXForm(XForm::FromTranslation(centre));
    frame->cutSetting = borderCopy;
    testGroup->AddChild(frame, false);
    // Shifts the group so that the centre of the frame lands on the requested point: a frame
    // centred at 20, 15 and a target of 50, 50 give a shift of 30, 35.
    testGroup->SetXForm(XForm::FromTranslation(Point2(xCentre - centre.x, yCentre - centre.y)));
}

// Checks a galvo test against the square lens field and tells the user if it sticks out. It
// returns true where there is nothing to measure against: no group, no profile, another kind of
// device or no positive width. With a width of 110, a test 80 wide fits when centred at 55, from
// 15 to 95, but not at 80, from 40 to 120.
bool MaterialTest_Galvo::FitsField()
{
    const DeviceProfile *p = protocol ? protocol->Profile() : nullptr;
    if (!testGroup || !p || !protocol->IsGalvo() || p->Width <= 0)
        return true;
    const Rect2 b = testGroup->Bounds();
    const float w = p->Width, h = p->Width;
    if (b.x >= 0 && b.y >= 0 && b.x + b.width <= w && b.y + b.height <= h)
        return true;
    AskYesNo(tr("Material Test Generator"),
             tr("The test does not fit in the %1 x %2 mm lens field: make it smaller or move its centre.")
                 .arg(double(w))
                 .arg(double(h)),
             false, true);
    return false;
}

// ---- output ----

bool MaterialTest_Galvo::BuildJob(const Rect2 &bounds, int mode)
{
    if (!testGroup || !host.generateJob)
        return false;
    // These program-wide preferences are switched off just while the job is generated. They are
    // restored below whether or not it succeeds, so no early return may be added in between.
    Prefs *prefs = Prefs::Singleton();
    bool simple = false, optimize = false, showPosition = false;
    if (prefs) {
        simple = prefs->SimpleMode;
        optimize = prefs->Optimize_OptimizeCuts;
        showPosition = prefs->ShowLaserPosition;
        prefs->SimpleMode = prefs->Optimize_OptimizeCuts = prefs->ShowLaserPosition = false;
    }
    // The hooks are expected to return the former state, which is handed back to them afterwards.
    // A hook that is not set is skipped both times.
    const bool cutSelected = host.setCutSelected ? host.setCutSelected(false) : false;
    const bool selectionOrigin = host.setUseSelectionOrigin ? host.setUseSelectionOrigin(false) : false;
    const bool done = host.generateJob({testGroup}, bounds, mode);
    if (prefs) {
        prefs->SimpleMode = simple;
        prefs->Optimize_OptimizeCuts = optimize;
        prefs->ShowLaserPosition = showPosition;
    }
    if (host.setCutSelected)
        host.setCutSelected(cutSelected);
    if (host.setUseSelectionOrigin)
        host.setUseSelectionOrigin(selectionOrigin);
    return done;
}

// Rebuilds the test and hands it over with the given mode: 1 to start, 3 to save, 4 to preview. A
// preview is not checked against the lens field, so a test that is too large can still be looked
// at.
bool MaterialTest_Galvo::RunTest(int mode)
{
    BuildTestShapes();
    if (mode != 4 && !FitsField())
        return false;
    return BuildJob(testGroup->Bounds(), mode);
}

void MaterialTest_Galvo::on_pbPreview_clicked() { RunTest(4); }
void MaterialTest_Galvo::on_pbStart_clicked() { RunTest(1); }
void MaterialTest_Galvo::on_pbSave_clicked() { RunTest(3); }

void MaterialTest_Galvo::on_pbFrame_clicked()
{
    BuildTestShapes();
    if (!FitsField())
        return;
    if (protocol && protocol->IsGalvo()) {
        if (protocol->ControllerUnreachable()) {
            AskYesNo(tr("Laser not ready"), protocol->NotConnectedText(), false, true);
            return;
        }
        bool start = false;
        Point2 offset;
        {
            // The framing dialog works on the present group, so the test must not be rebuilt
            // inside this block. The results are copied out because the dialog is destroyed at its
            // end.
            FrameAdvanced frame(this);
            frame.SetProtocol(protocol);
            frame.SetJob({testGroup}, {});
            frame.SetOptions(true, false, false, false, false);
            frame.StartFraming();
            frame.exec();
            start = frame.startRequested;
            offset = frame.MoveOffset();
        }
        // Only the centre fields change here. The group stays where it is until the next build
        // places a new one around them.
        if (offset.x != 0 || offset.y != 0) {
            sbXCenter->setValue(sbXCenter->value() + double(offset.x));
            sbYCenter->setValue(sbYCenter->value() + double(offset.y));
        }
        // Starts after this click handler has returned. With the dialog as context, Qt drops the
        // call if the dialog is destroyed first.
        if (start)
            QTimer::singleShot(1, this, [this] { RunTest(1); });
    } else if (host.frameJob) {
        // Other devices frame just the outer bounds, through the host.
        host.frameJob(testGroup->Bounds());
    }
}

void MaterialTest_Galvo::on_pbPause_clicked()
{
    if (!protocol)
        return;
    // The caption changes only after the protocol reports the new state, so a pause or resume that
    // does not take effect leaves the button as it was.
    if (!protocol->IsPaused()) {
        protocol->Pause();
        if (protocol->IsPaused())
            pbPause->setText(tr("Resume"));
    } else {
        protocol->Resume();
        if (!protocol->IsPaused())
            pbPause->setText(tr("Pause"));
    }
}

void MaterialTest_Galvo::on_pbStop_clicked()
{
    if (protocol)
        protocol->Stop();
}

// ---- shared settings editing ----

void MaterialTest_Galvo::EditCutSetting(CutSetting *setting, bool hideOutputControls)
{
    if (!setting)
        return;
    // A copy from before the editor opens, because the editor is given the setting itself.
    // Comparing the result with this copy shows what the user changed.
    const CutSetting kept(*setting);
    std::unique_ptr<CutSettingEditBase> editor;
    if (isGalvo)
        editor = std::make_unique<CutSettingEditGalvo>(this);
    else
        editor = std::make_unique<CutSettingEdit>(this);
    editor->libraryEntryMode = hideOutputControls;
    editor->SetCutSetting(setting, protocol);
    if (editor->exec() != QDialog::Accepted)
        return;
    const CutSetting edited(editor->WorkingCopy());
    // Accepting without a change adds no undo step. The edited values reach the shared setting
    // through the undo stack, not by assignment here.
    if (!edited.DiffFieldIds(kept).empty())
        ProgramUndoStack().Push(new UndoReplaceCutSetting(setting, edited, false));
}

// The output controls are hidden because each cell is built with its output on, whatever this
// setting says.
void MaterialTest_Galvo::on_pbEditMat_clicked()
{
    EditCutSetting(MaterialSetting(), true);
}

void MaterialTest_Galvo::on_pbEditTextMat_clicked()
{
    CutSetting *t = TextSetting();
    EditCutSetting(t, false);
    // The editor can change the output flag, so the check box is brought in line with it.
    if (t && cbEnableText->isChecked() != t->doOutput)
        cbEnableText->setChecked(t->doOutput);
}

void MaterialTest_Galvo::on_pbEditBorderMat_clicked()
{
    CutSetting *b = BorderSetting();
    if (!b)
        return;
    // Set before editing so that the editor opens on a cut, and again afterwards because an
    // accepted edit may have brought in another type.
    b->Primary().type = CutType_Cut;
    EditCutSetting(b, false);
    b->Primary().type = CutType_Cut;
    if (cbEnableBorder->isChecked() != b->doOutput)
        cbEnableBorder->setChecked(b->doOutput);
}

void MaterialTest_Galvo::on_cbEnableText_stateChanged(int state)
{
    // Writes the flag straight into the shared setting without an undo step. The next build copies
    // it into the test.
    if (CutSetting *t = TextSetting())
        t->doOutput = state != 0;
}

void MaterialTest_Galvo::on_cbEnableBorder_stateChanged(int state)
{
    if (CutSetting *b = BorderSetting())
        b->doOutput = state != 0;
}

// ---- presets ----

QString MaterialTest_Galvo::PresetsFilePath()
{
    return PresetsFolder() + QStringLiteral("/material_test_presets.") + QLatin1String(kPresetExtension);
}

// Reads the store into presetMap, replacing what was there. A missing file, or one whose root is
// not an object, gives an empty map and false, so the first use starts with no presets.
bool MaterialTest_Galvo::LoadPresets()
{
    presets = JsonFile(PresetsFilePath());
    const bool read = presets.Loaded && presets.Root.type() == QVariant::Map;
    if (!read)
        presets.Root = QVariantMap();
    presetMap = presets.Root.toMap();
    return read;
}

// Reads the file again, so changes to presetMap that have not been saved are lost here. Callers
// save first. The list then stands on its blank first entry.
void MaterialTest_Galvo::RefreshPresetList()
{
    LoadPresets();
    cmbPreset->clear();
    // The blank entry carries no data, which is how CurrentPresetName tells it from a preset.
    cmbPreset->addItem(QString());
    for (auto it = presetMap.cbegin(); it != presetMap.cend(); ++it)
        cmbPreset->addItem(it.key(), it.key());
}

void MaterialTest_Galvo::SavePresets()
{
    presets.Root = presetMap;
    presets.Path = PresetsFilePath();
    presets.Save();
}

QString MaterialTest_Galvo::CurrentPresetName() const
{
    const QVariant data = cmbPreset->currentData();
    return data.type() == QVariant::String ? data.toString() : QString();
}

// Collects the fields and the three shared settings under the keys that on_cmbPreset_activated
// reads back. Row keys start with Y and column keys with X.
QVariantMap MaterialTest_Galvo::CurrentValuesAsPreset() const
{
    QVariantMap preset;
    for (auto it = widgetPairs.cbegin(); it != widgetPairs.cend(); ++it) {
        const QString key = MaterialTestKeySuffixes.value(it.key());
        const QWidget *const widgets[2] = {it.value().first, it.value().second};
        const QComboBox *params[2] = {cbYParam, cbXParam};
        const char *axes[2] = {"Y%1", "X%1"};
        for (int a = 0; a < 2; ++a) {
            double v = 0;
            if (auto *spin = qobject_cast<const QSpinBox *>(widgets[a]))
                v = spin->value();
            else if (auto *combo = qobject_cast<const QComboBox *>(widgets[a]))
                v = combo->currentIndex();
            else if (auto *box = qobject_cast<const QDoubleSpinBox *>(widgets[a])) {
                v = box->value();
                // Only minimum and maximum carry the unit of the chosen parameter. Speeds and
                // distances are stored unconverted from the display unit's point of view, that is
                // in stored units, so a preset reads the same after the user switches display
                // units.
                if (it.key() == 2 || it.key() == 3) {
                    const int t = params[a]->currentIndex();
                    if (t == 0)
                        v = FromDisplaySpeed(v);
                    else if (t == 2)
                        v = FromDisplayDistance(v);
                }
            }
            preset.insert(QString::fromLatin1(axes[a]).arg(key), v);
        }
    }
    const CutSetting *const settings[3] = {gMaterial, gText, gBorder};
    const char *names[3] = {"MaterialCut", "TextCut", "BorderCut"};
    for (int i = 0; i < 3; ++i) {
        QJsonObject obj;
        // A setting that does not exist is stored as an empty object.
        if (settings[i])
            settings[i]->WriteJson(obj, false);
        preset.insert(QLatin1String(names[i]), JsonFile::ObjectToVariant(obj));
    }
    return preset;
}

// Qt emits activated for a choice made by the user and not for setCurrentIndex, so refreshing or
// reselecting from code does not load a preset over the fields.
void MaterialTest_Galvo::on_cmbPreset_activated(int)
{
    const QString name = CurrentPresetName();
    if (name.isEmpty() || !presetMap.contains(name))
        return;
    const QVariantMap preset = presetMap.value(name).toMap();
    QStringList keys = preset.keys();
    // Choosing a parameter resets its minimum and maximum to the defaults, so the parameters must
    // come before the limits. Rows end up first, then columns: going from 0 and 1 to 1 and 0,
    // setting the rows to 1 pushes the columns to 2, and the columns are then set to 0.
    for (const char *first : {"XParam", "YParam"}) {
        const QString k = QLatin1String(first);
        if (keys.removeAll(k))
            keys.prepend(k);
    }
    if (!MaterialSetting())
        PrepareSharedSettings(LayerTables::Current());
    for (const QString &key : keys) {
        const QVariant value = preset.value(key);
        CutSetting *shared = key == QLatin1String("MaterialCut") ? MaterialSetting()
                             : key == QLatin1String("TextCut")   ? TextSetting()
                             : key == QLatin1String("BorderCut") ? BorderSetting()
                                                                 : nullptr;
        if (shared) {
            if (value.type() != QVariant::Map)
                continue;
            CutSetting read;
            CutSetting::ReadJson(JsonFile::MapToObject(value.toMap()), &read);
            // The shared setting keeps its own name, so the name stored in the preset does not
            // count as a difference.
            read.name = shared->name;
            PushSettingIfChanged(shared, read);
            continue;
        }
        if (key.size() < 2 || (key[0] != QLatin1Char('Y') && key[0] != QLatin1Char('X')))
            continue;
        // Finds the field from the key without its axis letter. Keys that match no field are
        // passed over, so extra entries in a preset do no harm to the rest.
        const int pair = MaterialTestKeySuffixes.key(key.mid(1), -1);
        if (pair < 0 || !widgetPairs.contains(pair))
            continue;
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A value that is not a finite number leaves its field unchanged.
        if (!ok || !std::isfinite(v))
            continue;
        const bool rows = key[0] == QLatin1Char('Y');
        QWidget *w = rows ? widgetPairs[pair].first : widgetPairs[pair].second;
        if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            // Limited before the cast, since converting a double outside the range of int is
            // undefined in C++. The spin box then applies its own range, so a count of 40 becomes
            // 11 where 11 is the maximum.
            spin->setValue(int(std::max(-1e9, std::min(1e9, v))));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const int index = int(std::max(-1.0, std::min(1e6, v)));
            // an index the device does not offer leaves the choice as it is
            if (index >= 0 && index < combo->count())
                combo->setCurrentIndex(index);
        } else if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
            double shown = v;
            if (pair == 2 || pair == 3) {
                // The unit follows the parameter named in the preset, not the combo box, which may
                // have refused an index the device does not offer.
                const int t = preset.value(QLatin1String(rows ? "YParam" : "XParam"), 0).toInt();
                if (t == 0)
                    shown = ToDisplaySpeed(v);
                else if (t == 2)
                    shown = ToDisplayDistance(v);
            }
            box->setValue(shown);
        }
    }
}

void MaterialTest_Galvo::on_pbSavePreset_clicked()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Preset Name"), tr("Preset Name"),
                                               QLineEdit::Normal, CurrentPresetName(), &ok);
    if (!ok || name.isEmpty())
        return;
    // Makes sure there are settings to write, so the preset does not get empty objects for them.
    if (!MaterialSetting())
        PrepareSharedSettings(LayerTables::Current());
    // An existing preset of the same name is replaced without a question.
    presetMap.insert(name, CurrentValuesAsPreset());
    SavePresets();
    RefreshPresetList();
    // The refresh went back to the blank entry, so the saved preset is selected again. Entries are
    // matched by their data, which the blank one does not have.
    for (int i = 0; i < cmbPreset->count(); ++i)
        if (cmbPreset->itemData(i).type() == QVariant::String && cmbPreset->itemData(i).toString() == name)
            cmbPreset->setCurrentIndex(i);
}

void MaterialTest_Galvo::on_pbDeletePreset_clicked()
{
    const QString name = CurrentPresetName();
    if (name.isEmpty() || !presetMap.contains(name))
        return;
    if (!AskYesNo(tr("Delete Material Test Preset"),
                  tr("Are you sure you want to delete the preset \"%1\"?").arg(name), true, false))
        return;
    presetMap.remove(name);
    SavePresets();
    RefreshPresetList();
}

// Import and export share this folder, and both update it when a file is picked.
QString MaterialTest_Galvo::ExportFolder() const
{
    const Prefs *prefs = Prefs::Singleton();
    const QString last = prefs ? prefs->LastExportPath : QString();
    return last.isEmpty() ? DocumentsFolder() : last;
}

void MaterialTest_Galvo::on_pbExport_clicked()
{
    if (presetMap.isEmpty())
        return;
    const QString current = CurrentPresetName();
    // The preset selected in the dialog is ticked in advance; with the blank entry selected
    // nothing is.
    QStringList checked;
    if (!current.isEmpty())
        checked << current;
    PresetExportChooserDialog chooser(tr("Export Material Test Presets"), presetMap.keys(),
                                      PresetExportChooserDialog::Export, checked, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString filter = tr("%1 Material Test Presets (%2)")
                               .arg(QStringLiteral("KerfXpert"), QStringLiteral("*.") + QLatin1String(kPresetExtension));
    int filterIndex = 0;
    // A cancelled dialog yields an empty list, and value(0) turns that into the empty path tested
    // below.
    const QString path = ExternalFileDialog(this, tr("Export Material Test Presets"), {filter}, filterIndex,
                                            ExportFolder(), SaveFile, QString(), QLatin1String(kPresetExtension))
                             .value(0);
    if (path.isEmpty())
        return;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    QVariantMap out;
    for (const QString &name : chooser.CheckedNames())
        if (presetMap.contains(name))
            out.insert(name, presetMap.value(name));
    JsonFile file(out);
    if (!file.Save(path))
        AskYesNo(tr("Error exporting presets"), file.Error, false, true);
}

// Checks the whole file before presetMap is touched, so a refused or cancelled import leaves the
// presets as they were.
void MaterialTest_Galvo::on_pbImport_clicked()
{
    const QString filter = tr("%1 Material Test Presets (%2)")
                               .arg(QStringLiteral("KerfXpert"), QStringLiteral("*.") + QLatin1String(kPresetExtension));
    int filterIndex = 0;
    const QString path = ExternalFileDialog(this, tr("Import Material Test Presets"), {filter}, filterIndex,
                                            ExportFolder(), OpenFile)
                             .value(0);
    if (path.isEmpty())
        return;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    const QString title = tr("Error importing presets");
    JsonFile file(path);
    if (!file.Loaded) {
        AskYesNo(title, file.Error, false, true);
        return;
    }
    if (file.Root.type() != QVariant::Map) {
        AskYesNo(title, tr("Image preset import data is invalid."), false, true);
        return;
    }
    const QVariantMap imported = file.Root.toMap();
    if (imported.isEmpty()) {
        AskYesNo(title, tr("No data found in preset import file."), false, true);
        return;
    }
    // A member that is not a preset object is not a preset: refuse the file as a whole.
    for (auto it = imported.cbegin(); it != imported.cend(); ++it) {
        if (it.key().isEmpty() || it.value().type() != QVariant::Map) {
            AskYesNo(title, tr("Image preset import data is invalid."), false, true);
            return;
        }
    }
    QStringList names = imported.keys();
    // A single preset is taken without asking. Cancelling the chooser empties the list, and then
    // nothing is saved.
    if (names.size() >= 2) {
        PresetExportChooserDialog chooser(tr("Import Material Test Presets"), names,
                                          PresetExportChooserDialog::Import, names, this);
        names = chooser.exec() == QDialog::Accepted ? chooser.CheckedNames() : QStringList();
    }
    // Taken once, so all presets renamed in one import carry the same mark.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("MMM d, hh:mm:ss"));
    int taken = 0;
    for (const QString &name : names) {
        // A name already in use gets the time stamp added, so an imported "Birch" is stored as
        // "Birch (stamp)" beside the existing one.
        const QString target = presetMap.contains(name) ? QStringLiteral("%1 (%2)").arg(name, stamp) : name;
        presetMap.insert(target, imported.value(name));
        ++taken;
    }
    if (taken > 0) {
        SavePresets();
        RefreshPresetList();
    }
}
