/*
 * Paints one of two switch pictures, loaded once and kept, into a new icon per call.
 */
#include "ui/widgets/SwitchCheckBoxIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap ScaledSwitch(const char *path)
{
    return QPixmap(QString::fromLatin1(path)).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Stays outside the namespace, since Q_INIT_RESOURCE does not work inside one.
static void InitSwitchPictures()
{
    Q_INIT_RESOURCE(MainFormIcons);
}

QIcon SwitchCheckBoxIcon(bool value)
{
    // The comma registers the resources before either picture loads.
    static const QPixmap on = (InitSwitchPictures(), ScaledSwitch(":/res/icons/switch-on-128-g.png"));
    static const QPixmap off = ScaledSwitch(":/res/icons/switch-off-128-r.png");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 0, 16, 16, value ? on : off);
    painter.end();
    return QIcon(pixmap);
}
