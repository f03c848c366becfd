// The galvo material test generator on the emulated board: the marked grid read back from
// the board's lists, framing, stopping a running mark, and its presets and "kxmt" files.
#include "tests/laser/galvo/GalvoRig.h"

#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/document/CutSetting.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/dialogs/PresetExportChooserDialog.h"
#include "ui/galvo/MaterialTest_Galvo.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/mainwindow/JobGate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

// One marked path of the board's list with the laser settings in force when it was marked.
struct MarkedPath
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    // -1 stands for a setting that had not appeared in the list before the path was marked, so it
    // cannot be mistaken for a real 0.
    double power = -1, speed = -1, period = -1; // %, board speed and fibre period words
    long pulse = -1;                               // MOPA pulse word
};

// Reads the lists the board received into marked paths: a jump starts a path, marks extend it.
QVector<MarkedPath> ReadMarkedPaths(const QVector<QByteArray> &packets, QString *error = nullptr)
{
    JczListDecoder d;
    // A decoding error goes to callers that pass a string. The operations read up to then are
    // still turned into paths.
    if (!d.AddPackets(packets) && error)
        *error = d.error;
    QVector<MarkedPath> out;
    double power = -1, speed = -1, period = -1;
    long pulse = -1;
    bool open = false;
    int atX = 0, atY = 0;
    for (const ListOp &op : d.WithoutPadding()) {
        switch (op.kind) {
        // Settings are carried along as the list is read and apply to the paths that follow. The
        // power word has 40.95 steps per percent, so 1638 is 40 %.
        case ListOp::Power: power = op.args[0] / 40.95; break;
        case ListOp::MarkSpeed: speed = op.args[0]; break;
        case ListOp::FiberPeriod: period = op.args[0]; break;
        case ListOp::MopaPulse: pulse = long(op.args[1]); break;
        case ListOp::Jump:
            // A jump ends the current path but does not create one. Its end point is kept because
            // the first mark after it starts there, and that corner belongs to the path's box.
            open = false;
            atX = op.x, atY = op.y;
            break;
        case ListOp::Mark:
            // The first mark after a jump opens the path with the settings of that moment. A
            // change of settings in the middle of a path would not be recorded.
            if (!open) {
                MarkedPath p;
                p.minX = p.maxX = atX;
                p.minY = p.maxY = atY;
                p.power = power, p.speed = speed, p.period = period, p.pulse = pulse;
                out.append(p);
                open = true;
            }
            out.last().minX = std::min(out.last().minX, op.x);
            out.last().maxX = std::max(out.last().maxX, op.x);
            out.last().minY = std::min(out.last().minY, op.y);
            out.last().maxY = std::max(out.last().maxY, op.y);
            atX = op.x, atY = op.y;
            break;
        default: break;
        }
    }
    return out;
}

// The fibre period word of a frequency: 50 ns steps.
double PeriodWord(double hz)
{
    // One second holds 2e7 steps of 50 ns. 20 kHz gives 1000, 40 kHz gives 500, and 30 kHz gives
    // 666.67, rounded to 667.
    return double(std::lround(2e7 / hz));
}

// Board units of a design point, origin at the field centre.
Point2 ToBoard(Protocol_JCZFiber &p, const Point2 &design)
{
    // Design coordinates start at a corner of the field, while the transform counts from the
    // centre. With a 110 mm field, the design point (55, 55) goes in as (0, 0).
    const float half = p.FieldSize() / 2;
    return p.FieldTransform().Map(design - Point2(half, half));
}

// The marked path whose box is the design rectangle's, or null.
const MarkedPath *PathAt(const QVector<MarkedPath> &paths, Protocol_JCZFiber &p, const Rect2 &r)
{
    // The transform may mirror or swap the axes, so the two mapped corners are sorted before they
    // are compared with a path's box.
    const Point2 a = ToBoard(p, Point2(r.x, r.y)), b = ToBoard(p, Point2(r.x + r.width, r.y + r.height));
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Three board units allow for rounding. The returned pointer points into the caller's list,
    // which has to outlive it.
    for (const MarkedPath &m : paths)
        if (std::fabs(m.minX - x0) <= 3 && std::fabs(m.maxX - x1) <= 3 && std::fabs(m.minY - y0) <= 3 &&
            std::fabs(m.maxY - y1) <= 3)
            return &m;
    return nullptr;
}

Point2 Anchor(const Shape *s)
{
    return s->FullTransform().Map(Point2(0, 0));
}

QVector<Shape *> Children(GroupShape *g)
{
    QVector<Shape *> out;
    for (Shape *s = g->FirstChild(); s; s = GroupShape::NextSibling(s))
        out.append(s);
    return out;
}

