// The new device wizard on real widgets: its page order per family, the checks on what the
// user types, the G-code flavour page, the EZCad import, and devices it describes that the
// real window then connects to (G-code emulator on a pseudo-terminal, DSP emulator on
// 127.0.0.1, the emulated JCZ board) and previews a job on.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/base/DspScramble.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/state/AppState.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/laser/galvo/GalvoRig.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devices/NewDeviceWizard.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/PreviewController.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>

#include <functional>
#include <memory>

namespace {

// Makes the connection kinds and the DSP and galvo families known before a wizard is built. It
// runs once for each Wiz and again in some device tests, so the registrations have to bear being
// repeated within one process.
void Register()
{
    RegisterConnectionKinds();
    RegisterDspProtocols();
    RegisterJCZFiberProtocol();
}

// Polls while the event loop runs, so timers, sockets and painting go on. The condition is tested
// before the clock, so one that already holds returns at once, and it is evaluated once more at
// the end. It must therefore be harmless to call repeatedly.
bool WaitFor(int ms, const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// A shown wizard on fresh preferences, driven by clicks and keys.
struct Wiz
{
    // The wizard is created in the body, not as a member initialiser, so that it comes after the
    // scoped preferences, the registrations and the reset of the display units. The units are
    // global, and another test may have changed them.
    Wiz()
    {
        Register();
        SetDisplayUnits(0);
        wizard = std::make_unique<NewDeviceWizard>();
        QObject::connect(wizard.get(), &QDialog::accepted, [this] { accepted = true; });
    }
    void Show()
    {
        wizard->show();
        // Lets the show and layout events run, so that the item rectangles and button positions
        // used for clicks are real.
        QApplication::processEvents();
    }
    QAbstractButton *Next() const { return wizard->button(QWizard::NextButton); }
    QAbstractButton *Finish() const { return wizard->button(QWizard::FinishButton); }
    // Visibility counts too, because QWizard hides Next on a final page where the button object
    // may still be enabled.
    bool NextEnabled() const { return Next()->isEnabled() && Next()->isVisible(); }
    void ClickNext() { QTest::mouseClick(Next(), Qt::LeftButton); }
    // Picks the row of a device type on page 0.
    bool PickType(const QString &type)
    {
        for (int i = 0; i < wizard->lwDevices->count(); ++i) {
            QListWidgetItem *item = wizard->lwDevices->item(i);
            if (item->data(Qt::UserRole).toString() == type) {
                const QRect r = wizard->lwDevices->visualItemRect(item);
                wizard->lwDevices->scrollToItem(item);
                // The rectangle is asked for again after scrolling, because scrolling moves the
                // row. A point computed earlier could lie outside the viewport or on another row.
                QTest::mouseClick(wizard->lwDevices->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  wizard->lwDevices->visualItemRect(item).center());
                (void)r;
                return item->isSelected();
            }
        }
        return false;
    }
    // Unlike the device types, connections are matched by the text shown. The list is not
    // scrolled, so the row has to be in view already.
    bool PickConnection(const QString &label)
    {
        QListWidget *lw = wizard->lw_Comms;
        for (int i = 0; i < lw->count(); ++i)
            if (lw->item(i)->text() == label) {
                QTest::mouseClick(lw->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  lw->visualItemRect(lw->item(i)).center());
                return lw->item(i)->isSelected();
            }
        return false;
    }
    // Replaces a field's content through key events instead of a setter, so input masks,
    // validators and range limits act as they would for a user. What ends up in the field may thus
    // differ from the text given.
    static void TypeInto(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
    }
    // Sizes are typed in the current display units, which are millimetres unless a test changes
    // them.
    void SetSize(int w, int h)
    {
        TypeInto(wizard->sbSizeX, QString::number(w));
        TypeInto(wizard->sbSizeY, QString::number(h));
    }
    // The page ids visited until the summary, pressing Next on each.
    QList<int> WalkToSummary(const std::function<void(int)> &onPage = nullptr)
    {
        QList<int> ids{wizard->currentId()};
        for (int guard = 0; guard < 12 && wizard->currentId() != NewDeviceWizard::PageSummary; ++guard) {
            if (onPage)
                onPage(wizard->currentId());
            if (!NextEnabled())
                break;
            ClickNext();
            ids << wizard->currentId();
        }
        return ids;
    }
    // A disabled Finish button ignores the click, yet a profile is still returned. A test that
    // depends on the wizard really closing has to look at accepted as well.
    DeviceProfile FinishAndResult()
    {
        QTest::mouseClick(Finish(), Qt::LeftButton);
        return wizard->ResultProfile();
    }

    // Declaration order matters: the scope refers to prefs, and the wizard comes after both, so it
    // is destroyed first, while the test's preferences are still in place.
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    std::unique_ptr<NewDeviceWizard> wizard;
    bool accepted = false;
};

QStringList Rows(QListWidget *lw)
{
    QStringList out;
    for (int i = 0; i < lw->count(); ++i)
        out << lw->item(i)->text();
    return out;
}

} // namespace

TEST(NewDeviceWizard, ModelListStartsWithNoMachineAndCustomGCodeThenAlphabetical)
{
    Wiz w;
    w.Show();
    const QStringList rows = Rows(w.wizard->lwDevices);
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("No Machine"));
    EXPECT_EQ(rows[1], QStringLiteral("Custom GCode (Experimental)"));
    // The two fixed entries are cut off before the order is checked; "No Machine" and "Custom
    // GCode (Experimental)" would not sort to the front by themselves.
    QStringList rest = rows.mid(2);
    QStringList sorted = rest;
    // QString's own comparison is used here, which goes by character code. Upper-case letters
    // therefore come before lower-case ones, and the list must follow the same rule.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rest, sorted);
    EXPECT_TRUE(rest.contains(QStringLiteral("SnapMaker (Marlin)")));
    EXPECT_FALSE(rest.contains(QStringLiteral("Vantorex 3"))); // not listed
    // The highlighted first row is the chosen one.
    EXPECT_EQ(w.wizard->lwDevices->currentRow(), 0);
    EXPECT_TRUE(w.wizard->lwDevices->item(0)->isSelected());
    EXPECT_TRUE(w.NextEnabled());
    ASSERT_TRUE(w.PickType(QStringLiteral("Ruida")));
    EXPECT_TRUE(w.NextEnabled());
    EXPECT_EQ(w.wizard->lblTip->text(), ProtocolDescriptor::FindByName(QStringLiteral("Ruida"))->description);
}

// What the list highlights is what Next goes on with, from the first showing and
// after the keyboard moves the highlight.
TEST(NewDeviceWizard, NextFollowsTheHighlightedRow)
{
    Wiz w;
    w.Show();
    QListWidget *list = w.wizard->lwDevices;
    ASSERT_EQ(list->currentItem(), list->item(0));
    // No row is clicked beforehand. The initial highlight alone has to count as a choice,
    // otherwise Next would carry on with an empty type.
    w.ClickNext();
    EXPECT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageDeviceName)); // "No Machine": name page
    EXPECT_EQ(w.wizard->Pending().Name, QStringLiteral("No Machine"));

    Wiz keys;
    keys.Show();
    list = keys.wizard->lwDevices;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    // Moving the current row by keyboard must move the selection with it. If the two came apart,
    // the user would see one type highlighted and get another.
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem *>{list->item(1)});
    keys.ClickNext();
    EXPECT_EQ(keys.wizard->Pending().Name, QStringLiteral("Custom GCode"));
    EXPECT_EQ(keys.wizard->currentId(), int(NewDeviceWizard::PageChooseComm));

    // Next's mnemonic, Alt+N, goes on with the highlighted row from the first showing.
    Wiz alt;
    alt.Show();
    alt.wizard->activateWindow();
    // Qt delivers shortcuts only within the active window, so without this wait the Alt+N below
    // could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(alt.wizard.get()));
    alt.wizard->lwDevices->setFocus();
    // A mnemonic clicks its button as an animated click, through the event loop.
    QTest::keyClick(alt.wizard->lwDevices, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(WaitFor(3000, [&] { return alt.wizard->currentId() == int(NewDeviceWizard::PageDeviceName); }));
    EXPECT_EQ(alt.wizard->Pending().Name, QStringLiteral("No Machine"));
}

