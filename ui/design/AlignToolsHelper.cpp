#include "ui/design/AlignToolsHelper.h"

#include "core/undo/UndoStack.h"
#include "ui/design/DesignForms_p.h"
#include "ui/widgets/HoverPushButton.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>

using designforms::Named;

AlignToolsHelper::AlignToolsHelper(QWidget *parent, std::function<void(int)> alignment, UndoStack &undo)
    : QDialog(parent), align(std::move(alignment)), stack(undo)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupForm();
    QMetaObject::connectSlotsByName(this);
}

void AlignToolsHelper::SetupForm()
{
    setObjectName(QStringLiteral("AlignToolsHelper"));
    setWindowTitle(tr("Align Tools Helper"));
    resize(360, 280);
    auto *grid = new QGridLayout(this);

    struct ButtonDef
    {
        HoverPushButton *AlignToolsHelper::*button;
        const char *name, *icon, *tip, *labelName, *caption;
        void (AlignToolsHelper::*slot)();
        int row, column;
    };
    // Edges on the outside, centre lines in the middle, both centres in a column of its own.
    const ButtonDef defs[] = {
        {&AlignToolsHelper::pbAlignLeft, "pbAlignLeft", ":/res/icons/align-left-128.svg",
         QT_TR_NOOP("Align selected objects along left edges"), "label", QT_TR_NOOP("Align Left"),
         &AlignToolsHelper::doAlignLeft, 0, 0},
        {&AlignToolsHelper::pbAlignTop, "pbAlignTop", ":/res/icons/align-top-128.svg",
         QT_TR_NOOP("Align selected objects along top edges"), "label_2", QT_TR_NOOP("Align Top"),
         &AlignToolsHelper::doAlignTop, 2, 0},
        {&AlignToolsHelper::pbAlignVCenter, "pbAlignVCenter", ":/res/icons/align-center-128.svg",
         QT_TR_NOOP("Align selected objects along their horizontal centers"), "label_6",
         QT_TR_NOOP("Align Centers"), &AlignToolsHelper::doAlignVCenter, 0, 1},
        {&AlignToolsHelper::pbAlignHCenter, "pbAlignHCenter", ":/res/icons/align-h-center-128.svg",
         QT_TR_NOOP("Align selected objects along their vertical centers"), "label_7",
         QT_TR_NOOP("Align Centers"), &AlignToolsHelper::doAlignHCenter, 2, 1},
        {&AlignToolsHelper::pbAlignRight, "pbAlignRight", ":/res/icons/align-right-128.svg",
         QT_TR_NOOP("Align selected objects along right edges"), "label_4", QT_TR_NOOP("Align Right"),
         &AlignToolsHelper::doAlignRight, 0, 2},
        {&AlignToolsHelper::pbAlignBottom, "pbAlignBottom", ":/res/icons/align-bottom-128.svg",
         QT_TR_NOOP("Align selected objects along bottom edges"), "label_3", QT_TR_NOOP("Align Bottom"),
         &AlignToolsHelper::doAlignBottom, 2, 2},
        {&AlignToolsHelper::pbAlignCenter, "pbAlignCenter", ":/res/icons/center-both-icon-128.svg",
         QT_TR_NOOP("Align both vertical and horizontal centers"), "label_5", QT_TR_NOOP("Align Center"),
         &AlignToolsHelper::doAlignCenter, 0, 3},
    };
    for (const ButtonDef &d : defs) {
        auto *button = Named<HoverPushButton>(this, d.name);
        button->setIcon(QIcon(QLatin1String(d.icon)));
        button->setIconSize(QSize(32, 32));
        button->setMaximumHeight(110);
        button->setToolTip(tr(d.tip));
        this->*d.button = button;
        auto *caption = Named<QLabel>(this, d.labelName);
        caption->setText(tr(d.caption));
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(button, d.row, d.column);
        grid->addWidget(caption, d.row + 1, d.column);
        connect(button, &QPushButton::pressed, this, d.slot);
        connect(button, &HoverPushButton::HoverTrigger, this, d.slot);
    }
    grid->addWidget(designforms::Line(this), 4, 0, 1, 4);
    label_8 = Named<QLabel>(this, "label_8");
    label_8->setWordWrap(true);
    label_8->setText(tr("Hover or click a button to see how the alignment changes.\n"
                        "The last item selected will be the one the others align to."));
    grid->addWidget(label_8, 5, 0, 1, 4);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttonBox, 6, 0, 1, 4);
}

void AlignToolsHelper::Try(int code)
{
    if (code == last)
        return;
    if (applied)
        stack.Undo();
    // Only a try that left a step is taken back later: an alignment that moved nothing
    // (locked shapes) must not cost the user an earlier step.
    const MinNode *before = stack.undoList.head;
    if (align)
        align(code);
    last = code;
    applied = stack.undoList.head != before;
}

void AlignToolsHelper::on_AlignToolsHelper_rejected()
{
    if (applied)
        stack.Undo();
    applied = false;
    last = None;
}
