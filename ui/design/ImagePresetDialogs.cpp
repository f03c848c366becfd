/*
 * Lets the user name an image preset and pick its fields, and keeps Save disabled while the input
 * can't be saved. SetUp fills the form; from then on edits to the name or a field box lead to
 * Validate, which works out the warning and the Save button afresh. On acceptance the name and
 * ticked fields are copied into presetName and selectedFields for the caller. The map checks,
 * keyed by field number, ties the enum to the boxes throughout.
 */
#include "ui/design/ImagePresetDialogs.h"

#include "ui/design/DesignForms_p.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>

using designforms::Named;

SaveImagePresetDialog::SaveImagePresetDialog(QWidget *parent) : QDialog(parent)
{
    // connectSlotsByName matches on_SaveImagePresetDialog_accepted against this name; with another
    // name here, presetName and selectedFields would stay unfilled.
    setObjectName(QStringLiteral("SaveImagePresetDialog"));
    setWindowTitle(tr("Save Image Preset"));
    resize(593, 357);
    auto *top = new QVBoxLayout(this);
    auto *nameRow = new QHBoxLayout;
    nameRow->addStretch(1);
    auto *label = Named<QLabel>(this, "label");
    label->setText(tr("Preset Name"));
    txtName = Named<QLineEdit>(this, "txtName");
    nameRow->addWidget(label);
    nameRow->addWidget(txtName, 2);
    top->addLayout(nameRow);
    auto *label_2 = Named<QLabel>(this, "label_2");
    label_2->setText(tr("Please check the items that you would like to be included in your preset. Any items not "
                        "selected will remain the current value when this preset is loaded."));
    label_2->setWordWrap(true);
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setMargin(6);
    top->addWidget(label_2);

    auto *groups = new QHBoxLayout;
    auto *g1 = Named<QGroupBox>(this, "gridGroupBox1");
    g1->setTitle(tr("Layer Settings"));
    auto *l1 = new QGridLayout(g1);
    auto *g2 = Named<QGroupBox>(this, "gridGroupBox2");
    g2->setTitle(tr("Image Settings"));
    auto *l2 = new QGridLayout(g2);
    struct Box { int field; const char *name; const char *text; QGroupBox *group; QGridLayout *grid; int row, col; };
    // One row for each enum value. A new field needs a row here too, or checks has no box for it
    // and it can't be selected. QT_TR_NOOP only marks the text for translation; tr in the loop
    // looks it up.
    const Box boxes[] = {
        {ImgMode, "cbImgMode", QT_TR_NOOP("Image Mode"), g1, l1, 0, 0},
        {Negative, "cbNegative", QT_TR_NOOP("Negative Image"), g1, l1, 0, 1},
        {HalftoneCells, "cbHalftoneCells", QT_TR_NOOP("Cells per inch"), g1, l1, 1, 0},
        {ImgInterval, "cbImgInterval", QT_TR_NOOP("Line Interval / DPI"), g1, l1, 1, 1},
        {HalftoneAngle, "cbHalftoneAngle", QT_TR_NOOP("Halftone angle"), g1, l1, 2, 0},
        {Contrast, "cbContrast", QT_TR_NOOP("Contrast"), g2, l2, 0, 0},
        {EnhanceRadius, "cbEnhanceRadius", QT_TR_NOOP("Enhance Radius"), g2, l2, 0, 1},
        {Brightness, "cbBrightness", QT_TR_NOOP("Brightness"), g2, l2, 1, 0},
        {EnhanceAmount, "cbEnhanceAmount", QT_TR_NOOP("Enhance Amount"), g2, l2, 1, 1},
        {Gamma, "cbGamma", QT_TR_NOOP("Gamma"), g2, l2, 2, 0},
    };
    for (const Box &b : boxes) {
        auto *check = Named<QCheckBox>(b.group, b.name);
        check->setText(tr(b.text));
        b.grid->addWidget(check, b.row, b.col);
        checks[b.field] = check;
        connect(check, &QCheckBox::toggled, this, &SaveImagePresetDialog::on_checkbox_toggled);
    }
    groups->addWidget(g1);
    groups->addWidget(g2);
    top->addLayout(groups, 1);

    auto *modify = new QHBoxLayout;
    modify->addStretch(1);
    auto *label_3 = Named<QLabel>(this, "label_3");
    label_3->setText(tr("Modify Field Selection"));
    modify->addWidget(label_3);
    pbAll = Named<QPushButton>(this, "pbAll");
    pbAll->setText(tr("All"));
    pbNone = Named<QPushButton>(this, "pbNone");
    pbNone->setText(tr("None"));
    pbInvert = Named<QPushButton>(this, "pbInvert");
    pbInvert->setText(tr("Invert"));
    for (QPushButton *b : {pbAll, pbNone, pbInvert}) {
        // Push buttons in a dialog are auto-default, so one holding the focus would take Enter;
        // with this off, Enter goes to the dialog's default button.
        b->setAutoDefault(false);
        modify->addWidget(b);
    }
    top->addLayout(modify);
    txtWarning = Named<QLabel>(this, "txtWarning");
    txtWarning->setText(tr("Warning Status"));
    QFont font = txtWarning->font();
    font.setPointSize(12);
    txtWarning->setFont(font);
    txtWarning->setMinimumHeight(28);
    txtWarning->setWordWrap(true);
    txtWarning->setAlignment(Qt::AlignCenter);
    txtWarning->setMargin(6);
    top->addWidget(txtWarning);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);
    QMetaObject::connectSlotsByName(this);
}

