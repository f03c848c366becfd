#include "ui/devicesettings/GenericGCodeConfig.h"

#include "CoreGui/laser/GCodeBlockCheck.h"
#include "CoreGui/laser/GCodeProfileSet.h"
#include "CoreGui/laser/GCodeTemplateEngine.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskThreeWay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTextCursor>
#include <QVBoxLayout>

// The editor of one block: empty while the block is at its default, which it shows as its
// placeholder; focusing it puts a copy of the default in to edit.
class BlockEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        if (toPlainText().isEmpty() && !placeholderText().isEmpty()) {
            setPlainText(placeholderText());
            moveCursor(QTextCursor::End);
        }
        QPlainTextEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        if (!toPlainText().isEmpty() && toPlainText() == placeholderText())
            clear();
        QPlainTextEdit::focusOutEvent(event);
    }
};

namespace {

const char kCommentChars[] = ";()!@#%^&";
constexpr int kCheckDelayMs = 400;

QString EditorText(const BlockEdit *e)
{
    return e->toPlainText();
}

} // namespace

GenericGCodeConfig::GenericGCodeConfig(QWidget *parent)
    : QWidget(parent), engine(new GCodeTemplateEngine), samples(new TemplateVarSet), checkTimer(this)
{
    checkTimer.setObjectName(QStringLiteral("checkTimer"));
    SetupUi();
    QMetaObject::connectSlotsByName(this);
}

GenericGCodeConfig::~GenericGCodeConfig()
{
    checkTimer.stop();
    pending = nullptr;
}

void GenericGCodeConfig::SetupUi()
{
    setObjectName(QStringLiteral("GenericGCodeConfig"));
    resize(511, 643);
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    auto *verticalLayout_6 = new QVBoxLayout;
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    lblGenericIntro = new QLabel(this);
    lblGenericIntro->setObjectName(QStringLiteral("lblGenericIntro"));
    lblGenericIntro->setText(tr("<html><head/><body><p align=\"center\">Configure your gcode profile "
                                "templates below.<br/>Please see the official docs for details on "
                                "format.</p></body></html>"));
    verticalLayout_6->addWidget(lblGenericIntro);
    scrollGeneric = new QScrollArea(this);
    scrollGeneric->setObjectName(QStringLiteral("scrollGeneric"));
    scrollGeneric->setWidgetResizable(true);
    scrollGenericBase = new QWidget;
    scrollGenericBase->setObjectName(QStringLiteral("scrollGenericBase"));
    genericBlockLayout = new QVBoxLayout(scrollGenericBase);
    genericBlockLayout->setObjectName(QStringLiteral("genericBlockLayout"));
    scrollGeneric->setWidget(scrollGenericBase);
    verticalLayout_6->addWidget(scrollGeneric);
    horizontalLayout->addLayout(verticalLayout_6, 6);

    auto *verticalLayout_8 = new QVBoxLayout;
    verticalLayout_8->setObjectName(QStringLiteral("verticalLayout_8"));
    auto *label_27 = new QLabel(tr("Custom GCode Options"), this);
    label_27->setObjectName(QStringLiteral("label_27"));
    label_27->setAlignment(Qt::AlignCenter);
    verticalLayout_8->addWidget(label_27);
    auto *gridLayout_3 = new QGridLayout;
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    auto gridLabel = [&](const char *object, const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(object));
        l->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        gridLayout_3->addWidget(l, row, 0);
    };
    gridLabel("label_28", tr("GCode Flavor"), 0);
    cmbFlavor = new QComboBox(this);
    cmbFlavor->setObjectName(QStringLiteral("cmbFlavor"));
    gridLayout_3->addWidget(cmbFlavor, 0, 1);
    gridLabel("label_30", tr("Dwell Units"), 1);
    cmbDwellUnits = new QComboBox(this);
    cmbDwellUnits->setObjectName(QStringLiteral("cmbDwellUnits"));
    gridLayout_3->addWidget(cmbDwellUnits, 1, 1);
    gridLabel("label_31", tr("Comment Characters"), 2);
    txtCommentChars = new QLineEdit(this);
    txtCommentChars->setObjectName(QStringLiteral("txtCommentChars"));
    txtCommentChars->setMaxLength(2);
    txtCommentChars->setToolTip(tr("<html><head/><body><p>Specify the start and end comment characters, "
                                   "such as ; or ()<br/>Only the following are valid: "
                                   ";()!@#%^&amp;</p></body></html>"));
    gridLayout_3->addWidget(txtCommentChars, 2, 1);
    verticalLayout_8->addLayout(gridLayout_3);

    auto box = [&](const char *object, const QString &text, const QString &tip) {
        auto *b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(object));
        b->setLayoutDirection(Qt::RightToLeft);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        verticalLayout_8->addWidget(b);
        return b;
    };
    cbSuppressComments = box("cbSuppressComments", tr("Suppress Comments"), QString());
    cbToolStateAuto = box("cbToolStateAuto", tr("Tool State Automatic"),
                          tr("Check this box if the device automatically enables/disables the tool based on movement"));
    cbVarLaserPower = box("cbVarLaserPower", tr("Variable Laser Power"),
                          tr("Check this box if the device supports variable laser power"));
    cbEnableQPulse = box("cbEnableQPulse", tr("Enable Q-Pulse Options"), QString());
    verticalLayout_8->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_8, 2);
}

