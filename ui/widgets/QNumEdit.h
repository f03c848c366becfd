#pragma once

#include <QDoubleSpinBox>
#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QNumEdit;

// A decimal spin box that answers shortcut-override events itself, so that the window's
// shortcuts do not take the keys typed into it.
class KXSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    bool event(QEvent *event) override;
};

class QNumEditChange
{
public:
    virtual ~QNumEditChange() = default;
    virtual void OnNumEditChanged(QNumEdit *edit, float value) = 0;
};

// A labelled decimal field (the rotation of the selection). Reports an edit when the text
// differs from the one the program last set, so Enter on a typed value reports it again.
class QNumEdit : public QFrame
{
    Q_OBJECT

public:
    explicit QNumEdit(QWidget *parent = nullptr, QNumEditChange *listener = nullptr);
    QNumEdit(QNumEditChange *listener, QWidget *parent) : QNumEdit(parent, listener) {}
    ~QNumEdit() override;

    void SetDecimals(int decimals);
    void SetRange(double minimum, double maximum);
    void SetValue(float value);
    void SetLabel(const QString &text);
    double Value() const;
    QDoubleSpinBox *SpinBox() const { return sbValue; }

public slots:
    void on_sbValue_valueChanged(double) {}
    void on_sbValue_editingFinished();

private:
    QHBoxLayout *horizontalLayout;
    QLabel *lblName;
    KXSpinBox *sbValue;
    QNumEditChange *listener;
    QString remembered;
    bool updating = true;
};
