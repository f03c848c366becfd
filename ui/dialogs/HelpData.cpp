/*
 * Shows decoded support data as a key/value tree and reuses the decoded JSON for copying and for
 * launching another instance. Text reaches the input box by hand or, on the first show, from the
 * clipboard, and the load button then builds a new model for the tree. Export and launch decode
 * the input box afresh instead of reading the tree, so they follow the text as it stands now, even
 * if it was edited after the last load.
 */
#include "ui/dialogs/HelpData.h"

#include "core/platform/AskYesNo.h"
#include "core/platform/Profiles.h"
#include "core/prefs/SupportData.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Numbers get up to 15 significant digits, so 0.1 reads "0.1" and 1234567 has no exponent. Objects
// and arrays fall to the default and give no text, since their contents appear as child rows.
QString ValueText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::String: return v.toString();
    case QJsonValue::Null: return QStringLiteral("null");
    default: return QString();
    }
}

// Recurses depth first and hangs children on the key item, because a tree view looks for them in
// column 0. Array elements take their index as key: "a": [5, 6] gives a row "a" with no value and
// child rows 0 = 5 and 1 = 6.
void AddRows(QStandardItem *parent, const QString &key, const QJsonValue &v)
{
    auto *k = new QStandardItem(key);
    auto *value = new QStandardItem(ValueText(v));
    k->setEditable(false);
    value->setEditable(false);
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            AddRows(k, it.key(), it.value());
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            AddRows(k, QString::number(i), a.at(i));
    }
    // The parent takes ownership of both items here.
    parent->appendRow({k, value});
}

} // namespace

// The caller owns the returned model, which is not null even on failure: text that does not decode
// to a JSON object, a top-level array included, yields a model with just the headers.
QStandardItemModel *LoadSupportDataModel(const QString &text)
{
    auto *model = new QStandardItemModel;
    model->setHorizontalHeaderLabels({QStringLiteral("key"), QStringLiteral("value")});
    const QJsonDocument doc = QJsonDocument::fromJson(DecodeSupportData(text));
    if (!doc.isObject()) {
        qWarning().noquote() << QStringLiteral("Unable to load Support Data JSON!");
        return model;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        AddRows(model->invisibleRootItem(), it.key(), it.value());
    return model;
}

void Ui_HelpData::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("HelpData"));
    dialog->resize(621, 849);
    auto *grid = new QGridLayout(dialog);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(4);
    gbVertical = new QGroupBox(dialog);
    gbVertical->setObjectName(QStringLiteral("gbVertical"));
    auto *v = new QVBoxLayout(gbVertical);
    textInput = new QPlainTextEdit(gbVertical);
    textInput->setObjectName(QStringLiteral("textInput"));
    textInput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    v->addWidget(textInput);
    horizontalGroupBox = new QGroupBox(gbVertical);
    horizontalGroupBox->setObjectName(QStringLiteral("horizontalGroupBox"));
    auto *h = new QHBoxLayout(horizontalGroupBox);
    pbLoad = new QPushButton(horizontalGroupBox);
    pbLoad->setObjectName(QStringLiteral("pbLoad"));
    pbLoad->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    h->addWidget(pbLoad);
    v->addWidget(horizontalGroupBox);
    treeView = new QTreeView(gbVertical);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(treeView);
    auto *row = new QHBoxLayout;
    row->addStretch();
    pbLaunchWithPrefs = new QPushButton(gbVertical);
    pbLaunchWithPrefs->setObjectName(QStringLiteral("pbLaunchWithPrefs"));
    row->addWidget(pbLaunchWithPrefs);
    pbExportJson = new QPushButton(gbVertical);
    pbExportJson->setObjectName(QStringLiteral("pbExportJson"));
    row->addWidget(pbExportJson);
    v->addLayout(row);
    grid->addWidget(gbVertical, 0, 0);
    retranslateUi(dialog);
    // Matches slots such as on_pbLoad_clicked to widgets by object name, so the names must be set
    // before this call, and renaming a widget alone breaks its connection.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_HelpData::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("HelpData", "Support Data Viewer"));
    pbLoad->setText(QCoreApplication::translate("HelpData", "Load Support Data"));
    pbLaunchWithPrefs->setText(QCoreApplication::translate("HelpData", "Launch Instance with Prefs"));
    pbExportJson->setText(QCoreApplication::translate("HelpData", "Copy JSON to Clipboard"));
}

