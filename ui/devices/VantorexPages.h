#pragma once

#include <QString>
#include <QWizardPage>

class QLabel;
class QVBoxLayout;

// A wizard page whose Next waits for a condition (the machine found connected).
class VantorexGatePage : public QWizardPage
{
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    bool isComplete() const override { return open && QWizardPage::isComplete(); }
    void SetOpen(bool on)
    {
        if (on == open)
            return;
        open = on;
        emit completeChanged();
    }
    bool IsOpen() const { return open; }

private:
    bool open = true;
};

namespace VantorexPages {

// A picture scaled to its label, centred at the top of the page's layout; the picture's
// label is named "lblPicture".
QLabel *AddPicture(QWizardPage *page, QVBoxLayout *layout, const QString &resource);
// A word-wrapped, centred rich-text label.
QLabel *AddText(QWizardPage *page, QVBoxLayout *layout, const QString &text,
                Qt::Alignment align = Qt::AlignCenter);

} // namespace VantorexPages
