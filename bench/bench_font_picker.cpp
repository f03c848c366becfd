// The font picker's list on large font libraries: rebuilding it (as every change of the
// current font does) and painting its open list.
#include "BenchSupport.h"

#include "core/fonts/FontLibrary.h"
#include "ui/widgets/QKXFontComboBox.h"

#include <QAbstractItemView>
#include <QApplication>

#include <memory>

namespace {

// n SHX fonts in the program's library beside the installed system fonts.
struct Library
{
    explicit Library(int n)
    {
        FontLibrary &lib = FontLibrary::Global();
        lib.RemoveShxFonts();
        for (int i = 0; i < n; ++i) {
            KXFont f;
            f.Flags = KXFont::ShxFlag;
            f.Name = f.Family = QStringLiteral("shx%1").arg(i, 6, 10, QLatin1Char('0'));
            lib.AddFont(f);
        }
    }
    ~Library() { FontLibrary::Global().RemoveShxFonts(); }
};

void BM_FontPickerRebuild(benchmark::State &state)
{
    Library library(int(state.range(0)));
    QKXFontComboBox box;
    for (auto _ : state)
        box._q_updateModel();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FontPickerOpenList(benchmark::State &state)
{
    Library library(int(state.range(0)));
    QKXFontComboBox box;
    box.show();
    for (auto _ : state) {
        box.showPopup();
        benchmark::DoNotOptimize(box.view()->viewport()->grab());
        box.hidePopup();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FontPickerRebuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontPickerOpenList)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
