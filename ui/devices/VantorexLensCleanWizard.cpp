/*
 * Two guides for cleaning the lens. In the first, certain pages carry a step number that selects
 * the G-code to send: validatePage sends the forward sequence on Continue and holds the page if
 * that fails, while cleanupPage sends the reverse on Back and can only warn. Both go through Send,
 * which passes the text to the machine link with the wizard's protocol and shows the reason of a
 * failure on the page. A timer keeps the first page shut until the link is open. The second wizard
 * shows five instruction pages and sends nothing.
 */
#include "ui/devices/VantorexLensCleanWizard.h"

#include "core/platform/AskYesNo.h"
#include "ui/devices/VantorexMachineLink.h"
#include "ui/devices/VantorexResources.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace VantorexPages;

namespace {

// Raising and lowering are counterparts: where going forward sends one, going back sends the
// other.
const char kRaise[] = "G0Z60\nG28.3Z50\n";
const char kLower[] = "G0Z-10\nG28.3Z0\n";

// The common look of both lens-cleaning wizards.
void SetUpLook(QWizard &w)
{
    w.setFixedSize(970, 560);
    w.setWizardStyle(QWizard::MacStyle);
    w.setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/vantorex/fenwold_bulb_blur.png")));
    w.setButtonText(QWizard::NextButton, QWizard::tr("Continue"));
    // The list names the buttons that appear, so there is no Cancel button; the leading stretch
    // pushes the others to the right.
    w.setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton});
}

QString Title(const QString &step, const QString &title)
{
    return QStringLiteral("<p style=\"font-size:10pt\"><b>%1 %2</b></p>").arg(step, title);
}

// A step page: title, photograph, description.
void FillStep(QWizardPage *p, const QString &title, const QString &picture, const QString &text,
              Qt::Alignment titleAlign = Qt::AlignCenter)
{
    // Becomes the page's own layout, to which Send later appends its failure label, below the
    // description.
    auto *layout = new QVBoxLayout(p);
    AddText(p, layout, title, titleAlign);
    if (!picture.isEmpty())
        AddPicture(p, layout, picture);
    AddText(p, layout, text);
}

} // namespace

// The step is the id of the page being left with Continue. Step 0 brings the head to X250 Y150 and
// lowers it, 2 raises it off the lens housing, 9 lowers it over the housing again, and 11 raises
// it and moves it to X0 Y300. Other steps return an empty text, which means there is nothing to
// send.
QByteArray VantorexClean_SendGCode::ForwardSequence(int step)
{
    switch (step) {
    case 0: return QByteArrayLiteral("G0X250Y150\nG0Z-10\nG28.3Z0\n");
    case 2: return kRaise;
    case 9: return kLower;
    case 11: return QByteArray(kRaise) + "G0X0Y300\n";
    default: return QByteArray();
    }
}

// Undoes the move that led to the page being left, so its steps are one higher than in
// ForwardSequence: Continue on page 2 raises the head and opens page 3, and Back on page 3 lowers
// it again. In the same way 10 undoes 9.
QByteArray VantorexClean_SendGCode::BackwardSequence(int step)
{
    switch (step) {
    case 3: return kLower;
    case 10: return kRaise;
    default: return QByteArray();
    }
}

bool VantorexClean_SendGCode::Send(const QByteArray &text)
{
    auto *w = qobject_cast<VantorexLensCleanWizard *>(wizard());
    QString why;
    if (VantorexMachineLink::SendGCode(w ? w->protocol : nullptr, text, &why)) {
        if (lblSendStatus)
            lblSendStatus->hide();
        return true;
    }
    // The label is created at the first failure and reused afterwards; a later successful send
    // hides it.
    if (!lblSendStatus) {
        lblSendStatus = new QLabel(this);
        lblSendStatus->setObjectName(QStringLiteral("lblSendStatus"));
        lblSendStatus->setWordWrap(true);
        lblSendStatus->setAlignment(Qt::AlignCenter);
        if (layout())
            layout()->addWidget(lblSendStatus);
    }
    lblSendStatus->setText(tr("The head was not moved: %1").arg(why));
    lblSendStatus->show();
    return false;
}

// QWizard also calls this on Finish, so the last page stays open until the final move has been
// taken. Pages 3 and 10 have no forward sequence and pass at once.
bool VantorexClean_SendGCode::validatePage()
{
    const QByteArray text = ForwardSequence(step);
    // The page is not left while the head is not where the next step needs it.
    return text.isEmpty() || Send(text);
}