// GRBL ships with homing off: a new GRBL-family device does not home on connect unless the
// user turns it on; the user's choice holds; a loaded device keeps its own.
TEST(NewDeviceWizard, AutoHomeStartsFromTheTypesDefault)
{
    // Each default is checked twice, on the origin page and in the finished profile, so that a box
    // showing one thing and a profile storing another would be noticed.
    const struct
    {
        const char *type;
        bool expected;
    } cases[] = {{"GRBL", false}, {"GRBL-LPC", false}, {"GRBL-M3 (1.1e or earlier)", false},
                 {"Smoothieware", true}, {"Custom GCode", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        Wiz w;
        w.Show();
        ASSERT_TRUE(w.PickType(QLatin1String(c.type)));
        bool shown = false;
        w.WalkToSummary([&](int id) {
            // Types that bring their own size are left alone; only a zero width means that the
            // page is still waiting for one.
            if (id == NewDeviceWizard::PageDeviceName && w.wizard->sbSizeX->value() == 0)
                w.SetSize(300, 200);
            if (id == NewDeviceWizard::PageOrigin) {
                // Also proves that the origin page was visited, since the expectations inside the
                // callback would silently not run if it were skipped. isHidden reports the box's
                // own state, whatever its parents do.
                shown = !w.wizard->cbAutoHome->isHidden();
                EXPECT_EQ(w.wizard->cbAutoHome->isChecked(), c.expected);
            }
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.FinishAndResult().HomeOnStartup, c.expected);
    }
    // Turned on by the user, it stays on when the page is entered again.
    Wiz on;
    on.Show();
    ASSERT_TRUE(on.PickType(QStringLiteral("GRBL")));
    on.WalkToSummary([&](int id) {
        if (id == NewDeviceWizard::PageDeviceName)
            on.SetSize(300, 200);
        // A plain click is enough to switch homing on here, because the table above established
        // that GRBL starts with it off.
        if (id == NewDeviceWizard::PageOrigin)
            QTest::mouseClick(on.wizard->cbAutoHome, Qt::LeftButton);
    });
    // Going back enters the origin page a second time. The type's default may be applied only on
    // the first entry, or it would undo the user's choice.
    QTest::mouseClick(on.wizard->button(QWizard::BackButton), Qt::LeftButton);
    ASSERT_EQ(on.wizard->currentId(), int(NewDeviceWizard::PageOrigin));
    EXPECT_TRUE(on.wizard->cbAutoHome->isChecked());
    // A loaded GRBL that homes keeps homing.
    Wiz loaded;
    DeviceProfile p;
    p.Name = p.ProfilePath = QStringLiteral("GRBL");
    p.ConnectionType = ConnKind_Serial;
    p.Width = 300;
    p.Height = 200;
    p.HomeOnStartup = true;
    // The stored value is the opposite of GRBL's default, so a profile that still homes afterwards
    // shows that loading took precedence over the default.
    loaded.wizard->LoadProfile(p);
    loaded.Show();
    loaded.WalkToSummary();
    EXPECT_TRUE(loaded.FinishAndResult().HomeOnStartup);
}

// The numbers are page ids: 0 device type, 2 connection, 3 network address, 4 configuration
// import, 5 name and size, 6 origin, 7 G-code flavour, 8 summary. A galvo has no connection or
// origin page, "No Machine" has no connection page, and only Custom GCode gets the flavour page. A
// change in the page order has to be carried into this table.
TEST(NewDeviceWizard, EachFamilyWalksItsOwnPages)
{
    struct Case
    {
        const char *type;
        QList<int> pages;
    } cases[] = {
        {"GRBL", {0, 2, 5, 6, 8}},
        {"Ruida", {0, 2, 3, 5, 6, 8}},
        {"JCZFiber", {0, 4, 5, 8}},
        {"Custom GCode", {0, 2, 5, 6, 7, 8}},
        {"No Machine", {0, 5, 6, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Wiz w;
        w.Show();
        ASSERT_TRUE(w.PickType(QLatin1String(c.type)));
        // Only the address and an empty size hold a walk up, so those are the only two pages that
        // get input; the others have to offer Next with their preset values.
        const QList<int> got = w.WalkToSummary([&](int id) {
            if (id == NewDeviceWizard::PageNetworkAddress)
                Wiz::TypeInto(w.wizard->tbAddress, QStringLiteral("127000000001"));
            if (id == NewDeviceWizard::PageDeviceName && w.wizard->sbSizeX->value() == 0)
                w.SetSize(300, 200);
        });
        EXPECT_EQ(got, c.pages);
    }
    // Duplicating a galvo skips the import page.
    Wiz w;
    // Set before the wizard is shown and walked. With the import page gone, 0 leads straight to 5
    // where the table above has 0, 4, 5.
    w.wizard->skipGalvoPage = true;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("JCZFiber")));
    EXPECT_EQ(w.WalkToSummary([&](int id) {
        if (id == NewDeviceWizard::PageDeviceName)
            w.SetSize(110, 110);
    }),
              (QList<int>{0, 5, 8}));
}

TEST(NewDeviceWizard, NoMachineSummaryNamesTheConnectionNone)
{
    Wiz w;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("No Machine")));
    // Walks without any input: "No Machine" brings its own size, 300 by 200, so the name page does
    // not hold it up.
    w.WalkToSummary();
    EXPECT_EQ(w.wizard->lblConnName_3->text(), QStringLiteral("None"));
    // No placeholder text is left where a logo would go.
    for (QLabel *l : {w.wizard->lblIcon_3, w.wizard->lblConnIcon_3})
        EXPECT_NE(l->text(), QStringLiteral("icon"));
    EXPECT_EQ(w.wizard->lblSummary->text(), QStringLiteral("300mm x 200mm, origin at front left"));
    const DeviceProfile p = w.FinishAndResult();
    EXPECT_TRUE(w.accepted);
    EXPECT_EQ(p.Name, QStringLiteral("No Machine"));
    EXPECT_EQ(p.ConnectionType, int(ConnKind_None));
    // The profile was new, so these ten characters are an identifier made by the wizard.
    EXPECT_EQ(p.GUID.size(), 10);
}

// Addresses are typed as twelve digits, three to a part, and stored without leading zeros:
// "192168001010" becomes 192.168.1.10. A part may be at most 255, so 256 fails just as 999 does.
// After a refused address the pending info must be empty, so that no half-valid text can reach a
// device.
TEST(NewDeviceWizard, AddressesAreCheckedBeforeTheyReachTheDevice)
{
    struct Case
    {
        const char *typed;
        bool next;
        const char *stored; // the pending info afterwards
    } cases[] = {
        {"010000000001", true, "10.0.0.1"},
        {"192168001010", true, "192.168.1.10"},
        {"999001001001", false, ""}, // parts above 255 are no address
        {"1921", false, ""},          // too short
        {"256000000001", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Wiz w;
        w.Show();
        ASSERT_TRUE(w.PickType(QStringLiteral("Ruida")));
        // The connection is left as preselected, so this also relies on Ethernet/UDP being the
        // Ruida's first choice; a serial default would not lead to the address page.
        w.ClickNext(); // connection page, Ethernet/UDP preselected
        ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageChooseComm));
        w.ClickNext();
        ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageNetworkAddress));
        Wiz::TypeInto(w.wizard->tbAddress, QLatin1String(c.typed));
        EXPECT_EQ(w.NextEnabled(), c.next);
        EXPECT_EQ(w.wizard->Pending().Info, QLatin1String(c.stored));
        // An empty error label is expected for an accepted address, and also while the field's
        // text has six characters or fewer, so that a user who has barely begun is not told off.
        EXPECT_EQ(w.wizard->lblAddressError->text().isEmpty(), c.next || w.wizard->tbAddress->text().size() <= 6);
        // Next refuses even when pressed by code.
        w.wizard->next();
        // The same check has to guard the page change itself, not just the button. The wizard
        // reaches the name page exactly in the cases where the address was accepted.
        EXPECT_EQ(w.wizard->currentId() == NewDeviceWizard::PageDeviceName, c.next);
    }
}