HelpData::HelpData(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &HelpData::onCopy);
}

// Defined here, where QStandardItemModel is a complete type, because the unique_ptr member needs
// that to delete the model.
HelpData::~HelpData() = default;

void HelpData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (firstShow) {
        firstShow = false;
        ApplyFromClipboard();
    }
}

void HelpData::ApplyFromClipboard()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    ui.textInput->setPlainText(text.trimmed());
    // Clicking in code runs on_pbLoad_clicked through the button's own signal, so clipboard text
    // and typed text take the same path.
    ui.pbLoad->click();
}

// A parse error gives a null document. Export tests for that, while launch relies on its object()
// being empty and so stops at the missing "prefs" key.
QJsonDocument HelpData::DecodedDocument() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(DecodeSupportData(ui.textInput->toPlainText()), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << error.errorString();
        return QJsonDocument();
    }
    return doc;
}

void HelpData::on_pbLoad_clicked()
{
    QStandardItemModel *next = LoadSupportDataModel(ui.textInput->toPlainText());
    // The view does not own its model, so it is moved to the new one before reset() deletes the
    // old one; the other order would leave it pointing at a deleted model for a moment.
    ui.treeView->setModel(next);
    model.reset(next);
    // Widens a narrow key column but keeps a wider one the user has dragged.
    if (ui.treeView->columnWidth(0) < 200)
        ui.treeView->setColumnWidth(0, 200);
}

void HelpData::on_pbExportJson_clicked()
{
    const QJsonDocument doc = DecodedDocument();
    QApplication::clipboard()->setText(doc.isNull() ? QString() : QString::fromUtf8(doc.toJson(QJsonDocument::Indented)));
}

void HelpData::onCopy()
{
    // There is no selection model until the first load has given the view a model.
    const QModelIndexList rows = ui.treeView->selectionModel() ? ui.treeView->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return;
    const QModelIndex key = rows.first();
    const QString text = key.data().toString() + QStringLiteral(": ") + key.siblingAtColumn(1).data().toString();
    QApplication::clipboard()->setText(text);
    qInfo().noquote() << text;
}

// Copies the one cell that was hit, key or value, where onCopy joins both as "key: value".
void HelpData::on_treeView_doubleClicked(const QModelIndex &index)
{
    const QString text = index.data().toString();
    QApplication::clipboard()->setText(text);
    qInfo().noquote() << text;
}

void HelpData::on_pbLaunchWithPrefs_clicked()
{
    const QJsonObject root = DecodedDocument().object();
    if (root.contains(QStringLiteral("build"))) {
        const QString version = root.value(QStringLiteral("build")).toObject().value(QStringLiteral("version")).toString();
        // This is a warning and not a gate: the launch goes on whatever the answer. A report
        // without "build" skips it.
        if (version != QCoreApplication::applicationVersion())
            AskYesNo(tr("Support Data Instance"),
                     tr("Support data is from v%1 which does not match the version of this install.\nThis may not work as intended!").arg(version),
                     false, true);
    }
    if (!root.contains(QStringLiteral("prefs")))
        return;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/KerfXpert-support-XXXXXX"));
    if (!folder.isValid())
        return;
    // The folder must outlive this function, since the new instance is given its path; with
    // auto-removal it would vanish on return.
    folder.setAutoRemove(false);
    QFile file(folder.path() + QStringLiteral("/prefs.ini"));
    qInfo().noquote() << folder.path();
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray json = QJsonDocument(root.value(QStringLiteral("prefs")).toObject()).toJson(QJsonDocument::Indented);
    if (file.write(json) != json.size())
        return;
    // Closing flushes buffered bytes to disk, so the new process finds a complete file.
    file.close();
    LaunchNewInstance(folder.path(), false, QString());
}
