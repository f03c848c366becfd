#pragma once

#include <QWizardPage>

// A wizard page whose Next the wizard switches on and off itself.
class NdwPage : public QWizardPage
{
public:
    using QWizardPage::QWizardPage;
    bool isComplete() const override { return complete; }
    void SetComplete(bool on)
    {
        if (on == complete)
            return;
        complete = on;
        emit completeChanged();
    }

private:
    bool complete = true;
};