QList<int> SaveImagePresetDialog::AllFields()
{
    QList<int> all;
    // Relies on the enum running without gaps from ImgMode, 0, to Gamma, 9; a field added after
    // Gamma would be left out.
    for (int f = ImgMode; f <= Gamma; ++f)
        all << f;
    return all;
}

QString SaveImagePresetDialog::FieldKey(int field)
{
    // valueToKey gives null for a number without an enumerator: 4 becomes "ImgInterval", 10 the
    // empty string.
    const char *key = QMetaEnum::fromType<ImagePresetField>().valueToKey(field);
    return key ? QString::fromLatin1(key) : QString();
}

int SaveImagePresetDialog::FieldOfKey(const QString &key)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<ImagePresetField>().keyToValue(key.toLatin1().constData(), &ok);
    return ok ? v : -1;
}

void SaveImagePresetDialog::Reset()
{
    presetName.clear();
    selectedFields.clear();
    txtName->clear();
    for (QCheckBox *c : checks)
        c->setChecked(false);
}

void SaveImagePresetDialog::SetUp(const QString &proposedName, const QList<int> &fields,
                                  const QStringList &builtIn, const QStringList &user)
{
    // Reset, setText and setChecked emit change signals that end in Validate. While loading is set
    // those calls return at once, so the form is judged a single time, at the end, with the new
    // name lists in place.
    loading = true;
    Reset();
    builtInNames = builtIn;
    userNames = user;
    if (!proposedName.isEmpty())
        txtName->setText(proposedName);
    // checks.value gives null for a number without a box, so unknown entries are skipped.
    for (int f : fields)
        if (QCheckBox *c = checks.value(f))
            c->setChecked(true);
    loading = false;
    Validate();
}

void SaveImagePresetDialog::Validate()
{
    if (loading)
        return;
    QPushButton *save = buttonBox->button(QDialogButtonBox::Save);
    // The checks below can only turn Save off, so one failure is enough to block it. For the text
    // the last message wins: with no box ticked and no name, the user reads about the missing
    // name.
    save->setEnabled(true);
    txtWarning->clear();
    txtWarning->setStyleSheet(QStringLiteral("QLabel {  color : black; font-size: 12px; }"));
    bool any = false;
    for (QCheckBox *c : checks)
        any = any || c->isChecked();
    if (!any) {
        txtWarning->setText(tr("You must select at least one preset field to save!"));
        save->setEnabled(false);
    }
    const QString name = txtName->text();
    if (!name.isEmpty()) {
        // Both lists are searched for the exact text, case included. A built-in name blocks
        // saving, while one of the user's own only brings a note.
        if (builtInNames.contains(name)) {
            txtWarning->setText(tr("You cannot use the same name as a built-in preset!"));
            save->setEnabled(false);
        } else if (userNames.contains(name)) {
            txtWarning->setText(tr("Note: A preset with this name already exists. Saving will overwrite that preset."));
        }
    } else {
        txtWarning->setText(tr("You must provide a preset name to save!"));
        save->setEnabled(false);
    }
    if (!save->isEnabled())
        txtWarning->setStyleSheet(QStringLiteral("QLabel {  color : red; font-size: 12px; }"));
}

void SaveImagePresetDialog::on_checkbox_toggled(bool) { Validate(); }
void SaveImagePresetDialog::on_txtName_textChanged(const QString &) { Validate(); }

void SaveImagePresetDialog::on_pbAll_clicked()
{
    for (QCheckBox *c : checks)
        c->setChecked(true);
}

void SaveImagePresetDialog::on_pbNone_clicked()
{
    for (QCheckBox *c : checks)
        c->setChecked(false);
}

void SaveImagePresetDialog::on_pbInvert_clicked()
{
    // Each box flips on its own, so three ticked out of ten become the other seven, and Validate
    // runs after each flip through toggled.
    for (QCheckBox *c : checks)
        c->setChecked(!c->isChecked());
}

void SaveImagePresetDialog::on_SaveImagePresetDialog_accepted()
{
    presetName = txtName->text();
    selectedFields.clear();
    // QMap iterates in key order, so selectedFields follows the enum and not the grid: Gamma and
    // Negative ticked give 1, 9. After a cancel this slot doesn't run, and both members stay empty
    // as Reset left them.
    for (auto it = checks.cbegin(); it != checks.cend(); ++it)
        if (it.value()->isChecked())
            selectedFields << it.key();
}