TEST(NewDeviceWizard, NamesAndSizesAreCheckedOnTheNamePage)
{
    Wiz w;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("GRBL")));
    w.ClickNext();
    w.ClickNext();
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageDeviceName));
    // A new device proposes the type name; GRBL has no default area.
    EXPECT_EQ(w.wizard->leDevName->text(), QStringLiteral("GRBL"));
    // The proposed name is valid, so the missing size alone keeps Next disabled, and just the size
    // label may carry a message.
    EXPECT_FALSE(w.NextEnabled());
    // The size problem shows by the axis fields, the name's by the name.
    EXPECT_EQ(w.wizard->lblSizeError->text(), QStringLiteral("Enter the lengths of both axes."));
    EXPECT_TRUE(w.wizard->lblNameError->text().isEmpty());
    // Both positions are mapped into wizard coordinates, because the label and the field may have
    // different parents. The label has to start below the Y field and less than three field
    // heights away from it.
    const QPoint sizeAt = w.wizard->lblSizeError->mapTo(w.wizard.get(), QPoint());
    EXPECT_GT(sizeAt.y(), w.wizard->sbSizeY->mapTo(w.wizard.get(), QPoint()).y());
    EXPECT_LT(sizeAt.y() - w.wizard->sbSizeY->mapTo(w.wizard.get(), QPoint()).y(), 3 * w.wizard->sbSizeY->height());
    w.SetSize(400, 300);
    EXPECT_TRUE(w.NextEnabled());
    EXPECT_TRUE(w.wizard->lblNameError->text().isEmpty());
    EXPECT_TRUE(w.wizard->lblSizeError->text().isEmpty());
    // A name of nothing but spaces counts as empty, since the name is trimmed before it is stored.
    Wiz::TypeInto(w.wizard->leDevName, QStringLiteral("   "));
    EXPECT_FALSE(w.NextEnabled());
    EXPECT_FALSE(w.wizard->lblNameError->text().isEmpty());
    // Set directly because a control character cannot sensibly be typed into the field; pasted or
    // loaded text could still bring one in.
    w.wizard->leDevName->setText(QStringLiteral("bad\x01name"));
    EXPECT_FALSE(w.NextEnabled());
    EXPECT_EQ(w.wizard->lblNameError->text(), QStringLiteral("The name may not hold control characters."));
    // The field takes no more than the longest name.
    Wiz::TypeInto(w.wizard->leDevName, QString(NewDeviceWizard::MaxNameLength + 20, QLatin1Char('x')));
    // Twenty characters too many are typed and the surplus is dropped by the field, so the length
    // ends exactly at the limit and Next remains available.
    EXPECT_EQ(w.wizard->leDevName->text().size(), NewDeviceWizard::MaxNameLength);
    EXPECT_TRUE(w.NextEnabled());
    // The sizes cannot pass the range.
    Wiz::TypeInto(w.wizard->sbSizeX, QStringLiteral("99999"));
    // Only the upper bound is checked, because which of the typed digits survive is up to the spin
    // box's validation.
    EXPECT_LE(w.wizard->sbSizeX->value(), 15000.0);
    Wiz::TypeInto(w.wizard->leDevName, QStringLiteral("  Shop laser  "));
    w.SetSize(400, 300);
    w.ClickNext();
    // The surrounding blanks typed above are gone from the stored name, while the one between the
    // words stays.
    EXPECT_EQ(w.wizard->Pending().DisplayName, QStringLiteral("Shop laser"));
    EXPECT_FLOAT_EQ(w.wizard->Pending().Width, 400.0f);
}

TEST(NewDeviceWizard, SizeChoicesShowInTheDisplayUnits)
{
    ProtocolDescriptor *cubiio = ProtocolDescriptor::FindByName(QStringLiteral("Cubiio 2"));
    ASSERT_TRUE(cubiio);
    for (int units : {0, 2}) {
        Wiz w;
        // Has to come after the Wiz is built, because its constructor sets the units to 0, and
        // before the wizard is shown.
        SetDisplayUnits(units);
        w.Show();
        ASSERT_TRUE(w.PickType(QStringLiteral("Cubiio 2")));
        w.ClickNext();
        ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageNetworkAddress));
        Wiz::TypeInto(w.wizard->tbAddress, QStringLiteral("192168000005"));
        w.ClickNext();
        ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageDeviceName));
        const QStringList rows = Rows(w.wizard->lwSizes);
        EXPECT_EQ(rows.value(0), units == 0 ? QStringLiteral("Cubiio 2 : 300 x 220 mm")
                                            : QStringLiteral("Cubiio 2 : 11.81 x 8.66 in"));
        // A type that offers a list of sizes makes no choice for the user: Next stays off until a
        // row is picked.
        EXPECT_FALSE(w.NextEnabled());
        QListWidget *lw = w.wizard->lwSizes;
        QTest::mouseClick(lw->viewport(), Qt::LeftButton, Qt::NoModifier, lw->visualItemRect(lw->item(1)).center());
        EXPECT_TRUE(w.NextEnabled());
        w.ClickNext();
        EXPECT_NEAR(w.wizard->Pending().Width, 420.0f, 0.5f);
        EXPECT_NEAR(w.wizard->Pending().Height, 300.0f, 0.5f);
    }
    // The display units are global, so later tests would otherwise run in inches.
    SetDisplayUnits(0);
}

// The identifier stands for a particular device, so editing has to keep it, while switching to
// another type makes a new device and needs a fresh one. Checklist and the "Other" setting are not
// entered during the walk and check that such values pass through untouched.
TEST(NewDeviceWizard, EditingKeepsTheGuidUnlessTheTypeChanges)
{
    DeviceProfile stored;
    stored.Name = QStringLiteral("GRBL");
    stored.ProfilePath = QStringLiteral("GRBL");
    stored.DisplayName = QStringLiteral("Garage");
    stored.GUID = QStringLiteral("abcdefghij");
    stored.ConnectionType = ConnKind_Serial;
    stored.Width = 500;
    stored.Height = 350;
    stored.MirrorX = true;
    stored.MirrorY = true;
    stored.Checklist = QStringLiteral("Air on?");
    stored.SetInt("Other", 7);
    {
        Wiz w;
        // Needed to keep the stored corner. With both mirror flags set the origin is rear right,
        // which is the button checked further down.
        w.wizard->modelDefaultOrigin = false;
        w.wizard->LoadProfile(stored);
        w.Show();
        ASSERT_TRUE(w.wizard->lwDevices->currentItem());
        EXPECT_EQ(w.wizard->lwDevices->selectedItems().value(0)->data(Qt::UserRole).toString(), QStringLiteral("GRBL"));
        w.WalkToSummary();
        EXPECT_EQ(w.wizard->leDevName->text(), QStringLiteral("Garage"));
        EXPECT_TRUE(w.wizard->pbRR->isChecked());
        const DeviceProfile p = w.FinishAndResult();
        EXPECT_EQ(p.GUID, stored.GUID);
        EXPECT_EQ(p.DisplayName, QStringLiteral("Garage"));
        EXPECT_EQ(p.Checklist, QStringLiteral("Air on?"));
        int other = 0;
        EXPECT_TRUE(p.GetInt("Other", other));
        EXPECT_EQ(other, 7);
        EXPECT_TRUE(p.MirrorX);
        EXPECT_TRUE(p.MirrorY);
    }
    {
        Wiz w;
        w.wizard->LoadProfile(stored);
        // The wizard opens with GRBL highlighted from the stored profile; the click below replaces
        // that choice, and it is this change of type that must produce a new identifier.
        w.Show();
        ASSERT_TRUE(w.PickType(QStringLiteral("Smoothieware")));
        w.WalkToSummary();
        const DeviceProfile p = w.FinishAndResult();
        EXPECT_EQ(p.Name, QStringLiteral("Smoothieware"));
        EXPECT_NE(p.GUID, stored.GUID);
        EXPECT_EQ(p.GUID.size(), 10);
    }
}