void GenericGCodeConfig::LoadSettings()
{
    if (!device || !protocol)
        return;
    {
        const QSignalBlocker block(cmbFlavor);
        cmbFlavor->clear();
        for (int id = 1; id <= 6; ++id)
            cmbFlavor->addItem(protocol->FlavorLabel(id), id);
        cmbFlavor->setCurrentIndex(protocol->Flavor() >= 1 && protocol->Flavor() <= 6 ? protocol->Flavor() - 1 : -1);
    }
    cmbDwellUnits->clear();
    cmbDwellUnits->addItem(tr("seconds"));
    cmbDwellUnits->addItem(tr("milliseconds"));

    bool dwellMs = false, variablePower = false, toolAuto = false, qPulse = false, suppress = false;
    QString chars = QStringLiteral(";");
    device->GetBool("DwellIsMilliseconds", dwellMs);
    device->GetBool("VariableLaserPower", variablePower);
    device->GetBool("ToolStateIsAutomatic", toolAuto);
    device->GetBool("EnableQPulse", qPulse);
    device->GetString("CommentChars", chars);
    device->GetBool("SuppressComments", suppress);
    cmbDwellUnits->setCurrentIndex(dwellMs ? 1 : 0);
    cbVarLaserPower->setChecked(variablePower);
    cbToolStateAuto->setChecked(toolAuto);
    cbEnableQPulse->setChecked(qPulse);
    txtCommentChars->setText(chars.left(2));
    cbSuppressComments->setChecked(suppress);
    on_cbSuppressComments_clicked();

    currentFlavor = protocol->Flavor();
    heldBlocks = protocol->CustomBlocks();
    loaded = true;
    RebuildBlocks();
    connect(&checkTimer, &QTimer::timeout, this, &GenericGCodeConfig::onGenericCheckTimer,
            Qt::UniqueConnection);
}

void GenericGCodeConfig::RebuildBlocks()
{
    GCodeTemplateEngine scratch;
    GCodeProfileSet set(scratch);
    set.currentFlavor = currentFlavor;
    for (auto it = heldBlocks.cbegin(); it != heldBlocks.cend(); ++it)
        set.blockOverrides.insert(it.key(), it.value());
    set.LoadDefaults();
    set.ApplyFlavor(false);
    const QMap<QString, QString> defaults = set.ResolvedBlocks(currentFlavor);

    ResetTemplateVars(*samples);
    float probe = 0.0f;
    if (device)
        device->GetFloat("ZProbeOffset", probe);
    using V = TemplateVarSet;
    const float values[V::Count] = {10, 20, 40, 30, probe, probe, probe, 50, 50, 60, 3, 0, 1000, 600};
    for (int i = 0; i < V::Count; ++i)
        samples->Set(i, values[i]);

    pending = nullptr;
    ClearBlocks();
    for (const QString &name : scratch.BlockOrder()) {
        const QPair<QString, QString> info = scratch.BlockInfo(name);
        if (!defaults.contains(name) || info.first.isEmpty())
            continue;
        // A held block that does not parse still gets its editor, with its error shown.
        const QString defaultText = defaults.value(name);
        const QString text = heldBlocks.value(name, defaultText);
        if (!editors.isEmpty()) {
            auto *line = new QFrame(scrollGenericBase);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            genericBlockLayout->addWidget(line);
            separators.append(line);
        }
        AddBlockEditor(name, text, defaultText, info.first, info.second);
    }
    // Checked once all are there: what drives the laser is read from the whole set.
    for (const QString &name : qAsConst(blockOrder))
        CheckBlock(editors.value(name));
    blockSpacer = new QSpacerItem(0, 0, QSizePolicy::Ignored, QSizePolicy::Expanding);
    genericBlockLayout->addItem(blockSpacer);
}

