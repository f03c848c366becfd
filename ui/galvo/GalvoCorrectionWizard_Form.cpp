// The wizard's six pages.
#include "ui/galvo/GalvoCorrectionWizard.h"

#include "ui/galvo/GalvoDialogParts_p.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Wrapping keeps a long or translated sentence from forcing the page wider. Like the other
// helpers, it returns a widget without a parent; the layout it is added to provides one.
QLabel *Paragraph(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// The range is set before the value because setValue clamps to the current range: against the
// default maximum of 99, a start value of 300 would be lost. The object name is what
// connectSlotsByName matches against the slots.
QSpinBox *IntBox(const char *name, int low, int high, int step, int value, const QString &suffix)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Decimals come first because a QDoubleSpinBox rounds its range and value to them; the range then
// precedes the value for the same reason as in IntBox. The name is a QString because the
// measurement boxes build theirs from an index.
QDoubleSpinBox *RealBox(const QString &name, int decimals, double low, double high, double step,
                        double value, const QString &suffix)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// The icon path points into the compiled resources, which the constructor registers before it
// calls SetupUi.
QPushButton *IconButton(const char *name, const QString &text, const char *icon)
{
    auto *button = new QPushButton(QIcon(QLatin1String(icon)), text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The text is only what the label shows at first; labels that carry results are kept in members
// and rewritten later.
QLabel *NamedLabel(const char *name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Takes no id: addPage numbers the pages in the order they are added.
QWizardPage *Page(const char *name, const QString &title)
{
    auto *page = new QWizardPage;
    page->setObjectName(QLatin1String(name));
    page->setTitle(title);
    return page;
}

} // namespace

// Called once by the constructor, before any slot is connected by name, so the start values set
// here trigger no handler. Pages, layouts and widgets end up owned through Qt's parent chain, and
// the members are plain pointers into it that must not be deleted by hand.
void GalvoCorrectionWizard::SetupUi()
{
    // Part of the slot names: on_GalvoCorrectionWizard_currentIdChanged and
    // on_GalvoCorrectionWizard_finished connect only while the object carries this name.
    setObjectName(QStringLiteral("GalvoCorrectionWizard"));
    resize(927, 670);
    setWindowTitle(tr("Galvo Lens Calibration"));
    const QString mm = tr("mm");

    // 0: field and box
    Pg1_Size = Page("Pg1_Size", tr("Field Size & Test Area"));
    {
        auto *v = new QVBoxLayout(Pg1_Size);
        v->addWidget(Paragraph(tr("Before you start, make sure you have chosen the correct laser "
                                  "source in the Device Settings window.")));
        v->addWidget(Paragraph(tr("You will need material that you can mark with high-contrast, "
                                  "large enough to cover the working area of your laser.")));
        v->addWidget(Paragraph(tr("For fiber lasers, black construction paper works well.") + QLatin1Char('\n')
                               + tr("For CO2 lasers, you can use white paper.")));
        auto *group = new QGroupBox(tr("Size information:"));
        auto *form = new QFormLayout(group);
        // The lower bound of 10 also keeps the divisions by the field size away from zero. The
        // start values of both boxes give way to the device's field and its proposed box in the
        // constructor.
        sbFieldSize = IntBox("sbFieldSize", 10, 2000, 10, 300, mm);
        sbBoxSize = IntBox("sbBoxSize", 5, 2000, 10, 280, mm);
        // Start text only; the constructor calls the box size slot, which writes the real
        // percentage.
        lblBoxPercent = NamedLabel("lblBoxPercent", tr("80% of field    (about 85% to 90% is ideal)"));
        form->addRow(tr("Enter the working area of this lens:"), sbFieldSize);
        form->addRow(tr("Enter the size of the box to output:"), sbBoxSize);
        form->addRow(QString(), lblBoxPercent);
        v->addWidget(group);
        v->addStretch();
    }
    addPage(Pg1_Size);

    // 1: output settings and the test mark
    Pg2_Settings = Page("Pg2_Settings", tr("Laser Output Settings"));
    {
        auto *v = new QVBoxLayout(Pg2_Settings);
        auto *step1 = new QGroupBox(tr("Step 1 - Set output parameters"));
        auto *form = new QFormLayout(step1);
        sbSpeed = IntBox("sbSpeed", 10, 5000, 1, 300, tr("mm/sec"));
        sbPower = RealBox(QStringLiteral("sbPower"), 1, 0.5, 100, 1, 20, QStringLiteral("%"));
        // Entered in kHz with two decimals, so the finest step is 10 Hz; PrepareTestJob multiplies
        // by 1000, which turns 30 into 30000.
        sbFreq = RealBox(QStringLiteral("sbFreq"), 2, 0.5, 2000, 10, 30, tr("kHz"));
        sbQPulse = IntBox("sbQPulse", 1, 1000, 1, 200, tr("ns"));
        form->addRow(tr("Speed"), sbSpeed);
        form->addRow(tr("Power"), sbPower);
        form->addRow(tr("Frequency"), sbFreq);
        form->addRow(tr("Q-Pulse"), sbQPulse);
        v->addWidget(step1);
        auto *step2 = new QGroupBox(tr("Step 2 - Test the scale, then mark the output"));
        auto *h = new QHBoxLayout(step2);
        pbFrame = IconButton("pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
        pbStart = IconButton("pbStart", tr("Start"), ":/res/icons/play-128.png");
        pbStop = IconButton("pbStop", tr("Stop"), ":/res/icons/stop-128.png");
        for (QPushButton *b : {pbFrame, pbStart, pbStop}) {
            // Push buttons in a dialog are auto-default, so Enter could press one of them.
            // Switching that off keeps a key press meant for a spin box from starting the laser.
            b->setAutoDefault(false);
            h->addWidget(b);
        }
        v->addWidget(step2);
        v->addStretch();
    }
    addPage(Pg2_Settings);

    // 2: orientation
    Pg3_Orientation = Page("Pg3_Orientation", tr("Orientation"));
    {
        auto *v = new QVBoxLayout(Pg3_Orientation);
        v->addWidget(Paragraph(tr("Select the image below that matches the result from your laser.")));
        v->addWidget(Paragraph(tr("Note that only one of these will be an exact match, so choose carefully.")));
        auto *grid = new QGridLayout;
        const QIcon plain(QStringLiteral(":/res/graphics/OrientationDragon.png"));
        // The loop index is the orientation code and the index into pbOrient. The name spells its
        // bits from swap down to mirror X: code 6 is pb_Orient_110, in the second row, third
        // column. The first row holds the four codes without a swap, the second those with one.
        for (int code = 0; code < 8; ++code) {
            auto *b = new QPushButton;
            b->setObjectName(QStringLiteral("pb_Orient_%1%2%3")
                                 .arg((code >> 2) & 1).arg((code >> 1) & 1).arg(code & 1));
            b->setCheckable(true);
            // Exclusion works between buttons with the same parent, which is the page once the
            // grid has joined its layout. OrientationCode relies on it to find a single checked
            // button.
            b->setAutoExclusive(true);
            b->setAutoDefault(false);
            b->setMinimumSize(128, 128);
            b->setIconSize(QSize(96, 96));
            // All eight start with the same picture; InitOrientationIcons later turns those of
            // codes 1 to 7.
            b->setIcon(plain);
            pbOrient[code] = b;
            grid->addWidget(b, code / 4, code % 4);
        }
        // An exclusive group does not select a button by itself, so the unturned picture is chosen
        // as the starting point.
        pbOrient[0]->setChecked(true);
        v->addLayout(grid);
        v->addWidget(Paragraph(tr("Click Next when ready.")));
        v->addStretch();
    }
    addPage(Pg3_Orientation);

    // 3 and 4: the measurements
    // the horizontal page's fourth label reads "Ditsance 4:"
    static const char *const distance[6] = {
        QT_TR_NOOP("Distance 1:"), QT_TR_NOOP("Distance 2:"), QT_TR_NOOP("Distance 3:"),
        QT_TR_NOOP("Ditsance 4:"), QT_TR_NOOP("Distance 5:"), QT_TR_NOOP("Distance 6:")};
    // One body builds both measurement pages. The horizontal one has to come first, since the
    // page-change slot expects it at id 3 and the vertical one at id 4.
    for (int page = 0; page < 2; ++page) {
        const bool horizontal = page == 0;
        QWizardPage *p = horizontal ? Page("Pg4_Horizontal", tr("Horizontal Measurements"))
                                    : Page("Pg5_Vertical", tr("Vertical Measurements"));
        auto *h = new QHBoxLayout(p);
        QLabel *guide = NamedLabel(horizontal ? "lblMeasure_H" : "lblMeasure_V", QString());
        // The unturned picture without arrows holds the place until the page is entered, when
        // MeasureGuide's version for the chosen orientation replaces it.
        guide->setPixmap(QPixmap(QStringLiteral(":/res/graphics/CalibrationGuide.png")));
        h->addWidget(guide);
        auto *right = new QVBoxLayout;
        right->addWidget(Paragraph(horizontal ? tr("Carefully measure the distance from each indicated "
                                                   "point to the vertical center line.")
                                              : tr("Carefully measure the distance from each indicated "
                                                   "point to the horizontal center line.")));
        right->addWidget(Paragraph(tr("Enter the measurements in the corresponding boxes on the right.")));
        auto *group = new QGroupBox(tr("Measurements"));
        auto *form = new QFormLayout(group);
        // Points at the member array itself, so the loop fills sbH or sbV directly. The index ties
        // three things together: the label, the arrow number drawn by MeasureGuide and the grid
        // place used in SolveMeasurements.
        QDoubleSpinBox **boxes = horizontal ? sbH : sbV;
        for (int i = 0; i < 6; ++i) {
            // The start value is replaced with half the box size when the settings page is
            // entered.
            boxes[i] = RealBox(QStringLiteral("sb_%1Point%2").arg(horizontal ? 'H' : 'V').arg(i + 1),
                               3, 10, 2000, 1, 10, mm);
            // The array strings are only marked for translation; the lookup happens here, with the
            // source text as the key.
            const QString label = horizontal || i != 3 ? tr(distance[i]) : tr("Distance 4:");
            form->addRow(label, boxes[i]);
            // The lines follow the arrows: horizontal distances come in left and right pairs for
            // the top, middle and bottom rows, vertical ones as three above and three below the
            // centre line.
            if (horizontal ? (i == 1 || i == 3) : i == 2)
                form->addRow(galvo_ui::HorizontalLine());
        }
        right->addWidget(group);
        right->addStretch();
        h->addLayout(right);
        // The page and its guide label go into their own members because the page-change slot
        // picks the label by page.
        if (horizontal) {
            Pg4_Horizontal = p;
            lblMeasure_H = guide;
        } else {
            Pg5_Vertical = p;
            lblMeasure_V = guide;
        }
        addPage(p);
    }

    // 5: results
    Pg6_Complete = Page("Pg6_Complete", tr("Results"));
    {
        auto *v = new QVBoxLayout(Pg6_Complete);
        auto *row = new QHBoxLayout;
        // Builds the group for galvo 1, then the one for galvo 2. The conditional expressions on
        // the left of the assignments below select which member receives the label. The axis,
        // scale, bulge and trapezoid texts are start values that ShowResults replaces.
        for (int g = 0; g < 2; ++g) {
            auto *group = new QGroupBox(g == 0 ? tr("Galvo 1:") : tr("Galvo 2:"));
            auto *form = new QFormLayout(group);
            QLabel *axis = NamedLabel(g ? "lblG2Axis" : "lblG1Axis", g ? tr("Y axis") : tr("X axis"));
            QLabel *scale = NamedLabel(g ? "lblG2Scale" : "lblG1Scale", QStringLiteral("100%"));
            QLabel *bulge = NamedLabel(g ? "lblG2Bulge" : "lblG1Bulge", QStringLiteral("1.000"));
            QLabel *skew = NamedLabel(g ? "lblG2Skew" : "lblG1Skew", QStringLiteral("1.000"));
            QLabel *trapezoid = NamedLabel(g ? "lblG2Trapezoid" : "lblG1Trapezoid", QStringLiteral("1.000"));
            form->addRow(tr("Axis:"), axis);
            form->addRow(tr("Scale:"), scale);
            form->addRow(tr("Bulge:"), bulge);
            form->addRow(tr("Skew:"), skew);
            form->addRow(tr("Trapezoid:"), trapezoid);
            (g ? lblG2Axis : lblG1Axis) = axis;
            (g ? lblG2Scale : lblG1Scale) = scale;
            (g ? lblG2Bulge : lblG1Bulge) = bulge;
            (g ? lblG2Skew : lblG1Skew) = skew;
            (g ? lblG2Trapezoid : lblG1Trapezoid) = trapezoid;
            row->addWidget(group);
        }
        auto *field = new QGroupBox(tr("Field:"));
        auto *form = new QFormLayout(field);
        // Starts unchecked, so the first results keep the field size as entered. Its name connects
        // it to the slot that recomputes the scales.
        cbMaximizeArea = new QCheckBox(tr("Maximize working area"));
        cbMaximizeArea->setObjectName(QStringLiteral("cbMaximizeArea"));
        // Both sizes are start texts that ShowScales overwrites when the results page is entered.
        lblMaxField = NamedLabel("lblMaxField", QStringLiteral("175mm"));
        lblRecommended = NamedLabel("lblRecommended", QStringLiteral("175mm"));
        form->addRow(cbMaximizeArea);
        form->addRow(tr("Maximum size:"), lblMaxField);
        form->addRow(tr("Recommended:"), lblRecommended);
        row->addWidget(field);
        v->addLayout(row);
        v->addWidget(Paragraph(tr("Click 'Done' to apply these results to your device settings.")));
        v->addWidget(Paragraph(tr("Calibration is complete.  The field size has been adjusted to give "
                                  "you the largest usable area.")));
        v->addWidget(Paragraph(tr("Note that outside the specified field for the lens, power may decrease "
                                  "slightly due to increased spot size and reduced focus.")));
        v->addStretch();
    }
    // QWizard by default visits pages by ascending id, so the order of the addPage calls is also
    // the user's path, and this last page is the one that offers the finish button.
    addPage(Pg6_Complete);
}