// Where the wizard's library holds a family for the chosen type, the model page takes its
// settings; an edited device is found in the library and keeps what its user set.
TEST(NewDeviceWizard, ALibraryFamilyBringsItsSettingsAndEditingKeepsTheUsersFields)
{
    // The entry disagrees with the stored device on width (1200 against 500), MirrorX, display
    // name and checklist, so each expectation below shows which side won.
    DeviceModelEntry family;
    family.valid = true;
    family.name = QStringLiteral("GRBL");
    family.config = QJsonObject{{"Name", "GRBL"}, {"DisplayName", "Library GRBL"}, {"Width", 1200},
                                {"MirrorX", false}, {"Checklist", "Air on?"}};
    {
        Wiz w;
        // The library is filled under the family's name before the wizard is shown, so that
        // choosing the GRBL type can find the entry.
        w.wizard->Library().insert(family.name, family);
        w.Show();
        ASSERT_TRUE(w.PickType(QStringLiteral("GRBL")));
        w.WalkToSummary();
        const DeviceProfile p = w.FinishAndResult();
        EXPECT_EQ(p.Name, QStringLiteral("GRBL"));
        EXPECT_EQ(p.Checklist, QStringLiteral("Air on?"));
    }
    DeviceProfile stored;
    stored.Name = QStringLiteral("GRBL");
    stored.ProfilePath = QStringLiteral("GRBL");
    stored.DisplayName = QStringLiteral("Garage");
    stored.GUID = QStringLiteral("abcdefghij");
    stored.ConnectionType = ConnKind_Serial;
    stored.Width = 500;
    stored.Height = 350;
    stored.MirrorX = true;
    stored.Checklist = QStringLiteral("Check the air");
    {
        Wiz w;
        w.wizard->modelDefaultOrigin = false;
        // Must come before LoadProfile, which looks the device up in the library; an entry
        // inserted later would leave the pending path unset.
        w.wizard->Library().insert(family.name, family);
        w.wizard->LoadProfile(stored);
        EXPECT_EQ(w.wizard->Pending().path, QStringLiteral("GRBL")) << "found in the library";
        w.Show();
        w.WalkToSummary();
        const DeviceProfile p = w.FinishAndResult();
        EXPECT_EQ(p.GUID, stored.GUID);
        EXPECT_EQ(p.DisplayName, QStringLiteral("Garage"));
        EXPECT_FLOAT_EQ(p.Width, 500);
        EXPECT_TRUE(p.MirrorX);
        // The checklist goes the other way from the user's fields: the library's text replaces the
        // stored "Check the air", while name, width and mirroring stay as they were.
        EXPECT_EQ(p.Checklist, QStringLiteral("Air on?"));
    }
}

// The stored Ruida has both mirror flags off. With modelDefaultOrigin off they stay off, and with
// it on both become true, the type's rear right corner. The address has to survive in either case,
// since the flag concerns the origin and nothing else.
TEST(NewDeviceWizard, TheTypesDefaultCornerOnlyWhenAsked)
{
    DeviceProfile ruida;
    ruida.Name = ruida.ProfilePath = QStringLiteral("Ruida");
    ruida.DisplayName = QStringLiteral("Big one");
    ruida.ConnectionType = ConnKind_UDP;
    ruida.Info = QStringLiteral("10.0.0.7");
    ruida.Width = 900;
    ruida.Height = 600; // front left, against the type's rear right
    for (bool typeDefault : {false, true}) {
        SCOPED_TRACE(typeDefault);
        Wiz w;
        w.wizard->modelDefaultOrigin = typeDefault;
        w.wizard->LoadProfile(ruida);
        w.Show();
        const QList<int> pages = w.WalkToSummary();
        EXPECT_EQ(pages, (QList<int>{0, 2, 3, 5, 6, 8}));
        EXPECT_EQ(w.wizard->Pending().MirrorX, typeDefault);
        EXPECT_EQ(w.wizard->Pending().MirrorY, typeDefault);
        EXPECT_EQ(w.wizard->Pending().Info, QStringLiteral("10.0.0.7"));
    }
    // A corner the type fixes cannot be clicked away.
    Wiz w;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("iVorta")));
    w.WalkToSummary([&](int id) {
        if (id == NewDeviceWizard::PageOrigin) {
            // The button is disabled, so the click after it has to be ignored and rear right
            // remains checked. The finished profile then carries both mirror flags.
            EXPECT_FALSE(w.wizard->pbFL->isEnabled());
            QTest::mouseClick(w.wizard->pbFL, Qt::LeftButton);
            EXPECT_TRUE(w.wizard->pbRR->isChecked());
        }
    });
    const DeviceProfile p = w.FinishAndResult();
    EXPECT_TRUE(p.MirrorX);
    EXPECT_TRUE(p.MirrorY);
    EXPECT_FLOAT_EQ(p.Width, 580.0f);
}

TEST(NewDeviceWizard, StartPageCannotBeLeftBackwards)
{
    DeviceProfile galvo;
    galvo.Name = galvo.ProfilePath = QStringLiteral("JCZFiber");
    galvo.ConnectionType = ConnKind_LibUSB;
    galvo.Width = galvo.Height = 110;
    Wiz w;
    w.wizard->LoadProfile(galvo);
    // Set after loading and before showing, so that the wizard opens directly on the import page
    // instead of on the type list.
    w.wizard->SetWizardStartPage(NewDeviceWizard::PageConfigImport);
    w.Show();
    EXPECT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageConfigImport));
    // Back may be either hidden or disabled; what matters is that it cannot be used, because the
    // pages before the start page were never filled in.
    EXPECT_FALSE(w.wizard->button(QWizard::BackButton)->isEnabled() && w.wizard->button(QWizard::BackButton)->isVisible());
    EXPECT_TRUE(w.NextEnabled());
}

// The flavour page ------------------------------------------------------------------------

namespace {

// A Custom GCode wizard standing on the flavour page, on serial or TCP.
struct FlavorWiz : Wiz
{
    // Walks from the type page over connection, address (network devices only), name and origin to
    // the flavour page. A constructor cannot use the ASSERT macros, so a walk that got stuck goes
    // unreported here; tests have to check On() or the page id before they touch the flavour
    // fields.
    explicit FlavorWiz(const QString &connection = QStringLiteral("Serial/USB"),
                       const QJsonObject &stored = QJsonObject())
    {
        // A stored profile has to be loaded before the wizard is shown. An empty settings object
        // means a fresh device, for which the flavour's defaults apply.
        if (!stored.isEmpty()) {
            DeviceProfile p;
            p.Name = p.ProfilePath = QStringLiteral("Custom GCode");
            p.DisplayName = QStringLiteral("Generic");
            p.ConnectionType = connection == QLatin1String("Serial/USB") ? ConnKind_Serial : ConnKind_TCP;
            p.Width = 300;
            p.Height = 200;
            p.Settings = stored;
            wizard->LoadProfile(p);
        }
        Show();
        PickType(QStringLiteral("Custom GCode"));
        ClickNext();
        PickConnection(connection);
        ClickNext();
        if (wizard->currentId() == NewDeviceWizard::PageNetworkAddress) {
            TypeInto(wizard->tbAddress, QStringLiteral("127000000001"));
            ClickNext();
        }
        // A loaded profile already has its 300 by 200, so only a fresh device needs a size typed
        // in. The two clicks that follow leave the name page and then the origin page.
        if (wizard->sbSizeX->value() == 0)
            SetSize(300, 200);
        ClickNext();
        ClickNext();
    }
    bool On() const { return wizard->currentId() == NewDeviceWizard::PageFlavor; }
};

} // namespace