void GenericGCodeConfig::ClearBlocks()
{
    for (BlockEdit *e : qAsConst(editors))
        delete e;
    for (QLabel *l : qAsConst(exampleLabels))
        delete l;
    for (QLabel *l : qAsConst(errorLabels))
        delete l;
    qDeleteAll(titles);
    qDeleteAll(separators);
    if (blockSpacer) {
        genericBlockLayout->removeItem(blockSpacer);
        delete blockSpacer;
        blockSpacer = nullptr;
    }
    editors.clear();
    editorNames.clear();
    exampleLabels.clear();
    errorLabels.clear();
    blockLabels.clear();
    blockOrder.clear();
    titles.clear();
    separators.clear();
}

void GenericGCodeConfig::AddBlockEditor(const QString &name, const QString &text,
                                        const QString &defaultText, const QString &label,
                                        const QString &description)
{
    auto *title = new QLabel(QStringLiteral("<b>") + label + QStringLiteral("</b>"), scrollGenericBase);
    QFont font = QApplication::font();
    font.setPointSize(int(font.pointSize() * 1.2));
    title->setFont(font);
    title->setToolTip(description);
    title->setObjectName(QStringLiteral("title_") + name);
    genericBlockLayout->addWidget(title);

    auto *editor = new BlockEdit(scrollGenericBase);
    editor->setObjectName(QStringLiteral("block_") + name);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setToolTip(description);
    editor->setPlaceholderText(defaultText);
    if (text != defaultText)
        editor->setPlainText(text);
    genericBlockLayout->addWidget(editor);

    auto *example = new QLabel(scrollGenericBase);
    example->setObjectName(QStringLiteral("example_") + name);
    example->hide();
    genericBlockLayout->addWidget(example);
    auto *error = new QLabel(scrollGenericBase);
    error->setObjectName(QStringLiteral("error_") + name);
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("QLabel { color : red; }"));
    error->hide();
    genericBlockLayout->addWidget(error);

    editors.insert(name, editor);
    editorNames.insert(editor, name);
    exampleLabels.insert(name, example);
    errorLabels.insert(name, error);
    blockLabels.insert(name, label);
    blockOrder.append(name);
    titles.append(title);
    connect(editor, &QPlainTextEdit::textChanged, this, &GenericGCodeConfig::onGenericBlockChanged);
}

void GenericGCodeConfig::FitHeight(BlockEdit *editor)
{
    const QString text = EditorText(editor).isEmpty() ? editor->placeholderText() : EditorText(editor);
    editor->setFixedHeight(editor->fontMetrics().lineSpacing() * (text.count(QLatin1Char('\n')) + 2));
}

void GenericGCodeConfig::CheckBlock(BlockEdit *editor)
{
    const QString name = editorNames.value(editor);
    QLabel *example = exampleLabels.value(name), *error = errorLabels.value(name);
    if (!editor || !example || !error)
        return;
    const bool custom = !EditorText(editor).isEmpty();
    const QString text = custom ? EditorText(editor) : editor->placeholderText();
    FitHeight(editor);
    const GCodeBlock block = engine->ParseBlock(text);
    if (!block.valid) {
        error->setText(block.error);
        error->show();
        example->hide();
        return;
    }
    if (text.isEmpty()) {
        error->hide();
        example->hide();
        return;
    }
    // A custom block that may not be stored says why, beside its example.
    const QString hazard = custom ? GCodeBlockHazard(name, block, FanDrivesLaser(),
                                                     cbSuppressComments->isChecked())
                                  : QString();
    error->setText(hazard.isEmpty() ? QString() : tr("Not stored: %1").arg(hazard));
    error->setVisible(!hazard.isEmpty());
    TemplateVarSet vars = *samples;
    QByteArray out;
    if (engine->RenderBlock(block, out, vars, true)) {
        QString shown = QString::fromUtf8(out).toHtmlEscaped();
        shown.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        example->setText(tr("<b>Example:</b><br/> ") + shown);
        example->show();
    }
}

void GenericGCodeConfig::onGenericBlockChanged()
{
    auto *editor = static_cast<BlockEdit *>(sender());
    if (!editorNames.contains(editor))
        return;
    pending = editor;
    checkTimer.start(kCheckDelayMs);
    FitHeight(editor);
}

void GenericGCodeConfig::onGenericCheckTimer()
{
    checkTimer.stop();
    // One block can change what drives the laser, and with it the check of the others.
    if (pending && editorNames.contains(pending))
        for (const QString &name : qAsConst(blockOrder))
            CheckBlock(editors.value(name));
    pending = nullptr;
}

