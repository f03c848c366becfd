#pragma once

#include <QLineEdit>
#include <QStringList>

// The console's command line with a history of the last 33 lines (Up and Down browse it).
class ConsoleLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ConsoleLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

    void AddToHistory(const QString &text);
    const QStringList &History() const { return history; }

    static constexpr int kHistorySize = 33;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowEntry();

    QStringList history; // newest first
    int browse = -1;
};