TEST(NewDeviceWizardFlavor, FreshDeviceShowsGrblDefaults)
{
    FlavorWiz w;
    ASSERT_TRUE(w.On());
    NewDeviceWizard &z = *w.wizard;
    EXPECT_EQ(z.cmbFlavor->count(), 6);
    EXPECT_EQ(z.cmbFlavor->currentText(), QStringLiteral("GRBL"));
    EXPECT_EQ(z.sbSValueMax->value(), 1000);
    EXPECT_EQ(z.sbTargetBuffer->value(), 127);
    EXPECT_EQ(z.cbBaudRate->currentText(), QStringLiteral("115,200"));
    EXPECT_EQ(z.cbTransferMode->currentIndex(), 0);
    EXPECT_TRUE(z.cbTextBased->isChecked());
    EXPECT_TRUE(z.grpComms->isChecked());
    EXPECT_EQ(z.cmbDwellUnits->currentIndex(), 0);
    EXPECT_TRUE(z.cbVarLaserPower->isChecked());
    EXPECT_TRUE(z.cbToolStateAuto->isChecked());
    // Serial: baud and DTR on, the network port off.
    EXPECT_TRUE(z.cbBaudRate->isEnabled());
    EXPECT_TRUE(z.cbEnableDTR->isEnabled());
    EXPECT_FALSE(z.sbNetworkPort->isEnabled());

    // Choosing flavours brings their defaults while nothing was stored.
    z.cmbFlavor->setCurrentIndex(z.cmbFlavor->findText(QStringLiteral("GRBL M3")));
    EXPECT_FALSE(z.cbVarLaserPower->isChecked());
    EXPECT_EQ(z.sbSValueMax->value(), 255);
    z.cmbFlavor->setCurrentIndex(z.cmbFlavor->findText(QStringLiteral("Smoothie")));
    EXPECT_TRUE(z.cbHardwareFlow->isChecked());
    EXPECT_TRUE(z.cbEnableDTR->isChecked());
    // GRBL M3 is chosen again after Smoothie, so the values stored below must belong to the last
    // choice and not be left over from the one in between.
    z.cmbFlavor->setCurrentIndex(z.cmbFlavor->findText(QStringLiteral("GRBL M3")));
    w.ClickNext();
    ASSERT_EQ(z.currentId(), int(NewDeviceWizard::PageSummary));
    const QJsonObject s = z.Pending().Settings;
    // The full set is stored even where a field does not apply to the connection: NetworkPort is
    // among the keys although this device is serial. The count of 13 after the loop rules out
    // extra keys.
    for (const char *key : {"GCodeFlavor", "DwellIsMilliseconds", "S_Scale", "VariableLaserPower",
                            "ToolStateIsAutomatic", "UseHardwareFlow", "EnableDTR", "IsTextBased", "BaudRate",
                            "TransferMode", "TargetBufferSize", "NetworkPort", "AllowComms"})
        EXPECT_TRUE(s.contains(QLatin1String(key))) << key;
    EXPECT_EQ(s.size(), 13);
    EXPECT_EQ(s.value("GCodeFlavor").toString(), QStringLiteral("grbl_m3"));
    // The box shows "115,200", but the setting must be a plain number; a string with a separator
    // would not read back as an integer.
    EXPECT_TRUE(s.value("BaudRate").isDouble());
    EXPECT_EQ(s.value("BaudRate").toInt(), 115200);
    const DeviceProfile p = w.FinishAndResult();
    QString flavor;
    EXPECT_TRUE(p.GetString("GCodeFlavor", flavor));
    EXPECT_EQ(flavor, QStringLiteral("grbl_m3"));
}

// A stored value beats a flavour's default, even when the flavour changes, until the user asks for
// a reset. Marlin's 250,000 baud and S maximum of 255 therefore replace the stored 9600 and 500
// only after the click.
TEST(NewDeviceWizardFlavor, StoredValuesWinUntilReset)
{
    QJsonObject stored{{"GCodeFlavor", "grbl"}, {"BaudRate", 9600}, {"S_Scale", 500}};
    FlavorWiz w(QStringLiteral("Serial/USB"), stored);
    ASSERT_TRUE(w.On());
    NewDeviceWizard &z = *w.wizard;
    EXPECT_EQ(z.cbBaudRate->currentText(), QStringLiteral("9,600"));
    EXPECT_EQ(z.sbSValueMax->value(), 500);
    // Another flavour keeps what was stored.
    z.cmbFlavor->setCurrentIndex(z.cmbFlavor->findText(QStringLiteral("Marlin")));
    EXPECT_EQ(z.cbBaudRate->currentText(), QStringLiteral("9,600"));
    QTest::mouseClick(z.pbResetFlavorValues, Qt::LeftButton);
    EXPECT_EQ(z.cbBaudRate->currentText(), QStringLiteral("250,000"));
    EXPECT_EQ(z.sbSValueMax->value(), 255);
    EXPECT_EQ(z.Pending().Settings.value("GCodeFlavor").toString(), QStringLiteral("marlin"));
}

// An unknown flavour selects no row, and the page falls back on base values, for example a buffer
// of 128 where GRBL has 127. 12345 baud is not in the list, so the box stays on its current row
// instead of going blank.
TEST(NewDeviceWizardFlavor, UnknownFlavorAndUnlistedBaudRate)
{
    FlavorWiz w(QStringLiteral("Serial/USB"), QJsonObject{{"GCodeFlavor", "nosuch"}, {"BaudRate", 12345}});
    ASSERT_TRUE(w.On());
    EXPECT_EQ(w.wizard->cmbFlavor->currentIndex(), -1);
    EXPECT_EQ(w.wizard->sbTargetBuffer->value(), 128); // base
    EXPECT_FALSE(w.wizard->grpComms->isChecked());
    EXPECT_EQ(w.wizard->cbBaudRate->currentText(), QStringLiteral("115,200")); // the row stays
}

TEST(NewDeviceWizardFlavor, NetworkDevicesTakeAPortNotABaudRate)
{
    FlavorWiz w(QStringLiteral("Ethernet/TCP"));
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageFlavor));
    NewDeviceWizard &z = *w.wizard;
    EXPECT_FALSE(z.cbBaudRate->isEnabled());
    EXPECT_FALSE(z.cbEnableDTR->isEnabled());
    EXPECT_TRUE(z.sbNetworkPort->isEnabled());
    EXPECT_EQ(z.sbNetworkPort->value(), 23);
    // Port 0 reaches nothing: Next does not take it.
    Wiz::TypeInto(z.sbNetworkPort, QStringLiteral("0"));
    ASSERT_EQ(z.sbNetworkPort->value(), 0);
    EXPECT_FALSE(w.NextEnabled());
    EXPECT_EQ(z.lblFlavorError->text(), QStringLiteral("Choose a network port from 1 to 65535."));
    // Calling next() directly skips the disabled button, so the page itself has to hold the wizard
    // back and must not store the refused port either.
    z.next();
    EXPECT_EQ(z.currentId(), int(NewDeviceWizard::PageFlavor));
    EXPECT_FALSE(z.Pending().Settings.contains(QStringLiteral("NetworkPort")));
    Wiz::TypeInto(z.sbNetworkPort, QStringLiteral("8080"));
    EXPECT_TRUE(z.lblFlavorError->text().isEmpty());
    w.ClickNext();
    EXPECT_EQ(z.currentId(), int(NewDeviceWizard::PageSummary));
    EXPECT_EQ(z.Pending().Settings.value("NetworkPort").toInt(), 8080);
}

