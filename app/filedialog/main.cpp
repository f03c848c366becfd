// The external file-dialog program. Its only argument is the path of the exchange file that
// holds the request; it shows the dialog, replaces the file's content with one chosen path
// per line and exits with the chosen filter's index, or with -1 when the user cancels.
// When it cannot make sense of the request it leaves the file as it is, which the
// application takes as no answer and shows its own dialog.
//
// Test mode: with KXFILEDIALOG_TEST_ANSWER set, the dialog is answered as soon as it shows:
// an empty value cancels, otherwise the value's lines are the names selected and accepted;
// KXFILEDIALOG_TEST_FILTER picks a filter first. KXFILEDIALOG_TEST_REPORT names a file
// that receives how the dialog was set up.
#include "core/platform/FileDialogRequest.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCancel = -1;
constexpr int kNoAnswer = 0;
constexpr qint64 kMaxRequestBytes = 1 << 20;
constexpr int kTestTries = 500; // 10 s

const char kUsage[] =
    "Usage: KXFileDialog <request file>\n"
    "Shows one open or save dialog for KerfXpert. The request file says what to show; the\n"
    "chosen paths replace its content, one per line, and the exit code is the index of the\n"
    "chosen filter (-1 when the dialog was cancelled).\n";

// Empty when the request reads; otherwise why not.
QString ReadRequest(const QString &path, FileDialogRequest &request)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    const QByteArray text = file.read(kMaxRequestBytes + 1);
    if (text.size() > kMaxRequestBytes)
        return QStringLiteral("%1 is too large for a file-dialog request").arg(path);
    if (!FileDialogRequest::Parse(text, request))
        return QStringLiteral("%1 is not a file-dialog request").arg(path);
    return QString();
}

void SetUp(QFileDialog &dialog, const FileDialogRequest &request)
{
    dialog.setWindowTitle(request.caption);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    if (request.mode == SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mode == OpenFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));

    // Keep the dialog above the application's window where the window system allows it.
    if (request.parentHandle != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QWindow *parent = QWindow::fromWinId(WId(request.parentHandle))) {
            dialog.winId();
            if (dialog.windowHandle())
                dialog.windowHandle()->setTransientParent(parent);
        }
    }
}

void Report(const QFileDialog &dialog, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QStringList lines{
        QStringLiteral("title=") + dialog.windowTitle(),
        QStringLiteral("accept=") + (dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("save") : QStringLiteral("open")),
        QStringLiteral("mode=") + QString::number(int(dialog.fileMode())),
        QStringLiteral("filters=") + dialog.nameFilters().join(QLatin1Char('|')),
        QStringLiteral("filter=") + dialog.selectedNameFilter(),
        QStringLiteral("dir=") + dialog.directory().absolutePath(),
        QStringLiteral("suffix=") + dialog.defaultSuffix(),
    };
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Answers the dialog as the test mode asks, once it shows. The folder loads in the
// background and may clear a selection: while the dialog stays open, it tries again.
void AnswerForTests(QFileDialog &dialog)
{
    if (!qEnvironmentVariableIsSet("KXFILEDIALOG_TEST_ANSWER"))
        return;
    if (qEnvironmentVariableIsSet("KXFILEDIALOG_TEST_REPORT"))
        QTimer::singleShot(0, &dialog, [&dialog] { Report(dialog, qEnvironmentVariable("KXFILEDIALOG_TEST_REPORT")); });
    auto *retry = new QTimer(&dialog);
    QObject::connect(retry, &QTimer::timeout, &dialog, [&dialog, tries = 0]() mutable {
        const QStringList names = qEnvironmentVariable("KXFILEDIALOG_TEST_ANSWER").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Names the dialog never takes end the test as a cancel rather than hang it.
        if (names.isEmpty() || ++tries > kTestTries) {
            dialog.reject();
            return;
        }
        if (qEnvironmentVariableIsSet("KXFILEDIALOG_TEST_FILTER")) {
            const int index = qEnvironmentVariableIntValue("KXFILEDIALOG_TEST_FILTER");
            dialog.selectNameFilter(dialog.nameFilters().value(index));
        }
        QStringList quoted;
        for (const QString &n : names)
            quoted << QLatin1Char('"') + n + QLatin1Char('"');
        const QString typed = names.size() == 1 ? names.first() : quoted.join(QLatin1Char(' '));
        // Typed as a user would; selectFile leaves a focused name field alone.
        if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        else
            dialog.selectFile(typed);
        static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept, which checks the names
    });
    retry->start(20);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return kCancel;
    }
    const QString exchange = QFile::decodeName(argv[1]);
    FileDialogRequest request;
    const QString problem = ReadRequest(exchange, request);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "KXFileDialog: %s\n", qPrintable(problem));
        return kNoAnswer;
    }

    QApplication app(argc, argv);

    QFileDialog dialog;
    SetUp(dialog, request);
    AnswerForTests(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return kCancel;

    const QStringList paths = dialog.selectedFiles();
    const int index = request.filters.isEmpty() ? 0 : request.filters.indexOf(dialog.selectedNameFilter());
    // A backslash in a name would read back as a folder separator: leave the choice to the
    // application's own dialog.
    for (const QString &p : paths) {
        if (p.contains(QLatin1Char('\\')))
            return kNoAnswer;
    }
    QSaveFile out(exchange); // whole or not at all
    if (!out.open(QIODevice::WriteOnly))
        return kNoAnswer;
    out.write(FileDialogAnswerText(paths));
    if (!out.commit())
        return kNoAnswer;
    return qBound(0, index, 127);
}
