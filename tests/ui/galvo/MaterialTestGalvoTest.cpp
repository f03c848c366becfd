// The galvo material test generator on the emulated board: the marked grid read back from
// the board's lists, framing, stopping a running mark, and its presets and "kxmt" files.
#include "tests/laser/galvo/GalvoRig.h"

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
    double power = -1, speed = -1, period = -1; // %, board speed and fibre period words
    long pulse = -1;                               // MOPA pulse word
};

// Reads the lists the board received into marked paths: a jump starts a path, marks extend it.
QVector<MarkedPath> ReadMarkedPaths(const QVector<QByteArray> &packets, QString *error = nullptr)
{
    JczListDecoder d;
    if (!d.AddPackets(packets) && error)
        *error = d.error;
    QVector<MarkedPath> out;
    double power = -1, speed = -1, period = -1;
    long pulse = -1;
    bool open = false;
    int atX = 0, atY = 0;
    for (const ListOp &op : d.WithoutPadding()) {
        switch (op.kind) {
        case ListOp::Power: power = op.args[0] / 40.95; break;
        case ListOp::MarkSpeed: speed = op.args[0]; break;
        case ListOp::FiberPeriod: period = op.args[0]; break;
        case ListOp::MopaPulse: pulse = long(op.args[1]); break;
        case ListOp::Jump:
            open = false;
            atX = op.x, atY = op.y;
            break;
        case ListOp::Mark:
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
    return double(std::lround(2e7 / hz));
}

// Board units of a design point, origin at the field centre.
Point2 ToBoard(Protocol_JCZFiber &p, const Point2 &design)
{
    const float half = p.FieldSize() / 2;
    return p.FieldTransform().Map(design - Point2(half, half));
}

// The marked path whose box is the design rectangle's, or null.
const MarkedPath *PathAt(const QVector<MarkedPath> &paths, Protocol_JCZFiber &p, const Rect2 &r)
{
    const Point2 a = ToBoard(p, Point2(r.x, r.y)), b = ToBoard(p, Point2(r.x + r.width, r.y + r.height));
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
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

int gInfos = 0;
QString gLastInfo;
bool gAnswer = true;
bool Answer(const QString &, const QString &text, bool question, bool)
{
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
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start(10);
}

void AnswerFileDialog(const QString &path)
{
    OnNextModal<QFileDialog>([path](QFileDialog *dialog) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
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
        scope = std::make_unique<kxtest::ScopedProtocol>(rig.protocol.get());
        gate.protocol = rig.protocol.get();
        gate.device = &rig.profile;
        gate.prefs = &prefs;
        gate.askConfirm = [](const QString &, const QString &, const QString &, bool) { return true; };
        ProgramWorkArea().width = ProgramWorkArea().height = 110;
        SetAskYesNoHandler(Answer);
        gInfos = 0;
        MaterialTest_Galvo::DropSharedSettings();
        MaterialTest_Galvo::PrepareSharedSettings(LayerTables::Current());
        CutSetting *text = MaterialTest_Galvo::TextSetting();
        text->doOutput = false;
        MaterialTest_Galvo::BorderSetting()->doOutput = false;
        SubLayer &m = MaterialTest_Galvo::MaterialSetting()->Primary();
        m.type = CutType_Cut;
        m.numPasses = 1;
        m.speed = 500;
        m.minPower = m.maxPower = 40;
        m.frequency = 30000;
        m.QPulseWidth = 200;
        dialog = std::make_unique<MaterialTest_Galvo>();
        dialog->SetProtocol(rig.protocol.get());
        dialog->host.generateJob = [this](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
            ++jobs;
            gate.workSize = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
            return gate.GenerateJob(shapes, bounds, mode, JobGate::AbsoluteCoords, nullptr);
        };
        dialog->show();
    }
    ~TestRig()
    {
        dialog.reset();
        SetAskYesNoHandler(nullptr);
    }
    // Five by five with the given parameters and ranges, 6 mm squares.
    void Grid(int rowParam, double r0, double r1, int colParam, double c0, double c1)
    {
        MaterialTest_Galvo &w = *dialog;
        w.cbYParam->setCurrentIndex(rowParam);
        w.cbXParam->setCurrentIndex(colParam);
        w.cbYParam->setCurrentIndex(rowParam);
        w.sbYCount->setValue(5);
        w.sbXCount->setValue(5);
        w.sbYMin->setValue(r0);
        w.sbYMax->setValue(r1);
        w.sbXMin->setValue(c0);
        w.sbXMax->setValue(c1);
        w.sbXSize->setValue(6);
        w.sbYSize->setValue(6);
    }

    GalvoRig rig;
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
            if (text->alignH == 2 && text->height == 0.75f * 6)
                (std::fabs(s->FullTransform().m12) > 0.1f ? colLabels : rowLabels).append(text);
        } else if (auto *r = dynamic_cast<RectShape *>(s)) {
            if (r->halfWidth == 3.0f)
                squares.append(r);
        }
    }
    ASSERT_EQ(colLabels.size(), 5);
    ASSERT_EQ(rowLabels.size(), 5);
    ASSERT_EQ(squares.size(), 25);
    int checked = 0;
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
    powers.sort();
    EXPECT_EQ(powers, QStringList({QStringLiteral("100.0"), QStringLiteral("20.0"), QStringLiteral("40.0"),
                                   QStringLiteral("60.0"), QStringLiteral("80.0")}));
}
