/*
 * Stores a widget's source text, tool tip and translation context as dynamic properties on the
 * widget itself, so no separate list has to follow widget lifetimes. KeepText writes the
 * properties and applies them at once; RetranslateKept later walks a widget tree and runs the same
 * Apply step with the translators then installed.
 */
#include "ui/widgets/KeptTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

namespace {

const char kContext[] = "kxTextContext";
const char kText[] = "kxSourceText";
const char kTip[] = "kxSourceTip";

void SetText(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(text);
    else
        w->setWindowTitle(text);
}

void Apply(QWidget *w)
{
    const QByteArray context = w->property(kContext).toByteArray();
    // A widget without a context was never tagged, and its texts stay as they are.
    if (context.isEmpty())
        return;
    const QByteArray text = w->property(kText).toByteArray();
    const QByteArray tip = w->property(kTip).toByteArray();
    // An empty source is skipped, so a widget tagged for its tool tip alone keeps its text.
    if (!text.isEmpty())
        SetText(w, QCoreApplication::translate(context.constData(), text.constData()));
    if (!tip.isEmpty())
        w->setToolTip(QCoreApplication::translate(context.constData(), tip.constData()));
}

} // namespace

void KeepText(QWidget *widget, const char *context, const char *text, const char *tip)
{
    if (!widget || !context)
        return;
    // QByteArray copies the characters, so the caller's strings need not outlive the call.
    widget->setProperty(kContext, QByteArray(context));
    widget->setProperty(kText, text ? QByteArray(text) : QByteArray());
    widget->setProperty(kTip, tip ? QByteArray(tip) : QByteArray());
    Apply(widget);
}

void RetranslateKept(QWidget *root)
{
    if (!root)
        return;
    Apply(root);
    for (QWidget *w : root->findChildren<QWidget *>())
        Apply(w);
}
