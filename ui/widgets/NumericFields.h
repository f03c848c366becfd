#pragma once

#include "ui/widgets/QNumEdit.h"
#include "ui/widgets/QNumEntry.h"
#include "ui/widgets/QXYControl.h"

#include <QFrame>
#include <QString>
#include <QWidget>

class QGroupBox;
class QRadioButton;

// The nine-point anchor picker: a corner, an edge middle or the centre of a rectangle.
// h: 0 left, 1 centre, 2 right column; v: 0 top, 1 middle, 2 bottom row.
class OriginWidget : public QFrame
{
    Q_OBJECT

public:
    explicit OriginWidget(QWidget *parent = nullptr);
    // Stores the pair and checks its button; a value outside 0 to 2 checks none. Emits nothing.
    void SetOrigin(int h, int v);
    void GetOrigin(int &h, int &v) const;
    // No title and no frame, for a tool bar or a dock.
    void SetCompact();
    // Sets the texts again in the current language.
    void Retranslate();

signals:
    void originChanged(int h, int v);

public slots:
    void on_rb_UR_clicked() { Clicked(2, 0); }
    void on_rb_UM_clicked() { Clicked(1, 0); }
    void on_rb_UL_clicked() { Clicked(0, 0); }
    void on_rb_MR_clicked() { Clicked(2, 1); }
    void on_rb_MM_clicked() { Clicked(1, 1); }
    void on_rb_ML_clicked() { Clicked(0, 1); }
    void on_rb_BR_clicked() { Clicked(2, 2); }
    void on_rb_BM_clicked() { Clicked(1, 2); }
    void on_rb_BL_clicked() { Clicked(0, 2); }

private:
    void Clicked(int h, int v);

    QGroupBox *grpOrigin;
    bool compact = false;
    QRadioButton *buttons[9];
    int alignH = 0;
    int alignV = 2;
};
