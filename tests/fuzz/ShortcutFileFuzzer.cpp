// libFuzzer target for the shortcut file (".kxhk", and the settings folder's hotkeys.json):
// a file's bytes, imported by the shortcut editor onto a few actions. What it gave them
// exports and imports again to the same keys.
#include "tests/fuzz/FuzzSupport.h"
#include "core/platform/Folders.h"
#include "ui/settings/ActionRegistry.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace {

struct Actions
{
    Actions()
    {
        const char *const names[] = {"action_New", "action_Open", "actionSelect", "actionUndo"};
        const char *const keys[] = {"Ctrl+N", "Ctrl+O", nullptr, "Ctrl+Z"};
        for (int i = 0; i < 4; ++i) {
            auto *a = new QAction(QString::fromLatin1(names[i]), &window);
            a->setObjectName(QLatin1String(names[i]));
            if (keys[i])
                a->setShortcut(QKeySequence(QLatin1String(keys[i]), QKeySequence::PortableText));
            window.addAction(a);
            list.push_back(a);
        }
        window.setObjectName(QStringLiteral("MainWindow"));
        registry.RegisterMainWindowActions(&window);
    }
    QWidget window;
    std::vector<QAction *> list;
    ActionRegistry registry;
};

} // namespace

// fontconfig keeps what it caches for the first widget until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    kxfuzz::Quiet();
    SettingsFolderCache() = kxfuzz::Scratch(QStringLiteral("settings"));
    // Fonts are set up (by fontconfig, which keeps some memory for good) on the first widget.
    Actions warmUp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QString path = kxfuzz::Scratch(QStringLiteral("fuzz.kxhk"));
    if (!kxfuzz::WriteFile(path, kxfuzz::Bytes(bytes, size)))
        return 0;
    Actions first;
    if (!first.registry.LoadHotkeys(path))
        return 0;
    const QString exported = kxfuzz::Scratch(QStringLiteral("exported.kxhk"));
    KXFUZZ_CHECK(first.registry.SaveHotkeys(exported));
    Actions second;
    KXFUZZ_CHECK(second.registry.LoadHotkeys(exported));
    for (size_t i = 0; i < first.list.size(); ++i)
        KXFUZZ_CHECK(first.list[i]->shortcut() == second.list[i]->shortcut());
    return 0;
}