// Separators are skipped, so "115,200" gives 115200. Text without digits and empty text give 0,
// and so does a number too large for an int, so a caller can take 0 as no usable value.
TEST(NewDeviceWizardFlavor, DigitsToInt)
{
    EXPECT_EQ(DigitsToInt(QStringLiteral("115,200")), 115200);
    EXPECT_EQ(DigitsToInt(QStringLiteral("2,000,000")), 2000000);
    EXPECT_EQ(DigitsToInt(QStringLiteral("abc")), 0);
    EXPECT_EQ(DigitsToInt(QString()), 0);
    EXPECT_EQ(DigitsToInt(QStringLiteral("99999999999999")), 0); // does not fit: no wrapped value
}

// The EZCad import ----------------------------------------------------------------------------

namespace {

// EZCad's layout: X/plug/markcfg7 and X/PARAM/MarkParam.lib.
struct EzInstall
{
    QString root = kxtest::MakeTempFolder("ezcad");
    // Initialised before the constructor body runs, so it captures the settings folder as it was
    // before the redirection, ready for the destructor to put back.
    QString saved = SettingsFolderCache();
    EzInstall()
    {
        QDir(root).mkpath(QStringLiteral("plug"));
        QDir(root).mkpath(QStringLiteral("PARAM"));
        QDir(root).mkpath(QStringLiteral("settings"));
        // Redirects the program's settings to the temporary folder while this object lives, so
        // that an import cannot touch the real ones.
        SettingsFolderCache() = root + QStringLiteral("/settings");
    }
    ~EzInstall() { SettingsFolderCache() = saved; }
    // Every call overwrites the same markcfg7 and returns the same path. Only the last body
    // written exists, so a wizard has to import before the next call.
    QString Config(const QByteArray &body)
    {
        const QString path = root + QStringLiteral("/plug/markcfg7");
        kxtest::WriteFileBytes(path, body);
        return path;
    }
    // The library lies in a folder next to plug, so the importer finds it from the location of the
    // chosen configuration. It has to be written before the import is started.
    void Library(const QByteArray &body) { kxtest::WriteFileBytes(root + QStringLiteral("/PARAM/MarkParam.lib"), body); }
};

// The line ahead of the section header has to be skipped without harm. FIELDSIZE becomes the
// device's size of 110, and NAME is there to show that keys the importer does not use stay out of
// the settings.
const QByteArray kGoodConfig = "garbage before\n[LMC_CFG]\nLASERTYPE=0\nm_nIPGSerialNo=1\nFIELDSIZE=110\n"
                               "GALVOX=1\nMAXPWMFREQ=60\nMINPWMFREQ=20\nNAME=shop\n";

// A galvo wizard standing on the import page with a file chooser that answers path.
struct GalvoWiz : Wiz
{
    // The file chooser is replaced, so no native dialog opens, and its title and filters are
    // recorded for the test. The lambda refers to this object and to its own copy of the path. For
    // a galvo the import page follows directly after the type page.
    explicit GalvoWiz(const QString &path)
    {
        wizard->chooseFile = [this, path](const QString &title, const QStringList &filters, const QString &) {
            asked << title << filters;
            return QStringList{path};
        };
        Show();
        PickType(QStringLiteral("JCZFiber"));
        ClickNext();
    }
    void Import() { QTest::mouseClick(wizard->pbImportConfig, Qt::LeftButton); }
    QStringList asked;
};

} // namespace

TEST(NewDeviceWizardEZCad, GoodConfigurationFillsTheDevice)
{
    EzInstall ez;
    // One value is valid and the other is not a number. STARTTC=150 is taken over as
    // Default_LaserOn_TC, while ENDTC=abc leaves Default_End_TC at 100 instead of becoming 0.
    ez.Library("[Default]\nSTARTTC=150\nENDTC=abc\n");
    GalvoWiz w(ez.Config(kGoodConfig));
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageConfigImport));
    EXPECT_TRUE(w.NextEnabled()); // the import may be skipped
    w.Import();
    // Title and filters were appended to one list, so a single comparison covers both and also
    // shows that the chooser was opened just once.
    EXPECT_EQ(w.asked, (QStringList{"Import EZCad Device Config", "EZCad markcfg (markcfg*)"}));
    EXPECT_TRUE(w.wizard->textEZCadSummary->toPlainText().contains(QStringLiteral("EZCad Config Summary")));
    EXPECT_TRUE(w.wizard->lblImportError->text().isEmpty());
    EXPECT_TRUE(w.NextEnabled());
    const QJsonObject s = w.wizard->Pending().Settings;
    EXPECT_TRUE(s.contains(QStringLiteral("Laser_MaxFreq")));
    EXPECT_EQ(s.value("Default_LaserOn_TC").toInt(), 150);
    EXPECT_EQ(s.value("Default_End_TC").toInt(), 100);
    EXPECT_FALSE(s.contains(QStringLiteral("NAME")));
    w.ClickNext();
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageDeviceName));
    EXPECT_EQ(w.wizard->sbSizeX->value(), 110.0); // the lens field
    w.ClickNext();
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageSummary));
    const DeviceProfile p = w.FinishAndResult();
    float maxFreq = 0;
    EXPECT_TRUE(p.GetFloat("Laser_MaxFreq", maxFreq));
    // The profile returns a float while the settings hold a double, so the stored value is
    // narrowed first to compare like with like.
    EXPECT_FLOAT_EQ(maxFreq, float(s.value("Laser_MaxFreq").toDouble()));
    EXPECT_EQ(p.ConnectionType, int(ConnKind_LibUSB));
}

TEST(NewDeviceWizardEZCad, BadConfigurationIsRefusedWithAMessageAndChangesNothing)
{
    EzInstall ez;
    // A section header counts only at the very start of its line, so the indented one is refused
    // as if it were missing. The binary case passes its length of 8 because its first byte is zero
    // and a plain C string would end there.
    struct Case
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"indented header", " [LMC_CFG]\nLASERTYPE=0\nFIELDSIZE=110\n"},
        {"no header", "LASERTYPE=0\n"},
        {"binary", QByteArray("\x00\xff\xfe[LMC\x00", 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GalvoWiz w(ez.Config(c.body));
        // The page's text is kept as it was before the import, so the comparison proves that a
        // refused file leaves the summary alone.
        const QString before = w.wizard->textEZCadSummary->toHtml();
        w.Import();
        EXPECT_FALSE(w.wizard->lblImportError->text().isEmpty());
        EXPECT_EQ(w.wizard->textEZCadSummary->toHtml(), before);
        EXPECT_TRUE(w.wizard->Pending().Settings.isEmpty());
        // A refused file leaves the page as if nothing had been imported, and since the import is
        // optional, Next stays available.
        EXPECT_TRUE(w.NextEnabled());
    }
    // A file that is not there.
    GalvoWiz missing(ez.root + QStringLiteral("/plug/markcfg_gone"));
    missing.Import();
    EXPECT_FALSE(missing.wizard->lblImportError->text().isEmpty());
    EXPECT_TRUE(missing.wizard->Pending().Settings.isEmpty());

    // A readable file whose laser type cannot be used: summary shown, nothing applied, Next off.
    GalvoWiz unusable(ez.Config("[LMC_CFG]\nLASERTYPE=7\nFIELDSIZE=110\n"));
    unusable.Import();
    EXPECT_TRUE(unusable.wizard->textEZCadSummary->toPlainText().contains(QStringLiteral("EZCad Config Summary")));
    EXPECT_TRUE(unusable.wizard->Pending().Settings.isEmpty());
    // This differs from an unreadable file: the configuration was understood and describes a laser
    // that cannot be driven, so the user must not go on with it.
    EXPECT_FALSE(unusable.NextEnabled());
    // A good file afterwards brings Next back.
    unusable.wizard->chooseFile = [&](const QString &, const QStringList &, const QString &) {
        return QStringList{ez.Config(kGoodConfig)};
    };
    unusable.Import();
    EXPECT_TRUE(unusable.NextEnabled());
    EXPECT_FALSE(unusable.wizard->Pending().Settings.isEmpty());
}