// QWizardPage gives this function no result with which to refuse, so unlike validatePage it cannot
// keep the user on the page.
void VantorexClean_SendGCode::cleanupPage()
{
    const QByteArray text = BackwardSequence(step);
    if (text.isEmpty() || Send(text))
        return;
    // Back or a closed wizard cannot wait on the page: the user is told where the head is.
    AskYesNo(tr("Lens Clean"),
             tr("The head was not moved back: %1 Move it with the laser's controls before you go on.")
                 .arg(lblSendStatus ? lblSendStatus->text() : QString()),
             false, true);
}

VantorexLensCleanWizard::VantorexLensCleanWizard(QWidget *parent) : QWizard(parent)
{
    InitVantorexResources();
    setObjectName(QStringLiteral("VantorexLensCleanWizard"));
    setWindowTitle(tr("Vantorex 2 Lens Clean Wizard"));
    SetUpLook(*this);
    struct StepText
    {
        const char *title, *text;
    };
    // QT_TR_NOOP only marks the texts for translation; tr in the loop below looks them up when the
    // wizard is built. There is one entry for each page id from 1 to 10, read at index id - 1, so
    // the table and the loop bound must change together.
    static const StepText steps[] = {
        {QT_TR_NOOP("Detach the lens housing."),
         QT_TR_NOOP("Loosen the set screw on the back of the laser unit with the 1.5 mm hex tool.")},
        {QT_TR_NOOP("Remove the lens housing."),
         QT_TR_NOOP("Support the lens housing with one hand.<br>Press Continue to raise the Laser Unit and release the Lens Housing.")},
        {QT_TR_NOOP("Protect the lens housing."),
         QT_TR_NOOP("Wrap the lens housing in lens tissue and remove the silicone aperture nozzle.")},
        {QT_TR_NOOP("Remove the Achromatic Lens."),
         QT_TR_NOOP("Unscrew the retaining ring with the lens removal tool. Hold the lens by its sides only.")},
        {QT_TR_NOOP("Examine the Achromatic Lens."),
         QT_TR_NOOP("Look for scratches and discoloration, and note which side of the lens is flatter.")},
        {QT_TR_NOOP("Clean the Achromatic Lens."),
         QT_TR_NOOP("Clean the lens with a fresh lens wipe, let it dry, then remove any residue with the lens pen.")},
        {QT_TR_NOOP("Re-Install the Achromatic Lens."),
         QT_TR_NOOP("Put the lens back with the flatter side outward and fasten the retaining ring.")},
        {QT_TR_NOOP("Re-Install the Aperture Nozzle."), QT_TR_NOOP("Seat the nozzle evenly in its groove.")},
        {QT_TR_NOOP("Re-Insert the Lens Housing"),
         QT_TR_NOOP("Hold the lens housing by the nozzle inside the laser unit.<br>Press Continue to lower the Laser Unit over the Lens Housing.")},
        {QT_TR_NOOP("Re-Attach the Lens Housing"),
         QT_TR_NOOP("Align the set screw with its recess, push the housing up and fasten the screw.<br>Remove the hex tool and press Continue.")},
    };
    auto *title = new VantorexClean_SendGCode(this);
    title->setObjectName(QStringLiteral("wpTitle_01"));
    {
        auto *layout = new QVBoxLayout(title);
        AddPicture(title, layout, QStringLiteral(":/res/vantorex/000_Title.png"));
        AddText(title, layout, tr("This wizard will guide you through cleaning your Vantorex 2 lens."));
        AddText(title, layout,
                QStringLiteral("<b>%1</b><br>%2").arg(tr("IMPORTANT"),
                    tr("Before you can proceed, your Vantorex 2 must be powered on and connected to KerfXpert.")));
    }
    addPage(title);
    for (int id = 1; id <= 10; ++id) {
        // Pages 2 and 9 send on Continue, 3 and 10 on Back. The ids must agree with both sequence
        // functions and with the list that sets step below.
        const bool moves = id == 2 || id == 3 || id == 9 || id == 10;
        QWizardPage *p = moves ? new VantorexClean_SendGCode(this) : new QWizardPage(this);
        // Names and photographs count from the title page, one ahead of the step: id 2 is "STEP
        // 2:" but uses "wp_Page_03" and "003_Step_03.jpg".
        p->setObjectName(QStringLiteral("wp_Page_%1").arg(id + 1, 2, 10, QLatin1Char('0')));
        FillStep(p, Title(tr("STEP %1:").arg(id), tr(steps[id - 1].title)),
                 QStringLiteral(":/res/vantorex/%1_Step_%2.jpg").arg(id + 1, 3, 10, QLatin1Char('0')).arg(id + 1, 2, 10, QLatin1Char('0')),
                 tr(steps[id - 1].text));
        addPage(p);
    }
    auto *last = new VantorexClean_SendGCode(this);
    last->setObjectName(QStringLiteral("wp_Page_12"));
    {
        auto *layout = new QVBoxLayout(last);
        AddText(last, layout,
                QStringLiteral("<p style=\"font-size:12pt\">%1</p><p style=\"font-size:12pt\">%2</p>"
                               "<p style=\"font-size:12pt\">%3</p>")
                    .arg(tr("Well done!"), tr("The lens cleaning process is now complete."),
                         tr("Run the optics calibration after each lens cleaning: the focal point may have shifted.")));
    }
    addPage(last);
    // Runs after the addPage calls because StepPage finds pages by id. Its result is used without
    // a check, so each id listed must belong to a VantorexClean_SendGCode page.
    for (int id : {0, 2, 3, 9, 10, 11})
        StepPage(id)->step = id;
    // With shown false the first tick sets the gate whatever it finds.
    detected = true;
    shown = false;
    startTimer(250, Qt::CoarseTimer);
    title->SetOpen(false);
}

