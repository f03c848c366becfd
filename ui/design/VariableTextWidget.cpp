#include "ui/design/VariableTextWidget.h"

#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTextPath.h"
#include "ui/design/DesignForms_p.h"
#include "core/prefs/ConstantTables.h"
#include "ui/machine/MachineLooks_p.h"
#include "ui/widgets/KeptTexts.h"
#include "ui/platform/FileDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

const char kContext[] = "VariableTextWidget";

VariableTextData &Data() { return VariableTextData::Global(); }

QString ProjectFolder()
{
    const Project *project = CurrentProject();
    return project && !project->filePath.isEmpty() ? QFileInfo(project->filePath).absolutePath()
                                                   : QString();
}

} // namespace

VariableTextWidget::VariableTextWidget(QWidget *parent) : QDockWidget(parent)
{
    SetupForm();
    updating = false;
}

void VariableTextWidget::SetupForm()
{
    setObjectName(QStringLiteral("VariableTextWidget"));
    KeepText(this, kContext, "Variable Text");
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *grid = new QGridLayout(contents);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(-1, 0, -1, 1);
    auto label = [&](const char *name, const char *text, int row) {
        auto *l = new QLabel(contents);
        l->setObjectName(QLatin1String(name));
        KeepText(l, kContext, text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    auto spin = [&](const char *name, int min, int max, int row) {
        auto *box = new QSpinBox(contents);
        box->setObjectName(QLatin1String(name));
        box->setRange(min, max);
        grid->addWidget(box, row, 1);
        return box;
    };
    auto button = [&](const char *name, const char *text, const char *tip, const char *icon,
                      QWidget *parent) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        KeepText(b, kContext, text, tip);
        if (icon) {
            b->setIcon(machinelooks::ResourceIcon(icon));
            b->setIconSize(QSize(16, 16));
        }
        return b;
    };
    label("label_4", "Current:", 0);
    sbCurrent = spin("sbCurrent", 0, 2000000000, 0);
    pbPrev = button("pbPrev", "Previous", "Go to the previous page of entries",
                    ":/res/icons/arrow-88-left-128.svg", contents);
    pbNext = button("pbNext", "Next", "Go to the next page of entries",
                    ":/res/icons/arrow-24-right-128.svg", contents);
    grid->addWidget(pbPrev, 0, 2);
    grid->addWidget(pbNext, 0, 3);
    label("label", "Start:", 1);
    sbStart = spin("sbStart", 0, 2000000000, 1);
    pbTest = button("pbTest", "Test", "Briefly show what the evaluated text will look like",
                    ":/res/icons/desktop-2-128.png", contents);
    grid->addWidget(pbTest, 1, 2);
    label("label_2", "End:", 2);
    sbEnd = spin("sbEnd", 0, 2000000000, 2);
    pbReset = button("pbReset", "Reset", "Reset back to the start of the sequence",
                     ":/res/icons/ccw-2-128.svg", contents);
    pbBake = button("pbBake", "Bake", "Convert all Variable Text into normal text objects",
                    ":/res/icons/letter-a-128.png", contents);
    grid->addWidget(pbReset, 2, 2);
    grid->addWidget(pbBake, 2, 3);
    label("label_3", "Advance by:", 3);
    sbIncrement = spin("sbIncrement", 1, 10000000, 3);
    KeepText(sbIncrement, kContext, nullptr,
             "How far in the sequence to jump when clicking the Next / Previous buttons");
    cbAutoAdvance = new QCheckBox(contents);
    cbAutoAdvance->setObjectName(QStringLiteral("cbAutoAdvance"));
    KeepText(cbAutoAdvance, kContext, "Auto-Advance",
             "Automatically advance the serial text after a job is sent with Start or Send");
    cbAutoAdvance->setStyleSheet(SwitchStyleSheet());
    cbAutoAdvance->setChecked(true);
    grid->addWidget(cbAutoAdvance, 3, 2, 1, 2);
    grid->addWidget(designforms::Line(contents), 4, 0, 1, 4);
    groupBox = new QGroupBox(contents);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    KeepText(groupBox, kContext, "CSV File");
    auto *g = new QGridLayout(groupBox);
    lblFilename = new QLabel(QCoreApplication::translate("VariableTextWidget", "(None)"), groupBox);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    g->addWidget(lblFilename, 0, 0, 1, 2);
    pbBrowse = button("pbBrowse", "Browse", "Open a new CSV file for CSV/Merge text fields", nullptr, groupBox);
    pbClear = button("pbClear", "Clear", "Unload the current CSV file", nullptr, groupBox);
    g->addWidget(pbBrowse, 1, 0);
    g->addWidget(pbClear, 1, 1);
    grid->addWidget(groupBox, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    setWidget(contents);
    QWidget *order[] = {sbCurrent, sbStart, sbEnd, sbIncrement, pbPrev, pbNext,
                        pbTest, pbReset, cbAutoAdvance, pbBrowse, pbClear};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    QMetaObject::connectSlotsByName(this);
}

void VariableTextWidget::ShowFileName()
{
    const QString &name = Data().fileName;
    lblFilename->setText(name.isEmpty() ? QString() : QFileInfo(name).fileName());
    lblFilename->setToolTip(name);
}

void VariableTextWidget::UpdateControls()
{
    updating = true;
    const VariableTextData &d = Data();
    sbCurrent->setValue(d.current);
    sbStart->setValue(d.start);
    sbEnd->setValue(d.end);
    sbIncrement->setValue(d.increment);
    cbAutoAdvance->setChecked(d.autoAdvance);
    ShowFileName();
    updating = false;
}

void VariableTextWidget::ShowCurrent()
{
    updating = true;
    sbCurrent->setValue(Data().current);
    updating = false;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_sbCurrent_valueChanged(int value)
{
    if (updating)
        return;
    Data().current = value;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_sbStart_valueChanged(int value)
{
    if (updating)
        return;
    Data().start = value;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_sbEnd_valueChanged(int value)
{
    if (updating)
        return;
    Data().end = value;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_sbIncrement_valueChanged(int value)
{
    if (updating)
        return;
    Data().increment = value;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_pbPrev_clicked()
{
    Data().Previous();
    ShowCurrent();
}

void VariableTextWidget::on_pbNext_clicked()
{
    Data().Next();
    ShowCurrent();
}

void VariableTextWidget::Say(const QString &title, const QString &text)
{
    if (tell)
        tell(title, text);
    else
        QMessageBox::information(this, title, text);
}

bool VariableTextWidget::ProjectHasVariableTextOrSay()
{
    const Project *project = CurrentProject();
    if (project && project->UsesVariableText())
        return true;
    Say(QCoreApplication::translate("VariableTextWidget", "No variable text"),
        QCoreApplication::translate("VariableTextWidget", "No text or barcode in this project uses variable text. Choose a variable text mode in a "
           "text's or barcode's properties first."));
    return false;
}

void VariableTextWidget::on_pbReset_clicked()
{
    if (!ProjectHasVariableTextOrSay())
        return;
    Data().Reset();
    ShowCurrent();
}

void VariableTextWidget::on_pbClear_clicked()
{
    if (Data().fileName.isEmpty()) {
        Say(QCoreApplication::translate("VariableTextWidget", "No CSV file"), QCoreApplication::translate("VariableTextWidget", "No CSV file is loaded: there is nothing to clear."));
        return;
    }
    Data().Clear();
    lblFilename->setText(QString());
    lblFilename->setToolTip(QString());
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_pbBrowse_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    const QString folder = prefs ? prefs->LastCSVPath : QString();
    QString path;
    if (chooseCsvFile) {
        path = chooseCsvFile(folder);
    } else {
        const QStringList chosen = ShowFileDialog(this, QCoreApplication::translate("VariableTextWidget", "Open CSV file"),
                                                  QCoreApplication::translate("VariableTextWidget", "CSV files (*.csv *.txt)"), folder, OpenFile);
        path = chosen.value(0);
    }
    if (path.isEmpty())
        return;
    const int result = Data().OpenFile(path, ProjectFolder());
    if (prefs)
        prefs->LastCSVPath = QFileInfo(path).absolutePath();
    auto say = [this](const QString &title, const QString &text) { Say(title, text); };
    if (result == 2) {
        say(QCoreApplication::translate("VariableTextWidget", "Bad CSV formatting"), QCoreApplication::translate("VariableTextWidget", "The CSV file had an error on line %1").arg(Data().recordCount));
    } else if (result == 1) {
        say(QCoreApplication::translate("VariableTextWidget", "CSV file not found"), QCoreApplication::translate("VariableTextWidget", "The CSV file was not found, or could not be opened"));
    } else if (result == 3) {
        say(QCoreApplication::translate("VariableTextWidget", "CSV file too large"),
            QCoreApplication::translate("VariableTextWidget", "The CSV file is larger than %1 MB or has more than %2 records")
                .arg(VariableTextData::MaxCsvBytes / (1024 * 1024))
                .arg(VariableTextData::MaxCsvRecords));
    } else {
        UpdateControls();
    }
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_pbTest_pressed()
{
    testing = ProjectHasVariableTextOrSay();
    if (!testing)
        return;
    EvaluateVariableText = true;
    if (Project *project = CurrentProject())
        project->RefreshTextShapes();
    SendLaserEvent(LE_Redraw);
}

void VariableTextWidget::on_pbTest_released()
{
    if (!testing)
        return;
    testing = false;
    EvaluateVariableText = false;
    if (Project *project = CurrentProject())
        project->RefreshTextShapes();
    SendLaserEvent(LE_Redraw);
}

void VariableTextWidget::on_cbAutoAdvance_stateChanged(int state)
{
    if (updating)
        return;
    Data().autoAdvance = state != Qt::Unchecked;
    SendLaserEvent(LE_ShapesChanged);
}

void VariableTextWidget::on_pbBake_clicked()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    QVector<Shape *> found;
    for (ShapeTreeIterator it(project->shapes); it.Current(); it.Next(true)) {
        Shape *s = it.Current();
        if ((s->Type() == Shape::Type_Text && static_cast<TextShape *>(s)->variableKind != 0)
            || (s->Type() == Shape::Type_QrCode && static_cast<QrCodeShape *>(s)->variable))
            found << s;
    }
    if (found.isEmpty())
        ProjectHasVariableTextOrSay();
    else
        ProgramUndoStack().Push(new UndoBakeVariableText(found));
}

void VariableTextWidget::Retranslate()
{
    RetranslateKept(this);
}