void GenericGCodeConfig::ApplyCommentSettings()
{
    const QString chars = txtCommentChars->text();
    const QChar open = chars.size() > 0 ? chars[0] : QChar();
    const QChar close = chars.size() > 1 ? chars[1] : QChar();
    engine->SetCommentChars(open, close, cbSuppressComments->isChecked());
    for (BlockEdit *e : qAsConst(editors))
        CheckBlock(e);
}

void GenericGCodeConfig::on_txtCommentChars_textEdited(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if (QLatin1String(kCommentChars).contains(c))
            kept += c;
    if (kept != txtCommentChars->text())
        txtCommentChars->setText(kept);
    ApplyCommentSettings();
}

void GenericGCodeConfig::on_cbSuppressComments_clicked()
{
    ApplyCommentSettings();
}

void GenericGCodeConfig::on_cmbFlavor_currentIndexChanged(int index)
{
    if (!loaded)
        return;
    const int id = cmbFlavor->itemData(index).toInt();
    QStringList changed;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        if (!EditorText(it.value()).isEmpty())
            changed << blockLabels.value(it.key());
    if (changed.isEmpty()) {
        currentFlavor = id;
        RebuildBlocks();
        return;
    }
    QString text = tr("The following blocks have changes.\nWhat would you like to do?\n\n");
    for (const QString &label : qAsConst(changed))
        text += label + QLatin1Char('\n');
    const int answer = AskThreeWay(QStringLiteral("Overwrite GCode Blocks?"), text, tr("Overwrite"),
                                   tr("Keep"), tr("Abort"), 1);
    if (answer == 2) {
        const QSignalBlocker block(cmbFlavor);
        cmbFlavor->setCurrentIndex(currentFlavor - 1);
        return;
    }
    currentFlavor = id;
    if (answer == 0)
        heldBlocks.clear();
    else
        heldBlocks = EditedBlocks(); // what the editors show as changed is what is kept
    RebuildBlocks();
}

QMap<QString, QString> GenericGCodeConfig::EditedBlocks() const
{
    QMap<QString, QString> out;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it)
        if (!EditorText(it.value()).isEmpty())
            out.insert(it.key(), EditorText(it.value()));
    return out;
}

bool GenericGCodeConfig::FanDrivesLaser() const
{
    QMap<QString, GCodeBlock> blocks;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        const QString text = EditorText(it.value());
        blocks.insert(it.key(), engine->ParseBlock(text.isEmpty() ? it.value()->placeholderText() : text));
    }
    return GCodeFanDrivesLaser(blocks, cbSuppressComments->isChecked());
}

void GenericGCodeConfig::SaveSettings()
{
    if (!loaded || !device || !protocol || !protocol->IsTemplateDriven())
        return;
    const QMap<QString, QString> blocks = EditedBlocks();
    const int id = cmbFlavor->currentData().toInt();
    device->SetString("GCodeFlavor", id >= 1 && id <= 6 ? protocol->FlavorKey(id) : QString());
    device->SetBool("DwellIsMilliseconds", cmbDwellUnits->currentIndex() == 1);
    device->SetBool("VariableLaserPower", cbVarLaserPower->isChecked());
    device->SetBool("ToolStateIsAutomatic", cbToolStateAuto->isChecked());
    device->SetBool("EnableQPulse", cbEnableQPulse->isChecked());
    device->SetString("CommentChars", txtCommentChars->text().left(2));
    device->SetBool("SuppressComments", cbSuppressComments->isChecked());
    // The protocol takes the chosen flavour first, so that the blocks are weighed against
    // the defaults the editors showed.
    protocol->LoadDeviceSettings();
    protocol->StoreBlocks(blocks);
}

QString GenericGCodeConfig::StoreRefusal() const
{
    if (!loaded)
        return QString();
    QStringList reasons;
    const bool fan = FanDrivesLaser();
    for (const QString &name : blockOrder) {
        const BlockEdit *editor = editors.value(name);
        if (!editor || EditorText(editor).isEmpty())
            continue;
        const GCodeBlock block = engine->ParseBlock(EditorText(editor));
        const QString label = blockLabels.value(name);
        if (!block.valid)
            reasons << tr("The block \"%1\" does not parse: %2").arg(label, block.error);
        else if (const QString why = GCodeBlockHazard(name, block, fan, cbSuppressComments->isChecked());
                 !why.isEmpty())
            reasons << tr("The block \"%1\" cannot be stored: %2").arg(label, why);
    }
    return reasons.join(QLatin1String("\n\n"));
}
