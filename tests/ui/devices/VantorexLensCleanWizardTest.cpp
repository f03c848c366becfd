// The lens-cleaning wizards on real widgets against a Vantorex 2 emulator: the head's
// moves read back from the emulator (its height as moved, not as declared), walking back
// and forth, and closing the window on every page.
#include "tests/ui/devices/VendorRig.h"

#include "core/platform/AskYesNo.h"
#include "ui/devices/VantorexLensCleanWizard.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vendortest;

namespace {

void Click(QWizard &w, QWizard::WizardButton which)
{
    QAbstractButton *b = w.button(which);
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << "button " << int(which) << " on page " << w.currentId();
    QTest::mouseClick(b, Qt::LeftButton);
}

// The Z moves (not the G28.3 declarations) executed since `from`, as "+60"/"-10" words.
QStringList ZMoves(const QVector<Executed> &ran)
{
    QStringList out;
    for (const Executed &e : ran)
        if (e.line.startsWith(QLatin1String("G0Z")))
            out << e.line.mid(3);
    return out;
}

QStringList gNotices;
bool Notice(const QString &title, const QString &text, bool, bool)
{
    gNotices << title + QStringLiteral(": ") + text;
    return true;
}

std::unique_ptr<VantorexLensCleanWizard> OpenWizard(V2Rig &rig)
{
    auto w = std::make_unique<VantorexLensCleanWizard>();
    w->protocol = &rig.v2;
    w->show();
    Spin(400); // the connection watch opens page 0
    return w;
}

} // namespace

TEST(VantorexLensClean, WalkThroughMovesTheHeadUpAndDownAndParksIt)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    auto w = OpenWizard(rig);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vantorex 2 Lens Clean Wizard"));
    EXPECT_EQ(w->buttonText(QWizard::NextButton), QStringLiteral("Continue"));
    EXPECT_FALSE(w->button(QWizard::CancelButton)->isVisible());
    const int before = rig.Settled(600).size();

    Click(*w, QWizard::NextButton); // page 0: to X250 Y150, 10 mm down
    QVector<Executed> ran = ReadExecuted(rig.Settled().mid(before));
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_DOUBLE_EQ(ran.last().x, 250.0);
    EXPECT_DOUBLE_EQ(ran.last().y, 150.0);
    EXPECT_DOUBLE_EQ(ran.last().head, -10.0);
    EXPECT_DOUBLE_EQ(ran.last().z, 0.0);
    Click(*w, QWizard::NextButton); // page 1: nothing
    Click(*w, QWizard::NextButton); // page 2: raise
    Click(*w, QWizard::BackButton); // page 3 back: lower
    Click(*w, QWizard::NextButton); // page 2 again: raise
    ran = ReadExecuted(rig.Settled().mid(before));
    EXPECT_EQ(ZMoves(ran), (QStringList{"-10", "60", "-10", "60"}));
    EXPECT_DOUBLE_EQ(ran.last().head, 50.0);
    while (w->currentId() < 11)
        Click(*w, QWizard::NextButton);
    ran = ReadExecuted(rig.Settled().mid(before));
    EXPECT_EQ(ZMoves(ran), (QStringList{"-10", "60", "-10", "60", "-10"}));
    Click(*w, QWizard::FinishButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ran = ReadExecuted(rig.Settled().mid(before));
    EXPECT_EQ(ZMoves(ran), (QStringList{"-10", "60", "-10", "60", "-10", "60"}));
    EXPECT_DOUBLE_EQ(ran.last().x, 0.0);
    EXPECT_DOUBLE_EQ(ran.last().y, 300.0);
    EXPECT_DOUBLE_EQ(ran.last().head, 50.0);
    for (const Executed &e : ran)
        EXPECT_FALSE(e.laser) << e.line.toStdString();
}