// Devices described by the wizard, connected and previewed in the real window -------------------

namespace {

// Adds a square to the window's project and runs the preview action; true when the preview
// got a plan with the square in it.
bool PreviewShowsTheSquare(WindowRig &rig)
{
    // A failed import gives false straight away, so a missing shape is not mistaken for a preview
    // problem.
    if (!rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(55, 55), true, false))
        return false;
    int previews = 0;
    bool hasShape = false;
    // Takes the place of the preview window: it counts the calls, measures the plan and returns 0.
    // A plan wider than 1 is taken as proof that the square is in it, since an empty plan has no
    // such extent.
    rig.window->Host().Previews().runPreview = [&](CutPlan &plan, const Point2 &, qint32 *) {
        ++previews;
        hasShape = plan.GetBounds().width > 1.0f;
        return 0;
    };
    rig.window->Form().actionPreview->trigger();
    // Gives queued work time to run, so that a preview started late is seen, and so is an unwanted
    // second one.
    QTest::qWait(50);
    // The hook refers to local variables of this function and has to be gone before they are.
    rig.window->Host().Previews().runPreview = nullptr;
    return previews == 1 && hasShape;
}

// Checks the pointer first, because no protocol exists until a device has been set up.
bool Connected(int ms = 8000)
{
    return WaitFor(ms, [] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); });
}

} // namespace

TEST(NewDeviceWizardDevices, GrblOnTheEmulatorThroughExec)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    Register();
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    NewDeviceWizard wizard(rig.window.get());
    bool driven = false;
    // Arranged before exec(), which blocks until the wizard closes; everything the user would do
    // has to happen inside this callback.
    kxtest::OnNextModalDialog<NewDeviceWizard>([&driven](NewDeviceWizard *z) {
        QTest::qWait(100); // laid out
        for (int i = 0; i < z->lwDevices->count(); ++i)
            if (z->lwDevices->item(i)->data(Qt::UserRole).toString() == QLatin1String("GRBL")) {
                z->lwDevices->scrollToItem(z->lwDevices->item(i));
                const QPoint at = z->lwDevices->visualItemRect(z->lwDevices->item(i)).center();
                QTest::mouseClick(z->lwDevices->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                // A double click has to choose the type and advance by itself, without Next. The
                // rectangle is fetched again because the first click may have moved the list.
                QTest::mouseDClick(z->lwDevices->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   z->lwDevices->visualItemRect(z->lwDevices->item(i)).center());
            }
        // The double click went on to the connection page; Serial/USB is first.
        if (z->currentId() != NewDeviceWizard::PageChooseComm) {
            ADD_FAILURE() << "double click left the wizard on page " << z->currentId();
            // Closes the wizard before leaving the callback. Otherwise exec() would never return,
            // and the test would hang instead of failing.
            z->reject();
            return;
        }
        QTest::mouseClick(z->button(QWizard::NextButton), Qt::LeftButton);
        Wiz::TypeInto(z->leDevName, QStringLiteral("Garage GRBL"));
        Wiz::TypeInto(z->sbSizeX, QStringLiteral("420"));
        Wiz::TypeInto(z->sbSizeY, QStringLiteral("310"));
        QTest::mouseClick(z->button(QWizard::NextButton), Qt::LeftButton);
        // Front right corresponds to MirrorX set and MirrorY clear, which is what the profile is
        // checked for afterwards.
        QTest::mouseClick(z->pbFR, Qt::LeftButton);
        // The box is read first because a click toggles it; clicking blindly would switch homing
        // on when it was already off.
        if (z->cbAutoHome->isChecked())
            QTest::mouseClick(z->cbAutoHome, Qt::LeftButton); // no homing on connect
        QTest::mouseClick(z->button(QWizard::NextButton), Qt::LeftButton);
        driven = z->currentId() == NewDeviceWizard::PageSummary;
        QTest::mouseClick(z->button(QWizard::FinishButton), Qt::LeftButton);
    });
    ASSERT_EQ(wizard.exec(), int(QDialog::Accepted));
    ASSERT_TRUE(driven);
    DeviceProfile device = wizard.ResultProfile();
    EXPECT_EQ(device.Name, QStringLiteral("GRBL"));
    EXPECT_EQ(device.DisplayName, QStringLiteral("Garage GRBL"));
    EXPECT_EQ(device.ConnectionType, int(ConnKind_Serial));
    EXPECT_TRUE(device.MirrorX);
    EXPECT_FALSE(device.MirrorY);
    EXPECT_FALSE(device.HomeOnStartup);
    EXPECT_FALSE(device.GUID.isEmpty());
    // Nothing was sent while the wizard ran.
    EXPECT_TRUE(emu.LogLines().isEmpty()) << emu.LogLines().join('\n').toStdString();

    // The window is given the address of this local profile. The device is therefore taken away
    // again with a null pointer at the end, before the profile goes out of scope ahead of the rig.
    rig.window->Host().Devices().UpdateDeviceUi(&device, emu.port(), true);
    ASSERT_TRUE(App().CurrentProtocol);
    EXPECT_TRUE(Connected());
    // The work area has to take the size typed into the wizard, which shows that the profile
    // reached the window and not just the connection.
    EXPECT_EQ(ProgramWorkArea().SizeA(), Point2(420, 310));
    EXPECT_TRUE(PreviewShowsTheSquare(rig));
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}

// A GRBL made by hand, the auto-home switch left as it came, connects to a GRBL whose homing
// is off ($22=0, the firmware's default) without a homing cycle and its error.
TEST(NewDeviceWizardDevices, HandMadeGrblDoesNotHomeAGrblWithoutHoming)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    Register();
    // In strict mode the emulator refuses a homing request the way a controller with homing
    // disabled does, so an unwanted one leaves a trace in its log.
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("grbl"), {QStringLiteral("--strict-homing"), QStringLiteral("1")});
    ASSERT_FALSE(emu.port().isEmpty());
    Wiz w;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("GRBL")));
    w.WalkToSummary([&](int id) {
        if (id == NewDeviceWizard::PageDeviceName)
            w.SetSize(300, 200);
    });
    DeviceProfile device = w.FinishAndResult();
    ASSERT_EQ(device.Name, QStringLiteral("GRBL"));
    device.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle wait
    rig.window->Host().Devices().UpdateDeviceUi(&device, emu.port(), true);
    ASSERT_TRUE(Connected());
    // Ready comes from a status report after the start-up exchange, and after any homing.
    EXPECT_TRUE(WaitFor(10000, [&] { return rig.window->Form().lsLaserStatus->Text() == QLatin1String("Ready"); }))
        << rig.window->Form().lsLaserStatus->Text().toStdString();
    // Read only after the wait for "Ready"; earlier, a homing error might still be on its way and
    // the checks would pass too soon.
    const QString console = rig.window->Host().Status().ConsoleLines().join('\n');
    EXPECT_FALSE(console.contains(QStringLiteral("error:5"))) << console.toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("Homing cycle is not enabled"))) << console.toStdString();
    // A second witness on the controller's side: even if the console showed no error, a refused
    // homing request would be logged here.
    EXPECT_TRUE(emu.LogLines("HOME REFUSED").isEmpty());
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}