// Returns null for a page of the plain type, such as id 1, and for an id that does not exist.
VantorexClean_SendGCode *VantorexLensCleanWizard::StepPage(int id) const
{
    return qobject_cast<VantorexClean_SendGCode *>(page(id));
}

void VantorexLensCleanWizard::timerEvent(QTimerEvent *) { WatchConnection(); }

// Touches the gate on a change of the link, or on the first tick, and not four times a second.
void VantorexLensCleanWizard::WatchConnection()
{
    // Later pages are not watched; there a lost connection shows when Send fails.
    if (currentId() != 0)
        return;
    VantorexClean_SendGCode *first = StepPage(0);
    if (VantorexMachineLink::ConnectionOpen()) {
        if (!detected || !shown) {
            detected = true;
            first->SetOpen(true);
        }
    } else if (detected || !shown) {
        detected = false;
        first->SetOpen(false);
    }
    shown = true;
}

// Needs neither a protocol nor a connection watch, since its pages are plain QWizardPage objects
// without commands.
VantorexLensCleanWizard2::VantorexLensCleanWizard2(QWidget *parent) : QWizard(parent)
{
    InitVantorexResources();
    setObjectName(QStringLiteral("VantorexLensCleanWizard2"));
    setWindowTitle(tr("Vantorex 2 Lens Clean Wizard (Gen 2)"));
    SetUpLook(*this);
    struct StepText
    {
        const char *title, *text;
        int photo;
    };
    // Each entry carries its own photo number, so the picture does not depend on the entry's
    // position.
    static const StepText steps[] = {
        {QT_TR_NOOP("Step 1: Remove the lens"),
         QT_TR_NOOP("Remove the silicone nozzle, then unscrew the lens cap clockwise."), 1},
        {QT_TR_NOOP("Step 2: Lens orientation"), QT_TR_NOOP("Note the lens orientation, and position of the O-ring."), 2},
        {QT_TR_NOOP("Step 3: Clean the lens"),
         QT_TR_NOOP("Clean both surfaces with a fresh lens wipe. Once dry, remove any residue with lens tissue."), 3},
        {QT_TR_NOOP("Step 4: Reassemble the lens cap."),
         QT_TR_NOOP("Put the O-ring and the lens back into the cap, with the curved side as shown."), 4},
        {QT_TR_NOOP("Step 5: Reinstall lens."),
         QT_TR_NOOP("Screw the cap counter-clockwise into the lens housing without over-tightening, then reinstall the silicone nozzle."), 5},
    };
    // Ids start at 0 but names at 1: id 0 is "wp_Page_01" and, through its photo number, shows
    // "Gen2_Step_01.jpg". The bound must match the number of entries in steps.
    for (int id = 0; id < 5; ++id) {
        auto *p = new QWizardPage(this);
        p->setObjectName(QStringLiteral("wp_Page_%1").arg(id + 1, 2, 10, QLatin1Char('0')));
        FillStep(p, QStringLiteral("<p style=\"font-size:10pt\"><b>%1</b></p>").arg(tr(steps[id].title)),
                 QStringLiteral(":/res/vantorex/Gen2_Step_%1.jpg").arg(steps[id].photo, 2, 10, QLatin1Char('0')),
                 tr(steps[id].text), Qt::AlignLeft);
        addPage(p);
    }
}