// Closing the window on each page: the backward moves of the pages on the way are sent,
// newest first, and the head ends where the last forward step left it before the raise.
TEST(VantorexLensClean, ClosingOnEveryPageLeavesTheHeadWhereItBelongsAndTheLaserOff)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    for (int page = 0; page <= 11; ++page) {
        const QStringList earlier = rig.Settled(500);
        const int before = earlier.size();
        const QVector<Executed> done = ReadExecuted(earlier);
        const double headBefore = done.isEmpty() ? 0.0 : done.last().head;
        auto w = OpenWizard(rig);
        for (int i = 0; i < page; ++i)
            Click(*w, QWizard::NextButton);
        ASSERT_EQ(w->currentId(), page);
        const int closing = rig.Settled().size();
        w->close();
        EXPECT_EQ(w->result(), QDialog::Rejected);
        w.reset();
        const QVector<Executed> all = ReadExecuted(rig.Settled().mid(before));
        const QVector<Executed> onClose = ReadExecuted(rig.emu.LogLines().mid(closing));
        QStringList expected;
        if (page >= 10)
            expected << "60";
        if (page >= 3)
            expected << "-10";
        EXPECT_EQ(ZMoves(onClose), expected) << "closed on page " << page;
        for (const Executed &e : all)
            EXPECT_FALSE(e.laser) << e.line.toStdString();
        if (page == 0) {
            EXPECT_TRUE(all.isEmpty());
            continue;
        }
        ASSERT_FALSE(all.isEmpty());
        // Ten below where it started: lowered at page 0, every raise undone.
        EXPECT_DOUBLE_EQ(all.last().head, headBefore - 10.0) << "closed on page " << page;
    }
}

TEST(VantorexLensClean, WithoutAConnectionPageZeroWaitsAndARefusedMoveKeepsThePage)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    App().CurrentConnection = nullptr;
    auto w = OpenWizard(rig);
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
    App().CurrentConnection = &rig.serial;
    Spin(400);
    EXPECT_TRUE(w->button(QWizard::NextButton)->isEnabled());
    Click(*w, QWizard::NextButton);
    Click(*w, QWizard::NextButton);
    ASSERT_EQ(w->currentId(), 2);
    // The link goes: the raise cannot go, so the user stays on the step that needs it.
    Protocol_Vantorex2 unconnected;
    w->protocol = &unconnected;
    Click(*w, QWizard::NextButton);
    EXPECT_EQ(w->currentId(), 2);
    VantorexClean_SendGCode *p2 = w->StepPage(2);
    ASSERT_TRUE(p2->lblSendStatus);
    EXPECT_EQ(p2->lblSendStatus->text(), QStringLiteral("The head was not moved: The laser is not connected."));
    gNotices.clear();
    SetAskYesNoHandler(Notice);
    QStringList &notices = gNotices;
    w->protocol = &rig.v2;
    Click(*w, QWizard::NextButton);
    ASSERT_EQ(w->currentId(), 3);
    w->protocol = &unconnected;
    Click(*w, QWizard::BackButton); // the lowering cannot go: said, not silent
    EXPECT_EQ(w->currentId(), 2);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Lens Clean: The head was not moved back"))) << notices[0].toStdString();
    SetAskYesNoHandler(nullptr);
}

TEST(VantorexLensClean, SecondGenerationNeedsNoMachineAndSendsNothing)
{
    VantorexLensCleanWizard2 w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantorex 2 Lens Clean Wizard (Gen 2)"));
    EXPECT_EQ(w.size(), QSize(970, 560));
    // Each step shows the picture of its own number (the pictures carry their step in them).
    for (int id = 0; id < 5; ++id) {
        auto *picture = w.page(id)->findChild<QLabel *>(QStringLiteral("lblPicture"));
        ASSERT_TRUE(picture) << id;
        const QImage own(QStringLiteral(":/res/vantorex/Gen2_Step_%1.jpg").arg(id + 1, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(own.isNull()) << id;
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32),
                  own.convertToFormat(QImage::Format_RGB32)) << "step " << id + 1;
    }
    for (int i = 0; i < 4; ++i)
        Click(w, QWizard::NextButton);
    EXPECT_EQ(w.currentId(), 4);
    Click(w, QWizard::FinishButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(VantorexLensClean, SequencesOfTheSteps)
{
    EXPECT_EQ(VantorexClean_SendGCode::ForwardSequence(0), QByteArray("G0X250Y150\nG0Z-10\nG28.3Z0\n"));
    EXPECT_EQ(VantorexClean_SendGCode::ForwardSequence(11), QByteArray("G0Z60\nG28.3Z50\nG0X0Y300\n"));
    EXPECT_EQ(VantorexClean_SendGCode::BackwardSequence(3), QByteArray("G0Z-10\nG28.3Z0\n"));
    EXPECT_EQ(VantorexClean_SendGCode::BackwardSequence(10), QByteArray("G0Z60\nG28.3Z50\n"));
    for (int step : {1, 4, 5, 6, 7, 8})
        EXPECT_TRUE(VantorexClean_SendGCode::ForwardSequence(step).isEmpty() && VantorexClean_SendGCode::BackwardSequence(step).isEmpty());
}