TEST(NewDeviceWizardDevices, CustomGCodeWithItsFlavourOnTheEmulator)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    FlavorWiz w;
    ASSERT_TRUE(w.On());
    // The pseudo-terminal needs no settle time with DTR.
    if (!w.wizard->cbEnableDTR->isChecked())
        QTest::mouseClick(w.wizard->cbEnableDTR, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Makes sure that the switch is on even if the click above landed beside the check box.
    w.wizard->cbEnableDTR->setChecked(true);
    w.ClickNext();
    ASSERT_EQ(w.wizard->currentId(), int(NewDeviceWizard::PageSummary));
    DeviceProfile device = w.FinishAndResult();
    // Homing is switched off by hand because this test is about the flavour settings, not about
    // the start-up default.
    device.HomeOnStartup = false;
    EXPECT_EQ(device.Name, QStringLiteral("Custom GCode"));
    EXPECT_EQ(device.Settings.value("GCodeFlavor").toString(), QStringLiteral("grbl"));
    EXPECT_EQ(device.Settings.value("BaudRate").toInt(), 115200);
    // Nothing was sent while the wizard ran.
    EXPECT_TRUE(emu.LogLines().isEmpty());

    rig.window->Host().Devices().UpdateDeviceUi(&device, emu.port(), true);
    ASSERT_TRUE(App().CurrentProtocol);
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(PreviewShowsTheSquare(rig));
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}

TEST(NewDeviceWizardDevices, RuidaOnTheLoopbackAgainstTheDspEmulator)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    Register();
    kxtest::DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                        dsptest::RuidaRegisters(0x6500));
    ASSERT_TRUE(emulator.Ready());
    Wiz w;
    w.Show();
    ASSERT_TRUE(w.PickType(QStringLiteral("Ruida")));
    const QList<int> pages = w.WalkToSummary([&](int id) {
        if (id == NewDeviceWizard::PageChooseComm)
            w.PickConnection(QStringLiteral("Ethernet/UDP"));
        if (id == NewDeviceWizard::PageNetworkAddress)
            Wiz::TypeInto(w.wizard->tbAddress, QStringLiteral("127000000001"));
        if (id == NewDeviceWizard::PageDeviceName)
            w.SetSize(600, 400);
    });
    EXPECT_EQ(pages, (QList<int>{0, 2, 3, 5, 6, 8}));
    // The summary shows the address in its normalised form, not the twelve digits that were typed.
    EXPECT_EQ(w.wizard->lblSummary2->text(), QStringLiteral("127.0.0.1"));
    DeviceProfile device = w.FinishAndResult();
    EXPECT_EQ(device.Info, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(device.ConnectionType, int(ConnKind_UDP));
    // The wizard itself sent nothing to the controller.
    EXPECT_TRUE(emulator.Commands().isEmpty());

    // The emulator answers on a port of its own, which the device's address names.
    device.Info = QStringLiteral("127.0.0.1:%1").arg(emulator.Port());
    // Cleared first, so that finding it true after the call can only come from this connection
    // attempt.
    App().ProtocolSetUp = false;
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), true);
    ASSERT_TRUE(App().CurrentProtocol);
    // The Ruida holds its link open only while it talks: a connect that found the
    // controller is what counts.
    EXPECT_TRUE(App().ProtocolSetUp);
    EXPECT_FALSE(emulator.Commands().isEmpty());
    EXPECT_TRUE(PreviewShowsTheSquare(rig));
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}

TEST(NewDeviceWizardDevices, JczGalvoOnTheEmulatedBoard)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    Register();
    EzInstall ez;
    GalvoWiz w(ez.Config(kGoodConfig));
    w.Import();
    const QList<int> pages = w.WalkToSummary();
    // The walk starts at 4, not 0, because GalvoWiz has already moved on to the import page.
    EXPECT_EQ(pages, (QList<int>{4, 5, 8}));
    DeviceProfile device = w.FinishAndResult();
    device.HomeOnStartup = false;
    EXPECT_EQ(device.Name, QStringLiteral("JCZFiber"));
    EXPECT_FLOAT_EQ(device.Width, 110.0f);

    // Connecting is not requested here, unlike in the other device tests. The connection has to be
    // exchanged for the emulated board first, and the test then calls Connect() itself.
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
    auto *protocol = qobject_cast<Protocol_JCZFiber *>(App().CurrentProtocol);
    ASSERT_TRUE(protocol);
    EXPECT_TRUE(device.IsGalvo);
    // The window owns the connection it made; the emulated board takes its place.
    delete App().CurrentConnection;
    auto *board = new JczBoardEmulator;
    board->SetBoardKind(3);
    App().CurrentConnection = board;
    protocol->SetConnection(board);
    ASSERT_TRUE(protocol->Connect());
    EXPECT_TRUE(WaitGalvoIdle(*protocol, 5000));
    EXPECT_TRUE(PreviewShowsTheSquare(rig));
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}

// The screenshot: this program shows the wizard on a private X server, the test grabs it.

TEST(NewDeviceWizardScreen, ShownOnTheXServer)
{
    // The variable is set only by the parent test below, which starts this program a second time.
    // In an ordinary run the test is skipped, so it neither needs an X server nor spends its
    // fifteen seconds.
    if (qEnvironmentVariableIsEmpty("KX_WIZARD_SCREEN_CHILD"))
        GTEST_SKIP() << "run by NewDeviceWizardScreen.XvfbScreenshotIsKept";
    Wiz w;
    w.Show();
    w.wizard->move(40, 40);
    w.PickType(QStringLiteral("Ruida"));
    // Leaves time for the window to be painted before the marker is printed, since the parent
    // takes its picture as soon as it reads that marker.
    QTest::qWait(500);
    fprintf(stdout, "SHOWN\n");
    // Output to a pipe is buffered in blocks; without the flush the marker would stay in this
    // process while the parent waits for it.
    fflush(stdout);
    QTest::qWait(15000); // the parent ends this process once it has the picture
}

TEST(NewDeviceWizardScreen, XvfbScreenshotIsKept)
{
    const QString xwd = QStandardPaths::findExecutable("xwd");
    const QString topnm = QStandardPaths::findExecutable("xwdtopnm");
    if (!kxtest::XvfbServer::Installed() || xwd.isEmpty() || topnm.isEmpty())
        GTEST_SKIP() << "Xvfb, xwd or xwdtopnm is not installed (packages xvfb, x11-apps, netpbm)";
    kxtest::XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb named no display";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.Display());
    // Set explicitly, because a platform inherited from the test run, such as offscreen, would
    // draw nothing on the X server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("KX_WIZARD_SCREEN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Runs this same program with a filter for the one test that shows the wizard. The filter and
    // the environment variable are both needed: one selects the test, the other keeps it from
    // skipping itself.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NewDeviceWizardScreen.ShownOnTheXServer")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Ends on the marker, after 30 seconds, or as soon as the child exits, so a crashed child does
    // not cost the full wait. The output is accumulated because the marker may arrive split over
    // two reads.
    while (!out.contains("SHOWN") && t.elapsed() < 30000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("SHOWN")) << out.constData() << child.readAllStandardError().constData();
    const QString folder = kxtest::MakeTempFolder("wizard-shot");
    QProcess grab;
    grab.setStandardOutputFile(folder + "/shot.xwd");
    // Dumps the root window, and so the whole screen, to a file. The child must still be running
    // at this point, which is why it is killed only afterwards.
    grab.start(xwd, {"-root", "-silent", "-display", server.Display()});
    ASSERT_TRUE(grab.waitForFinished(10000));
    child.kill();
    // Waits for the killed child to be gone, so that its QProcess is not destroyed while the
    // process is still running.
    child.waitForFinished(5000);
    QProcess convert;
    convert.setStandardInputFile(folder + "/shot.xwd");
    convert.start(topnm, QStringList());
    ASSERT_TRUE(convert.waitForFinished(10000));
    QImage shot;
    // The format is named explicitly because the bytes come from a pipe and have no file name to
    // go by.
    shot.loadFromData(convert.readAllStandardOutput(), "PPM");
    ASSERT_FALSE(shot.isNull());
    // Kept beside the build's programs as an artifact.
    EXPECT_TRUE(shot.save(QStringLiteral(KX_APP_BIN_DIR "/../newdevicewizard-screenshot.png")));
    // Every eighth pixel in both directions is enough to tell a drawn window from an empty screen.
    // A blank root has hardly any distinct colours, while text, borders and buttons soon give more
    // than three.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3); // a window was drawn
}
