#pragma once

#include <QDialog>

#include <functional>

class HoverPushButton;
class QDialogButtonBox;
class QLabel;
class UndoStack;

// "Align Tools Helper": hovering or pressing a button applies that alignment to the
// selection at once; the next try first undoes the previous one. OK keeps the last one
// tried, Cancel takes it back.
class AlignToolsHelper : public QDialog
{
    Q_OBJECT

public:
    enum Alignment { None, Left, Right, Top, Bottom, Centers, VCenters, HCenters };

    // align runs the window's alignment command for a code as one undo step.
    AlignToolsHelper(QWidget *parent, std::function<void(int)> align, UndoStack &stack);

    int LastAlignment() const { return last; }

    HoverPushButton *pbAlignLeft = nullptr, *pbAlignRight = nullptr, *pbAlignTop = nullptr,
                    *pbAlignBottom = nullptr, *pbAlignCenter = nullptr, *pbAlignVCenter = nullptr,
                    *pbAlignHCenter = nullptr;
    QLabel *label_8 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void doAlignLeft() { Try(Left); }
    void doAlignRight() { Try(Right); }
    void doAlignTop() { Try(Top); }
    void doAlignBottom() { Try(Bottom); }
    void doAlignCenter() { Try(Centers); }
    void doAlignHCenter() { Try(HCenters); }
    void doAlignVCenter() { Try(VCenters); }
    void on_AlignToolsHelper_rejected();

private:
    void SetupForm();
    void Try(int code);

    std::function<void(int)> align;
    UndoStack &stack;
    int last = None;
    bool applied = false;
};
