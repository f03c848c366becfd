#pragma once

#include "geometry/vector/LiveRun.h"

#include <QDialog>
#include <QVector>

#include <functional>

class HoverPushButton;
class QDialogButtonBox;
class QLabel;
class Shape;

// "Boolean Assistant": tries union, intersection, A - B and B - A on the first two selected
// shapes. Each button applies its operation to the project at once (one undo group) after
// taking the previous one back; OK keeps the shown result, rejecting restores A and B.
class BooleanHelper : public QDialog
{
    Q_OBJECT

public:
    // combine runs the window's boolean command (0 difference, 1 intersection, 2 union) on
    // the first two shapes of the selection and answers whether it made a result.
    BooleanHelper(QWidget *parent, const QVector<Shape *> &selection,
                  std::function<bool(int code)> combine);
    ~BooleanHelper() override;

    // Below this many outline segments in A and B together, hovering previews.
    static constexpr int BooleanPreviewLimit = 1500;
    static QString HelpUrl();

    QVector<Shape *> selectionAB, selectionBA;
    int current = 0; // 0 none, 1 union, 2 intersection, 3 A - B, 4 B - A
    bool applied = false;
    bool hoverPreview = false;
    bool firstShow = true;

    HoverPushButton *pbUnion = nullptr, *pbIntersection = nullptr, *pbDiff1 = nullptr,
                    *pbDiff2 = nullptr, *pbReset = nullptr;
    QLabel *label_5 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void doUnion() { Apply(1); }
    void doIntersection() { Apply(2); }
    void doDifference1() { Apply(3); }
    void doDifference2() { Apply(4); }
    void doReset();
    void doUnion_hover() { Hover(1); }
    void doIntersection_hover() { Hover(2); }
    void doDifference1_hover() { Hover(3); }
    void doDifference2_hover() { Hover(4); }
    void doReset_hover();
    void on_BooleanHelper_rejected();
    void on_BooleanHelper_finished(int result);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetupForm();
    void Apply(int operation);
    void Hover(int operation);
    void TakeBack();
    void CheckOnly(HoverPushButton *button);
    static void SetSelection(const QVector<Shape *> &shapes);

    std::function<bool(int)> combine;
    LiveRunStep step;
};