// The handler is a plain function without any state of its own, so the answer to give and the
// messages received live in globals. TestRig sets the counter to 0 for each test.
int gInfos = 0;
QString gLastInfo;
bool gAnswer = true;
bool Answer(const QString &, const QString &text, bool question, bool)
{
    // Messages are counted and their text kept. Questions are not counted and get the answer in
    // gAnswer.
    if (!question) {
        ++gInfos;
        gLastInfo = text;
    }
    return question ? gAnswer : true;
}

// Runs fn on the next modal widget of type T once it shows.
template<class T>
void OnNextModal(const std::function<void(T *)> &fn)
{
    // Call this before the action that opens the dialog, because that action blocks until the
    // dialog is closed. The timer polls every 10 ms and ignores modal widgets of other types, so
    // several handlers can wait at the same time.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Stopped before fn runs, since fn may start an event loop of its own and the timer would
        // fire again. deleteLater is used because this code runs in the timer's own signal.
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start(10);
}

void AnswerFileDialog(const QString &path)
{
    OnNextModal<QFileDialog>([path](QFileDialog *dialog) {
        // Qt's own file dialog has a name field under this object name, and typing into it also
        // works for a file that does not exist yet. selectFile is the way out where the field is
        // not found.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void AnswerName(const QString &name)
{
    OnNextModal<QInputDialog>([name](QInputDialog *d) {
        d->setTextValue(name);
        d->accept();
    });
}

// A started galvo board with a 110 mm lens, the job road to it and a dialog on it.
struct TestRig
{
    explicit TestRig(const QJsonObject &keys = QJsonObject()) : rig(keys, 3, 110, 110), usePrefs(&prefs)
    {
        started = rig.Start();
        // Made in the body and not as a plain member, so that the protocol becomes the current one
        // after the board has been started.
        scope = std::make_unique<kxtest::ScopedProtocol>(rig.protocol.get());
        gate.protocol = rig.protocol.get();
        gate.device = &rig.profile;
        gate.prefs = &prefs;
        gate.askConfirm = [](const QString &, const QString &, const QString &, bool) { return true; };
        ProgramWorkArea().width = ProgramWorkArea().height = 110;
        SetAskYesNoHandler(Answer);
        gInfos = 0;
        // The three settings are static and survive a dialog, so those of an earlier test are
        // dropped before fresh ones are prepared.
        MaterialTest_Galvo::DropSharedSettings();
        MaterialTest_Galvo::PrepareSharedSettings(LayerTables::Current());
        CutSetting *text = MaterialTest_Galvo::TextSetting();
        // With texts and border not put out, the squares are the only thing marked and the number
        // of paths equals the number of cells.
        text->doOutput = false;
        MaterialTest_Galvo::BorderSetting()->doOutput = false;
        // Known base values for whatever a grid does not vary. A grid over frequency and pulse
        // width, for example, has to mark at 40 % throughout.
        SubLayer &m = MaterialTest_Galvo::MaterialSetting()->Primary();
        m.type = CutType_Cut;
        m.numPasses = 1;
        m.speed = 500;
        m.minPower = m.maxPower = 40;
        m.frequency = 30000;
        m.QPulseWidth = 200;
        dialog = std::make_unique<MaterialTest_Galvo>();
        dialog->SetProtocol(rig.protocol.get());
        // Counts the jobs and reads the work area at the time of the call. The hook holds this, so
        // the rig has to stay where it was built.
        dialog->host.generateJob = [this](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
            ++jobs;
            gate.workSize = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
            return gate.GenerateJob(shapes, bounds, mode, JobGate::AbsoluteCoords, nullptr);
        };
        dialog->show();
    }
    ~TestRig()
    {
        // The dialog goes first, while its board, its gate and the message handler are still
        // there.
        dialog.reset();
        SetAskYesNoHandler(nullptr);
    }
    // Five by five with the given parameters and ranges, 6 mm squares.
    void Grid(int rowParam, double r0, double r1, int colParam, double c0, double c1)
    {
        MaterialTest_Galvo &w = *dialog;
        w.cbYParam->setCurrentIndex(rowParam);
        w.cbXParam->setCurrentIndex(colParam);
        // Choosing the rows' parameter for the columns moves the rows on to another one, so the
        // row choice is made again after the column choice.
        w.cbYParam->setCurrentIndex(rowParam);
        w.sbYCount->setValue(5);
        w.sbXCount->setValue(5);
        // The ranges come after the parameters because the fields take their limits from the
        // chosen parameter and would cut off a value that does not fit the old one.
        w.sbYMin->setValue(r0);
        w.sbYMax->setValue(r1);
        w.sbXMin->setValue(c0);
        w.sbXMax->setValue(c1);
        w.sbXSize->setValue(6);
        w.sbYSize->setValue(6);
    }

    GalvoRig rig;
    // prefs stands before usePrefs, which points at it, and rig before scope and dialog, which use
    // its protocol. Members are destroyed in reverse, so the users go before what they use.
    Prefs prefs;
    kxtest::ScopedPrefs usePrefs;
    kxtest::KeepWorkArea keepArea;
    bool started = false;
    std::unique_ptr<kxtest::ScopedProtocol> scope;
    JobGate gate;
    std::unique_ptr<MaterialTest_Galvo> dialog;
    int jobs = 0;
};

} // namespace

TEST(MaterialTestGalvo, FiveByFivePowerAndSpeedMarksEveryCellWithItsLabelledSettings)
{
    TestRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    // rows Speed, columns Power by default
    EXPECT_EQ(w.cbYParam->currentIndex(), 0);
    EXPECT_EQ(w.cbXParam->currentIndex(), 1);
    EXPECT_EQ(w.cbXParam->count(), 5); // no Q-Pulse without MOPA pulse widths
    EXPECT_EQ(w.sbXCenter->value(), 55.0);
    // Five steps each: speeds of 200, 400, 600, 800 and 1000 in the rows, powers of 20 to 100 in
    // steps of 20 in the columns.
    t.Grid(0, 200, 1000, 1, 20, 100);
    t.rig.board->ClearRecords();
    QTest::mouseClick(w.pbStart, Qt::LeftButton);
    ASSERT_TRUE(t.rig.WaitIdle(20000)) << t.gate.lastError.toStdString();
    ASSERT_EQ(t.jobs, 1);

    QString error;
    const QVector<MarkedPath> marked = ReadMarkedPaths(t.rig.board->Packets(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(marked.size(), 25); // texts and border are off: only the squares fire
    const float sf = t.rig.Worker().speedFactor;

    // Labels: column labels are turned (rotation), row labels are not.
    QVector<TextShape *> colLabels, rowLabels;
    QVector<RectShape *> squares;
    for (Shape *s : Children(w.TestGroup())) {
        if (auto *text = dynamic_cast<TextShape *>(s)) {
            // Cell labels are picked out among the texts by their alignment and by their height,
            // 0.75 of the 6 mm cell. A non-zero m12 means the text is turned, which sets column
            // labels apart from row labels.
            if (text->alignH == 2 && text->height == 0.75f * 6)
                (std::fabs(s->FullTransform().m12) > 0.1f ? colLabels : rowLabels).append(text);
        } else if (auto *r = dynamic_cast<RectShape *>(s)) {
            // Half of 6 mm. The border is a rectangle in the same group and is left out by its
            // size.
            if (r->halfWidth == 3.0f)
                squares.append(r);
        }
    }
    ASSERT_EQ(colLabels.size(), 5);
    ASSERT_EQ(rowLabels.size(), 5);
    ASSERT_EQ(squares.size(), 25);
    int checked = 0;
    // The expected values are read from the labels beside each square and compared with what the
    // board received. A grid with swapped rows or columns would fail here even if all 25 settings
    // were present.
    for (RectShape *sq : squares) {
        const Point2 c = Anchor(sq);
        const TextShape *col = nullptr, *row = nullptr;
        for (TextShape *l : colLabels)
            if (std::fabs(Anchor(l).x - c.x) < 0.01f)
                col = l;
        for (TextShape *l : rowLabels)
            if (std::fabs(Anchor(l).y - c.y) < 0.01f)
                row = l;
        ASSERT_TRUE(col && row);
        const double power = col->text.toDouble(), speed = row->text.toDouble();
        const Rect2 box(c.x - 3, c.y - 3, 6, 6);
        const MarkedPath *m = PathAt(marked, *t.rig.protocol, box);
        ASSERT_NE(m, nullptr) << c.x << "," << c.y;
        // One power word is about 0.024 %, so the tolerance covers the rounding of both the word
        // and the label.
        EXPECT_NEAR(m->power, power, 0.05) << col->text.toStdString();
        EXPECT_NEAR(m->speed, std::lround(speed * sf), 1.0) << row->text.toStdString();
        EXPECT_EQ(m->period, PeriodWord(30000));
        // inside the lens field
        EXPECT_GE(box.x, 0.0f);
        EXPECT_LE(box.x + box.width, 110.0f);
        ++checked;
    }
    EXPECT_EQ(checked, 25);
    // the labels say what the ranges asked for
    QStringList powers;
    for (TextShape *l : colLabels)
        powers << l->text;
    // The strings are sorted as text, not as numbers, so 100.0 comes before 20.0 in the expected
    // list.
    powers.sort();
    EXPECT_EQ(powers, QStringList({QStringLiteral("100.0"), QStringLiteral("20.0"), QStringLiteral("40.0"),
                                   QStringLiteral("60.0"), QStringLiteral("80.0")}));
}

TEST(MaterialTestGalvo, MopaGridOverFrequencyAndQPulseCarriesBothIntoEveryCell)
{
    // With these keys the laser takes pulse widths, which adds a sixth entry to the parameter
    // lists.
    TestRig t(QJsonObject{{"Laser_Type", 1}, {"Laser_FiberType", 1}, {"Laser_QPulseWidthEnabled", true}});
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    ASSERT_EQ(w.cbXParam->count(), 6); // Q-Pulse offered on a MOPA source
    t.Grid(4, 20, 100, 5, 50, 250);
    // the fields stay inside the parameter's limits
    w.sbXMax->setValue(5000);
    EXPECT_EQ(w.sbXMax->value(), 1000.0);
    w.sbXMax->setValue(250);
    t.rig.board->ClearRecords();
    QTest::mouseClick(w.pbStart, Qt::LeftButton);
    ASSERT_TRUE(t.rig.WaitIdle(20000)) << t.gate.lastError.toStdString();
    QString error;
    const QVector<MarkedPath> marked = ReadMarkedPaths(t.rig.board->Packets(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(marked.size(), 25);
    const double freqs[5] = {20, 40, 60, 80, 100}, pulses[5] = {50, 100, 150, 200, 250};
    // squares in row-major order after the texts
    QVector<RectShape *> squares;
    for (Shape *s : Children(w.TestGroup()))
        if (auto *r = dynamic_cast<RectShape *>(s))
            if (r->halfWidth == 3.0f)
                squares.append(r);
    ASSERT_EQ(squares.size(), 25);
    for (int o = 0; o < 5; ++o) {
        for (int i = 0; i < 5; ++i) {
            // Row o and column i are at o * 5 + i, with the frequency changing by row and the
            // pulse width by column.
            const Point2 c = Anchor(squares[o * 5 + i]);
            const MarkedPath *m = PathAt(marked, *t.rig.protocol, Rect2(c.x - 3, c.y - 3, 6, 6));
            ASSERT_NE(m, nullptr) << o << "," << i;
            EXPECT_EQ(m->period, PeriodWord(freqs[o] * 1000)) << o;
            EXPECT_EQ(m->pulse, long(pulses[i])) << i;
            EXPECT_NEAR(m->power, 40, 0.05);
        }
    }
    // the settings the dialog gave the cells
    const QVector<CutSetting *> &cells = w.GeneratedSettings();
    // 25 cells and two more settings after them. Index 7 is row 1, column 2: 40 kHz and a pulse of
    // 150. The last setting's layer index equals its place in the list.
    ASSERT_EQ(cells.size(), 27);
    EXPECT_EQ(cells[7]->Primary().frequency, 40000);
    EXPECT_EQ(cells[7]->Primary().QPulseWidth, 150.0f);
    EXPECT_EQ(cells[26]->layer->index, 26);
}

TEST(MaterialTestGalvo, CellValuesAndLabelsFollowTheTables)
{
    CutSetting s;
    const struct
    {
        int index;
        double value;
        std::function<bool(const SubLayer &)> holds;
    } rows[] = {
        {3, 1.5, [](const SubLayer &l) { return l.numPasses == 1; }},
        {4, 20.5, [](const SubLayer &l) { return l.frequency == 20500; }},
        {5, 99.9, [](const SubLayer &l) { return l.QPulseWidth == 99.0f; }},
        {1, 33.3, [](const SubLayer &l) { return l.minPower == 33.3f && l.maxPower == 33.3f; }},
    };
    // Passes and pulse widths are cut to whole numbers, 1.5 to 1 and 99.9 to 99, while 20.5 kHz
    // becomes 20500 Hz. A power goes into the minimum and the maximum alike, so a cell has one
    // fixed power.
    for (const auto &row : rows) {
        MaterialTest_Galvo::SetCellParameter(&s, row.index, row.value);
        EXPECT_TRUE(row.holds(s.Primary())) << row.index;
    }

    TestRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    // choosing the rows' parameter for the columns moves the rows on
    w.cbXParam->setCurrentIndex(0);
    EXPECT_EQ(w.cbYParam->currentIndex(), 1);
    w.cbXParam->setCurrentIndex(3);
    w.cbYParam->setCurrentIndex(0);
    w.sbYCount->setValue(1);
    w.sbXCount->setValue(4);
    w.sbXMin->setValue(1);
    w.sbXMax->setValue(10);
    w.sbYMin->setValue(100);
    w.sbYMax->setValue(105);
    w.leTitle->setText(QStringLiteral("   "));
    // Builds the shapes and settings without marking, which is enough to look at values and
    // labels.
    w.BuildTestShapes();
    QStringList passes;
    // Four columns from 1 to 10 are three steps of 3, hence 1, 4, 7 and 10.
    for (int i = 0; i < 4; ++i)
        passes << QString::number(w.GeneratedSettings()[i]->Primary().numPasses);
    EXPECT_EQ(passes.join(','), QStringLiteral("1,4,7,10"));
    // one row: every cell gets the Min value; its label shows one decimal (range below 10)
    EXPECT_EQ(w.GeneratedSettings()[3]->Primary().speed, 100.0f);
    QStringList texts;
    for (Shape *s : Children(w.TestGroup()))
        if (auto *text = dynamic_cast<TextShape *>(s))
            texts << text->text;
    EXPECT_TRUE(texts.contains(QStringLiteral("100.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Passes")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Speed (mm/s)")));
    EXPECT_EQ(texts.size(), 4 + 1 + 3); // labels, captions and summary; a blank title adds nothing
    // the border is last, centred on the centre fields
    Shape *border = Children(w.TestGroup()).last();
    EXPECT_NEAR(Anchor(border).x, 55.0f, 1e-3f);
    EXPECT_NEAR(Anchor(border).y, 55.0f, 1e-3f);
}

TEST(MaterialTestGalvo, FrameTracesTheWholeGridBeforeAnythingFiresThenStartMarksIt)
{
    TestRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    t.Grid(0, 200, 1000, 1, 20, 100);
    t.rig.board->ClearRecords();
    bool seen = false;
    QVector<MarkedPath> traced;
    // -1 cannot pass for the expected 0 if the handler below never got as far as counting.
    int powerWordsWhileFraming = -1, marksWhileFraming = -1;
    OnNextModal<FrameAdvanced>([&](FrameAdvanced *frame) {
        seen = true;
        // The framing has to be under way before it is read. The short wait after this lets more
        // of the outline reach the board.
        ASSERT_TRUE(WaitUntil([&] { return !t.rig.board->Packets().isEmpty(); }));
        QTest::qWait(50);
        JczListDecoder d;
        d.AddPackets(t.rig.board->Packets());
        powerWordsWhileFraming = d.Count(ListOp::Power);
        marksWhileFraming = ReadMarkedPaths(t.rig.board->Packets()).size();
        // the red light's path: every position the galvos are sent to
        for (const ListMove &m : d.Moves()) {
            MarkedPath p;
            p.minX = p.maxX = m.x;
            p.minY = p.maxY = m.y;
            traced.append(p);
        }
        frame->pbStart->click();
    });
    QTest::mouseClick(w.pbFrame, Qt::LeftButton);
    ASSERT_TRUE(seen);
    // The job is started with a delay after the frame dialog has closed, so right after the click
    // returns the count is still 0.
    EXPECT_EQ(t.jobs, 0); // nothing was marked while framing
    EXPECT_EQ(powerWordsWhileFraming, 0);
    EXPECT_EQ(marksWhileFraming, 0);
    // The traced outline covers the whole test: the border's rectangle.
    ASSERT_FALSE(traced.isEmpty());
    const Rect2 all = w.TestGroup()->Bounds();
    const Point2 a = ToBoard(*t.rig.protocol, Point2(all.x, all.y));
    const Point2 b = ToBoard(*t.rig.protocol, Point2(all.x + all.width, all.y + all.height));
    // The outline is compared by its extremes, which does not depend on the shape or direction of
    // the traced path.
    int minX = traced[0].minX, maxX = traced[0].maxX, minY = traced[0].minY, maxY = traced[0].maxY;
    for (const MarkedPath &m : traced) {
        minX = std::min(minX, m.minX), maxX = std::max(maxX, m.maxX);
        minY = std::min(minY, m.minY), maxY = std::max(maxY, m.maxY);
    }
    EXPECT_NEAR(minX, std::min(a.x, b.x), 3);
    EXPECT_NEAR(maxX, std::max(a.x, b.x), 3);
    EXPECT_NEAR(minY, std::min(a.y, b.y), 3);
    EXPECT_NEAR(maxY, std::max(a.y, b.y), 3);
    // Start in the frame dialog marks the test a moment after it closed.
    ASSERT_TRUE(WaitUntil([&] { return t.jobs == 1; }));
    ASSERT_TRUE(t.rig.WaitIdle(20000));
}

TEST(MaterialTestGalvo, StopEndsARunningMarkAtOnce)
{
    TestRig t;
    ASSERT_TRUE(t.started);
    t.rig.board->SetTimeScale(1.0); // real time: a slow grid takes many seconds
    MaterialTest_Galvo &w = *t.dialog;
    t.Grid(0, 10, 20, 1, 10, 20);
    QTest::mouseClick(w.pbStart, Qt::LeftButton);
    // Stop is pressed once the board is busy. Pressed earlier, it could meet an idle board and
    // prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return t.rig.board->Busy(); }));
    QTest::mouseClick(w.pbStop, Qt::LeftButton);
    ASSERT_TRUE(t.rig.WaitIdle(5000));
    EXPECT_FALSE(t.rig.board->Busy());
    EXPECT_GE(t.rig.board->CountCommands(0x001F), 1); // the board's stop
    // the board stopped part-way: fewer of the grid's marks ran than its 25 squares hold
    int marksRun = 0;
    // Executed() is what the board ran, not what it was sent. A full grid would be 25 squares of 4
    // sides, 100 marks, so fewer means it stopped part-way.
    for (const ListOp &op : t.rig.board->Executed())
        marksRun += op.kind == ListOp::Mark ? 1 : 0;
    EXPECT_LT(marksRun, 25 * 4);
}

TEST(MaterialTestGalvo, GridLeavingTheLensFieldIsRefused)
{
    TestRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    t.Grid(0, 200, 1000, 1, 20, 100);
    // Five 6 mm squares reach at least 15 mm from the centre, so a centre at 100 puts the grid
    // past the 110 mm field even without gaps.
    w.sbXCenter->setValue(100);
    t.rig.board->ClearRecords();
    QTest::mouseClick(w.pbStart, Qt::LeftButton);
    // The refusal comes before the job road is called: one message, no job and not a single packet
    // to the board.
    EXPECT_EQ(t.jobs, 0);
    EXPECT_EQ(gInfos, 1);
    EXPECT_TRUE(gLastInfo.contains(QStringLiteral("lens field")));
    EXPECT_TRUE(t.rig.board->Packets().isEmpty());
}

namespace {

QString PresetFileText()
{
    // Reads the raw text of the store, or an empty string when it cannot be opened. This checks
    // what is on disk apart from what the dialog holds.
    QFile f(MaterialTest_Galvo::PresetsFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Choose(MaterialTest_Galvo &w, const QString &name)
{
    const int i = w.cmbPreset->findData(name);
    ASSERT_GE(i, 0) << name.toStdString();
    w.cmbPreset->setCurrentIndex(i);
    // Setting the index from code does not make a combo box emit activated, which is kept for
    // choices by the user, so the slot is called by hand.
    w.on_cmbPreset_activated(i);
}

QStringList ListedNames(MaterialTest_Galvo &w)
{
    QStringList out;
    for (int i = 0; i < w.cmbPreset->count(); ++i)
        out << w.cmbPreset->itemText(i);
    return out;
}

// Ticks every name of the next chooser and accepts it.
void AcceptChooser(bool all = true)
{
    OnNextModal<PresetExportChooserDialog>([all](PresetExportChooserDialog *c) {
        c->SetAllChecked(all);
        c->accept();
    });
}

struct PresetRig : TestRig
{
    PresetRig()
    {
        // The base class has already built the dialog, so removing the file is not enough. The
        // list is read again to drop presets left by an earlier run.
        QFile::remove(MaterialTest_Galvo::PresetsFilePath());
        dialog->RefreshPresetList();
        // The process id keeps test runs at the same time out of each other's folder.
        folder = QDir::tempPath() + QStringLiteral("/kx_material_presets_%1").arg(QCoreApplication::applicationPid());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    ~PresetRig() { QDir(folder).removeRecursively(); }
    void Save(const QString &name)
    {
        // The answer is armed before the click because the name question blocks it.
        AnswerName(name);
        QTest::mouseClick(dialog->pbSavePreset, Qt::LeftButton);
    }
    QString folder;
};

} // namespace

TEST(MaterialTestPresets, SavedRenamedDeletedAndAppliedBack)
{
    PresetRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    t.Grid(0, 300, 900, 1, 15, 75);
    w.sbYCount->setValue(7);
    // The material setting is shared and not a field of the form. A value that stands out shows
    // whether the preset carries it along.
    MaterialTest_Galvo::MaterialSetting()->Primary().frequency = 45000;
    t.Save(QStringLiteral("oak"));
    EXPECT_EQ(w.CurrentPresetName(), QStringLiteral("oak"));
    const QVariantMap oak = w.PresetMap().value(QStringLiteral("oak")).toMap();
    EXPECT_EQ(oak.value(QStringLiteral("YCount")).toInt(), 7);
    EXPECT_EQ(oak.value(QStringLiteral("YMax")).toDouble(), 900.0);
    EXPECT_EQ(oak.value(QStringLiteral("XParam")).toInt(), 1);
    EXPECT_TRUE(oak.value(QStringLiteral("MaterialCut")).toMap().size() > 0);
    EXPECT_TRUE(PresetFileText().contains(QStringLiteral("\"oak\"")));

    // another preset; names listed in sorted order after the blank item
    w.cbYParam->setCurrentIndex(3);
    w.sbYMax->setValue(4);
    MaterialTest_Galvo::MaterialSetting()->Primary().frequency = 60000;
    t.Save(QStringLiteral("Birch"));
    EXPECT_EQ(ListedNames(w), QStringList({QString(), QStringLiteral("Birch"), QStringLiteral("oak")}));

    // applying a preset puts back the fields and, through an undo step, the material setting
    ProgramUndoStack().Clear();
    Choose(w, QStringLiteral("oak"));
    EXPECT_EQ(w.cbYParam->currentIndex(), 0);
    EXPECT_EQ(w.sbYCount->value(), 7);
    EXPECT_EQ(w.sbYMax->value(), 900.0);
    EXPECT_EQ(w.sbXMax->value(), 75.0);
    EXPECT_EQ(MaterialTest_Galvo::MaterialSetting()->Primary().frequency, 45000);
    ASSERT_TRUE(ProgramUndoStack().CanUndo());
    ProgramUndoStack().Undo();
    EXPECT_EQ(MaterialTest_Galvo::MaterialSetting()->Primary().frequency, 60000);
    ProgramUndoStack().Redo();
    EXPECT_EQ(MaterialTest_Galvo::MaterialSetting()->Primary().frequency, 45000);
    // applying it again changes nothing and pushes nothing
    ProgramUndoStack().Clear();
    Choose(w, QStringLiteral("oak"));
    EXPECT_FALSE(ProgramUndoStack().CanUndo());

    // rename: saved under the new name, the old one deleted after Yes
    t.Save(QStringLiteral("oak 3mm"));
    Choose(w, QStringLiteral("oak"));
    // With No as the answer the preset has to stay. The answer is global, so it is set back to Yes
    // for the second try and for the tests after this one.
    gAnswer = false;
    QTest::mouseClick(w.pbDeletePreset, Qt::LeftButton);
    EXPECT_TRUE(w.PresetMap().contains(QStringLiteral("oak")));
    gAnswer = true;
    QTest::mouseClick(w.pbDeletePreset, Qt::LeftButton);
    EXPECT_EQ(w.PresetMap().keys(), QStringList({QStringLiteral("Birch"), QStringLiteral("oak 3mm")}));
    // The closing quote belongs to the search text, so the name "oak 3mm" does not count as a hit.
    EXPECT_FALSE(PresetFileText().contains(QStringLiteral("\"oak\"")));
    // an empty name saves nothing
    t.Save(QString());
    EXPECT_EQ(w.PresetMap().size(), 2);
}

TEST(MaterialTestPresets, ExportedToAKxmtFileAndImportedBack)
{
    PresetRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    t.Grid(0, 300, 900, 1, 15, 75);
    t.Save(QStringLiteral("oak"));
    // Makes the two presets differ, so a mix-up between them would break the comparison with
    // before.
    w.sbXMax->setValue(55);
    t.Save(QStringLiteral("pine"));
    const QVariantMap before = w.PresetMap();

    const QString path = t.folder + QStringLiteral("/woods.kxmt");
    // Both handlers are armed ahead of the one click. Each waits for its own dialog type, so the
    // order in which the dialogs open does not matter.
    AcceptChooser();
    AnswerFileDialog(path);
    QTest::mouseClick(w.pbExport, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));
    // The folder is remembered, not the file.
    EXPECT_EQ(t.prefs.LastExportPath, t.folder);
    JsonFile exported(path);
    ASSERT_TRUE(exported.Loaded);
    EXPECT_EQ(exported.Root.toMap(), before);

    // into an empty store: both come back under their own names
    QFile::remove(MaterialTest_Galvo::PresetsFilePath());
    w.RefreshPresetList();
    ASSERT_TRUE(w.PresetMap().isEmpty());
    AcceptChooser();
    AnswerFileDialog(path);
    QTest::mouseClick(w.pbImport, Qt::LeftButton);
    EXPECT_EQ(w.PresetMap(), before);
    EXPECT_EQ(gInfos, 0);

    // again: the names exist, so the copies get the time in parentheses
    AcceptChooser();
    AnswerFileDialog(path);
    QTest::mouseClick(w.pbImport, Qt::LeftButton);
    // Two presets and two copies. The originals are not overwritten, as the unchanged oak shows.
    ASSERT_EQ(w.PresetMap().size(), 4);
    EXPECT_EQ(w.PresetMap().value(QStringLiteral("oak")), before.value(QStringLiteral("oak")));
    int stamped = 0;
    // The time in the name changes from run to run, so just the text around it is checked.
    for (const QString &name : w.PresetMap().keys())
        stamped += name.startsWith(QStringLiteral("pine (")) && name.endsWith(QLatin1Char(')')) ? 1 : 0;
    EXPECT_EQ(stamped, 1);
}

TEST(MaterialTestPresets, ABadKxmtFileIsRefusedWithAMessageAndChangesNothing)
{
    PresetRig t;
    ASSERT_TRUE(t.started);
    MaterialTest_Galvo &w = *t.dialog;
    t.Save(QStringLiteral("oak"));
    const QVariantMap before = w.PresetMap();
    const QString storeBefore = PresetFileText();
    // Text that does not parse is refused with the parser's own reason.
    const auto parserText = [](const char *content) {
        QJsonParseError err;
        QJsonDocument::fromJson(QByteArray(content), &err);
        return err.errorString();
    };
    const QString truncatedReason = parserText("{\"oak\": {\"YCount\": 3");
    const QString garbageReason = parserText("\xff\xfe");
    const struct
    {
        const char *content;
        QString message; // start of the message
    } rows[] = {
        {"{\"oak\": {\"YCount\": 3", truncatedReason},
        {"[1, 2]", QStringLiteral("Image preset import data is invalid.")},
        {"{}", QStringLiteral("No data found in preset import file.")},
        {"{\"x\": 12}", QStringLiteral("Image preset import data is invalid.")}, // a member that is no preset
        {"\xff\xfe\x00garbage", garbageReason},
    };
    int n = 0;
    for (const auto &row : rows) {
        const QString path = t.folder + QStringLiteral("/bad%1.kxmt").arg(n++);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writing a C string stops at its first zero byte. The last row therefore puts just two
        // bytes into the file, the same two that garbageReason was made from.
        f.write(row.content);
        f.close();
        gInfos = 0;
        gLastInfo.clear();
        // No chooser is armed: each of these files has to be refused before a list of names is
        // offered.
        AnswerFileDialog(path);
        QTest::mouseClick(w.pbImport, Qt::LeftButton);
        EXPECT_EQ(gInfos, 1) << row.content;
        EXPECT_FALSE(gLastInfo.isEmpty()) << row.content;
        EXPECT_TRUE(gLastInfo.startsWith(row.message)) << gLastInfo.toStdString();
        EXPECT_EQ(w.PresetMap(), before) << row.content;
        // Both sides are checked, the presets in the dialog and the text on disk, since a refused
        // import must leave neither changed.
        EXPECT_EQ(PresetFileText(), storeBefore) << row.content;
    }
    // A preset with nonsense values applies only what the fields can hold.
    QVariantMap odd;
    odd.insert(QStringLiteral("YCount"), 1e12);
    odd.insert(QStringLiteral("XParam"), 99);
    odd.insert(QStringLiteral("YMin"), -5);
    odd.insert(QStringLiteral("MaterialCut"), QStringLiteral("not an object"));
    odd.insert(QStringLiteral("Zoom"), 3);
    QVariantMap store = before;
    store.insert(QStringLiteral("odd"), odd);
    // Written straight into the store, past the checks an import would make, so the odd values
    // reach the code that applies a preset.
    JsonFile(store).Save(MaterialTest_Galvo::PresetsFilePath());
    w.RefreshPresetList();
    ProgramUndoStack().Clear();
    const int xParam = w.cbXParam->currentIndex();
    Choose(w, QStringLiteral("odd"));
    // 1e12 ends at the field's maximum of 40 and -5 at the minimum of its field. There is no entry
    // 99, so the column parameter stays, and a material setting that is no object pushes no undo
    // step.
    EXPECT_EQ(w.sbYCount->value(), 40);
    EXPECT_EQ(w.cbXParam->currentIndex(), xParam);
    EXPECT_EQ(w.sbYMin->value(), w.sbYMin->minimum());
    EXPECT_FALSE(ProgramUndoStack().CanUndo());
}

TEST(MaterialTestPresets, SpeedsAreStoredInMillimetresWhateverTheDisplayUnits)
{
    PresetRig t;
    ASSERT_TRUE(t.started);
    // The units are global, so they are remembered here and set back at the end for the tests that
    // follow.
    const int units = DisplayUnitIndex;
    SetDisplayUnits(2); // inches
    double minMmPerSec = 0;
    {
        // A new dialog, because the rig's own was built before the units changed.
        MaterialTest_Galvo w;
        w.SetProtocol(t.rig.protocol.get());
        w.show();
        ASSERT_EQ(w.cbYParam->currentIndex(), 0);
        w.sbYMin->setValue(w.sbYMin->value() * 2);
        // The expected speed is converted from what the field holds after its own rounding, not
        // from the number typed.
        minMmPerSec = FromDisplaySpeed(w.sbYMin->value());
        AnswerName(QStringLiteral("inch"));
        QTest::mouseClick(w.pbSavePreset, Qt::LeftButton);
        ASSERT_TRUE(w.PresetMap().contains(QStringLiteral("inch")));
        EXPECT_NEAR(w.PresetMap().value(QStringLiteral("inch")).toMap().value(QStringLiteral("YMin")).toDouble(),
                    minMmPerSec, 1e-3);
    }
    SetDisplayUnits(0);
    {
        MaterialTest_Galvo w;
        w.SetProtocol(t.rig.protocol.get());
        w.show();
        Choose(w, QStringLiteral("inch"));
        // The tolerance is wider than for the stored value, since the field rounds what it shows.
        // A speed stored in inches would be off by a factor of 25.4.
        EXPECT_NEAR(w.sbYMin->value(), minMmPerSec, 0.5);
    }
    SetDisplayUnits(units);
}
