/*
 * Builds the origin picker as a three by three grid of radio buttons and keeps the chosen column
 * and row in alignH and alignV. A user's click passes through a slot matched by name to Clicked,
 * which stores the pair and emits originChanged. SetOrigin is the way in for code.
 */
#include "ui/widgets/NumericFields.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

// --- OriginWidget ---

OriginWidget::OriginWidget(QWidget *parent) : QFrame(parent)
{
    // Row by row from the top left: index 5 is rb_MR, at row 5 / 3 = 1 and column 5 % 3 = 2. The
    // names also tie the buttons to the on_..._clicked slots, so order and spelling both matter.
    static const char *const names[9] = {"rb_UL", "rb_UM", "rb_UR", "rb_ML", "rb_MM",
                                         "rb_MR", "rb_BL", "rb_BM", "rb_BR"};
    setObjectName(QStringLiteral("OriginWidget"));
    setWindowTitle(tr("Frame"));
    resize(53, 56);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(2, 0, 2, 0);
    grpOrigin = new QGroupBox(tr("Origin"), this);
    grpOrigin->setObjectName(QStringLiteral("grpOrigin"));
    row->addWidget(grpOrigin);
    auto *grid = new QGridLayout(grpOrigin);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        buttons[i] = new QRadioButton(grpOrigin);
        buttons[i]->setObjectName(QLatin1String(names[i]));
        grid->addWidget(buttons[i], i / 3, i % 3);
    }
    // Index 6 is row 2, column 0, in step with the initial alignV 2 and alignH 0.
    buttons[6]->setChecked(true);
    QMetaObject::connectSlotsByName(this);
}

void OriginWidget::SetOrigin(int h, int v)
{
    alignH = h;
    alignV = v;
    // An out-of-range pair is already stored at this point, and GetOrigin returns it unchanged.
    if (h < 0 || h > 2 || v < 0 || v > 2) {
        // Unchecking needs the buttons non-exclusive for a moment.
        for (QRadioButton *b : buttons)
            b->setAutoExclusive(false);
        for (QRadioButton *b : buttons)
            b->setChecked(false);
        for (QRadioButton *b : buttons)
            b->setAutoExclusive(true);
        return;
    }
    // The slots listen to clicked, which setChecked does not emit, so no originChanged follows.
    buttons[v * 3 + h]->setChecked(true);
}

void OriginWidget::GetOrigin(int &h, int &v) const
{
    h = alignH;
    v = alignV;
}

void OriginWidget::Retranslate()
{
    setWindowTitle(tr("Frame"));
    // A compact widget keeps no title.
    grpOrigin->setTitle(compact ? QString() : tr("Origin"));
}

void OriginWidget::SetCompact()
{
    compact = true;
    grpOrigin->setTitle(QString());
    setFrameShape(QFrame::NoFrame);
    // Only the nine buttons take room in a bar.
    grpOrigin->setFlat(true);
    grpOrigin->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    layout()->setContentsMargins(0, 0, 0, 0);
}

void OriginWidget::Clicked(int h, int v)
{
    alignH = h;
    alignV = v;
    emit originChanged(h, v);
}
