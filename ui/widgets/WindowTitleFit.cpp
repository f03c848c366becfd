#include "ui/widgets/WindowTitleFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

namespace {

// The window manager's buttons, frame and padding, which the title shares its bar with.
constexpr int kTitleBarExtra = 140;

void Widen(QWidget &window)
{
    const int needed = WindowTitleWidth(window);
    // A layout that sets the window's size limits itself (as dialogs of fixed size do) is
    // widened from inside.
    if (QLayout *layout = window.layout()) {
        const QMargins m = layout->contentsMargins();
        layout->addItem(new QSpacerItem(needed - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    } else if (window.minimumWidth() < needed) {
        window.setMinimumWidth(needed);
    }
}

// Widens the window when it first shows: some dialogs make their layout only then.
class WidenOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            Widen(*static_cast<QWidget *>(watched));
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int WindowTitleWidth(const QWidget &window)
{
    QString title = window.windowTitle();
    const QString app = QGuiApplication::applicationDisplayName();
    if (!app.isEmpty() && !title.endsWith(app))
        title += QStringLiteral(" \u2014 ") + app;
    QFont font = QApplication::font();
    font.setBold(true); // title bars commonly draw bold
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtra;
}

void WidenToShowTitle(QWidget &window)
{
    window.installEventFilter(new WidenOnShow(&window));
}
